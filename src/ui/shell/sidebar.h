#pragma once
// The side bar: logo and name, one button per page destination, and the default profile at the
// bottom. set_destinations once, set_selected_index when a page is shown, view() to redraw.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/shell/shell_context.h"

namespace quelt {

struct Destination {
    QString icon;           // shown when not selected
    QString selected_icon;  // shown when selected
    QString label;
    std::function<void()> on_click = {};
    QString section = QStringLiteral("main");  // "bottom" entries are not drawn
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(ShellContext context, QWidget* parent = nullptr);

    void set_destinations(std::vector<Destination> destinations);
    void set_selected_index(int index) { selected_index_ = index; }
    int selected_index() const { return selected_index_; }
    const std::vector<Destination>& destinations() const { return destinations_; }
    // Rebuilds the bar from the current state and returns it.
    QWidget* view();
    // What a click on the button of `index` does: remember it, then run the destination.
    void handle_click(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* make_title(QWidget* parent) const;
    QWidget* make_destination(int index, QWidget* parent);
    QWidget* make_user_block(QWidget* parent) const;

    ShellContext context_;
    std::vector<Destination> destinations_;
    int selected_index_ = 0;
    QWidget* content_ = nullptr;
};

}  // namespace quelt
