// The profiles page in a real window over a real profile store: adding offline profiles through
// the form, choosing the default (the side bar follows), deleting with confirmation, and a
// refused Microsoft account signed in again through the device-code dialog against the mirror.
#include <gtest/gtest.h>

#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include "account_world.h"
#include "app_harness.h"
#include "ui/kit/elided_label.h"
#include "engine/auth/auth.h"
#include "engine/settings/profiles.h"
#include "loopback_server.h"
#include "mirror_server.h"
#include "pages/profiles/profile_row_widget.h"
#include "pages/profiles/profiles_page.h"
#include "ui/kit/form_dialog.h"
#include "ui/kit/switch_action.h"
#include "ui/kit/text_field.h"
#include "ui/sign_in/device_code_dialog.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump_until;

// Goes through the app's own page opening and pumps the event loop once before asking the window
// for its current page. The cast gives null when a page of another type is showing.
ProfilesPage* open_profiles(AppHarness& harness) {
    harness.app->open_page({PageId::Profiles});
    test::pump();
    return qobject_cast<ProfilesPage*>(harness.window->current_page());
}

// Dialogs are windows of their own, so they are looked up among the application's top-level
// widgets, not under the page. Type, object name and visibility must all match. A hidden dialog
// counts as gone, which is why the tests wait for null to see one close.
template <class T>
T* top_level(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->objectName() == name && found->isVisible()) return found;
    return nullptr;
}

// The keys come in row order, so comparing the result checks the order of the list as well as its
// content.
std::vector<std::string> names(ProfilesPage& page) {
    std::vector<std::string> out;
    for (auto* row : page.rows()) out.push_back(row->row().key);
    return out;
}

// Submits one name and returns once another alert has arrived, whether the name was added or
// refused; the caller checks which. The ASSERT macros need a void function, and a failed one
// returns from this helper only.
void add_offline(AppHarness& harness, ProfilesPage& page, const QString& name) {
    page.findChild<QPushButton*>("profiles_add_offline")->click();
    FormDialog* form = nullptr;
    // The predicate stores what it finds, so `form` is set as soon as the wait succeeds.
    ASSERT_TRUE(pump_until([&] { return (form = top_level<FormDialog>("offline_profile_dialog")) != nullptr; }));
    form->findChild<QLineEdit*>()->setText(name);
    // Counted before the submit, so an alert raised during handle_submit() itself is counted as
    // new.
    const size_t alerts = harness.alerts.size();
    form->handle_submit();
    ASSERT_TRUE(pump_until([&] { return harness.alerts.size() > alerts; }));
}

QString sidebar_name(AppHarness& harness) {
    return harness.window->navigation().findChild<ElidedLabel*>("sidebar_user_name")->full_text();
}

