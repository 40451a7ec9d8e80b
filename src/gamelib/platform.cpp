/*
 * Fills a Platform from the running system and maps a Platform to its Java runtime key.
 */
#include "gamelib/platform.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

namespace quelt::gamelib {

// A name that is neither linux nor osx is treated as windows, and an arch without its own key gets
// that system's default: arm32 on linux gives "linux".
std::string Platform::runtime_key() const {
    if (name == "linux") return arch == "x86" ? "linux-i386" : "linux";
    if (name == "osx") return arch == "arm64" ? "mac-os-arm64" : "mac-os";
    if (arch == "arm64") return "windows-arm64";
    return arch == "x86" ? "windows-x86" : "windows-x64";
}

namespace {

std::string normalise_arch(const std::string& machine) {
    if (machine == "x86_64" || machine == "amd64" || machine == "AMD64") return "x86_64";
    if (machine == "aarch64" || machine == "arm64" || machine == "ARM64") return "arm64";
    // Tested after the 64-bit names, so "armv7l" becomes arm32 while "arm64" does not; what is
    // left, "i686" included, becomes x86.
    if (machine.starts_with("arm")) return "arm32";
    return "x86";
}

}  // namespace

Platform current_platform() {
    Platform platform;
#if defined(_WIN32)
    platform.name = "windows";
    SYSTEM_INFO info;
    // Reports the real processor even when this is a 32-bit process on 64-bit Windows.
    GetNativeSystemInfo(&info);
    platform.arch = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? "x86_64"
                    : info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ? "arm64"
                                                                                 : "x86";
    platform.version = "10.0";
#else
    // Zero-filled, so if uname fails the release is empty and the arch falls to x86.
    struct utsname names {};
    uname(&names);
#if defined(__APPLE__)
    platform.name = "osx";
#else
    platform.name = "linux";
#endif
    platform.version = names.release;
    platform.arch = normalise_arch(names.machine);
#endif
    return platform;
}

}  // namespace quelt::gamelib
