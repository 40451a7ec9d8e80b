#pragma once
// A folder's whole content, for comparing what an install or an export left behind.
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.h"

namespace quelt::test {

// Every regular file below `root` (relative, "/" separators) with its bytes; none when it is missing.
inline std::map<std::string, std::string> files_below(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).generic_string()] = read_text(entry.path());
    return files;
}

}  // namespace quelt::test
