#pragma once
// The versions page: one row per catalogue record with play, output, copy, mods, folder, export,
// edit and delete, and above the list the buttons that add a version, open the modpacks page,
// import a CurseForge pack and import another launcher's instance.
// Built anew each time it is shown: new VersionsPage(context).
#include <QWidget>
#include <functional>
#include <vector>

#include "engine/catalogue/version.h"

class QTimer;
class QVBoxLayout;

namespace quelt {

class PageContext;

class VersionsPage : public QWidget {
    Q_OBJECT
public:
    explicit VersionsPage(PageContext& context, QWidget* parent = nullptr);

    void rebuild_versions_list();
    void add_version_btn();
    void import_curseforge_btn();
    void copy_version(const Version& record);
    void manage_mods(const Version& record);
    void edit_version(const Version& record);
    void delete_version(const Version& record);
    void open_directory(const Version& record);
    // `finished` runs on the GUI thread once the start is over (while the page lives).
    void handle_play(const Version& record, std::function<void()> finished = [] {});

    const std::vector<Version>& versions() const { return versions_; }
    // Turns each row's actions off while a job runs for its version, and on again after.
    void refresh_busy_rows();

signals:
    // A background step of the page ended (a delete, a folder opened or refused).
    void work_done();

private:
    PageContext& app_;
    std::vector<Version> versions_;
    QVBoxLayout* list_ = nullptr;
    // Runs while a row is busy: a job another page started ends without telling this one.
    QTimer* busy_poll_ = nullptr;
};

}  // namespace quelt
