#pragma once
// An on/off switch in the launcher's colours with a tooltip (`switch_action`).
// SwitchAction::create({.value = true, .on_change = ...}) returns a ToggleSwitch.
#include <QAbstractButton>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace quelt {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor thumb_on, thumb_off, track_on, track_off;

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct SwitchActionOptions {
    std::optional<QString> key = {};
    bool value = false;
    std::function<void(bool)> on_change = {};
    QString tooltip_message = {};
    QVariant data = {};
};

class SwitchAction {
public:
    static ToggleSwitch* create(const SwitchActionOptions& options, QWidget* parent = nullptr);
};

}  // namespace quelt
