/*
 * Lets the player pick a kind, a version of it and, for a mod loader, a loader version, then
 * installs that under a new name. Choices flow downwards: a change of kind fetches versions,
 * filling that list changes its selection, and this suggests a name and fetches loader versions.
 * Each fetch carries a request number, so only the answer to the latest choice reaches the
 * widgets. On confirm the fields are checked, the dialog closes and the install slot is claimed;
 * the worker then reports through the core, not the dialog.
 */
#include "pages/versions/version_install_modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/catalogue/versions.h"
#include "engine/install/launcher.h"
#include "engine/install/loader_versions.h"
#include "engine/views/install_choices.h"
#include "engine/session/app_core.h"
#include "engine/views/version_dialog_rules.h"
#include "engine/launch/version_actions.h"
#include "pages/versions/version_dropdown.h"
#include "ui/background_work.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/switch_action.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

// Decides whether a loader version is shown, fetched and required. For other kinds, such as
// "minecraft", the field stays hidden and may be empty at confirm. A mod loader with a new id must
// be added here as well as to the registry, or the dialog does not ask for its loader version.
bool is_mod_loader(const std::string& kind) {
    return kind == "forge" || kind == "quilt" || kind == "fabric" || kind == "neoforge";
}

std::vector<TypeOption> registry_options() {
    std::vector<TypeOption> loaders;
    for (const auto& loader : Launcher::loaders()) loaders.push_back({loader->get_id(), loader->get_name()});
    return loaders;
}

}  // namespace

// The order matters: widgets are built and the kinds filled first, signals are connected next, and
// one explicit on_type_change starts the first fetch. Connecting earlier would let the filling
// itself trigger handlers that use widgets not yet created.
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
    // The id is stored as item data and the name is only shown; kind() and create_version read the
    // id back.
    for (const auto& option : type_options(registry_options(), VersionDialog::Install)) {
        type_select_->addItem(QString::fromStdString(option.name), QString::fromStdString(option.id));
    }
    type_select_->setCurrentIndex(0);
    version_select_ = add_dropdown(column, QStringLiteral("version_select"),
                                   QString::fromStdString(app_.trans("select_version")));
    snapshots_row_ = add_switch_row(QStringLiteral("show_snapshots"), "show_snapshots", snapshots_);
    column->addWidget(snapshots_row_);
    loader_version_select_ = add_dropdown(column, QStringLiteral("loader_version_select"),
                                          QString::fromStdString(app_.trans("select_loader_version")));
    // add_dropdown returns only the combo, so the surrounding field is looked up by name; hiding
    // that takes the label away too. If it is not found, the combo alone is shown and hidden.
    loader_version_field_ = findChild<QWidget*>(QStringLiteral("loader_version_select_field"));
    if (!loader_version_field_) loader_version_field_ = loader_version_select_;
    unstable_row_ = add_switch_row(QStringLiteral("show_unstable_versions"), "show_unstable_versions", unstable_);
    column->addWidget(unstable_row_);
    column->addStretch();
    add_action(QStringLiteral("modal_confirm"), QString::fromStdString(app_.trans("install")),
               [this] { create_version(); });
    add_action(QStringLiteral("modal_close"), QString::fromStdString(app_.trans("close")),
               [this] { close_modal(); });
    connect(type_select_, &QComboBox::currentIndexChanged, this, [this] { on_type_change(); });
    connect(version_select_, &QComboBox::currentIndexChanged, this, [this] { on_version_change(); });
    // Snapshots change what is fetched, so this switch reruns the whole kind change. The beta
    // switch below only filters loader versions already held in published_.
    connect(snapshots_, &QAbstractButton::toggled, this, [this] { on_type_change(); });
    connect(unstable_, &QAbstractButton::toggled, this, [this] { fill_loader_versions(); });
    on_type_change();
}

