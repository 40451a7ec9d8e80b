/*
 * Shows the stored profiles as cards and carries out what their buttons ask for. The page keeps a
 * JSON copy of the store in profiles_; update_list_view draws from that copy, and reload refreshes
 * it first. An action goes from a card's callback to a worker, then back to the page for a notice
 * and a reload. Since dialogs and workers can outlast the page, their callbacks hold guarded
 * pointers and test them before use.
 */
#include "pages/profiles/profiles_page.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>

#include "base/log/logger.h"
#include "engine/auth/auth.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "pages/profiles/profile_row_widget.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/form_dialog.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

constexpr int CARD_SIDE_MARGIN = 6;
constexpr int CARD_BOTTOM_MARGIN = 4;

// Empties the layout but spares `keep`, which goes back in afterwards. takeAt hands over the
// layout item and not its widget, so the two are freed separately. Widgets are hidden at once
// because deleteLater waits for the event loop, and the old cards would otherwise still be visible
// beside the new ones.
void clear_layout(QVBoxLayout* layout, QWidget* keep) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != keep) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

ProfilesPage::ProfilesPage(PageContext& context, QWidget* parent) : QWidget(parent), app_(context) {
    setObjectName(QStringLiteral("page_profiles"));
    app_.header().set_params({.title = QString::fromStdString(app_.trans("profile_title"))});
    app_.footer().set_params({});
    // Must come before update_list_view at the end of the constructor, which draws from this copy
    // and does not read the store.
    profiles_ = app_.core().profiles().get_all_profiles();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    const Padding padding = Theme::padding("profile_content_padding");
    column->setContentsMargins(padding.left, padding.top, padding.right, padding.bottom);
    column->setSpacing(0);
    // The cards get a layout of their own inside the column, so clearing it on a rebuild leaves
    // the stretch below in place.
    list_ = new QVBoxLayout;
    list_->setSpacing(0);
    column->addLayout(list_);
    column->addStretch();
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Made once and reused by each rebuild, which is why clear_layout is told to keep it.
    buttons_ = new QWidget(content);
    buttons_->setObjectName(QStringLiteral("profiles_add_block"));
    auto* row = new QHBoxLayout(buttons_);
    const Padding button_padding = Theme::padding("profile_btn_padding");
    row->setContentsMargins(button_padding.left, button_padding.top, button_padding.right, button_padding.bottom);
    auto* offline = ElButton::create({.icon = QStringLiteral("add"),
                                      .on_click = [this] { add_offline_modal(); },
                                      .text = QString::fromStdString(app_.trans("offline_account"))},
                                     buttons_);
    offline->setObjectName(QStringLiteral("profiles_add_offline"));
    auto* microsoft = ElButton::create({.icon = QStringLiteral("add"),
                                        .on_click = [this] { add_microsoft_profile(); },
                                        .text = QString::fromStdString(app_.trans("microsoft_account"))},
                                       buttons_);
    microsoft->setObjectName(QStringLiteral("profiles_add_microsoft"));
    row->addWidget(offline);
    row->addWidget(microsoft);
    row->addStretch();

    update_list_view();
}

// The entries are guarded pointers, so a card that was deleted since the last rebuild reads as
// null and is left out.
std::vector<ProfileRowWidget*> ProfilesPage::rows() const {
    std::vector<ProfileRowWidget*> found;
    for (const auto& row : rows_)
        if (row) found.push_back(row);
    return found;
}

// Redraws from profiles_ and active_profile_key_ as they are now; after a change in the store,
// call reload instead. Each call also starts a new token check for every Microsoft row.
void ProfilesPage::update_list_view() {
    clear_layout(list_, buttons_);
    // Added back before the cards, so the add buttons stay at the top.
    list_->addWidget(buttons_);
    const ProfileRowActions actions{
        .switched = [this](const ProfileRow& row, bool on) { on_switch_change(row, on); },
        .remove = [this](const ProfileRow& row) { delete_profile(row); },
        .reauthorize = [this] { add_microsoft_profile(); },
    };
    // The old cards may still be waiting for deletion, but rows() stops reporting them from here
    // on.
    rows_.clear();
    for (auto& row : profile_rows(profiles_, active_profile_key_)) {
        // The holder keeps the card's outer margins, so the card's own border stays tight.
        auto* holder = new QWidget(this);
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(CARD_SIDE_MARGIN, 0, CARD_SIDE_MARGIN, CARD_BOTTOM_MARGIN);
        auto* card = new ProfileRowWidget(app_, row, actions, holder);
        margins->addWidget(card);
        list_->addWidget(holder);
        rows_.push_back(card);
        // Offline profiles have no token to check, and their card has no button to show.
        if (!row.microsoft) continue;
        // A token the services refuse (and that cannot be refreshed) offers a new sign-in.
        QPointer<QPushButton> button = card->reauthorize_button();
        // Copied, like the record below, because `row` ends with this loop pass while the check is
        // still running.
        const QString key = QString::fromStdString(row.key);
        QPointer<ProfilesPage> page(this);
        run_in_background(
            card, [core = app_.core_handle(), record = row.record] { return core->auth().verify(record); },
            [button, page, key](bool accepted) {
                // Button and page are tested separately: a rebuild can remove the card while the
                // page lives on, and the result is then still announced. When the check itself
                // fails, the error is only logged, and the button stays hidden.
                if (button) button->setVisible(!accepted);
                if (page) emit page->profile_checked(key, accepted);
            },
            [](const std::string& error) { Logger::error("Profile status check failed: " + error); });
    }
}

