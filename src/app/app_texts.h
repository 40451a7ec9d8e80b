#pragma once
// The window's texts: whatever the live application run says, in the language of its settings.
// Outlives restarts (which replace the run), so widgets can keep a reference to it. Before a
// run exists (the no-internet notice), texts come in the language the settings file of the game
// folder names, else in the default language.
#include <mutex>
#include <optional>
#include <string>

#include "base/text_lookup.h"

namespace quelt {

class AppTexts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues& values = {}) const override;

private:
    // Read once, the first time a text is needed without a run.
    std::string stored_language() const;
    mutable std::mutex mutex_;
    mutable std::optional<std::string> stored_language_;
};

}  // namespace quelt
