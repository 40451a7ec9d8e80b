#include "app/app_texts.h"

#include "engine/session/app_core.h"
#include "engine/settings/translator.h"

namespace quelt {

std::string AppTexts::trans(const std::string& key, const NamedValues& values) const {
    if (auto* core = AppCore::instance()) return core->trans(key, values);
    return Translator::obtain(DEFAULT_LANG)->get(key, values);
}

}  // namespace quelt
