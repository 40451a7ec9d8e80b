// Opening game folders in the system's file browser.
#include "base/process/process_spawn.h"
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

}  // namespace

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
        if (!std::filesystem::exists(p, ec))
            return "Каталог '" + p.string() + "' не існує або версія ще не була запущена";
    }
    for (const auto& p : resolved) spawn_detached({file_browser(), p.string()});
    return std::nullopt;
}

}  // namespace quelt
