/*
 * Paints the bar and rebuilds its contents for each page, while the action controls survive the
 * rebuild. set_params() takes the new values and schedules dropped controls for deletion; view()
 * then moves the remaining ones out of the old content, retires it and places them in the new row.
 * The spinner travels with the actions but is owned elsewhere, so it is exempt from deletion both
 * there and in the destructor. Controls are held as guarded pointers, so one destroyed by other
 * code is skipped.
 */
#include "ui/shell/header.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "ui/theme/theme.h"
#include "ui/kit/icon_button.h"
#include "ui/shell/avatar_label.h"
#include "ui/shell/shell_parts.h"
#include "ui/kit/plain_label.h"

namespace quelt {

// The spinner is only remembered here; view() gives it a parent and a place.
Header::Header(ShellContext context, QWidget* spinner_button, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), spinner_(spinner_button) {
    setObjectName(QStringLiteral("header"));
    setFixedHeight(static_cast<int>(Theme::number("footer_height")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Runs before the base destructor deletes the child widgets, which is early enough to take the
// spinner out from among them.
Header::~Header() {
    // The spinner belongs to the progress overlay, which may outlive this header.
    if (spinner_ && spinner_->parent()) spinner_->setParent(nullptr);
}

// The old and new lists are compared before the old one is replaced. With A, B and the spinner
// before and only B now, A is deleted, B is kept, and the spinner is spared until view() adds it
// again. Leaving out the actions drops all the old ones except the spinner. Deletion is deferred,
// so a control may cause this call from its own click handler.
void Header::set_params(HeaderParams params) {
    std::vector<QPointer<QWidget>> next;
    if (params.actions) {
        for (auto* w : *params.actions) next.emplace_back(w);
    }
    for (auto& old : actions_) {
        const bool kept = std::find(next.begin(), next.end(), old) != next.end();
        if (old && old != spinner_ && !kept) old->deleteLater();
    }
    title_ = params.title;
    show_profile_ = params.show_profile;
    show_back_btn_ = params.show_back_btn;
    on_back_ = std::move(params.on_back);
    actions_ = std::move(next);
}

std::vector<QWidget*> Header::actions() const {
    std::vector<QWidget*> out;
    for (const auto& w : actions_)
        if (w) out.push_back(w);
    return out;
}

void Header::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::op(Theme::number("alpha_header_footer"), "bg_header_footer"));
    painter.setPen(Theme::color("border_color"));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

QWidget* Header::view() {
    // The spinner is always the right-most control, and only once.
    if (spinner_ && std::find(actions_.begin(), actions_.end(), spinner_) == actions_.end()) {
        actions_.push_back(spinner_);
    }
    // Rescue the actions before the old content goes, keeping whether each was hidden.
    std::vector<std::pair<QWidget*, bool>> rescued;
    // Changing a widget's parent hides it, so the hidden state has to be read before setParent().
    // Without the move to the header, the controls would still be children of the content about to
    // be retired.
    for (auto& w : actions_) {
        if (!w) continue;
        rescued.emplace_back(w.data(), w->isHidden());
        w->setParent(this);
    }
    retire(content_);

    content_ = new QWidget(this);
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* title = new PlainLabel(title_, content_);
    title->setObjectName(QStringLiteral("header_title"));
    title->setAlignment(Qt::AlignCenter);
    // The title fills the same grid cell as the row of controls and is there to be looked at, so
    // mouse events pass through it.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(css(Theme::color("text_color")))
                             .arg(Theme::number("text_size_lg"))
                             .arg(Theme::number("font_weight_semibold")));
    grid->addWidget(title, 0, 0);

    auto* row_widget = new QWidget(content_);
    auto* row = new QHBoxLayout(row_widget);
    const int pad = static_cast<int>(Theme::number("padding_lg"));
    row->setContentsMargins(pad, 0, pad, 0);
    row->setSpacing(8);
    if (show_back_btn_) {
        // An empty on_back_ falls back to the home page, so a page that only asks for the arrow
        // still gets a working one.
        auto* back = make_icon_button(QStringLiteral("arrow_back"), on_back_ ? on_back_ : context_.show_home_page,
                                      {.icon_color = Theme::color("color_white")}, row_widget);
        back->setObjectName(QStringLiteral("header_back"));
        row->addWidget(back);
    }
    if (show_profile_) row->addWidget(make_profile(row_widget));
    row->addStretch(1);
    // The order of the list is kept, which puts a spinner added above at the far right.
    // setHidden() comes last because it restores the state lost on reparenting: a visible control
    // is shown again, and one its page had hidden stays hidden.
    for (auto& [w, hidden] : rescued) {
        w->setParent(row_widget);
        row->addWidget(w);
        w->setHidden(hidden);
    }
    grid->addWidget(row_widget, 0, 0);
    layout()->addWidget(content_);
    return this;
}

// The profile is read while the view is built, so a changed default profile appears with the next
// view(). A profile without an id passes an empty string to the avatar, which then keeps its icon
// and starts no request.
QWidget* Header::make_profile(QWidget* parent) const {
    auto* part = new QWidget(parent);
    part->setObjectName(QStringLiteral("header_profile"));
    auto* row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto profile = context_.default_profile();
    QString name;
    if (profile) {
        row->addWidget(new AvatarLabel(text_field(*profile, "id", ""), 24, part));
        name = QString::fromStdString(text_field(*profile, "name", "Unknown"));
    } else {
        // Without a default profile the icon becomes a button that leads to the profiles page,
        // where one can be chosen.
        row->addWidget(make_icon_button(QStringLiteral("supervised_user_circle"), context_.show_profiles_page,
                                        {.bgcolor = Theme::color("color_transparent")}, part));
        // Without texts the key itself is shown, so the label is not left blank.
        name = QString::fromStdString(context_.texts ? context_.texts->trans("profile_empty") : "profile_empty");
    }
    auto* label = new PlainLabel(name, part);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(css(Theme::color("text_color")))
                             .arg(Theme::number("text_size_medium"))
                             .arg(Theme::number("font_weight_semibold")));
    row->addWidget(label);
    return part;
}

}  // namespace quelt
