#include "pages/versions/version_install_modal.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/catalogue/versions.h"
#include "engine/install/launcher.h"
#include "engine/session/app_core.h"
#include "engine/views/version_dialog_rules.h"
#include "engine/launch/version_actions.h"
#include "pages/versions/version_dropdown.h"
#include "ui/background_work.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

bool is_mod_loader(const std::string& kind) {
    return kind == "forge" || kind == "quilt" || kind == "fabric" || kind == "neoforge";
}

std::vector<TypeOption> registry_options() {
    std::vector<TypeOption> loaders;
    for (const auto& loader : Launcher::loaders()) loaders.push_back({loader->get_id(), loader->get_name()});
    return loaders;
}

}  // namespace

VersionInstallModal::VersionInstallModal(PageContext& context, QWidget* page)
    : ActionDialog(QString::fromStdString(context.trans("install_new_version")),
                   page ? page->window() : nullptr,
                   {.content_width = static_cast<int>(Theme::number("modal_width")),
                    .content_min_height = static_cast<int>(Theme::number("modal_height"))}),
      app_(context),
      page_(page) {
    setObjectName(QStringLiteral("version_install_modal"));
    QVBoxLayout* column = this->column();
    version_name_ =
        make_text_field(QString(), {.label = QString::fromStdString(app_.trans("enter_name"))}, this);
    version_name_->setObjectName(QStringLiteral("version_name"));
    column->addWidget(version_name_);
    type_select_ = add_dropdown(column, QStringLiteral("type_select"),
                                QString::fromStdString(app_.trans("select_client")));
    for (const auto& option : type_options(registry_options(), VersionDialog::Install)) {
        type_select_->addItem(QString::fromStdString(option.name), QString::fromStdString(option.id));
    }
    type_select_->setCurrentIndex(std::max(0, type_select_->findData(QStringLiteral("queltcraft"))));
    version_select_ = add_dropdown(column, QStringLiteral("version_select"),
                                   QString::fromStdString(app_.trans("select_version")));
    column->addStretch();
    add_action(QStringLiteral("modal_confirm"), QString::fromStdString(app_.trans("install")),
               [this] { create_version(); });
    add_action(QStringLiteral("modal_close"), QString::fromStdString(app_.trans("close")),
               [this] { close_modal(); });
    connect(type_select_, &QComboBox::currentIndexChanged, this, [this] { on_type_change(); });
    on_type_change();
}

VersionInstallModal* VersionInstallModal::show_for(PageContext& context, QWidget* page) {
    auto* modal = new VersionInstallModal(context, page);
    if (!modal->show_modal()) {
        delete modal;
        return nullptr;
    }
    return modal;
}

bool VersionInstallModal::show_modal() {
    if (app_.core().is_install_session()) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return false;
    }
    app_.alert().open_dialog(this);
    return true;
}

void VersionInstallModal::close_modal() { app_.alert().close_dialog(this); }

void VersionInstallModal::on_type_change() {
    std::string selected = type_select_->currentData().toString().toStdString();
    if (selected.empty()) selected = "queltcraft";
    version_select_->clear();
    const int request = ++request_;
    // The version lists come from the network: fetched on a worker, shown when they arrive.
    run_in_background(
        this, [selected] { return Launcher::get_loader_versions(selected); },
        [this, request](std::vector<std::string> versions) {
            if (request != request_) return;
            version_select_->clear();
            for (const auto& version : versions) {
                const QString text = QString::fromStdString(version);
                version_select_->addItem(text, text);
            }
            emit versions_loaded();
        },
        [this, request, selected](const std::string& error) {
            Logger::error("Unable to fetch versions for loader '" + selected + "': " + error);
            if (request != request_) return;
            version_select_->clear();
            if (is_mod_loader(selected))
                app_.alert().show_alert(app_.trans("missing_mod_loader_support"), true);
            emit versions_loaded();
        });
}

void VersionInstallModal::create_version() {
    const std::string name = trim_whitespace(version_name_->value().toStdString());
    const std::string kind = type_select_->currentData().toString().toStdString();
    const std::string version = version_select_->currentData().toString().toStdString();
    AppCore& core = app_.core();
    if (name.empty() || kind.empty() || version.empty()) {
        app_.alert().show_alert(app_.trans("fill_all_fields"));
        close_modal();
        return;
    }
    if (core.versions().get_by_name(name)) {
        app_.alert().show_alert(app_.trans("version_exists", {{"name", name}}));
        close_modal();
        return;
    }
    try {
        // A name that only differs by spelling from a version's would share its folder.
        core.versions().check_key_free(Version(name));
    } catch (const VersionKeyTaken& taken) {
        app_.alert().show_alert(name_problem_text(
            app_.core().texts(), {"version_key_taken", taken.existing_name(), taken.key()}, name));
        close_modal();
        return;
    }
    close_modal();
    // The session is taken here, before the worker starts: a second confirm meanwhile (another
    // dialog, the home page) finds it taken instead of starting a second install.
    auto slot = InstallSlot::claim(core);
    if (!slot) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    app_.progressbar().show(app_.trans("installation_started"));
    QPointer<QWidget> page = page_;
    PageContext* context = &app_;
    run_in_background(
        page.data(),
        [core = app_.core_handle(), slot, name, kind, version] {
            try {
                Version fresh(name, json{{"name", name}, {"version", version}, {"client", kind}});
                install_version(fresh);
                slot->release();
            } catch (const std::exception& error) {
                slot->release();
                Logger::error("Failed to install " + kind + " " + version + ": " + error.what());
                const std::string text =
                    core->trans("version_install_error",
                                {{"client", kind}, {"version", version}, {"error", error.what()}});
                core->alert().show_alert(text, true);
                core->progressbar().installation_complete(text);
                return false;
            }
            core->alert().show_alert(core->trans("version_install_success", {{"version", name}}));
            core->progressbar().installation_complete(core->trans("installation_complete"));
            return true;
        },
        [context](bool installed) {
            if (installed) context->open_page({PageId::Versions});
        });
}

}  // namespace quelt
