#include "ui/kit/text_with_tooltip.h"

#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

QString truncate_text(const QString& text, int max_length) {
    // Counted in characters, not UTF-16 units, so a name with emoji is not cut mid-character.
    const auto points = text.toUcs4();
    if (points.size() <= max_length) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::max(0, max_length)) + QStringLiteral("...");
}

QLabel* TextWithTooltip::create(const QString& text, int max_length,
                                const std::optional<QString>& tooltip_message, QWidget* parent) {
    auto* label = new PlainLabel(truncate_text(text, max_length), parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("text_color"))));
    set_plain_tooltip(label, tooltip_message.value_or(text));
    return label;
}

}  // namespace quelt
