#pragma once
// Short labels for long names (`text_tooltip`): the text cut to a length, the whole text (or a
// message) as its tooltip. TextWithTooltip::create("Fabric 1.20.1 with many mods", 20).
#include <QLabel>
#include <QString>
#include <optional>

namespace quelt {

// The text unchanged up to `max_length` characters, else its first `max_length` followed by "...".
QString truncate_text(const QString& text, int max_length);

class TextWithTooltip {
public:
    static QLabel* create(const QString& text, int max_length = 20,
                          const std::optional<QString>& tooltip_message = std::nullopt,
                          QWidget* parent = nullptr);
};

}  // namespace quelt
