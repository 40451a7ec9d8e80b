/*
 * Takes files through a queue, one at a time: next() has a worker look at the front file, the
 * player is asked if its name is taken, and copy() has a worker bring it in. Refusals and failures
 * are gathered as text lines and added names in a second list, until an empty queue leads to
 * end_batch(). Each step hands on to the next through a callback, so each way a file can end has
 * to call next() once: without it busy_ stays set and the queue stops, and a second call would
 * work on two files at the same time.
 */
#include "pages/mods/content_adder.h"

#include <QPointer>
#include <QWidget>
#include <optional>

#include "base/log/logger.h"
#include "pages/mods/content_clash_dialog.h"
#include "ui/background_work.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"

namespace quelt {

namespace stdfs = std::filesystem;

namespace {

struct Look {
    std::string name;
    std::optional<std::string> refusal;  // translation key of why
    std::optional<std::string> other;    // the keep-both name, when the name is taken
};

// With a refusal, name is the source's name; otherwise it is the name the file was given in the
// folder.
struct Placed {
    std::optional<std::string> refusal;
    std::string name;
};

// The separator goes in only once there is text before it: "a" and "b" with ", " give "a, b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

}  // namespace

ContentAdder::ContentAdder(PageContext& context, ContentKind kind, stdfs::path folder, std::function<void()> on_added,
                           QWidget* owner)
    : QObject(owner), app_(context), kind_(kind), folder_(std::move(folder)), on_added_(std::move(on_added)), owner_(owner) {}

// While a batch runs the files are only queued, and the running chain reaches them. With nothing
// queued no batch starts, so finished() is not emitted.
void ContentAdder::add(const std::vector<stdfs::path>& sources) {
    queue_.insert(queue_.end(), sources.begin(), sources.end());
    if (busy_ || queue_.empty()) return;
    busy_ = true;
    next();
}

void ContentAdder::next() {
    if (queue_.empty()) {
        end_batch();
        return;
    }
    // Copied, since pop_front() destroys the queue's own element and the callbacks below need the
    // path later.
    const stdfs::path source = queue_.front();
    queue_.pop_front();
    // Opening an archive and looking at the folder are disk work: never on the window's thread.
    run_in_background(
        this,
        [kind = kind_, folder = folder_, source] {
            Look look{content_name(source), content_refusal(kind, source, folder), std::nullopt};
            if (!look.refusal && content_name_taken(folder, look.name))
                look.other = keep_both_name(folder, look.name, stdfs::is_directory(source));
            return look;
        },
        [this, source](Look look) {
            if (look.refusal) {
                Logger::info("Refused to add " + look.name + ": " + *look.refusal);
                refused_.push_back(app_.trans("content_refused", {{"name", look.name}, {"reason", app_.trans(*look.refusal)}}));
                next();
                return;
            }
            if (!look.other) {
                // KeepBoth is passed for a free name too, so Replace is used only when the player
                // chose it.
                copy(source, ContentClash::KeepBoth);
                return;
            }
            // The question can be answered after this object is gone, so the callback checks a
            // guarded pointer and not `this`.
            QPointer<ContentAdder> self(this);
            ContentClashDialog::ask(app_, owner_->window(), look.name, *look.other, [self, source](std::optional<ContentClash> choice) {
                if (!self) return;
                if (choice) {
                    self->copy(source, *choice);
                } else {
                    // A file the player cancels goes into neither list, so no notice mentions it.
                    self->next();
                }
            });
        },
        [this, name = content_name(source)](const std::string& error) { fail(name, error); });
}

void ContentAdder::copy(const stdfs::path& source, ContentClash on_clash) {
    run_in_background(
        this,
        [kind = kind_, folder = folder_, source, on_clash] {
            // The file may have changed while the player answered the question.
            if (auto refusal = content_refusal(kind, source, folder)) return Placed{refusal, content_name(source)};
            // The name is read from the path the copy ended up with, as keeping both files gives
            // it another name than the source has.
            return Placed{std::nullopt, add_content(folder, source, on_clash).filename().string()};
        },
        [this](Placed placed) {
            if (placed.refusal) {
                refused_.push_back(app_.trans("content_refused", {{"name", placed.name}, {"reason", app_.trans(*placed.refusal)}}));
            } else {
                Logger::info("Added " + placed.name + " to " + folder_.string());
                added_.push_back(placed.name);
            }
            next();
        },
        [this, name = content_name(source)](const std::string& error) { fail(name, error); });
}

// The reason is the error's own text here, whereas a refusal is a translation key that is looked
// up first.
void ContentAdder::fail(const std::string& name, const std::string& error) {
    Logger::error("Failed to add file: " + error);
    refused_.push_back(app_.trans("content_refused", {{"name", name}, {"reason", error}}));
    next();
}

void ContentAdder::end_batch() {
    busy_ = false;
    if (!refused_.empty()) app_.alert().show_alert(joined(refused_, "\n"), true);
    if (!added_.empty()) {
        app_.alert().show_alert(app_.trans("content_added", {{"names", joined(added_, ", ")}}));
        if (on_added_) on_added_();
    }
    // Emptied before finished() is emitted, so a batch started by a listener begins with clean
    // lists.
    refused_.clear();
    added_.clear();
    emit finished();
}

}  // namespace quelt
