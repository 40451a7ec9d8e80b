/*
 * Shows a modpack's details in a dialog and installs the version chosen there. open() puts up the
 * dialog with a loading notice, load() fetches the project and its versions on a worker, and
 * fill() swaps the notice for the form. The form's callbacks keep version_name_ and
 * selected_version_ current, and install() reads those rather than the widgets. The install itself
 * runs as a separate job that uses nothing of the dialog, which has been closed by then.
 */
#include "pages/modpacks/modpack_install_modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStringList>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "base/log/logger.h"
#include "engine/catalogue/versions.h"
#include "engine/services/modrinth_api.h"
#include "engine/session/app_core.h"
#include "engine/mods/mod_list.h"
#include "engine/views/modrinth_hits.h"
#include "engine/views/pack_import_rules.h"
#include "engine/launch/version_actions.h"
#include "ui/background_work.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/form_field.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

// Carries both answers from the worker to fill(). Each part keeps its default when its request
// fails, so a missing project and an empty version list can be told apart.
struct ModpackInstallModal::Details {
    json project;  // null when it could not be fetched
    json versions = json::array();
};

namespace {

QLabel* centred_notice(const QString& text, QWidget* parent) {
    auto* label = theme_label(text, "text_color", "text_size_2xl", 700, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const int pad = static_cast<int>(Theme::number("padding_xl"));
    label->setContentsMargins(pad, pad, pad, pad);
    return label;
}

}  // namespace

// Returns null when an install is already running or the dialog could not be shown. `finished` is
// called without a test, so it must hold a function; it also runs on the paths that return null.
ModpackInstallModal* ModpackInstallModal::open(PageContext& context, const std::string& slug, const std::string& title,
                                               QWidget* window, std::function<void()> finished) {
    if (context.core().is_install_session()) {
        context.alert().show_alert(context.trans("installation_already_running"));
        finished();
        return nullptr;
    }
    auto* dialog = new ModpackInstallModal(context, slug, title, window);
    // The card waits for this once, whether the details arrive or the dialog is closed first.
    auto once = [finished = std::move(finished), called = std::make_shared<bool>(false)] {
        if (std::exchange(*called, true)) return;
        finished();
    };
    // Connected before open_dialog, which may delete the dialog: `finished` then still runs, by
    // way of destroyed.
    QObject::connect(dialog, &QObject::destroyed, once);
    // Turns null when the dialog is deleted, which the raw pointer would not show. load() must not
    // be called on a deleted dialog.
    QPointer<ModpackInstallModal> guard(dialog);
    context.alert().open_dialog(dialog);  // deletes the dialog when it cannot be shown
    if (!guard) return nullptr;
    dialog->load(once);
    return dialog;
}

ModpackInstallModal::ModpackInstallModal(PageContext& context, const std::string& slug, const std::string& title,
                                         QWidget* window)
    : ActionDialog(QString::fromStdString(title.empty() ? context.trans("modpack_details_title") : title), window),
      app_(context),
      slug_(slug),
      title_(title) {
    setObjectName(QStringLiteral("modpack_install_modal"));
    auto* scroll = new QScrollArea(this);
    // Room for the description, the two fields and the version's facts without scrolling.
    scroll->setFixedSize(static_cast<int>(Theme::number("modal_width")),
                         std::max(static_cast<int>(Theme::number("modal_height")), 290));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Outlives the loading notice: fill() empties this widget's layout and builds the form in the
    // same one.
    body_ = new QWidget(scroll);
    body_->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QVBoxLayout(body_);
    layout->addWidget(centred_notice(QString::fromStdString(app_.trans("loading_modpack_details")), body_));
    scroll->setWidget(body_);
    column()->addWidget(scroll);
    add_action(QStringLiteral("modpack_install"), QString::fromStdString(app_.trans("install")), [this] { install(); });
    add_action(QStringLiteral("modpack_close"), QString::fromStdString(app_.trans("close")), [this] { close(); });
}

void ModpackInstallModal::load(std::function<void()> finished) {
    run_in_background(
        this,
        [slug = slug_] {
            Details details;
            // Two separate tries, so a failed project request does not stop the versions from
            // being fetched. The failure is logged and shows up later as a null project.
            try {
                details.project = ModrinthAPI::get_modpack(slug);
            } catch (const std::exception& error) {
                Logger::error(std::string("Error fetching modpack details: ") + error.what());
            }
            try {
                details.versions = ModrinthAPI::get_versions(slug);
            } catch (const std::exception& error) {
                Logger::error(std::string("Error fetching modpack versions: ") + error.what());
            }
            return details;
        },
        [this, finished](Details details) {
            // The form is filled before the waiting card is told, so the dialog already shows its
            // content by then.
            fill(details);
            finished();
        },
        [finished](const std::string&) { finished(); });
}

void ModpackInstallModal::fill(const Details& details) {
    modpack_data_ = details.project;
    versions_ = details.versions;
    // Set before the project is looked at, so it means that an answer came, not that the pack was
    // found.
    loaded_ = true;
    auto* layout = qobject_cast<QVBoxLayout*>(body_->layout());
    // takeAt() only detaches an item and leaves the caller to delete it; the item does not delete
    // its widget, so both are deleted here.
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without a project, the dialog ends with the notice and none of the fields below are made.
    if (modpack_data_.is_null()) {
        layout->addWidget(centred_notice(QString::fromStdString(app_.trans("modpack_details_not_found")), body_));
        emit details_loaded();
        return;
    }
    const int pad = static_cast<int>(Theme::number("padding_lg"));
    // The name field and the drop-down share one width and one left edge.
    const int width = static_cast<int>(Theme::number("modal_width")) - 2 * pad - 16;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    if (const std::string about = text_member(modpack_data_, "description"); !about.empty()) {
        auto* description = new ElidedLabel(QString::fromStdString(shorten(about, 300)), 3, body_);
        description->setObjectName(QStringLiteral("pack_description"));
        description->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                                       .arg(css(Theme::color("text_tertiary")))
                                       .arg(Theme::number("text_size_sm")));
        description->setFixedWidth(width);
        layout->addWidget(description);
    }
    // The title given to open() wins over the fetched one, which serves only when none was given.
    // It is shortened before a name is proposed from it.
    const std::string title = title_.empty() ? text_member(modpack_data_, "title") : title_;
    const std::string proposed = proposed_pack_name(shorten(title, HIT_TITLE_CAP), app_.core().versions().all());
    // Stored directly, so the proposed name counts even when the player never touches the field.
    version_name_ = proposed;
    // The cast is unchecked and relies on the "textfield" kind being a TextField.
    name_ = static_cast<TextField*>(FormField().create(QStringLiteral("textfield"), QString::fromStdString(app_.trans("enter_name")),
                                                       QString::fromStdString(proposed),
                                                       [this](const QVariant& text) { version_name_ = text.toString().toStdString(); },
                                                       {.key = QStringLiteral("name_input"), .width = width}, body_));
    // Typed by the player: from now on the name is theirs, whatever else changes.
    connect(name_->line_edit(), &QLineEdit::textEdited, this, [this] { name_typed_ = true; });
    layout->addWidget(name_);

