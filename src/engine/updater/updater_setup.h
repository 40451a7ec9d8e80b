#pragma once
// Everything the self-updater takes from the process it runs in, gathered once: the platform,
// the program file to replace, whether this is a packaged build, the process to wait for and the
// folders it works in. The launcher builds it with for_running_launcher(); tests state it.
#include <filesystem>
#include <optional>
#include <string>

namespace quelt {

struct UpdaterSetup {
    std::string current_version;
    std::string platform;                                // "windows", "linux", "macosx" or "unknown"
    std::optional<std::filesystem::path> appimage_path;  // the AppImage the launcher runs from
    std::filesystem::path executable;                    // the running program file
    bool packaged = false;                               // a development build never replaces itself
    long process_id = 0;                                 // the process the hand-over waits for
    std::filesystem::path temp_root;                     // where the private work folder is made
    std::filesystem::path script_root;                   // the hand-over scripts ("assets/updater")
    std::string check_url;                               // the update server's check address
    // The 32-byte Ed25519 key that signs update answers: the release key built into the program
    // (QUELT_UPDATE_PUBLIC_KEY); tests state a key of their own here. Answers never choose it.
    std::string update_key;
    // Where the package manager lists the files it installed (dpkg's "<package>.list" files).
    std::filesystem::path package_db = "/var/lib/dpkg/info";

    // This process: its version, platform, executable and id, its own AppImage (an inherited
    // APPIMAGE is ignored and logged), the release key, the system's temporary
    // folder, the scripts among the resources and the endpoint in force. `packaged` comes from
    // the program, which knows how it was installed.
    static UpdaterSetup for_running_launcher(bool packaged);

    // The program file a Linux hand-over replaces: the AppImage when there is one.
    std::filesystem::path program_to_replace() const { return appimage_path.value_or(executable); }
};

// "windows", "linux", "macosx" or "unknown", by the system this was built for.
std::string _detect_platform();
// APPIMAGE made absolute with links resolved (as given when that fails); no value when unset or empty.
std::optional<std::filesystem::path> _resolve_appimage_path(const char* appimage_variable);

// The release key built into this program (32 raw bytes; empty when the build has none).
std::string built_in_update_key();

}  // namespace quelt
