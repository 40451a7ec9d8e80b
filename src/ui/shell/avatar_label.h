#pragma once
// The player's face from the avatar service, loaded on a worker thread; until it arrives (or
// when it cannot) the label shows the account icon. new AvatarLabel(profile_id, 24, parent).
#include <QLabel>
#include <string>

namespace quelt {

class AvatarLabel : public QLabel {
    Q_OBJECT
public:
    AvatarLabel(const std::string& profile_id, int size, QWidget* parent = nullptr);
};

}  // namespace quelt