    std::vector<QVariant> options;
    for (const auto& option : pack_version_options(versions_))
        options.push_back(QVariantMap{{"key", QString::fromStdString(option.key)}, {"text", QString::fromStdString(option.text)}});
    // The first option is chosen at the start; with no versions the key is empty.
    const QString first = options.empty() ? QString() : options.front().toMap().value("key").toString();
    auto* dropdown = FormField().create(QStringLiteral("dropdown"), QString::fromStdString(app_.trans("select_version")), first,
                                        [this](const QVariant& key) {
                                            // The option's key is later compared with the "id" of
                                            // each entry in versions_, so the two must stay the
                                            // same value.
                                            selected_version_ = key.toString().toStdString();
                                            show_facts();
                                        },
                                        {.key = QStringLiteral("version_dropdown_field"), .width = width, .options = options}, body_);
    // Used without a test, so the drop-down field must contain a QComboBox.
    versions_box_ = dropdown->findChild<QComboBox*>();
    versions_box_->setObjectName(QStringLiteral("version_dropdown"));
    selected_version_ = first.toStdString();
    layout->addWidget(dropdown);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    // In the order in which version_facts() returns its texts; show_facts() pairs the two by
    // position.
    const char* names[] = {"pack_fact_game", "pack_fact_loader", "pack_fact_date"};
    for (int i = 0; i < 3; ++i) {
        facts_[i] = theme_label({}, "text_secondary", "text_size_xs", 400, body_);
        facts_[i]->setObjectName(QString::fromLatin1(names[i]));
        facts->addWidget(facts_[i]);
    }
    facts->addStretch();
    layout->addLayout(facts);
    layout->addStretch();
    // Needed once by hand, because the labels did not exist when the first version was chosen.
    show_facts();
    name_->line_edit()->setFocus();
    name_->line_edit()->selectAll();
    emit details_loaded();
}