// Returns a row with the label at the left and the switch at the right, and stores the switch
// through `toggle`, so the member passed in is set before the signals are connected. The caller
// still has to add the row to the column.
QWidget* VersionInstallModal::add_switch_row(const QString& object_name, const std::string& label_key,
                                             ToggleSwitch*& toggle) {
    auto* row = new QWidget(this);
    row->setObjectName(object_name + QStringLiteral("_row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new PlainLabel(QString::fromStdString(app_.trans(label_key)), row);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                             .arg(css(Theme::color("text_color")))
                             .arg(Theme::number("text_size_small")));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    toggle = SwitchAction::create({.key = object_name}, row);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// The selected kind's id, or "minecraft" when nothing is selected, so the handlers have a kind to
// work with. create_version reads the item data directly instead, so that an empty choice is
// refused there and not replaced by this default.
std::string VersionInstallModal::kind() const {
    std::string selected = type_select_->currentData().toString().toStdString();
    return selected.empty() ? "minecraft" : selected;
}

// Returns null when the dialog was refused; it has been deleted by then, so callers must check
// before using the result.
VersionInstallModal* VersionInstallModal::show_for(PageContext& context, QWidget* page) {
    auto* modal = new VersionInstallModal(context, page);
    if (!modal->show_modal()) {
        delete modal;
        return nullptr;
    }
    return modal;
}

// This check only spares the player a useless dialog. An install can still begin while the dialog
// is open, which is why create_version claims the slot again at confirm.
bool VersionInstallModal::show_modal() {
    if (app_.core().is_install_session()) {
        app_.alert().show_alert(app_.trans("installation_already_running"));
        return false;
    }
    app_.alert().open_dialog(this);
    return true;
}

void VersionInstallModal::close_modal() { app_.alert().close_dialog(this); }

// Runs for a new kind and for a flip of the snapshot switch. A kind that is neither the plain game
// nor a mod loader shows neither switch row.
void VersionInstallModal::on_type_change() {
    const std::string selected = kind();
    const bool snapshots = snapshots_->isChecked();
    snapshots_row_->setVisible(selected == "minecraft");
    loader_version_field_->setVisible(is_mod_loader(selected));
    unstable_row_->setVisible(is_mod_loader(selected));
    // The rows shown differ by kind: the dialog takes the height its fields need.
    adjustSize();
    // Clearing a filled list changes its selection, which runs on_version_change: the loader list
    // is emptied and a loader answer still on its way becomes stale.
    version_select_->clear();
    // Example: the first fetch gets 1; choosing Forge and then Fabric gives 2 and 3. If the Forge
    // answer comes last, 2 differs from 3 and it is dropped, so Forge versions never appear under
    // Fabric.
    const int request = ++request_;
    // The version lists come from the network: fetched on a worker, shown when they arrive.
    run_in_background(
        this,
        [selected, snapshots] {
            return selected == "minecraft" ? offered_game_versions(snapshots) : Launcher::get_loader_versions(selected);
        },
        [this, request](std::vector<std::string> versions) {
            if (request != request_) return;
            version_select_->clear();
            for (const auto& version : versions) {
                const QString text = QString::fromStdString(version);
                // Qt makes the first item added to an empty combo current, so on_version_change
                // runs here and suggests a name and fetches loader versions without a click.
                version_select_->addItem(text, text);
            }
            emit versions_loaded();
        },
        [this, request, selected](const std::string& error) {
            // Logged before the stale check: a late failure still leaves a trace, but it neither
            // empties the newer list nor alerts the player.
            Logger::error("Unable to fetch versions for loader '" + selected + "': " + error);
            if (request != request_) return;
            version_select_->clear();
            if (is_mod_loader(selected))
                app_.alert().show_alert(app_.trans("missing_mod_loader_support"), true);
            emit versions_loaded();
        });
}

void VersionInstallModal::on_version_change() {
    const std::string selected = kind();
    const std::string game = version_select_->currentData().toString().toStdString();
    published_.clear();
    loader_version_select_->clear();
    // Raised before the early return below, so a move to the plain game or to an empty list also
    // invalidates a loader fetch that is still running.
    const int request = ++loader_request_;
    suggest_name();
    if (!is_mod_loader(selected) || game.empty()) return;
    // The worker gets copies of the kind and the game version, because widgets may only be read on
    // the GUI thread.
    run_in_background(
        this, [selected, game] { return published_loader_versions(selected, game); },
        [this, request](std::vector<gamelib::LoaderVersion> published) {
            if (request != loader_request_) return;
            published_ = std::move(published);
            fill_loader_versions();
            emit loader_versions_loaded();
        },
        [this, request, selected, game](const std::string& error) {
            Logger::error("Unable to fetch " + selected + " versions for Minecraft " + game + ": " + error);
            if (request != loader_request_) return;
            loader_version_select_->clear();
            emit loader_versions_loaded();
        });
}

// Rebuilds the loader list from published_, both when a fetch arrives and when the beta switch
// flips. After a fetch the list was already cleared, so nothing is kept and the first option is
// chosen.
void VersionInstallModal::fill_loader_versions() {
    const QString kept = loader_version_select_->currentData().toString();
    QSignalBlocker quiet(loader_version_select_);
    loader_version_select_->clear();
    for (const auto& option : loader_version_options(published_, unstable_->isChecked(), app_.core().texts()))
        loader_version_select_->addItem(QString::fromStdString(option.label), QString::fromStdString(option.version));
    // A choice that is still offered stays chosen when betas are shown or hidden.
    loader_version_select_->setCurrentIndex(std::max(0, loader_version_select_->findData(kept)));
}

void VersionInstallModal::suggest_name() {
    const QString current = version_name_->value();
    // An empty field or one still holding the last suggestion may be overwritten. Once the player
    // types "My world", it differs from suggested_name_ and stays; emptying the field lets
    // suggestions return at the next change.
    if (!current.isEmpty() && current != suggested_name_) return;
    const std::string selected = kind();
    const std::string choice = version_select_->currentData().toString().toStdString();
    const std::string kind_name = type_select_->currentText().toStdString();
    // While the version list is empty the suggestion is empty too, which clears the old one until
    // the new versions arrive.
    suggested_name_ = QString::fromStdString(
        choice.empty() ? std::string()
                       : suggested_version_name(kind_name, choice, selected == "queltcraft", app_.core().versions().all()));
    version_name_->set_value(suggested_name_);
}

void VersionInstallModal::create_version() {
    // Trimmed first, so a name made only of spaces counts as empty below.
    const std::string name = trim_whitespace(version_name_->value().toStdString());
    const std::string kind = type_select_->currentData().toString().toStdString();
    const std::string version = version_select_->currentData().toString().toStdString();
    const std::string loader_version = loader_version_select_->currentData().toString().toStdString();
    AppCore& core = app_.core();
    if (name.empty() || kind.empty() || version.empty() || (is_mod_loader(kind) && loader_version.empty())) {
        app_.alert().show_alert(app_.trans("fill_all_fields"));
        close_modal();
        return;
    }
    // An exact match is reported first with its own message; the key check after it catches names
    // that differ but would lead to the same folder.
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
    // The worker and its completion capture copies, this context pointer and no `this`, because
    // the dialog has already been closed and need not live until the install ends.
    QPointer<QWidget> page = page_;
    PageContext* context = &app_;
    run_in_background(
        page.data(),
        [core = app_.core_handle(), slot, name, kind, version, loader_version] {
            try {
                Version fresh(name, json{{"name", name}, {"version", version}, {"client", kind}});
                // Installed exactly; a later install-on-launch of the record asks for it again.
                if (!loader_version.empty()) fresh.loader_version = loader_version;
                install_version(fresh);
                // Released before the notices, in success and failure alike, so the session is
                // free again by the time the player reads the result. A path that skipped this
                // could keep later installs refused.
                slot->release();
            } catch (const std::exception& error) {
                slot->release();
                Logger::error("Failed to install " + kind + " " + version + ": " + error.what());
                const std::string text =
                    core->trans("version_install_error",
                                {{"client", kind}, {"version", version}, {"error", error.what()}});
                core->alert().show_alert(text, true);
                core->progressbar().installation_complete(text);
                // The result decides the completion step: false leaves the player on the current
                // page, true opens the versions page with the new entry.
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
