/*
 * Paints the bar's background and rebuilds its contents on demand. set_params() stores what a page
 * asks for, settles the centre mode and retires the old content; the new content appears only when
 * view() builds it from those stored values. The side buttons and the centre share one grid cell,
 * so the centre stays in the middle of the bar whichever side buttons are present.
 */
#include "ui/shell/footer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/theme/theme.h"
#include "ui/kit/floating_action.h"
#include "ui/shell/shell_parts.h"
#include "ui/kit/plain_label.h"

namespace quelt {

// An explicit mode is taken even if its data is missing, and any other string counts as unset.
// With both a text and a button icon filled in, the result is "text"; with an empty text and the
// icon "save" it is "button"; with neither there is no mode and the centre stays empty.
std::optional<QString> resolve_center_mode(const FooterParams& params) {
    if (params.center_mode == QLatin1String("button") || params.center_mode == QLatin1String("text")) {
        return params.center_mode;
    }
    if (params.center_text && !params.center_text->text.isEmpty()) return QStringLiteral("text");
    if (params.center_btn && !params.center_btn->icon.isEmpty()) return QStringLiteral("button");
    return std::nullopt;
}

Footer::Footer(ShellContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("footer"));
    setFixedHeight(static_cast<int>(Theme::number("footer_height")));
    // This outer layout lives as long as the footer; view() adds each new content widget to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void Footer::set_params(FooterParams params) {
    // The mode is worked out before the move, because the parameters are no longer usable
    // afterwards.
    center_mode_ = resolve_center_mode(params);
    params_ = std::move(params);
    // The old buttons go with the old view: nothing of the previous page stays clickable.
    retire(content_);
}

void Footer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::op(Theme::number("alpha_header_footer"), "bg_header_footer"));
    painter.setPen(Theme::color("border_color"));
    // The one pixel line at the top edge separates the bar from the page and is drawn after the
    // fill, which would otherwise cover it.
    painter.drawLine(0, 0, width(), 0);
}

// Can be called repeatedly: each call replaces the content and returns the footer itself, so the
// caller's pointer stays the same across pages.
QWidget* Footer::view() {
    retire(content_);
    content_ = new QWidget(this);
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* row_widget = new QWidget(content_);
    auto* row = new QHBoxLayout(row_widget);
    const int pad = static_cast<int>(Theme::number("padding_lg"));
    row->setContentsMargins(pad, 0, pad, 0);
    // Each missing field falls back on its own, so a page can change the icon and keep the
    // settings action. The fallback tooltip is evaluated even when the page gives one, so the
    // context's texts must be set whenever a side button is shown.
    if (params_.left_btn) {
        const auto& b = params_.data_left_btn;
        auto* left = FloatingAction::create(
            {.key = QStringLiteral("footer_left"),
             .icon = b.icon.value_or(QStringLiteral("settings")),
             .on_click = b.on_click ? b.on_click : context_.show_settings_page,
             .tooltip_message = b.tooltip_message.value_or(QString::fromStdString(context_.texts->trans("settings_title")))},
            row_widget);
        row->addWidget(left);
    }
    // The stretch keeps the right button at the right edge even when there is no left one.
    row->addStretch(1);
    if (params_.right_btn) {
        const auto& b = params_.data_right_btn;
        auto* right = FloatingAction::create(
            {.key = QStringLiteral("footer_right"),
             .icon = b.icon.value_or(QStringLiteral("supervised_user_circle")),
             .on_click = b.on_click ? b.on_click : context_.show_profiles_page,
             .tooltip_message = b.tooltip_message.value_or(QString::fromStdString(context_.texts->trans("profile_title")))},
            row_widget);
        row->addWidget(right);
    }
    grid->addWidget(row_widget, 0, 0);
    // The centre is created after the row, so it lies above it. The row fills the whole cell and
    // would otherwise receive the clicks meant for the centre button. The alignment keeps the
    // centre at its own size.
    if (auto* centre = make_center(content_)) grid->addWidget(centre, 0, 0, Qt::AlignCenter);
    layout()->addWidget(content_);
    return this;
}

// Checks the data again because an explicit mode may come without it. There is no falling back
// between modes: "text" with an empty text gives null even if a button was supplied.
QWidget* Footer::make_center(QWidget* parent) const {
    if (center_mode_ == QLatin1String("text") && params_.center_text && !params_.center_text->text.isEmpty()) {
        const auto& t = *params_.center_text;
        auto* label = new PlainLabel(t.text, parent);
        label->setObjectName(QStringLiteral("footer_center_text"));
        label->setWordWrap(false);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                                 .arg(css(t.color.value_or(Theme::color("text_color"))))
                                 .arg(t.size.value_or(14))
                                 .arg(t.weight.value_or(400)));
        if (t.tooltip_message) set_plain_tooltip(label, *t.tooltip_message);
        return label;
    }
    if (center_mode_ == QLatin1String("button") && params_.center_btn) {
        const auto& b = *params_.center_btn;
        if (b.icon.isEmpty()) return nullptr;
        // A round icon alone does not say what it does: a save button says so in words.
        std::optional<QString> text = b.text;
        // A given text wins over this default. With the icon "save" and neither text nor tooltip,
        // both end up as the translated "save"; with another icon and neither, the button stays
        // wordless and its tooltip empty.
        if (!text && b.icon == QLatin1String("save")) text = QString::fromStdString(context_.texts->trans("save"));
        return FloatingAction::create({.key = QStringLiteral("footer_center"),
                                       .icon = b.icon,
                                       .text = text,
                                       .on_click = b.on_click,
                                       .tooltip_message = b.tooltip_message.isEmpty() && text ? *text : b.tooltip_message,
                                       .bgcolor = b.bgcolor.value_or(Theme::color("bg_primary"))},
                                      parent);
    }
    return nullptr;
}

}  // namespace quelt
