#pragma once
// Brings files from disk into one folder of a version (mods, resource packs, shader packs): each
// is looked into on a worker, refused with the reason when it is not of the folder's kind, asked
// about when its name is taken, then copied in on a worker. Files are taken one after another in
// the order given; files given while a batch runs join it. At the batch's end one notice names
// what came in, one warning lists what was refused, and `on_added` runs when anything came in.
// Usage: `auto* adder = new ContentAdder(context, ContentKind::Mod, folders.mods, [tab] { tab->rebuild(); }, page);`
//        `adder->add({path});`
#include <QObject>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/mods/content_import.h"

class QWidget;

namespace quelt {

class PageContext;

class ContentAdder : public QObject {
    Q_OBJECT
public:
    ContentAdder(PageContext& context, ContentKind kind, std::filesystem::path folder, std::function<void()> on_added,
                 QWidget* owner);

    void add(const std::vector<std::filesystem::path>& sources);
    ContentKind kind() const { return kind_; }
    const std::filesystem::path& folder() const { return folder_; }
    bool busy() const { return busy_; }

signals:
    // The batch ended: every file was copied, refused, left out by the player or failed.
    void finished();

private:
    void next();
    void copy(const std::filesystem::path& source, ContentClash on_clash);
    void fail(const std::string& name, const std::string& error);
    void end_batch();

    PageContext& app_;
    ContentKind kind_;
    std::filesystem::path folder_;
    std::function<void()> on_added_;
    QWidget* owner_;
    std::deque<std::filesystem::path> queue_;
    bool busy_ = false;
    std::vector<std::string> added_;
    std::vector<std::string> refused_;  // "name: reason" lines
};

}  // namespace quelt
