// queltlauncher-signin: the sign-in window as a program of its own, so that only it loads the
// browser engine. The launcher starts it with the runner switch, the sign-in address and the window
// title (and its own pid as --parent-pid=<pid>), and reads the one JSON line it prints (see
// run_embedded_auth_runner).
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/process_entry.h"
#include "app/sign_in_window/web_sign_in.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {
// The browser engine is not built with the sanitizer: it frees with sizes the sanitizer does not
// expect and keeps much of its memory until exit. A sanitizer build of the window therefore starts
// itself once more with those two checks off; the launcher keeps them all.
void relax_sanitizer_for_browser(char** argv) {
    const char* current = std::getenv("ASAN_OPTIONS");
    std::string options = current ? current : "";
    if (options.find("new_delete_type_mismatch=0") != std::string::npos) return;
    options += std::string(options.empty() ? "" : ":") + "new_delete_type_mismatch=0:detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execv("/proc/self/exe", argv);  // on failure the window goes on with the checks in force
}
}  // namespace
#endif

namespace {

constexpr std::string_view PARENT_SWITCH = "--parent-pid=";

// The window goes with the launcher that started it, however that ends (a crash, a kill): the
// kernel sends SIGTERM when the parent does. A parent that ended before this point is seen by the
// pid it gave, as the window then belongs to another process already.
void end_with_parent(std::vector<std::string>& arguments) {
    std::optional<long> parent;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (!it->starts_with(PARENT_SWITCH)) {
            ++it;
            continue;
        }
        char* end = nullptr;
        const std::string digits = it->substr(PARENT_SWITCH.size());
        const long pid = std::strtol(digits.c_str(), &end, 10);
        if (!digits.empty() && *end == '\0' && pid > 0) parent = pid;
        it = arguments.erase(it);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (parent && ::getppid() != *parent) {
        std::fputs("{\"status\":\"cancelled\"}\n", stdout);
        std::fflush(stdout);
        std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
    relax_sanitizer_for_browser(argv);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The launcher names the switch first, as when the window was the launcher started again.
    if (!arguments.empty() && arguments.front() == quelt::EMBEDDED_AUTH_RUNNER_SWITCH) arguments.erase(arguments.begin());
    end_with_parent(arguments);
    quelt::set_embedded_browser_runner(&quelt::run_web_sign_in);
    return quelt::run_embedded_auth_runner(arguments);
}
