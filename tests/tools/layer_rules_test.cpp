// The layers of the source tree, checked on every #include: arrows only point down, the layers
// below the window name no Qt header, and no source file grows past what one reader keeps in mind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// Each layer and the layers it may include (itself included).
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"base", {"base"}},
    {"gamelib", {"base", "gamelib"}},
    {"engine", {"base", "gamelib", "engine"}},
    {"cli", {"base", "gamelib", "engine", "cli"}},
    {"ui", {"base", "gamelib", "engine", "ui"}},
    {"pages", {"base", "gamelib", "engine", "ui", "pages"}},
    {"app", {"base", "gamelib", "engine", "ui", "pages", "app"}},
};
const std::set<std::string> WITHOUT_QT = {"base", "gamelib", "engine", "cli"};
constexpr size_t MAX_LINES = 400;

std::string layer_of(const stdfs::path& relative) {
    const std::string first = relative.begin()->string();
    return first == "main.cpp" ? "app" : first;
}

TEST(LayerRules, IncludesPointDownAndTheEngineHasNoQt) {
    const stdfs::path src = stdfs::path(QUELT_SOURCE_DIR) / "src";
    const std::regex project_include(R"re(^\s*#\s*include\s+"([a-z_]+)/[^"]+")re");
    const std::regex qt_include(R"re(^\s*#\s*include\s+<Q[A-Za-z]*>)re");
    size_t files = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        const auto relative = stdfs::relative(entry.path(), src);
        const std::string layer = layer_of(relative);
        ASSERT_TRUE(ALLOWED.count(layer)) << relative << " lies in no known layer";
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        size_t lines = 0;
        for (; std::getline(in, line); ++lines) {
            std::smatch match;
            if (std::regex_search(line, match, project_include)) {
                const std::string target = match[1].str();
                if (ALLOWED.count(target))
                    EXPECT_TRUE(ALLOWED.at(layer).count(target)) << relative << ": " << layer << " -> " << target;
            }
            if (WITHOUT_QT.count(layer)) EXPECT_FALSE(std::regex_search(line, qt_include)) << relative << ": " << line;
        }
        EXPECT_LE(lines, MAX_LINES) << relative << " has " << lines << " lines";
    }
    EXPECT_GT(files, 100u);
}

}  // namespace
}  // namespace quelt
