#pragma once
// What the mods manager puts around a tab of files (mods, resource packs, shader packs): a row
// above it with a hint, "Add file" and "Open folder", and the whole area as a drop target for
// files and folders from the file browser. The tab itself is left as it is.
// Usage: `auto* frame = new ContentTabFrame(context, ContentKind::ShaderPack, folders.shaderpacks,
//                                           tab, [tab] { tab->rebuild(); }, stack);`
#include <QWidget>
#include <filesystem>
#include <functional>

#include "engine/mods/content_import.h"

class QPushButton;

namespace quelt {

class ContentAdder;
class PageContext;

class ContentTabFrame : public QWidget {
    Q_OBJECT
public:
    ContentTabFrame(PageContext& context, ContentKind kind, std::filesystem::path folder, QWidget* tab,
                    std::function<void()> on_added, QWidget* parent = nullptr);

    ContentKind kind() const { return kind_; }
    QWidget* tab() const { return tab_; }
    ContentAdder* adder() const { return adder_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* open_button() const { return open_button_; }

    void pick_file();
    void open_folder();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void show_drop_target(bool shown);

    PageContext& app_;
    ContentKind kind_;
    std::filesystem::path folder_;
    QWidget* tab_ = nullptr;
    ContentAdder* adder_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QWidget* outline_ = nullptr;
};

}  // namespace quelt
