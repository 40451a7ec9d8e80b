#pragma once
// The bar above the page: a centred title, a back arrow and the default profile at the left,
// the page's actions at the right with the progress spinner always last. Pages call set_params
// in their constructor; the window calls view() when it shows the page.
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/shell/shell_context.h"

namespace quelt {

struct HeaderParams {
    QString title = {};
    bool show_profile = false;
    bool show_back_btn = false;
    // Where the back arrow leads; none: the home page.
    std::function<void()> on_back = {};
    // The header owns the controls it is given; ones a later call drops are deleted.
    std::optional<std::vector<QWidget*>> actions = {};
};

class Header : public QWidget {
    Q_OBJECT
public:
    Header(ShellContext context, QWidget* spinner_button, QWidget* parent = nullptr);
    ~Header() override;

    // Sets all four fields; whatever is left out goes back to its default.
    void set_params(HeaderParams params);
    void reset_params() { set_params({}); }
    QWidget* view();

    const QString& title() const { return title_; }
    bool show_back_btn() const { return show_back_btn_; }
    bool show_profile() const { return show_profile_; }
    // The controls at the right end, the spinner included once view() has run.
    std::vector<QWidget*> actions() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* make_profile(QWidget* parent) const;

    ShellContext context_;
    QPointer<QWidget> spinner_;
    QString title_;
    bool show_profile_ = false;
    bool show_back_btn_ = false;
    std::function<void()> on_back_;
    std::vector<QPointer<QWidget>> actions_;
    QWidget* content_ = nullptr;
};

}  // namespace quelt
