#pragma once
// The launcher's filled button (`elevated_button`): shape, padding and border of the theme's
// button set, with the caller's colours winning in every state. ElButton::create({.text = ...}).
#include <QColor>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

namespace quelt {

struct ElButtonOptions {
    std::optional<QString> icon = {};
    std::function<void()> on_click = {};
    std::optional<QString> text = {};
    std::optional<QColor> icon_color = {};
    std::optional<QColor> color = {};  // text colour
    bool expand = false;
    std::optional<int> width = {};
    std::optional<int> height = {};
    std::optional<QColor> bgcolor = {};
    bool visible = true;
    std::optional<bool> disabled = {};
};

class ElButton {
public:
    static QPushButton* create(const ElButtonOptions& options, QWidget* parent = nullptr);
};

}  // namespace quelt
