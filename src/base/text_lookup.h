#pragma once
// How the engine asks for user texts without knowing where translations live: the hub passes
// an implementation that follows the current language setting; tests pass a recording fake.
#include <string>
#include <utility>
#include <vector>

namespace quelt {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

class TextLookup {
public:
    virtual ~TextLookup() = default;
    // The text for `key` with its {fields} filled from `values`; the key itself when unknown.
    virtual std::string trans(const std::string& key, const NamedValues& values = {}) const = 0;
};

}  // namespace quelt
