#include "ui/kit/form_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/kit/el_button.h"
#include "ui/kit/rounded_dialog.h"

namespace quelt {

FormDialog::FormDialog(const TextLookup& texts, const QString& title, std::vector<FormFieldSpec> fields,
                       std::function<void(const FormData&)> on_submit, std::function<void()> on_close,
                       const FormDialogOptions& options, QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)), on_submit_(std::move(on_submit)), on_close_(std::move(on_close)) {
    setObjectName(QStringLiteral("form_dialog"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    dim_while_open(this);
    setStyleSheet(QStringLiteral("QDialog#form_dialog { background: %1; }")
                      .arg(css(options.bgcolor.value_or(Theme::color("bg_list")))));

    auto* layout = new QVBoxLayout(this);
    const auto set = Defaults::alertdialog();
    const auto pad = std::get<Padding>(set.at("content_padding"));
    layout->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;")
                               .arg(css(Theme::color("text_color"))));
    layout->addWidget(heading);

    content_ = new QWidget(this);
    content_->setFixedWidth(options.modal_width.value_or(static_cast<int>(Theme::number("modal_width"))));
    content_->setMinimumHeight(options.modal_height.value_or(static_cast<int>(Theme::number("modal_height") / 2)));
    generate_inputs(content_);
    layout->addWidget(content_);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(ElButton::create({.on_click = [this] { handle_submit(); },
                                         .text = QString::fromStdString(texts.trans("done"))}, this));
    actions->addWidget(ElButton::create({.on_click = [this] { close_form(); },
                                         .text = QString::fromStdString(texts.trans("cancel"))}, this));
    layout->addLayout(actions);
}

void FormDialog::generate_inputs(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    FormField maker;
    for (const auto& field : fields_) {
        auto on_change = [this, key = field.key](const QVariant& value) {
            for (auto& [k, v] : values_)
                if (k == key) v = value;
        };
        auto* made = maker.create(field.type, field.label, field.value, on_change, field.options, column);
        if (!made) continue;
        QVariant initial = field.value;
        if (field.type == QLatin1String("checkbox")) initial = field.value.toBool();
        if (field.type != QLatin1String("checkbox") && !initial.isValid()) initial = QString();
        values_.emplace_back(field.key, initial);
        made_.emplace_back(field.key, made);
        layout->addWidget(made);
    }
    layout->addStretch();
}

QWidget* FormDialog::field(const QString& key) const {
    for (const auto& [k, w] : made_)
        if (k == key) return w;
    return nullptr;
}

void FormDialog::handle_submit() {
    if (on_submit_) on_submit_(values_);
    close_form();
}

void FormDialog::open_form() { open(); }

void FormDialog::close_form() {
    auto on_close = on_close_;
    close();
    if (on_close) on_close();
}

}  // namespace quelt
