#pragma once
// The launcher's one window: side bar at the left, then header, page area and footer, with the
// progress overlay and alerts above them. show_*_page switch pages; the shell services are
// reached through the accessors and are safe to call from any thread where they say so.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "base/text/json_text.h"
#include "base/text_lookup.h"
#include "ui/page_context.h"
#include "ui/page_id.h"
#include "ui/shell/alert.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/shell/progress_overlay.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/window_install_session.h"

class QVBoxLayout;

namespace quelt {

constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 720;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(const TextLookup& texts, std::function<std::optional<json>()> default_profile,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Builds the page anew from the page table and shows it, with its side bar entry
    // highlighted. A page the table refuses during an installation is not shown while one runs:
    // the window says so and the page and the highlighted entry stay. A page in view with edits
    // not saved (ui/editable_page.h) is asked about first; staying keeps page and highlight.
    void show(const PageRequest& request);
    using QWidget::show;
    // `page` has set the header and footer already; the window takes it over.
    void show_page(QWidget* page);

    // The context pages are built with; until one is set every page is a placeholder. Setting it
    // relabels the side bar, so a restart in another language shows the new texts.
    void set_page_context(PageContext* context);
    // Deletes the page in view at once and forgets the context (the run that made it ends).
    void drop_page();

    Sidebar& navigation() { return *navigation_; }
    Header& header() { return *header_; }
    Footer& footer() { return *footer_; }
    ProgressOverlay& progressbar() { return *progressbar_; }
    Alert& alert() { return *alert_; }
    WindowInstallSession& install_session() { return *install_session_; }
    QWidget* current_page() const { return current_page_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show_now(const PageRequest& request);
    void set_destinations();
    QString trans(const char* key) const { return QString::fromStdString(texts_.trans(key)); }

    const TextLookup& texts_;
    std::unique_ptr<ProgressOverlay> progressbar_;
    std::unique_ptr<Alert> alert_;
    std::unique_ptr<WindowInstallSession> install_session_;
    Sidebar* navigation_ = nullptr;
    Header* header_ = nullptr;
    Footer* footer_ = nullptr;
    QVBoxLayout* content_area_ = nullptr;
    QPointer<QWidget> page_frame_;
    QPointer<QWidget> current_page_;
    int shown_index_ = 0;
    QPixmap background_;
    QPixmap scaled_background_;
    QSize scaled_for_;
    PageContext* page_context_ = nullptr;
    // The page in view was built by the run now live: a restart replaces it without asking.
    bool page_of_live_run_ = false;
};

}  // namespace quelt
