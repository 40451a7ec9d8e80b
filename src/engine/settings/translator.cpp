/*
 * Turns language files into key-to-text maps and answers lookups with named fields filled in. A
 * lookup through ConfigTextLookup reads the language code from the settings, obtains the cached
 * Translator or loads it, then passes the text found through fill_fields. The cache is shared by
 * the whole process and guarded by its mutex; the Translators it hands out are const, so lookups
 * in them take no lock.
 */
#include "engine/settings/translator.h"

#include <mutex>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"
#include "engine/settings/util_service.h"
#include "engine/settings/config.h"

namespace quelt {
namespace {

struct TranslatorCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Translator>> by_code;
};

TranslatorCache& cache() {
    static TranslatorCache c;
    return c;
}

// An empty name is refused, so "{}" stays in the text as written.
bool is_field_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// With name = Ann, "{{x}} {name}" becomes "{x} Ann". Inserted values are not scanned again, so
// braces inside a value come out unchanged.
std::string fill_fields(const std::string& text, const NamedValues& values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Doubled braces are tested before fields, so "{{name}}" gives "{name}" and not a filled
        // field.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            auto close = text.find('}', i + 1);
            if (close != std::string::npos) {
                std::string_view name(text.data() + i + 1, close - i - 1);
                if (is_field_name(name)) {
                    const std::pair<std::string, std::string>* found = nullptr;
                    // The loop goes on after a match, so the last of several values with the same
                    // name wins.
                    for (const auto& value : values)
                        if (value.first == name) found = &value;
                    if (found) {
                        out += found->second;
                        i = close + 1;
                        continue;
                    }
                }
            }
        }
        // Only one character is consumed here, so in "{a {name}" the first brace is copied and the
        // later field is still filled.
        out += c;
        ++i;
    }
    return out;
}

Translator::Translator(std::string lang_code, TextMap texts)
    : lang_code_(std::move(lang_code)), texts_(std::move(texts)) {}

TextMap Translator::load(const std::string& lang_code) {
    auto file = UtilService::instance().get_resource_path({"assets", "langs", lang_code + ".json"});
    if (!file) throw TranslationFileMissing("Translation file not found for language " + lang_code);
    auto text = fs::read_file(*file);
    auto parsed = text ? parse_json_object(*text) : std::nullopt;
    if (!parsed) throw std::runtime_error("Translation file '" + file->string() + "' is not a JSON object");
    TextMap texts;
    // Values that are not strings are kept as their JSON text: the number 5 becomes "5".
    for (const auto& [key, value] : parsed->items())
        texts[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return texts;
}

std::shared_ptr<const Translator> Translator::obtain(const std::string& lang_code) {
    auto& c = cache();
    // Loading under the lock keeps "one Translator per code, its file read once" true even when
    // two threads ask for a new code at the same moment.
    std::lock_guard lock(c.mutex);
    auto it = c.by_code.find(lang_code);
    if (it != c.by_code.end()) return it->second;
    auto translator = std::make_shared<const Translator>(lang_code, load(lang_code));
    c.by_code.emplace(lang_code, translator);
    return translator;
}

// Translators already handed out stay valid through their shared_ptr; only later calls to obtain
// read the files again.
void Translator::reset_cache() {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.by_code.clear();
}

// A missing key goes through fill_fields too, so fields written in the key itself are filled.
std::string Translator::get(const std::string& key, const NamedValues& values) const {
    auto it = texts_.find(key);
    return fill_fields(it == texts_.end() ? key : it->second, values);
}

std::string ConfigTextLookup::trans(const std::string& key, const NamedValues& values) const {
    return Translator::obtain(config_.get_text("lang", DEFAULT_LANG))->get(key, values);
}

}  // namespace quelt
