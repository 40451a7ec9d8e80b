/*
 * Resolves a key through the live core when there is one; otherwise it tries the stored language,
 * then the default one, and hands back the key itself if both lookups throw.
 */
#include "app/app_texts.h"

#include "engine/session/app_core.h"
#include "engine/settings/config.h"
#include "engine/settings/translator.h"

namespace quelt {

std::string AppTexts::trans(const std::string& key, const NamedValues& values) const {
    if (auto* core = AppCore::instance()) return core->trans(key, values);
    for (const std::string& lang : {stored_language(), std::string(DEFAULT_LANG)}) {
        try {
            return Translator::obtain(lang)->get(key, values);
        } catch (const std::exception&) {
            // A language without its file: the default one, else the key itself.
        }
    }
    return key;
}

std::string AppTexts::stored_language() const {
    std::lock_guard lock(mutex_);
    if (!stored_language_) {
        try {
            stored_language_ = Config().get_text("lang", DEFAULT_LANG);
        } catch (const std::exception&) {
            // The fallback is kept too, so settings that failed to load are not read again for the
            // next text.
            stored_language_ = DEFAULT_LANG;
        }
        if (stored_language_->empty()) stored_language_ = DEFAULT_LANG;
    }
    // Returned by value, so the caller's copy needs no lock.
    return *stored_language_;
}

}  // namespace quelt
