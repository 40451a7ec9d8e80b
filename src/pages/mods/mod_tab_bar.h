#pragma once
// The mods manager's tab bar: equal tabs, as many as the version has, each an icon over a label;
// the active one has its icon in the primary colour, a faint background and a primary line under it.
#include <QToolButton>
#include <QWidget>
#include <vector>

namespace quelt {

class ModTabBar : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString icon;
        QString label;
    };
    explicit ModTabBar(const std::vector<Tab>& tabs, QWidget* parent = nullptr);

    int current() const { return current_; }
    void set_current(int index);
    QToolButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

signals:
    // A tab other than the active one was clicked.
    void tab_chosen(int index);

private:
    void restyle();

    std::vector<Tab> tabs_;
    std::vector<QToolButton*> buttons_;
    int current_ = 0;
};

}  // namespace quelt