TEST(ProfilesPage, AddOfflineChooseDefaultAndDeleteWithConfirmation) {
    AppHarness harness;
    harness.start();
    ProfilesPage* page = open_profiles(harness);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->rows().empty()) << "no profiles: only the two add buttons";

    // A blank name is told inside the dialog, which stays open with what was typed; a name then
    // typed there is added.
    page->findChild<QPushButton*>("profiles_add_offline")->click();
    FormDialog* form = nullptr;
    ASSERT_TRUE(pump_until([&] { return (form = top_level<FormDialog>("offline_profile_dialog")) != nullptr; }));
    // Three spaces are not an empty string, yet they must get the same answer as one.
    form->findChild<QLineEdit*>()->setText(QStringLiteral("   "));
    const size_t alerts_before = harness.alerts.size();
    form->findChild<QPushButton*>("form_done")->click();
    // There is no event to wait for when nothing should happen. The fixed time lets a wrong close
    // or a stray alert show itself before the checks.
    test::pump(100);
    // Comparing the pointer proves it is the same dialog, not a new one under the same name.
    ASSERT_EQ(top_level<FormDialog>("offline_profile_dialog"), form) << "the dialog stays";
    EXPECT_EQ(form->problem_text().toStdString(), harness.app->trans("profile_name_empty"));
    EXPECT_TRUE(form->findChild<QLabel*>("form_problem")->isVisible());
    EXPECT_EQ(harness.alerts.size(), alerts_before) << "no notice behind the dialog";
    form->findChild<QLineEdit*>()->setText(QStringLiteral("Steve"));
    form->findChild<QPushButton*>("form_done")->click();
    ASSERT_TRUE(pump_until([&] { return top_level<FormDialog>("offline_profile_dialog") == nullptr; }));
    // The alert is awaited along with the row: one that came late would be taken by the next
    // add_offline() for its own.
    ASSERT_TRUE(pump_until([&] { return page->rows().size() == 1 && harness.alerts.size() > alerts_before; }));
    add_offline(harness, *page, QStringLiteral("Alex"));
    // The command line's rule: a name the game refuses, or one a profile has, is not added.
    add_offline(harness, *page, QStringLiteral("steve"));
    // "steve" collides with "Steve", so the comparison ignores case; the message carries the name
    // as it was typed.
    EXPECT_TRUE(harness.alerted(harness.app->trans("profile_name_taken", {{"profile", "steve"}})));
    add_offline(harness, *page, QStringLiteral("Al ex"));
    EXPECT_TRUE(harness.alerted(harness.app->trans("profile_name_invalid")));
    // Of Steve, Alex, steve and Al ex, the last two must leave no row behind.
    ASSERT_TRUE(pump_until([&] { return page->rows().size() == 2; }));
    EXPECT_EQ(names(*page), (std::vector<std::string>{"Steve", "Alex"}));
    auto* badge = page->rows()[0]->findChild<QLabel*>("profile_badge");
    EXPECT_EQ(badge->text().toStdString(), harness.app->trans("offline"));
    // An offline row has no such button at all, while a Microsoft row has one that is hidden when
    // it is not needed.
    EXPECT_EQ(page->rows()[0]->reauthorize_button(), nullptr);
    // The first profile of all became the default, and the side bar shows it.
    EXPECT_TRUE(pump_until([&] { return sidebar_name(harness) == QStringLiteral("Steve"); }));
    EXPECT_TRUE(page->rows()[0]->default_switch()->isChecked());

    // Choosing a default: the store, the switches and the side bar follow at once.
    page->rows()[1]->default_switch()->click();
    ASSERT_TRUE(pump_until([&] { return sidebar_name(harness) == QStringLiteral("Alex"); }));
    // With no default stored, value_or gives a null json whose "name" is null, so the comparison
    // fails without a crash.
    EXPECT_EQ(harness.app->core().profiles().get_default_profile().value_or(json())["name"], "Alex");
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_FALSE(page->rows()[0]->default_switch()->isChecked());
    EXPECT_TRUE(page->rows()[1]->default_switch()->isChecked());
    EXPECT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("profile_set_as_default", {{"profile", "Alex"}})); }));

    // Delete asks first; "no" keeps the profile, "yes" removes it.
    for (const char* answer : {"confirm_no", "confirm_yes"}) {
        // Both rounds delete row 1. The second finds Alex there only because "no" kept the
        // profile.
        page->rows()[1]->delete_button()->click();
        QDialog* confirm = nullptr;
        ASSERT_TRUE(pump_until([&] { return (confirm = top_level<QDialog>("confirm_dialog")) != nullptr; }));
        // The question names the profile it deletes.
        QString said;
        // The texts of all labels are joined, so the check does not depend on which label holds
        // the name.
        for (auto* label : confirm->findChildren<QLabel*>()) said += label->text();
        EXPECT_TRUE(said.contains(QStringLiteral("Alex"))) << said.toStdString();
        confirm->findChild<QPushButton*>(answer)->click();
        // Lets the answered dialog go away, so that the next round does not find it again by its
        // name.
        test::pump(100);
    }
    ASSERT_TRUE(pump_until([&] { return page->rows().size() == 1; }));
    EXPECT_EQ(names(*page), std::vector<std::string>{"Steve"});
    EXPECT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("profile_deleted")); }));
    // Steve is not promoted when the default is deleted, though the first profile added to an
    // empty store becomes the default by itself.
    EXPECT_FALSE(harness.app->core().profiles().get_default_profile());
    EXPECT_FALSE(page->rows()[0]->default_switch()->isChecked()) << "the deleted default leaves none chosen";
}

