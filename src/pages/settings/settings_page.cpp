/*
 * Shows the launcher's settings and saves them in two ways. Language, switches, memory and GPU
 * mode go through store as soon as they change: into the config in memory first, then to the file
 * on a worker. The game folder waits for the save button: save_edits resolves it on a worker, may
 * ask what to do with the files of the old folder, and finish_save carries them over, stores the
 * folder and restarts the run. Changing the language restarts it as well, so callbacks that go
 * past a restart hold the context and the window, not the page.
 */
#include "pages/settings/settings_page.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/launcher_identity.h"
#include "engine/session/app_core.h"
#include "engine/settings/config.h"
#include "engine/settings/util_service.h"
#include "engine/views/launcher_settings_rules.h"
#include "pages/settings/game_dir_question.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/file_picker.h"
#include "ui/kit/form_section.h"
#include "ui/kit/settings_fields.h"
#include "ui/kit/switch_action.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Each row holds the config key, the text key of the label, and the value taken when the config
// has none. The first two differ for auto_update, whose label is "autoupdate".
const char* const SWITCHES[][3] = {
    {"auto_update", "autoupdate", "yes"},
    {"close_launcher_on_game", "close_launcher_on_game", "no"},
    {"show_queltcraft_versions", "show_queltcraft_versions", "yes"},
};

