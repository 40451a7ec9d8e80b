#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <set>

#include "app/offline_window.h"
#include "app/startup_flow.h"
#include "app_harness.h"
#include "engine/settings/translator.h"

namespace quelt {
namespace {

using test::AppHarness;
using test::pump;

// What a player reads on a widget: its text, its placeholder, its drop-down entries, its tooltip.
std::vector<QString> visible_texts(QWidget* root) {
    std::vector<QString> texts;
    for (auto* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root)) continue;
        if (!widget->toolTip().isEmpty()) texts.push_back(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) texts.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.push_back(button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts.push_back(edit->placeholderText());
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i));
        }
    }
    return texts;
}

// The texts of `other` that `shown` words differently.
std::set<QString> foreign_texts(const std::string& shown, const std::string& other) {
    const TextMap own = Translator::load(shown);
    std::set<QString> foreign;
    for (const auto& [key, text] : Translator::load(other)) {
        auto mine = own.find(key);
        // A text with fields is matched by its fixed part only where the test can see it whole.
        if (mine == own.end() || mine->second == text || text.find('{') != std::string::npos) continue;
        foreign.insert(QString::fromStdString(text));
    }
    return foreign;
}

// Every page of the window in one language shows no text of the other: each text that differs
// between the two language files is looked for on every page, in both directions.
TEST(OneLanguage, NoPageShowsATextOfTheOtherLanguage) {
    const json catalogue = {{"Old", {{"name", "Old"}, {"client", "Fabric"}, {"version", "1.20.1"},
                                     {"loader", "fabric-loader-0.15.11-1.20.1"}, {"path", "games/old"}}}};
    for (const auto& [shown, other] : {std::pair{"uk_UA", "en_US"}, std::pair{"en_US", "uk_UA"}}) {
        SCOPED_TRACE(shown);
        const std::set<QString> foreign = foreign_texts(shown, other);
        AppHarness harness(json{{"lang", shown}, {"show_queltcraft_versions", "no"}}, catalogue);
        harness.start();
        const std::vector<PageRequest> pages = {{PageId::Home},     {PageId::Versions}, {PageId::Modpacks},
                                                {PageId::Settings}, {PageId::Profiles}, {PageId::VersionSettings, "Old"},
                                                {PageId::Mods, "Old"}};
        for (const auto& request : pages) {
            harness.app->open_page(request);
            pump(50);
            for (const QString& text : visible_texts(harness.window.get())) {
                EXPECT_EQ(foreign.count(text), 0u) << "page " << static_cast<int>(request.id) << ": "
                                                   << text.toStdString();
            }
        }
    }
}

// The no-internet notice comes before any run: it speaks the language of the settings file, title
// and button included, and shows no text of the other language.
TEST(OneLanguage, TheNoInternetNoticeSpeaksThePlayersLanguage) {
    for (const auto& [shown, other] : {std::pair{"uk_UA", "en_US"}, std::pair{"en_US", "uk_UA"}}) {
        SCOPED_TRACE(shown);
        AppHarness harness(json{{"lang", shown}});  // not started: no run exists yet
        ASSERT_EQ(AppCore::instance(), nullptr);
        util::init();
        StartupFlow flow;
        flow.begin(false);
        OfflineWindow* notice = flow.offline_window();
        ASSERT_NE(notice, nullptr);
        const TextMap own = Translator::load(shown);
        EXPECT_EQ(notice->windowTitle().toStdString(), own.at("offline_title"));
        const std::set<QString> foreign = foreign_texts(shown, other);
        std::set<QString> seen;
        for (const QString& text : visible_texts(notice)) {
            seen.insert(text);
            EXPECT_EQ(foreign.count(text), 0u) << text.toStdString();
        }
        for (const char* key : {"offline_message", "offline_hint", "continue_offline"})
            EXPECT_EQ(seen.count(QString::fromStdString(own.at(key))), 1u) << key;
    }
}

}  // namespace
}  // namespace quelt