void ModpackInstallModal::show_facts() {
    // The drop-down's callback is connected before the labels are made, so a call that comes early
    // has nothing to write to.
    if (!facts_[0]) return;
    const QStringList texts = version_facts();
    for (int i = 0; i < 3; ++i) {
        // value() gives an empty string past the end of the list. When no version matches, the
        // list is empty and all three labels are hidden.
        facts_[i]->setText(texts.value(i));
        facts_[i]->setVisible(!texts.value(i).isEmpty());
    }
}

QStringList ModpackInstallModal::version_facts() const {
    // Starts as null, which afterwards means that no version has the selected id.
    json chosen;
    for (const auto& version : versions_)
        if (text_member(version, "id") == selected_version_) chosen = version;
    if (chosen.is_null()) return {};
    const PackVersionFacts facts = pack_version_facts(chosen);
    // An empty value gives an empty text rather than a label with nothing after the colon, and
    // show_facts() then hides it.
    auto fact = [this](const char* key, const std::string& value) {
        return value.empty() ? QString() : QString::fromStdString(app_.trans(key) + ": " + value);
    };
    return {fact("pack_game_versions", facts.game_versions), fact("pack_loader", facts.loaders), fact("pack_published", facts.date)};
}

// Checks first, then claims the install slot, then closes the dialog and starts the job. Each
// early return comes before or at the claim, so no slot is left held by an install that never
// began.
void ModpackInstallModal::install() {
    AppCore& core = app_.core();
    if (core.is_install_session()) {
        core.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    const auto refusal = modrinth_install_refusal(version_name_, core.versions().all(), versions_, selected_version_);
    // The refusal is itself a translation key. A name already in use also closes the dialog; after
    // the other refusals it stays open, so the player can correct the entry.
    if (refusal) {
        core.alert().show_alert(app_.trans(*refusal, {{"name", trimmed(version_name_)}}));
        if (*refusal == "version_exists") close();
        return;
    }
    json chosen;
    for (const auto& version : versions_)
        if (text_member(version, "id") == selected_version_) chosen = version;
    // Built while the dialog's data is at hand; from here on the job needs only this record.
    Version record = modrinth_pack_record(version_name_, chosen, text_member(modpack_data_, "icon_url"));
    // Taken here, before the worker starts, so a second confirm meanwhile finds it taken.
    auto slot = InstallSlot::claim(core);
    if (!slot) {
        core.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    close();
    // The install downloads the pack and the game: a worker's job. Its overlay and messages go
    // through the hub, which outlives this dialog.
    run_in_background(parentWidget(), [record, slot, core = app_.core_handle()]() mutable {
        try {
            install_version(record);
            slot->release();
            // The overlay closes with the session; the notice says what is now there.
            core->alert().show_alert(core->trans("mrpack_import_success", {{"name", record.name}}));
        } catch (const std::exception& error) {
            // Released before the message here as well, so a failed install does not keep the next
            // one from claiming the slot.
            slot->release();
            Logger::error("Failed to install modpack " + record.name + ": " + error.what());
            core->alert().show_alert(core->trans("version_install_error", {{"client", "modrinth"},
                                                                             {"version", record.name},
                                                                             {"error", error.what()}}),
                                     true);
        }
    });
}

}  // namespace quelt
