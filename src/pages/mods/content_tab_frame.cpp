/*
 * Wraps a tab of files with a row of buttons and makes the whole area accept dropped files. The
 * file picker and dropEvent() both hand their paths to the one ContentAdder, which does the
 * checking and copying, so a picked file and a dropped one are treated alike. The drag handlers
 * share local_paths() as their test and switch the outline through show_drop_target(). Opening the
 * folder is separate from this and runs on a worker.
 */
#include "pages/mods/content_tab_frame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/settings/util_service.h"
#include "pages/mods/content_adder.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/file_picker.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

// The first three are translation keys; pattern is the file picker's wildcard and is not
// translated.
struct KindTexts {
    const char* hint;
    const char* pick;
    const char* files;
    const char* pattern;
};

// The pattern only narrows what the picker shows. Dropped files do not pass through it, so it does
// not replace the adder's check of the file. A value outside the cases gets the mod texts.
KindTexts texts_of(ContentKind kind) {
    switch (kind) {
        case ContentKind::Mod: return {"content_hint_mod", "content_pick_mod", "content_files_mod", "*.jar"};
        case ContentKind::ResourcePack:
            return {"content_hint_resourcepack", "content_pick_resourcepack", "content_files_resourcepack", "*.zip"};
        case ContentKind::ShaderPack:
            return {"content_hint_shaderpack", "content_pick_shaderpack", "content_files_shaderpack", "*.zip"};
    }
    return {"content_hint_mod", "content_pick_mod", "content_files_mod", "*.jar"};
}

// Local files and folders among what is dragged; links to web pages are not files to copy.
std::vector<stdfs::path> local_paths(const QMimeData* data) {
    // No data, or data without links, gives an empty list, which the drag handlers take as "not
    // for us".
    std::vector<stdfs::path> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) paths.emplace_back(url.toLocalFile().toStdString());
    return paths;
}

// The dashed outline over the whole tab while files are dragged over it. Drawn by a widget of
// its own above the tab: a style sheet change on the frame would polish every card again.
class DropOutline : public QWidget {
public:
    explicit DropOutline(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("content_drop_outline"));
        // The outline is raised above the tab, so without this it would catch the mouse in the
        // tab's place.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Theme::op(0.06, "primary"));
        painter.setPen(QPen(Theme::color("primary"), 2, Qt::DashLine));
        const double radius = Theme::number("radius_sm");
        // Half of the 2 pixel pen falls outside the rectangle it draws, so the rectangle is moved
        // inwards to keep the line from being cut off. In a widget 100 wide it runs from x = 2 to
        // 98 and the line covers 1 to 99.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), radius, radius);
    }
};

}  // namespace

ContentTabFrame::ContentTabFrame(PageContext& context, ContentKind kind, stdfs::path folder, QWidget* tab,
                                 std::function<void()> on_added, QWidget* parent)
    : QWidget(parent), app_(context), kind_(kind), folder_(std::move(folder)), tab_(tab) {
    setObjectName(QStringLiteral("content_frame"));
    setAcceptDrops(true);
    // Gets a copy of the member folder_; the parameter of nearly the same name has been moved from
    // by now. The adder is a child of the frame and goes with it.
    adder_ = new ContentAdder(context, kind, folder_, std::move(on_added), this);
    const KindTexts texts = texts_of(kind);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    const int pad = static_cast<int>(Theme::number("padding_md"));
    bar->setContentsMargins(pad, pad, pad, 0);
    bar->setSpacing(8);
    auto* hint = theme_label(QString::fromStdString(app_.trans(texts.hint)), "text_secondary", "text_size_xs", 400, this);
    hint->setObjectName(QStringLiteral("content_hint"));
    bar->addWidget(hint, 1);
    add_button_ = ElButton::create({.icon = QStringLiteral("upload_file"),
                                    .on_click = [this] { pick_file(); },
                                    .text = QString::fromStdString(app_.trans("content_add_file"))},
                                   this);
    add_button_->setObjectName(QStringLiteral("content_add"));
    bar->addWidget(add_button_);
    open_button_ = ElButton::create({.icon = QStringLiteral("folder_open"),
                                     .on_click = [this] { open_folder(); },
                                     .text = QString::fromStdString(app_.trans("open_folder"))},
                                    this);
    open_button_->setObjectName(QStringLiteral("content_open_folder"));
    bar->addWidget(open_button_);
    column->addLayout(bar);
    // The frame takes over the tab given by the caller, so the tab is destroyed along with it.
    tab_->setParent(this);
    column->addWidget(tab_, 1);
    outline_ = new DropOutline(this);
}

// Both texts are filled in by one arg() call, so a percent sign followed by a digit in the
// translation is not taken for a placeholder. For mods the result ends in "(*.jar)".
void ContentTabFrame::pick_file() {
    const KindTexts texts = texts_of(kind_);
    open_file_picker(window(),
                     {.title = QString::fromStdString(app_.trans(texts.pick)),
                      .name_filter = QStringLiteral("%1 (%2)")
                                         .arg(QString::fromStdString(app_.trans(texts.files)), QString::fromLatin1(texts.pattern))},
                     [this](const QString& path) { adder_->add({stdfs::path(path.toStdString())}); });
}

void ContentTabFrame::open_folder() {
    // Made first, so an empty tab opens a folder to drop files into rather than failing; both
    // the folder and the file browser's start are disk and process work, kept off the window.
    run_in_background(
        this,
        [folder = folder_] {
            stdfs::create_directories(folder);
            // Made absolute, so that the path does not depend on the working directory of whatever
            // opens it.
            return UtilService::instance().open_mc_dir({stdfs::absolute(folder).string()});
        },
        [this](std::optional<std::string> problem) {
            // There are two ways to fail: a problem returned as text comes here, while an
            // exception, such as one from creating the folder, goes to the handler below. Both end
            // in the same log line and warning.
            if (!problem) return;
            Logger::error("Failed to open folder: " + *problem);
            app_.alert().show_alert("Error: " + *problem, true);
        },
        [this](const std::string& error) {
            Logger::error("Failed to open folder: " + error);
            app_.alert().show_alert("Error: " + error, true);
        });
}

// A drag without local files is left unaccepted and shows no outline, so the player sees that
// nothing here will take it.
void ContentTabFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (local_paths(event->mimeData()).empty()) return;
    event->acceptProposedAction();
    show_drop_target(true);
}

void ContentTabFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!local_paths(event->mimeData()).empty()) event->acceptProposedAction();
}

void ContentTabFrame::dragLeaveEvent(QDragLeaveEvent*) { show_drop_target(false); }

// The outline is hidden before anything else, because a drop ends the drag without a leave event.
void ContentTabFrame::dropEvent(QDropEvent* event) {
    show_drop_target(false);
    auto paths = local_paths(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    adder_->add(paths);
}

// The outline is in no layout, so its size is set from the frame each time. Raising it puts it
// above the tab's contents.
void ContentTabFrame::show_drop_target(bool shown) {
    outline_->setGeometry(rect());
    outline_->setVisible(shown);
    if (shown) outline_->raise();
}

}  // namespace quelt
