#pragma once
// One row of the versions page: the version's picture, name and kind at the left, its six
// actions at the right. The page hands in what each action does.
#include <QFrame>
#include <functional>

#include "engine/catalogue/version.h"

namespace quelt {

class PageContext;

struct VersionRowActions {
    std::function<void()> play, copy, mods, open_folder, edit, remove;
};

class VersionRow : public QFrame {
    Q_OBJECT
public:
    VersionRow(PageContext& context, const Version& record, VersionRowActions actions, QWidget* parent = nullptr);
};

}  // namespace quelt