// A folder as typed or shown, compared without "." steps or a trailing separator.
std::string same_folder_text(const std::filesystem::path& folder) {
    // "/games/./mc/" normalises to "/games/mc/", and the loop then cuts it to "/games/mc". The
    // size test in the loop keeps the root "/" from becoming empty.
    std::string text = folder.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string home_dir() {
    // getenv returns null when HOME is unset, and a std::string must not be built from null, so
    // the result is empty then.
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

}  // namespace

// Each field is filled before its change signal is connected. The other way round, showing a saved
// value would count as an edit: it would be written back, and for the language it would restart
// the run.
SettingsPage::SettingsPage(PageContext& context, QWidget* parent) : QWidget(parent), app_(context) {
    setObjectName(QStringLiteral("page_settings"));
    app_.header().set_params({.title = q(app_.trans("settings_title"))});
    app_.footer().set_params({.center_btn = CenterButton{.icon = QStringLiteral("save"),
                                                         .on_click = [this] { on_save_settings(); },
                                                         .tooltip_message = q(app_.trans("save_settings_tooltip"))}});
    Config& config = app_.core().config();
    const TextLookup& texts = app_.core().texts();

    auto* version = new PlainLabel(q(app_.trans("current_version", {{"version", LAUNCHER_VERSION}})));
    version->setObjectName(QStringLiteral("launcher_version"));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold;")
                               .arg(css(Theme::color("text_secondary")))
                               .arg(Theme::number("text_size_xs")));

    language_ = make_settings_dropdown(QStringLiteral("language"), q(app_.trans("language")));
    language_->addItem(QStringLiteral("Українська"), QStringLiteral("uk_UA"));
    language_->addItem(QStringLiteral("English"), QStringLiteral("en_US"));
    // findData gives -1 for a language that is not in the list; max turns that into 0, the first
    // entry, so one is always selected.
    language_->setCurrentIndex(std::max(0, language_->findData(q(config.get_text("lang", "uk_UA")))));
    connect(language_, &QComboBox::currentIndexChanged, this, [this] { on_language_change(); });

    // The config may hold the amount as a number or as text: 4 and "4" both show as "4". Anything
    // else, such as a missing value or the fraction 2.5, leaves the field empty. The lambda refers
    // to the local `config` and is used only in this constructor.
    const auto ram_text = [&config](const char* key) {
        const json value = config.get(key);
        if (value.is_number_integer()) return q(std::to_string(value.get<long long>()));
        return value.is_string() ? q(value.get<std::string>()) : QString();
    };
    min_ram_ = make_settings_text(QStringLiteral("default_min_ram"), q(app_.trans("default_min_ram_label")),
                                  ram_text("default_min_ram_gb"), true);
    max_ram_ = make_settings_text(QStringLiteral("default_max_ram"), q(app_.trans("default_max_ram_label")),
                                  ram_text("default_max_ram_gb"), true);
    for (auto* field : {min_ram_, max_ram_}) add_text_suffix(field, QStringLiteral("G"));
    // textChanged fires on every edit, so each keystroke is parsed and stored without waiting for
    // the save button.
    connect(min_ram_->line_edit(), &QLineEdit::textChanged, this, [this] { on_default_ram_change(false); });
    connect(max_ram_->line_edit(), &QLineEdit::textChanged, this, [this] { on_default_ram_change(true); });

    const std::string gpu_label = text_or(texts, "gpu_mode_label", "GPU mode");
    gpu_mode_ = make_settings_dropdown(QStringLiteral("gpu_mode"), q(gpu_label));
    fill_gpu_modes(texts, gpu_mode_, config.get_text("gpu_mode_default", "dgpu"));
    connect(gpu_mode_, &QComboBox::currentIndexChanged, this, [this] { on_global_gpu_change(); });

    // The folder in use when the page is built. It is what has_unsaved_edits and save_edits
    // compare with, and where finish_save carries files from.
    current_dir_ = util::minecraft_dir();
    game_dir_ = make_settings_text(QStringLiteral("game_dir"), q(app_.trans("minecraft_game_dir_label")), q(current_dir_.string()));
    auto* browse = ElButton::create({.icon = QStringLiteral("folder_open"),
                                     .on_click =
                                         [this] {
                                             // The picker starts from the text in the field, which
                                             // may be an edit that is not saved yet.
                                             open_file_picker(this,
                                                              {.title = q(app_.trans("select_directory")),
                                                               .folders = true,
                                                               .start_dir = game_dir_->value()},
                                                              [this](const QString& folder) { on_game_dir_pick_result(folder); });
                                         },
                                     .text = q(app_.trans("browse_directory"))});
    browse->setObjectName(QStringLiteral("browse_directory"));

    // Has no parent yet; the scroll area takes ownership in setWidget below.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    const Padding pad = Theme::padding("profile_content_padding");
    column->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top), static_cast<int>(pad.right),
                               static_cast<int>(pad.bottom));
    column->setSpacing(24);
    column->addWidget(version);
    auto* general = new FormSection(q(app_.trans("general")), {}, body);
    // The dropdown sits inside another widget, and that outer one is placed in the section. The
    // GPU mode dropdown further down is handled the same way.
    general->add(language_->parentWidget(), {12, 6, 6});
    for (const auto& entry : SWITCHES) general->add(make_switch(entry[0], entry[1], entry[2]), {12, 6, 6});
    general->add(game_dir_, {12, 8, 8});
    auto* browse_cell = new QWidget;
    auto* browse_column = new QVBoxLayout(browse_cell);
    browse_column->setContentsMargins(0, 0, 0, 0);
    // The stretch above the button pushes it to the bottom of its cell.
    browse_column->addStretch();
    browse_column->addWidget(browse);
    general->add(browse_cell, {12, 4, 4});
    column->addWidget(general);
    auto* ram = new FormSection(q(app_.trans("ram_defaults")), {}, body);
    ram->add(min_ram_, {12, 6, 6});
    ram->add(max_ram_, {12, 6, 6});
    column->addWidget(ram);
    auto* gpu = new FormSection(q(app_.trans("gpu_section_title")), {}, body);
    gpu->add(gpu_mode_->parentWidget(), {12, 12, 12});
    column->addWidget(gpu);
    column->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// Builds a label with a switch whose changes go straight to store, as "yes" or "no".
QWidget* SettingsPage::make_switch(const std::string& key, const std::string& label_key, const std::string& fallback) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new PlainLabel(q(app_.trans(label_key)), row);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(css(Theme::color("text_color")))
                             .arg(Theme::number("text_size_medium"))
                             .arg(Theme::number("font_weight_medium")));
    layout->addWidget(label, 1, Qt::AlignVCenter);
    // Only the exact text "yes" counts as on; any other stored text shows the switch as off. The
    // fallback matters only while the key is unset: close_launcher_on_game then starts off, the
    // other two on.
    const bool on = app_.core().config().get_text(key, fallback) == "yes";
    auto* toggle = SwitchAction::create({.key = q(key),
                                         .value = on,
                                         .on_change = [this, key](bool value) { store(key, value ? "yes" : "no"); }},
                                        row);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Finds the switch by object name among all widgets under the page; null when none carries that
// name.
ToggleSwitch* SettingsPage::switch_for(const std::string& key) const { return findChild<ToggleSwitch*>(q(key)); }