// The order matters: the copy is refreshed before the cards are drawn from it, and list_updated
// comes last, when rows() already returns the new cards.
void ProfilesPage::reload() {
    profiles_ = app_.core().profiles().get_all_profiles();
    update_list_view();
    app_.profile_changed();
    emit list_updated();
}

void ProfilesPage::on_switch_change(const ProfileRow& row, bool on) {
    if (!on) {
        // Turning the default off changes nothing: the rebuilt list shows it on again.
        QPointer<ProfilesPage> page(this);
        // Queued, so that the switch gets out of its own change handler before the rebuild removes
        // it.
        QMetaObject::invokeMethod(this, [page] { if (page) page->reload(); }, Qt::QueuedConnection);
        return;
    }
    // Set before the write starts, so the reload that follows passes this key to profile_rows.
    active_profile_key_ = row.key;
    run_in_background(
        this, [core = app_.core_handle(), key = row.key] { return core->profiles().set_default_profile(key); },
        [this, name = row.name](bool saved) {
            // Either result ends in a reload, so the cards are redrawn after a failed write too.
            if (saved) app_.alert().show_alert(app_.trans("profile_set_as_default", {{"profile", name}}));
            else app_.alert().show_alert(app_.trans("profile_save_failed"), true);
            reload();
        });
}

// Runs in three steps: the question, the deletion on a worker, then the notice and reload. Only
// the key is kept for the later steps, because the row belongs to the card's handler and may be
// gone by the time the player answers.
void ProfilesPage::delete_profile(const ProfileRow& row) {
    QPointer<ProfilesPage> page(this);
    const std::string question = app_.trans("confirm_delete_profile", {{"name", row.name}});
    app_.alert().show_confirm(app_.trans("confirmation"), question, [page, key = row.key](bool yes) {
        if (!page) return;
        // Nothing was deleted, but the list is still read again and redrawn.
        if (!yes) return page->reload();
        run_in_background(
            page, [core = page->app_.core_handle(), key] { return core->profiles().delete_profile(key); },
            [page](bool deleted) {
                // Tested again because the page may have closed during the deletion, after the
                // first test passed.
                if (!page) return;
                page->app_.alert().show_alert(page->app_.trans(deleted ? "profile_deleted" : "profile_save_failed"), !deleted);
                page->reload();
            });
    });
}

void ProfilesPage::add_offline_modal() {
    QPointer<ProfilesPage> page(this);
    // Runs with the form's values once they are accepted; does nothing if the page has closed in
    // the meantime.
    auto submit = [page](const FormData& data) {
        if (!page) return;
        QString name;
        // The form data is a sequence of key and value pairs, so the name is found by its key.
        for (const auto& [key, value] : data)
            if (key == QLatin1String("username")) name = value.toString();
        run_in_background(
            page,
            [core = page->app_.core_handle(), name = name.toStdString()] { return core->profiles().add_offline_profile(name); },
            [page](const Result& result) {
                if (!page) return;
                // The store words its own outcome, and the same text is shown for success and
                // refusal.
                page->app_.alert().show_alert(result.text);
                page->reload();
            });
    };
    auto* dialog = new FormDialog(app_.core().texts(), QString::fromStdString(app_.trans("create_offline_profile")),
                                  {{.type = QStringLiteral("textfield"),
                                    .key = QStringLiteral("username"),
                                    .label = QString::fromStdString(app_.trans("enter_nickname")),
                                    .value = QString()}},
                                  submit, {},
                                  {.modal_height = static_cast<int>(Theme::number("modal_height") / 4),
                                   // A blank name is told inside the dialog, which stays for the
                                   // player to type one.
                                   .check = [page](const FormData& data) -> std::optional<QString> {
                                       // No value means the form may be submitted. A name of three
                                       // spaces trims to nothing, so it falls through to the
                                       // message below.
                                       for (const auto& [key, value] : data)
                                           if (key == QLatin1String("username") && !value.toString().trimmed().isEmpty())
                                               return std::nullopt;
                                       // Without the page there are no texts for a message; the
                                       // form passes, and submit then stops at its own test.
                                       if (!page) return std::nullopt;
                                       return QString::fromStdString(page->app_.trans("profile_name_empty"));
                                   }},
                                  window());
    dialog->setObjectName(QStringLiteral("offline_profile_dialog"));
    app_.alert().open_dialog(dialog);
}

// Shared by the add button and the re-authorise button of every Microsoft card. The flag lets one
// sign-in run at a time for this page, and a second click returns silently. Both end callbacks
// clear it; if either did not, the buttons would do nothing until the page was built anew.
void ProfilesPage::add_microsoft_profile() {
    if (microsoft_auth_in_progress_) return;
    microsoft_auth_in_progress_ = true;
    app_.alert().show_alert(app_.trans("microsoft_auth_starting"));
    QPointer<ProfilesPage> page(this);
    // Failures were shown by the sign-in itself. Success is told through the run's notices
    // from the worker, not by this page: a player who went to another page meanwhile still
    // hears that the profile is there. The page only redraws, while it lives.
    run_in_background(
        this,
        [core = app_.core_handle()] {
            auto record = core->auth().authenticate_with_embedded_or_device_code();
            if (record) core->alert().show_alert(core->texts().trans("profile_created"));
            return record;
        },
        [page](const std::optional<json>& record) {
            if (!page) return;
            page->microsoft_auth_in_progress_ = false;
            // No record means that no profile was added, so the list stays as it is.
            if (record) page->reload();
        },
        [page](const std::string&) {
            if (page) page->microsoft_auth_in_progress_ = false;
        });
}

}  // namespace quelt