// The account is first signed in without a window, then its tokens are revoked on the mirror, and
// only then is the page opened. Endpoints and address opener are replaced before harness.start(),
// so whatever that sets off already uses them.
TEST(ProfilesPage, RefusedAccountIsReauthorisedThroughTheDeviceCodeDialog) {
    AppHarness harness;
    mirror::LoopbackServer accounts_server;
    auto accounts = std::make_shared<mirror::AccountWorld>();
    {
        // The routes share this object with the test, so it is changed under its mutex here and
        // again when the tokens are revoked.
        std::lock_guard lock(accounts->mutex);
        accounts->auto_login = "steve@example.com";
        // In the device-code flow this answer means "not yet, poll again", so the sign-in does not
        // end at its first poll.
        accounts->device_poll_script = {"authorization_pending"};
    }
    mirror::add_account_routes(accounts_server, accounts);
    accounts_server.start();
    const Endpoints mirrored = mirror::endpoints_under(accounts_server.base_url(), accounts_server.port());
    // Starts from the endpoints now in force and redirects just those the account sign-in and
    // avatars use.
    Endpoints pointed = endpoints();
    pointed.microsoft_login = mirrored.microsoft_login;
    pointed.microsoft_device_login = mirrored.microsoft_device_login;
    pointed.xbox_user_auth = mirrored.xbox_user_auth;
    pointed.xbox_xsts = mirrored.xbox_xsts;
    pointed.game_services = mirrored.game_services;
    pointed.avatar_service = accounts_server.base_url() + "/avatars";
    set_endpoints(pointed);
    std::vector<QString> opened;
    // Records each address in place of opening a browser; the count is checked at the end.
    set_address_opener([&opened](const QString& address) {
        opened.push_back(address);
        return true;
    });
    harness.start();

    // An account signed in earlier, whose tokens have since been revoked.
    Auth& auth = harness.app->core().auth();
    // Stands in for the browser: redirects are not followed, so the Location header can be read
    // here and handed back as the sign-in's result.
    const auto redirect = http::get(auth.start_auth(), {.follow_redirects = false}).header("location");
    ASSERT_TRUE(redirect && auth.complete_auth_from_input(*redirect, false));
    {
        std::lock_guard lock(accounts->mutex);
        // Only the server's side changes. The stored profile keeps its old tokens, and the refusal
        // shows when they are next checked.
        accounts->revoke_all_tokens_of("steve@example.com");
    }

    ProfilesPage* page = open_profiles(harness);
    ASSERT_EQ(page->rows().size(), 1u);
    auto* row = page->rows()[0];
    EXPECT_EQ(row->findChild<QLabel*>("profile_badge")->text().toStdString(), harness.app->trans("microsoft"));
    QPushButton* reauthorize = row->reauthorize_button();
    ASSERT_NE(reauthorize, nullptr);
    // The button exists from the start and appears once the account is found refused, which takes
    // requests to the mirror, hence the longer wait.
    ASSERT_TRUE(pump_until([&] { return !reauthorize->isHidden(); }, 8000));

    // No sign-in window in this program: the device code takes over, in its dialog.
    reauthorize->click();
    // The second click comes while the first sign-in is running and must not start another; the
    // request count below proves it.
    reauthorize->click();
    EXPECT_TRUE(page->microsoft_auth_in_progress());
    DeviceCodeDialog* dialog = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dialog = top_level<DeviceCodeDialog>("device_code_dialog")) != nullptr; }, 8000));
    EXPECT_TRUE(dialog->code_field()->value().startsWith("QL"));
    EXPECT_TRUE(dialog->url_field()->value().endsWith("/microsoft_device_login"));
    dialog->copy_code_button()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->code_field()->value());
    // The player goes to another page while the sign-in waits: its end is still told.
    harness.app->open_page({PageId::Settings});
    test::pump();
    EXPECT_TRUE(pump_until([&] { return harness.alerted(harness.app->trans("profile_created")); }, 10000));
    // Fetched anew after the visit to Settings; the earlier row and button pointers are not used
    // from here on.
    page = open_profiles(harness);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(harness.alerted(harness.app->trans("microsoft_auth_fallback_device_code")));
    EXPECT_TRUE(pump_until([] { return top_level<DeviceCodeDialog>("device_code_dialog") == nullptr; }));
    EXPECT_EQ(opened.size(), 1u) << "the page was opened once, in the browser";
    EXPECT_EQ(accounts_server.request_count("/microsoft_login/oauth20_connect.srf"), 1u) << "one sign-in for two clicks";

    // Signing in again renews the existing profile; a second row would mean it had been added as a
    // new one.
    ASSERT_EQ(page->rows().size(), 1u);
    ASSERT_TRUE(pump_until([&] { return page->rows()[0]->reauthorize_button() && page->rows()[0]->reauthorize_button()->isHidden(); }));
    // The earlier tokens were revoked, so passing here shows that the store holds the renewed
    // ones.
    EXPECT_TRUE(auth.verify(harness.app->core().profiles().get_profile("QueltSteve")));
    // The opener refers to the local `opened`, so it is taken out before that vector is destroyed.
    set_address_opener({});
}

}  // namespace
}  // namespace quelt