// Three cases in a fixed order: a number is stored as a number, else a text as text, and with
// neither the key is removed. So store(key, nullopt, 4) writes 4, while store(key, nullopt) goes
// back to the default.
void SettingsPage::store(const std::string& key, const std::optional<std::string>& text, std::optional<long long> number) {
    Config& config = app_.core().config();
    if (number) config.set(key, *number, false);
    else if (text) config.set(key, *text, false);
    else config.delete_key(key, false);
    // The memory holds the newest value at once; each write stores whatever is newest then, so
    // writes finishing out of order still leave the last choice in the file.
    run_in_background(this, [core = app_.core_handle()] { core->config().save(); }, [this] { emit stored(); });
}

void SettingsPage::on_language_change() {
    store("lang", language_->currentData().toString().toStdString());
    // The whole window changes language at once: once the choice is in the file the run is built
    // again in it and comes back here, so header, side bar and page never disagree.
    PageContext* context = &app_;
    // The window is watched because this page does not survive the restart, so the callback must
    // not need it.
    QPointer<QWidget> window = this->window();
    connect(
        this, &SettingsPage::stored, this,
        [window, context] {
            // Queued on the application, so that the restart begins after the `stored` signal has
            // been delivered and not while this page is still emitting it.
            QMetaObject::invokeMethod(
                qApp,
                [window, context] {
                    if (!window) return;
                    context->restart();
                    // The restart is followed by opening this page again, so the player stays
                    // where the language was picked.
                    context->open_page({PageId::Settings});
                },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

// One handler serves both fields; `maximum` picks the config key and the field together, so they
// cannot get mixed up.
void SettingsPage::on_default_ram_change(bool maximum) {
    const std::string key = maximum ? "default_max_ram_gb" : "default_min_ram_gb";
    const RamSetting parsed = parse_ram_setting((maximum ? max_ram_ : min_ram_)->value().toStdString());
    // The parse has three results: remove the setting, store a number, or tell the player that the
    // text is invalid. In the last case the config keeps its earlier value while the field keeps
    // the text.
    if (std::holds_alternative<RamRemove>(parsed)) {
        store(key, std::nullopt);
    } else if (const auto* number = std::get_if<long long>(&parsed)) {
        store(key, std::nullopt, *number);
    } else {
        app_.alert().show_alert(app_.trans("invalid_ram_value"), true);
    }
}

void SettingsPage::on_global_gpu_change() {
    std::string mode = gpu_mode_->currentData().toString().toLower().toStdString();
    // With no entry selected the data is empty, and "dgpu" is stored, the same fallback the
    // constructor reads with.
    store("gpu_mode_default", mode.empty() ? "dgpu" : mode);
}

// Takes a folder from the picker into the field and saves nothing. No folder or a blank one leaves
// the field as it was.
void SettingsPage::on_game_dir_pick_result(const std::optional<QString>& folder) {
    if (!folder) return;
    const QString trimmed = folder->trimmed();
    if (!trimmed.isEmpty()) game_dir_->set_value(trimmed);
}

// The save button needs no follow-up, so `done` is empty; save_edits and finish_save test it
// before each call.
void SettingsPage::on_save_settings() { save_edits({}); }

// Only the folder can be unsaved, as the other settings are stored on change. Paths are compared
// as text without touching the disk: "/mc/" and "/mc" are the same, but a link to the current
// folder counts as an edit.
bool SettingsPage::has_unsaved_edits() const {
    const std::filesystem::path typed(game_dir_->value().trimmed().toStdString());
    return same_folder_text(typed) != same_folder_text(current_dir_);
}

// A folder that cannot be used ends here with an alert, save_failed and done(false), and so does a
// cancelled question, without the alert. In the other cases finish_save takes over and reports the
// end itself.
void SettingsPage::save_edits(std::function<void(bool saved)> done) {
    // Read here because the worker must not touch a widget.
    const std::string typed = game_dir_->value().toStdString();
    QPointer<SettingsPage> page(this);
    // Resolving and creating the folder touches the disk: a worker's job; the question and the
    // restart follow on the GUI thread.
    run_in_background(
        this,
        [typed] {
            const auto paths = UtilService::instance().paths();
            return resolve_game_dir(typed, paths.app_dir, home_dir());
        },
        [this, page, done](std::variant<GameDirChoice, GameDirError> result) {
            // The error carries a text key, which is translated here on the GUI thread.
            if (const auto* error = std::get_if<GameDirError>(&result)) {
                app_.alert().show_alert(app_.trans(error->key), true);
                emit save_failed();
                if (done) done(false);
                return;
            }
            const GameDirChoice choice = std::get<GameDirChoice>(result);
            // The player sees the absolute path their text was resolved to, also when they cancel
            // afterwards.
            game_dir_->set_value(q(choice.absolute.string()));
            std::error_code ec;
            // Asks the file system, so a link to the current folder is recognised as the same one.
            // If the comparison fails, the result is false and the folder counts as another one;
            // the error code overload keeps that from throwing.
            const bool other = !std::filesystem::equivalent(choice.absolute, current_dir_, ec);
            // The question is asked only when there is something to decide. For the same folder,
            // or an old one without launcher files, the save goes on with nothing to carry.
            if (!other || !has_launcher_files(current_dir_)) return finish_save(choice, std::nullopt, done);
            ask_game_dir_carry(
                app_.alert(), app_.core().texts(), window(), q(current_dir_.string()), q(choice.absolute.string()),
                [page, choice, done](GameDirAnswer answer) {
                    // With the page gone nobody can finish the save, so the caller is told that it
                    // did not happen.
                    if (page) page->finish_save(choice, answer.carry, done);
                    else if (done) done(false);
                },
                [page, done] {
                    if (page) emit page->save_failed();
                    if (done) done(false);
                });
        });
}

// Saves the folder, after moving or copying the files when `carry` has a value. It has none when
// the player chose an empty start or no question was needed; the progress overlay is then not
// shown.
void SettingsPage::finish_save(const GameDirChoice& choice, std::optional<CarryMode> carry, std::function<void(bool)> done) {
    // The callbacks below use this pointer and the guarded window instead of `this`, because the
    // page may be gone when the work ends.
    PageContext* context = &app_;
    QPointer<QWidget> window = this->window();
    const std::string folder = choice.absolute.string();
    if (carry) {
        app_.progressbar().reset_closed_manually();
        app_.progressbar().show(app_.trans("game_dir_carrying", {{"folder", folder}}));
    }
    // Owned by the window, not the page: the files are on their way even if the page goes.
    run_in_background(
        window.data(),
        [choice, carry, from = current_dir_, core = app_.core_handle()] {
            // Stays 0 when nothing is carried, so the notice about files left behind does not
            // appear.
            size_t kept = 0;
            if (carry) {
                // Steps are reported from the worker through the core's progress interface, not
                // through the page's overlay.
                const CarryReport report = carry_game_dir(from, choice.absolute, *carry, [core](size_t step, size_t total) {
                    core->progressbar().update_progress(static_cast<double>(step), static_cast<double>(total));
                });
                kept = report.kept.size();
            }
            // Stored only once the files are across: a failure leaves the launcher on the old folder.
            UtilService::instance().set_minecraft_dir_override(choice.override_value);
            return kept;
        },
        [context, window, carry, folder, done](size_t kept) {
            // The move's own words end it: "now in the new folder" says the settings are saved too.
            const std::string said = carry ? context->trans("game_dir_carried", {{"folder", folder}}) : context->trans("settings_saved");
            context->alert().show_alert(said);
            if (carry) context->progressbar().installation_complete(said);
            // A second notice, shown after the success text: with 3 files kept, the player reads
            // both that the folder changed and that 3 stayed.
            if (kept > 0) context->alert().show_alert(context->trans("game_dir_kept", {{"count", std::to_string(kept)}}));
            // The restart replaces this page: it runs once this call has returned, and only while
            // the window (and the application on it) is still there.
            QMetaObject::invokeMethod(
                qApp,
                [window, context, done] {
                    // The window may have closed between the queuing of this call and its run; the
                    // context is not touched then.
                    if (!window) return;
                    context->restart();
                    // Called after the restart, so what the caller does next meets the rebuilt
                    // run.
                    if (done) done(true);
                },
                Qt::QueuedConnection);
        },
        [context, page = QPointer<SettingsPage>(this), done](const std::string& error) {
            // There is no restart here: the page stays if it is still open, and current_dir_ is
            // unchanged, so has_unsaved_edits goes on comparing with the old folder and the save
            // can be tried again.
            const std::string text = context->trans("game_dir_carry_failed", {{"error", error}});
            context->progressbar().installation_complete(text);
            context->alert().show_alert(text, true);
            // The signal needs the page, while `done` does not, so the caller hears of the failure
            // even when the page has closed.
            if (page) emit page->save_failed();
            if (done) done(false);
        });
}

}  // namespace quelt
