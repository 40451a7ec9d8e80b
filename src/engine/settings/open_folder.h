#pragma once
// The language of the one text the folder service makes itself: the message open_mc_dir gives
// for a folder that is not there. Each run sets its own; unset, the default language speaks.
#include <string>

namespace quelt {

void set_open_folder_language(const std::string& lang_code);

}  // namespace quelt
