/*
 * Passes install progress on to an overlay: status text is translated first, counts become
 * percentages of a stored maximum, and byte totals go straight through. Status and count reports
 * arrive as named actions or through a set of callbacks, and both ways end in the same setters.
 * The maximum is the state they share, so it has to be set before a count can show.
 */
#include "engine/install/install_callback.h"

#include <array>
#include <utility>

namespace quelt {

namespace {

// Longer phrases come before the shorter ones they contain.
constexpr std::array<std::pair<const char*, const char*>, 6> PHRASES{{
    {"Installation complete", "installation_complete"},
    {"Download Assets", "download_assets"},
    {"Download", "download"},
    {"Installing", "installing"},
    {"Install", "install"},
    {"Running", "running"},
}};

}  // namespace

InstallCallback::InstallCallback(ProgressSink& progressbar, const TextLookup& texts)
    : progressbar_(progressbar), texts_(texts) {}

std::string InstallCallback::translate_status(const std::string& status, const TextLookup& texts) {
    std::string out;
    size_t at = 0;
    while (at < status.size()) {
        bool replaced = false;
        for (const auto& [phrase, key] : PHRASES) {
            // compare() cuts the length off at the end of the status, so a phrase longer than what
            // is left simply does not match.
            std::string_view wanted(phrase);
            if (status.compare(at, wanted.size(), wanted) == 0) {
                out += texts.trans(key);
                at += wanted.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += status[at++];
    }
    return out;
}

void InstallCallback::set_max(int64_t maximum) { current_max_.store(maximum); }

void InstallCallback::set_status(const std::string& status) { progressbar_.show(translate_status(status, texts_)); }

void InstallCallback::set_progress(int64_t progress) {
    // Read once, so the zero test and the division use the same value even if another thread
    // changes it. A count of 50 with a maximum of 200 gives 25.0.
    int64_t maximum = current_max_.load();
    if (maximum == 0) return;
    progressbar_.update_progress(static_cast<double>(progress) / static_cast<double>(maximum) * 100.0);
}

void InstallCallback::handle_installation_progress(const std::string& action, const std::string& text,
                                                   int64_t value, std::optional<int64_t> maximum) {
    if (action == "setStatus") {
        set_status(text);
    } else if (action == "setProgress") {
        // The new maximum goes in first, or this count would be measured against the old one.
        if (maximum) set_max(*maximum);
        set_progress(value);
    } else if (action == "setMax") {
        set_max(value);
    }
}

gamelib::InstallCallbacks InstallCallback::get_install_callbacks() {
    // Throws std::bad_weak_ptr unless a shared_ptr owns this object. The callbacks share that
    // ownership, but the sink and the texts are only referred to and must outlive them.
    auto self = shared_from_this();
    return {[self](const std::string& status) { self->set_status(status); },
            [self](int64_t count, std::optional<int64_t> maximum) {
                if (maximum) self->set_max(*maximum);
                self->set_progress(count);
            },
            [self](int64_t maximum) { self->set_max(maximum); },
            [self](std::uint64_t done, std::uint64_t total) { self->progressbar_.update_bytes(done, total); }};
}

}  // namespace quelt
