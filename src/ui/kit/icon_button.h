#pragma once
// A flat button showing one Material icon, with the theme's hover tint. Used for the header's
// back arrow and small actions: make_icon_button("arrow_back", on_click).
#include <QColor>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

namespace quelt {

struct IconButtonOptions {
    std::optional<QColor> icon_color = {};
    std::optional<int> icon_size = {};
    std::optional<QColor> bgcolor = {};
    QString tooltip = {};
};

QToolButton* make_icon_button(const QString& icon_name, std::function<void()> on_click,
                              const IconButtonOptions& options = {}, QWidget* parent = nullptr);

}  // namespace quelt
