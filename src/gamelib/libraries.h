#pragma once
// Turns a version's "libraries" list into the files one platform needs: jars for the classpath
// and native archives to unpack. Entries whose rules exclude the platform are left out.
#include <cstdint>
#include <string>
#include <vector>

#include "base/text/json_text.h"
#include "gamelib/platform.h"

namespace quelt::gamelib {

// One file to fetch: where it goes (relative to its folder), where it comes from, and what it
// must hash to. An empty sha1 or a negative size means the source did not say.
struct RemoteFile {
    std::string path;
    std::string url;
    std::string sha1;
    int64_t size = -1;
};

struct NativeArchive {
    RemoteFile file;                   // relative to the libraries folder
    std::vector<std::string> exclude;  // member prefixes not to unpack ("META-INF/")
};

struct LibrarySet {
    std::vector<RemoteFile> classpath;  // relative to the libraries folder, in version order
    std::vector<NativeArchive> natives;
};

// `default_repository` serves libraries that name no address of their own.
LibrarySet select_libraries(const json& libraries, const Platform& platform, const std::string& default_repository);

}  // namespace quelt::gamelib
