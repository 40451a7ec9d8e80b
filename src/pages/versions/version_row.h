#pragma once
// One row of the versions page: the version's picture, name, kind and play state at the left,
// its actions at the right (play becomes stop while the version's game runs). The page hands
// in what each action does.
#include <QFrame>
#include <functional>

#include "engine/catalogue/version.h"

namespace quelt {

class PageContext;

struct VersionRowActions {
    std::function<void()> play, copy, mods, open_folder, edit, remove;
    std::function<void()> output = {};
};

class VersionRow : public QFrame {
    Q_OBJECT
public:
    VersionRow(PageContext& context, const Version& record, VersionRowActions actions, QWidget* parent = nullptr);
};

}  // namespace quelt
