/*
 * Builds a dialog from a list of field specs and keeps the current values beside the widgets. Each
 * field's change callback writes into values_, and Done passes that list to the check and then to
 * on_submit_, so no widget is read back. Done and Cancel both end in close_form.
 */
#include "ui/kit/form_dialog.h"

#include <QLineEdit>

#include "ui/kit/plain_label.h"
#include "ui/theme/theme.h"

namespace quelt {

// A given modal_height is used as it is, while the theme's number is halved: a theme height of 400
// gives a content column of at least 200.
FormDialog::FormDialog(const TextLookup& texts, const QString& title, std::vector<FormFieldSpec> fields,
                       std::function<void(const FormData&)> on_submit, std::function<void()> on_close,
                       const FormDialogOptions& options, QWidget* parent)
    : ActionDialog(
          title, parent,
          {.background = options.bgcolor,
           .content_width = options.modal_width.value_or(static_cast<int>(Theme::number("modal_width"))),
           .content_min_height =
               options.modal_height.value_or(static_cast<int>(Theme::number("modal_height") / 2))}),
      fields_(std::move(fields)),
      on_submit_(std::move(on_submit)),
      on_close_(std::move(on_close)),
      check_(options.check) {
    setObjectName(QStringLiteral("form_dialog"));
    // Must run before the problem label is inserted: it ends the column with the stretch that
    // count() - 1 relies on. Three fields and the stretch make 4 items, so the label goes in at
    // index 3.
    generate_inputs();
    problem_ = new PlainLabel(content_area());
    problem_->setObjectName(QStringLiteral("form_problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                .arg(css(Theme::color("error")))
                                .arg(Theme::number("text_size_sm")));
    problem_->hide();
    // Under the fields, above the stretch that ends the column.
    column()->insertWidget(column()->count() - 1, problem_);
    add_action(QStringLiteral("form_done"), QString::fromStdString(texts.trans("done")),
               [this] { handle_submit(); });
    add_action(QStringLiteral("form_cancel"), QString::fromStdString(texts.trans("cancel")),
               [this] { close_form(); });
}

void FormDialog::generate_inputs() {
    FormField maker;
    for (const auto& field : fields_) {
        // Finds the entry by key on each change instead of holding a pointer to it, since values_
        // still grows in this loop and may move its entries.
        auto on_change = [this, key = field.key](const QVariant& value) {
            for (auto& [k, v] : values_)
                if (k == key) v = value;
        };
        auto* made =
            maker.create(field.type, field.label, field.value, on_change, field.options, content_area());
        // A skipped field gets no entry in values_ either, so on_submit_ never sees its key.
        if (!made) continue;
        QVariant initial = field.value;
        // A checkbox without a value starts as false, any other field as an empty string. A
        // dropdown value that matches no option stays in values_ until the player picks something.
        if (field.type == QLatin1String("checkbox")) initial = field.value.toBool();
        if (field.type != QLatin1String("checkbox") && !initial.isValid()) initial = QString();
        values_.emplace_back(field.key, initial);
        made_.emplace_back(field.key, made);
        column()->addWidget(made);
    }
    column()->addStretch();
}

QWidget* FormDialog::field(const QString& key) const {
    for (const auto& [k, w] : made_)
        if (k == key) return w;
    return nullptr;
}

void FormDialog::handle_submit() {
    if (check_) {
        if (auto problem = check_(values_)) {
            problem_->setText(*problem);
            problem_->show();
            // The dialog grows by the line instead of squeezing the fields.
            adjustSize();
            // The first field gets the keyboard back, so the player can mend it at once.
            if (!made_.empty()) {
                // findChild looks only at descendants, so a first field without a line edit
                // inside, such as a checkbox, leaves the focus where it is.
                if (auto* edit = made_.front().second->findChild<QLineEdit*>()) edit->setFocus();
            }
            return;
        }
    }
    // on_submit_ runs while the dialog is still open, and on_close_ follows it from close_form.
    if (on_submit_) on_submit_(values_);
    close_form();
}

// isHidden tells whether the label itself was hidden, so the text is reported even while the
// dialog is not on screen.
QString FormDialog::problem_text() const { return problem_ && !problem_->isHidden() ? problem_->text() : QString(); }

void FormDialog::open_form() { open(); }

void FormDialog::close_form() {
    // Copied first because close() starts the dialog's end; the callback then runs without
    // touching a member.
    auto on_close = on_close_;
    close();
    if (on_close) on_close();
}

}  // namespace quelt
