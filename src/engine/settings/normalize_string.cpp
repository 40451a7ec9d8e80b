// Folder-safe names from display names: Cyrillic is transliterated to Latin first, so a
// Ukrainian name still gives a readable folder.
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>

#include "engine/settings/util_service.h"

namespace quelt {
namespace {

std::string random_token() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 35);
    std::string out;
    for (int i = 0; i < 10; ++i) out += alphabet[pick(rng)];
    return out;
}

// Languages in the order they are tried; the first that the transliteration facility can
// build decides. Latin-ASCII then folds the diacritics the romanisations use.
const char* const TRANSLITERATORS[] = {
    "Ukrainian-Latin/BGN; Latin-ASCII", "Russian-Latin/BGN; Latin-ASCII", "Bulgarian-Latin/BGN; Latin-ASCII",
    "Serbian-Latin/BGN; Latin-ASCII", "Macedonian-Latin/BGN; Latin-ASCII"};

// ICU transliterators are not safe to share between threads, so each thread builds its own once.
icu::Transliterator* transliterator() {
    thread_local std::unique_ptr<icu::Transliterator> cached;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        for (const char* id : TRANSLITERATORS) {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::Transliterator> t(
                icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
            if (U_SUCCESS(status) && t) {
                cached = std::move(t);
                break;
            }
        }
    }
    return cached.get();
}

}  // namespace

std::string UtilService::normalize_string(const std::string& value) {
    auto* t = transliterator();
    if (!t) return random_token();
    auto text = icu::UnicodeString::fromUTF8(value);
    t->transliterate(text);
    std::string latin;
    text.toUTF8String(latin);
    std::string out;
    out.reserve(latin.size());
    for (unsigned char c : latin) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(std::tolower(c));
        else if (c < 0x80)
            out += '_';
        else if ((c & 0xC0) != 0x80)
            out += '_';  // one "_" per character that is left outside ASCII, not per byte
    }
    if (out.empty()) return random_token();
    return out;
}

}  // namespace quelt
