#pragma once
// The bar below the page: round side buttons (settings at the left, profiles at the right by
// default) and a centre that is either a round action button or a text. Pages call set_params
// in their constructor; the window calls view() when it shows the page.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/shell/shell_context.h"

namespace quelt {

struct CenterButton {
    QString icon;
    std::function<void()> on_click = {};
    std::optional<QColor> bgcolor = {};
    // Words beside the icon; the "save" icon says the text of "save" unless given one.
    std::optional<QString> text = {};
    QString tooltip_message = {};
};

struct CenterText {
    QString text;  // nothing is shown without it
    std::optional<QColor> color = {};
    std::optional<double> size = {};
    std::optional<int> weight = {};
    std::optional<QString> tooltip_message = {};
};

struct SideButton {
    std::optional<QString> icon = {};
    std::function<void()> on_click = {};
    std::optional<QString> tooltip_message = {};
};

struct FooterParams {
    std::optional<CenterButton> center_btn = {};
    bool left_btn = false;
    bool right_btn = false;
    SideButton data_left_btn = {};
    SideButton data_right_btn = {};
    std::optional<CenterText> center_text = {};
    std::optional<QString> center_mode = {};  // "button" or "text"; else worked out
};

// A given "button" or "text" wins; otherwise a non-empty text, then a button with an icon.
std::optional<QString> resolve_center_mode(const FooterParams& params);

class Footer : public QWidget {
    Q_OBJECT
public:
    explicit Footer(ShellContext context, QWidget* parent = nullptr);

    void set_params(FooterParams params);
    void reset_params() { set_params({}); }
    QWidget* view();

    const std::optional<QString>& center_mode() const { return center_mode_; }
    bool show_left_btn() const { return params_.left_btn; }
    bool show_right_btn() const { return params_.right_btn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* make_center(QWidget* parent) const;

    ShellContext context_;
    FooterParams params_;
    std::optional<QString> center_mode_;
    QWidget* content_ = nullptr;
};

}  // namespace quelt
