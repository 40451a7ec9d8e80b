#pragma once
// What the side bar, header and footer need from the application: its texts, the default
// profile and the page switches their built-in buttons lead to. Filled in by the window.
#include <functional>
#include <optional>

#include "base/text/json_text.h"
#include "base/text_lookup.h"

namespace quelt {

struct ShellContext {
    const TextLookup* texts = nullptr;
    std::function<std::optional<json>()> default_profile = [] { return std::optional<json>{}; };
    std::function<void()> show_home_page = [] {};
    std::function<void()> show_settings_page = [] {};
    std::function<void()> show_profiles_page = [] {};
};

}  // namespace quelt
