#include "app/main_window.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/placeholder_page.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/kit/page_container.h"
#include "ui/shell/shell_parts.h"

namespace quelt {

MainWindow::MainWindow(const TextLookup& texts, std::function<std::optional<json>()> default_profile, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(QString::fromLatin1(LAUNCHER_NAME));
    if (auto logo = UtilService::instance().get_resource_path({"assets", "logo.ico"})) {
        setWindowIcon(QIcon(QString::fromStdString(logo->string())));
    }
    if (auto bg = UtilService::instance().get_background_path()) background_.load(QString::fromStdString(bg->string()));
    setFixedSize(WINDOW_WIDTH, WINDOW_HEIGHT);

    ShellContext context{
        .texts = &texts_,
        .default_profile = std::move(default_profile),
        .show_home_page = [this] { show_home_page(); },
        .show_settings_page = [this] { show_settings_page(); },
        .show_profiles_page = [this] { show_profiles_page(); },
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

    set_destinations([this] { show_home_page(); }, [this] { show_versions_page(); }, [this] { show_modpacks_page(); },
                     [this] { show_settings_page(); });
    show_home_page();
}

void MainWindow::set_destinations(std::function<void()> home, std::function<void()> versions,
                                  std::function<void()> modpacks, std::function<void()> settings) {
    navigation_->set_destinations({
        {QStringLiteral("home_outlined"), QStringLiteral("home"), trans("home_title"), std::move(home)},
        {QStringLiteral("layers_outlined"), QStringLiteral("layers"), trans("version_title"), std::move(versions)},
        {QStringLiteral("webhook_outlined"), QStringLiteral("webhook"), trans("modpacks_title"), std::move(modpacks)},
        {QStringLiteral("settings_outlined"), QStringLiteral("settings"), trans("settings_title"), std::move(settings)},
    });
}

MainWindow::~MainWindow() {
    // The header holds the overlay's spinner; let it go before the overlay deletes it.
    delete header_;
    header_ = nullptr;
}

void MainWindow::show_placeholder(int index, const char* icon_name, const char* title_key) {
    navigation_->set_selected_index(index);
    if (index >= 0) shown_index_ = index;
    header_->set_params({.title = trans(title_key)});
    footer_->set_params({});
    show_page(new PlaceholderPage(QString::fromLatin1(icon_name), trans(title_key)));
}

void MainWindow::show_home_page() {
    if (!home_page_factory_) {
        show_placeholder(0, "home", "home_title");
        return;
    }
    navigation_->set_selected_index(0);
    shown_index_ = 0;
    show_page(home_page_factory_());
}
void MainWindow::show_versions_page() { show_placeholder(1, "layers", "version_title"); }
void MainWindow::show_modpacks_page() { show_placeholder(2, "webhook", "modpacks_title"); }

void MainWindow::show_settings_page() {
    if (install_session_->is_open()) {
        const std::string text = texts_.trans("installing_running_error");
        alert_->show_alert(text);
        Logger::info(text);
        // The side bar already noted the click; put its highlight back on the page in view.
        navigation_->set_selected_index(shown_index_);
        return;
    }
    show_placeholder(3, "settings", "settings_title");
}

void MainWindow::show_profiles_page() {
    navigation_->set_selected_index(-1);
    shown_index_ = -1;
    header_->set_params({.title = trans("profile_title")});
    footer_->set_params({});
    show_page(new PlaceholderPage(QStringLiteral("supervised_user_circle"), trans("profile_title")));
}

void MainWindow::show_page(QWidget* page) {
    QWidget* old_frame = page_frame_;
    retire(old_frame);
    current_page_ = page;
    auto* frame = new PageContainer({page}, {}, this);
    page_frame_ = frame;
    content_area_->insertWidget(1, frame, 1);
    navigation_->view();
    header_->view();
    footer_->view();
    update();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull()) {
        painter.fillRect(rect(), Theme::color("bg_primary"));
        return;
    }
    // Scaled to cover the whole window, cropped evenly at the long side.
    const QPixmap scaled = background_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

}  // namespace quelt
