#pragma once
// The texts of one language, read from "assets/langs/<code>.json". Get the shared instance with
// Translator::obtain(code) and look texts up with get(key, {{"field", value}}).
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/text_lookup.h"

namespace quelt {

class Config;

constexpr const char* DEFAULT_LANG = "uk_UA";

using TextMap = std::map<std::string, std::string>;

class TranslationFileMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Translator {
public:
    // The one Translator of `lang_code` in the process; its file is read on first use.
    // Throws TranslationFileMissing when there is no file, and std::runtime_error when the file
    // is not a JSON object. A failed code is not remembered, so a later call tries again.
    static std::shared_ptr<const Translator> obtain(const std::string& lang_code);
    // Drops every cached Translator; the application does this at every start.
    static void reset_cache();

    Translator(std::string lang_code, TextMap texts);

    const std::string& lang_code() const { return lang_code_; }
    // The texts of the language file of `lang_code`.
    static TextMap load(const std::string& lang_code);
    // The text of `key` (the key itself when missing) with its {fields} filled in.
    std::string get(const std::string& key, const NamedValues& values = {}) const;

private:
    std::string lang_code_;
    TextMap texts_;
};

// Fills "{name}" fields from `values`; "{{" and "}}" are literal braces. A field without a value,
// and any brace that does not form a field, stays as written rather than failing the lookup.
std::string fill_fields(const std::string& text, const NamedValues& values);

// The application's `trans`: reads "lang" from the settings at every call, so a changed
// language applies to the next lookup.
class ConfigTextLookup : public TextLookup {
public:
    explicit ConfigTextLookup(const Config& config) : config_(config) {}
    std::string trans(const std::string& key, const NamedValues& values = {}) const override;

private:
    const Config& config_;
};

}  // namespace quelt
