#pragma once
// The window's texts: whatever the live application run says, in the language of its settings.
// Outlives restarts (which replace the run), so widgets can keep a reference to it. Before a
// run exists, texts come in the default language.
#include "base/text_lookup.h"

namespace quelt {

class AppTexts : public TextLookup {
public:
    std::string trans(const std::string& key, const NamedValues& values = {}) const override;
};

}  // namespace quelt
