#pragma once
// One row of the versions page: the version's picture, name, kind and play state at the left,
// its actions at the right (play becomes stop while the version's game runs). The page hands
// in what each action does.
#include <QFrame>
#include <functional>
#include <string>
#include <vector>

#include "engine/catalogue/version.h"

class QPushButton;

namespace quelt {

class PageContext;

struct VersionRowActions {
    std::function<void()> play, copy, mods, open_folder, edit, remove;
    std::function<void()> output = {};
    std::function<void()> export_pack = {};
};

class VersionRow : public QFrame {
    Q_OBJECT
public:
    VersionRow(PageContext& context, const Version& record, VersionRowActions actions, QWidget* parent = nullptr);

    const std::string& version_id() const { return version_id_; }
    // While a job runs for the version, every action that could start or change something is
    // off; the folder can still be opened.
    void set_busy(bool busy);
    bool is_busy() const { return busy_; }

private:
    std::string version_id_;
    std::vector<QPushButton*> guarded_;
    bool busy_ = false;
};

}  // namespace quelt
