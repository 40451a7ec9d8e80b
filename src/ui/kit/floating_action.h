#pragma once
// The round action buttons of the footer and pages (`floating_action`): an icon and/or text on
// the theme's floating-button colours, with a tooltip. FloatingAction::create({.icon = "add"}).
#include <QColor>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace quelt {

struct FloatingActionOptions {
    std::optional<QString> key = {};
    std::optional<QString> icon = {};
    std::optional<QString> text = {};
    std::function<void()> on_click = {};
    QString tooltip_message = {};
    QVariant data = {};
    bool mini = false;
    std::optional<QColor> bgcolor = {};
};

class FloatingAction {
public:
    // Throws std::invalid_argument without an icon and without a text.
    static QPushButton* create(const FloatingActionOptions& options, QWidget* parent = nullptr);
};

}  // namespace quelt
