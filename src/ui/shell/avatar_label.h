#pragma once
// The player's face from the avatar service, loaded on a worker thread; until it arrives (or
// when it cannot) the label shows the account icon. new AvatarLabel(profile_id, 24, parent).
#include <string>

#include "ui/kit/plain_label.h"

namespace quelt {

class AvatarLabel : public PlainLabel {
    Q_OBJECT
public:
    AvatarLabel(const std::string& profile_id, int size, QWidget* parent = nullptr);
};

}  // namespace quelt
