#pragma once
// Asks Windows to run the game's Java on the discrete GPU. Call apply_gpu_preference before a
// launch; on other systems it does nothing (the write is a stub there).
#include <string>
#include <vector>

#include "base/text/json_text.h"

namespace quelt {

// When the options' `gpuMode` is "dgpu" (or missing/empty): records the preference for
// `executablePath` of the options, else the command's first item, if that file exists.
void apply_gpu_preference(const json& options, const std::vector<std::string>& command);

// Writes "GpuPreference=2;" for the absolute path under the current user's
// "Software\Microsoft\DirectX\UserGpuPreferences". Every error is ignored.
void write_gpu_preference(const std::string& absolute_path);

}  // namespace quelt
