// queltlauncher-signin: the sign-in window as a program of its own, so that only it loads the
// browser engine. The launcher starts it with the runner switch, the sign-in address and the window
// title, and reads the one JSON line it prints (see run_embedded_auth_runner).
#include <unistd.h>

#include <cstdlib>
#include <string>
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

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__)
    relax_sanitizer_for_browser(argv);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The launcher names the switch first, as when the window was the launcher started again.
    if (!arguments.empty() && arguments.front() == quelt::EMBEDDED_AUTH_RUNNER_SWITCH) arguments.erase(arguments.begin());
    quelt::set_embedded_browser_runner(&quelt::run_web_sign_in);
    return quelt::run_embedded_auth_runner(arguments);
}
