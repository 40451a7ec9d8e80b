#include "app/main_window.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/page_table.h"
#include "app/placeholder_page.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/shell/focus_order.h"
#include "ui/window_placement.h"
#include "ui/theme/theme.h"
#include "ui/kit/page_container.h"
#include "ui/shell/leave_guard.h"

namespace quelt {

namespace {

const char* const RETIRED_FRAME = "retired_page_frame";

}  // namespace

MainWindow::MainWindow(const TextLookup& texts, std::function<std::optional<json>()> default_profile, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QString::fromLatin1(LAUNCHER_NAME));
    if (auto logo = UtilService::instance().get_resource_path({"assets", "logo.ico"})) {
        setWindowIcon(QIcon(QString::fromStdString(logo->string())));
    }
    if (auto bg = UtilService::instance().get_background_path()) background_.load(QString::fromStdString(bg->string()));
    place_window(this, {WINDOW_WIDTH, WINDOW_HEIGHT});

    ShellContext context{
        .texts = &texts_,
        .default_profile = std::move(default_profile),
        .show_home_page = [this] { show({PageId::Home}); },
        .show_settings_page = [this] { show({PageId::Settings}); },
        .show_profiles_page = [this] { show({PageId::Profiles}); },
    };
    progressbar_ = std::make_unique<ProgressOverlay>(texts_);
    alert_ = std::make_unique<Alert>(texts_);
    install_session_ = std::make_unique<WindowInstallSession>(*progressbar_);
    navigation_ = new Sidebar(context, this);
    header_ = new Header(context, progressbar_->open_button(), this);
    footer_ = new Footer(context, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(navigation_);
    content_area_ = new QVBoxLayout;
    content_area_->setSpacing(0);
    content_area_->addWidget(header_);
    content_area_->addWidget(footer_);
    row->addLayout(content_area_, 1);

    progressbar_->attach(this);
    alert_->attach(this);
    // Notices keep clear of the footer, and of the progress sheet while it is up.
    alert_->set_floor([this] {
        return std::max(progressbar_->covered_height(), static_cast<int>(Theme::number("footer_height")));
    });
    connect(progressbar_.get(), &ProgressOverlay::sheet_moved, alert_.get(), &Alert::place_notices);
    // Every long operation ends with a word: the overlay's own, unless the operation said one.
    connect(alert_.get(), &Alert::shown, progressbar_.get(), &ProgressOverlay::note_alert_shown);
    connect(progressbar_.get(), &ProgressOverlay::finished_word, alert_.get(),
            [this](const QString& text) { alert_->show_alert(text.toStdString()); });

    set_destinations();
    show({PageId::Home});
}

void MainWindow::set_page_context(PageContext* context) {
    page_context_ = context;
    page_of_live_run_ = false;
    set_destinations();
}

void MainWindow::drop_page() {
    page_context_ = nullptr;
    page_of_live_run_ = false;
    delete page_frame_.data();
    // Pages already replaced wait for their deferred delete; a worker's answer queued for one of
    // them would find its context gone, so they go now as well.
    for (QWidget* retired : findChildren<QWidget*>(RETIRED_FRAME, Qt::FindDirectChildrenOnly)) delete retired;
    current_page_ = nullptr;
}

void MainWindow::set_destinations() {
    std::vector<Destination> destinations;
    for (PageId id : {PageId::Home, PageId::Versions, PageId::Modpacks, PageId::Settings}) {
        const PageEntry& entry = page_entry(id);
        const QString icon = QString::fromLatin1(entry.icon);
        destinations.push_back({icon + QStringLiteral("_outlined"), icon, trans(entry.title_key), [this, id] { show({id}); }});
    }
    navigation_->set_destinations(std::move(destinations));
}

MainWindow::~MainWindow() {
    // The header holds the overlay's spinner; let it go before the overlay deletes it.
    delete header_;
    header_ = nullptr;
}

void MainWindow::show(const PageRequest& request) {
    const PageEntry& entry = page_entry(request.id);
    if (entry.refused_during_install && install_session_->is_open()) {
        const std::string text = texts_.trans("installing_running_error");
        alert_->show_alert(text);
        Logger::info(text);
        // The side bar already noted the click; put its highlight back on the page in view.
        navigation_->set_selected_index(shown_index_);
        return;
    }
    if (!page_of_live_run_ || !current_page_) {
        show_now(request);
        return;
    }
    QPointer<MainWindow> self(this);
    leave_page(
        current_page_, *alert_, texts_, [self, request] { if (self) self->show_now(request); },
        [self] { if (self) self->navigation_->set_selected_index(self->shown_index_); });
}

void MainWindow::show_now(const PageRequest& request) {
    const PageEntry& entry = page_entry(request.id);
    if (entry.nav_slot != NAV_KEEP) navigation_->set_selected_index(entry.nav_slot);
    shown_index_ = navigation_->selected_index();
    if (entry.factory && page_context_) {
        show_page(entry.factory(*page_context_, request.subject));
        page_of_live_run_ = true;
        return;
    }
    header_->set_params({.title = trans(entry.title_key)});
    footer_->set_params({});
    show_page(new PlaceholderPage(QString::fromLatin1(entry.icon), trans(entry.title_key)));
}

void MainWindow::show_page(QWidget* page) {
    if (QWidget* old_frame = page_frame_) {
        // The click that asked for the new page may still be running inside the old one, so it is
        // deleted later; until then it stays this window's hidden child, for drop_page to find.
        content_area_->removeWidget(old_frame);
        old_frame->hide();
        old_frame->setObjectName(RETIRED_FRAME);
        old_frame->deleteLater();
    }
    current_page_ = page;
    auto* frame = new PageContainer({page}, {.top = Theme::number("page_top_margin")}, this);
    page_frame_ = frame;
    content_area_->insertWidget(1, frame, 1);
    navigation_->view();
    header_->view();
    footer_->view();
    chain_focus({navigation_, header_, frame, footer_});
    update();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull()) {
        painter.fillRect(rect(), Theme::color("bg_primary"));
        return;
    }
    // Scaled to cover the whole window, cropped evenly at the long side; scaled once per window
    // size, not at every paint.
    if (scaled_background_.isNull() || scaled_for_ != size()) {
        scaled_background_ = background_.size() == size()
                                 ? background_
                                 : background_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        scaled_for_ = size();
    }
    painter.drawPixmap((width() - scaled_background_.width()) / 2, (height() - scaled_background_.height()) / 2,
                       scaled_background_);
}

}  // namespace quelt
