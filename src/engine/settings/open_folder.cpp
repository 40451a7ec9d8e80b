// Opening game folders in the system's file browser, or saying which one is not there.
#include <mutex>

#include "base/process/process_spawn.h"
#include "engine/settings/open_folder.h"
#include "engine/settings/translator.h"
#include "engine/settings/util_service.h"

namespace quelt {
namespace {

const char* file_browser() {
#if defined(_WIN32)
    return "explorer";
#elif defined(__APPLE__)
    return "open";
#else
    return "xdg-open";
#endif
}

struct FolderLanguage {
    std::mutex mutex;
    std::string code;
};

FolderLanguage& folder_language() {
    static FolderLanguage language;
    return language;
}

std::string missing_folder_text(const std::filesystem::path& folder) {
    std::string lang_code;
    {
        std::lock_guard lock(folder_language().mutex);
        lang_code = folder_language().code;
    }
    const NamedValues values = {{"path", folder.string()}};
    try {
        return Translator::obtain(lang_code.empty() ? DEFAULT_LANG : lang_code)->get("folder_missing", values);
    } catch (const std::exception&) {
        // Without its language file the launcher still names the folder.
        return folder.string();
    }
}

}  // namespace

void set_open_folder_language(const std::string& lang_code) {
    std::lock_guard lock(folder_language().mutex);
    folder_language().code = lang_code;
}

std::optional<std::string> UtilService::open_mc_dir(const std::vector<std::string>& targets) const {
    const auto base = paths().minecraft_dir;
    std::vector<std::filesystem::path> resolved;
    if (targets.empty()) resolved.push_back(base);
    for (const auto& t : targets) {
        std::filesystem::path p(t);
        resolved.push_back(p.is_relative() ? base / p : p);
    }
    // Every target is checked before any is opened, so a missing second folder does not leave a
    // browser window open for the first.
    for (const auto& p : resolved) {
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) return missing_folder_text(p);
    }
    for (const auto& p : resolved) spawn_detached({file_browser(), p.string()});
    return std::nullopt;
}

}  // namespace quelt
