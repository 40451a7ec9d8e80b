#pragma once
// The profiles page: the two add buttons (offline name, Microsoft sign-in), then one card per
// profile with its kind, the default switch, delete, and re-authorisation for a Microsoft account
// whose token the game services refuse (checked on a worker for each card). Store changes run
// off the GUI thread; the list is rebuilt from the store after each. Built anew each time it is
// shown: new ProfilesPage(context).
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "pages/profiles/profile_row_widget.h"

class QVBoxLayout;

namespace quelt {

class PageContext;

class ProfilesPage : public QWidget {
    Q_OBJECT
public:
    explicit ProfilesPage(PageContext& context, QWidget* parent = nullptr);

    void update_list_view();
    void add_offline_modal();
    void add_microsoft_profile();
    void on_switch_change(const ProfileRow& row, bool on);
    void delete_profile(const ProfileRow& row);

    std::vector<ProfileRowWidget*> rows() const;
    const std::string& active_profile_key() const { return active_profile_key_; }
    bool microsoft_auth_in_progress() const { return microsoft_auth_in_progress_; }

signals:
    // The list was rebuilt after a change (tests wait for it).
    void list_updated();
    // A card's validity check ended; `accepted` is what the game services said.
    void profile_checked(const QString& key, bool accepted);

private:
    // Reads the store, rebuilds the cards and tells the window the default may have changed.
    void reload();

    PageContext& app_;
    json profiles_ = json::object();
    std::string active_profile_key_;
    bool microsoft_auth_in_progress_ = false;
    QWidget* buttons_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    std::vector<QPointer<ProfileRowWidget>> rows_;
};

}  // namespace quelt
