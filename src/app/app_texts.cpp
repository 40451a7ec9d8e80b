#include "app/app_texts.h"

#include "core/app/app_core.h"
#include "models/translator.h"

namespace quelt {

std::string AppTexts::trans(const std::string& key, const NamedValues& values) const {
    if (auto* core = AppCore::instance()) return core->trans(key, values);
    return Translator::obtain(DEFAULT_LANG)->get(key, values);
}

}  // namespace quelt
