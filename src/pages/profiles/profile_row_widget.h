#pragma once
// One card of the profiles page: avatar, name, the kind badge (red "offline", green
// "microsoft"), the re-authorisation button of a Microsoft account (hidden until its check says
// the token is refused), the default switch and the delete button. The page hands in what the
// buttons do.
#include <QFrame>
#include <functional>

#include "engine/views/profile_rows.h"

class QPushButton;

namespace quelt {

class PageContext;
class ToggleSwitch;

struct ProfileRowActions {
    std::function<void(const ProfileRow& row, bool on)> switched;
    std::function<void(const ProfileRow& row)> remove;
    std::function<void()> reauthorize;
};

class ProfileRowWidget : public QFrame {
    Q_OBJECT
public:
    ProfileRowWidget(PageContext& context, ProfileRow row, const ProfileRowActions& actions, QWidget* parent = nullptr);

    const ProfileRow& row() const { return row_; }
    ToggleSwitch* default_switch() const { return switch_; }
    QPushButton* delete_button() const { return delete_; }
    // Null for offline profiles.
    QPushButton* reauthorize_button() const { return reauthorize_; }

private:
    ProfileRow row_;
    ToggleSwitch* switch_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* reauthorize_ = nullptr;
};

}  // namespace quelt
