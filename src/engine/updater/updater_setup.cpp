/*
 * Collects what the updater needs to know about the running process into one UpdaterSetup. The
 * platform is fixed when the program is compiled, while the paths and the process id are read at
 * run time. The update key is decoded from a build-time macro, and a key that cannot be used comes
 * back empty instead of throwing.
 */
#include "engine/updater/updater_setup.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "base/log/logger.h"
#include "base/launcher_identity.h"
#include "engine/settings/launcher_paths.h"
#include "engine/settings/util_service.h"

#ifndef QUELT_UPDATE_PUBLIC_KEY
#define QUELT_UPDATE_PUBLIC_KEY ""
#endif

namespace quelt {

std::string _detect_platform() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macosx";
#elif defined(__linux__)
    return "linux";
#else
    return "unknown";
#endif
}

std::optional<std::filesystem::path> _resolve_appimage_path(const char* appimage_variable) {
    if (appimage_variable == nullptr || *appimage_variable == '\0') return std::nullopt;
    const std::filesystem::path given(appimage_variable);
    std::error_code error;
    auto resolved = std::filesystem::canonical(given, error);  // made absolute, links resolved
    // The error_code overload does not throw, so a path that cannot be resolved comes back
    // unchanged, possibly still relative.
    return error ? given : resolved;
}

std::string built_in_update_key() {
    try {
        std::string key = crypto::base64_decode(QUELT_UPDATE_PUBLIC_KEY);
        // A decoded value of another length counts as no key, just like text that is not Base64.
        if (key.size() == 32) return key;
    } catch (const std::invalid_argument&) {
    }
    return {};
}

UpdaterSetup UpdaterSetup::for_running_launcher(bool packaged) {
    UpdaterSetup setup;
    setup.current_version = LAUNCHER_VERSION;
    setup.platform = _detect_platform();
    // On other systems appimage_path stays empty, so program_to_replace() falls back to the
    // executable.
    if (setup.platform == "linux") {
        const auto origin = running_appimage();
        setup.appimage_path = origin.image;
        if (!origin.ignored_because.empty()) Logger::warning("Ignoring " + origin.ignored_because);
    }
    std::error_code error;
    setup.executable = std::filesystem::read_symlink("/proc/self/exe", error);
    setup.packaged = packaged;
    setup.process_id = static_cast<long>(::getpid());
    // This call sets `error` anew, so the test below concerns the temporary folder alone, not the
    // symlink read before it.
    setup.temp_root = std::filesystem::temp_directory_path(error);
    if (error) setup.temp_root = "/tmp";
    // The first resource root holds the scripts; no other place is searched for them.
    const auto assets = UtilService::instance().get_resource_path({"assets"});
    setup.script_root = (assets ? *assets : UtilService::instance().paths().app_dir / "assets") / "updater";
    setup.check_url = endpoints().launcher_update;
    setup.update_key = built_in_update_key();
    return setup;
}

}  // namespace quelt
