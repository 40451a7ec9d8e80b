#pragma once
// The launcher's own texts of one language, read from its language file, for tests that check
// what the player reads.
#include <string>
#include <utility>

#include "base/text_lookup.h"
#include "engine/settings/translator.h"

namespace quelt::test {

class LangTexts : public TextLookup {
public:
    explicit LangTexts(std::string code) : code_(std::move(code)) {}
    std::string trans(const std::string& key, const NamedValues& values = {}) const override {
        return Translator::obtain(code_)->get(key, values);
    }

private:
    std::string code_;
};

}  // namespace quelt::test
