#include "pages/modpacks/modpack_install_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "base/log/logger.h"
#include "engine/catalogue/versions.h"
#include "engine/services/modrinth_api.h"
#include "engine/session/app_core.h"
#include "engine/views/pack_import_rules.h"
#include "engine/launch/version_actions.h"
#include "ui/background_work.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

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
    QObject::connect(dialog, &QObject::destroyed, once);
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
      slug_(slug) {
    setObjectName(QStringLiteral("modpack_install_modal"));
    auto* scroll = new QScrollArea(this);
    scroll->setFixedSize(static_cast<int>(Theme::number("modal_width")), static_cast<int>(Theme::number("modal_height")));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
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
            fill(details);
            finished();
        },
        [finished](const std::string&) { finished(); });
}

void ModpackInstallModal::fill(const Details& details) {
    modpack_data_ = details.project;
    versions_ = details.versions;
    loaded_ = true;
    auto* layout = qobject_cast<QVBoxLayout*>(body_->layout());
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (modpack_data_.is_null()) {
        layout->addWidget(centred_notice(QString::fromStdString(app_.trans("modpack_details_not_found")), body_));
        emit details_loaded();
        return;
    }
    const int pad = static_cast<int>(Theme::number("padding_lg"));
    name_ = make_text_field({}, {.label = QString::fromStdString(app_.trans("enter_name")),
                                 .width = Theme::number("modal_width") - 4 * pad,
                                 .on_change = [this](const QString& text) { version_name_ = text.toStdString(); }},
                            body_);
    name_->setObjectName(QStringLiteral("name_input"));
    name_->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(name_, 0, Qt::AlignHCenter);

    auto* label = theme_label(QString::fromStdString(app_.trans("select_version")), "text_secondary", "text_size_xs", 500, body_);
    label->setContentsMargins(pad, 0, pad, 0);
    layout->addWidget(label);
    versions_box_ = new QComboBox(body_);
    versions_box_->setObjectName(QStringLiteral("version_dropdown"));
    for (const auto& option : pack_version_options(versions_))
        versions_box_->addItem(QString::fromStdString(option.text), QString::fromStdString(option.key));
    if (versions_box_->count() > 0) selected_version_ = versions_box_->itemData(0).toString().toStdString();
    connect(versions_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        selected_version_ = versions_box_->itemData(index).toString().toStdString();
    });
    layout->addWidget(versions_box_);
    layout->addStretch();
    name_->line_edit()->setFocus();
    emit details_loaded();
}

void ModpackInstallModal::install() {
    AppCore& core = app_.core();
    if (core.is_install_session()) {
        core.alert().show_alert(app_.trans("installation_already_running"));
        return;
    }
    const auto refusal = modrinth_install_refusal(version_name_, core.versions().all(), versions_, selected_version_);
    if (refusal) {
        core.alert().show_alert(app_.trans(*refusal, {{"name", trimmed(version_name_)}}));
        if (*refusal == "version_exists") close();
        return;
    }
    json chosen;
    for (const auto& version : versions_)
        if (text_member(version, "id") == selected_version_) chosen = version;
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
        } catch (const std::exception& error) {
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
