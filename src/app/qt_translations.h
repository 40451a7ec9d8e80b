#pragma once
// Qt's own texts (file pickers, standard buttons, context menus of text fields) in the language
// the player chose, so no English shows through in a Ukrainian window.
#include <string>

namespace quelt {

// Installs Qt's translation for `lang_code` ("uk_UA"), replacing one installed before; English
// and a language Qt has no file for leave Qt's own English. Returns whether a file was loaded.
bool follow_language_in_qt(const std::string& lang_code);

}  // namespace quelt
