// The layers of the source tree, checked on every #include: arrows only point down, the layers
// below the window name no Qt header, no source file grows past what one reader keeps in mind,
// and the folders inside the layers include each other in one direction (no circle).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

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
                if (ALLOWED.count(target)) {
                    EXPECT_TRUE(ALLOWED.at(layer).count(target)) << relative << ": " << layer << " -> " << target;
                }
            }
            if (WITHOUT_QT.count(layer)) {
                EXPECT_FALSE(std::regex_search(line, qt_include)) << relative << ": " << line;
            }
        }
        EXPECT_LE(lines, MAX_LINES) << relative << " has " << lines << " lines";
    }
    EXPECT_GT(files, 100u);
}

// "engine/launch" for a file below a layer's folder; a layer's own files count as the layer.
std::string folder_of(const std::string& path) {
    const auto first = path.find('/');
    if (first == std::string::npos) return "app";  // main.cpp
    const auto second = path.find('/', first + 1);
    return path.substr(0, second == std::string::npos ? first : second);
}

// Each folder's includes of other folders, with one file that makes the arrow.
using FolderGraph = std::map<std::string, std::map<std::string, std::string>>;

// One circle as "a (a file that includes b) -> b (...) -> a", or empty when the graph has none.
std::string find_cycle(const FolderGraph& graph) {
    std::map<std::string, int> state;  // absent: unseen, 1: on the current path, 2: done
    std::vector<std::string> path;
    std::function<std::string(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        if (auto edges = graph.find(node); edges != graph.end()) {
            for (const auto& [next, file] : edges->second) {
                if (auto seen = state.find(next); seen != state.end() && seen->second == 1) {
                    std::string cycle;
                    for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) {
                        const auto to = at + 1 == path.end() ? next : *(at + 1);
                        cycle += *at + " (" + graph.at(*at).at(to) + ") -> ";
                    }
                    return cycle + next;
                }
                if (!state.count(next))
                    if (auto found = visit(next); !found.empty()) return found;
            }
        }
        state[node] = 2;
        path.pop_back();
        return std::string();
    };
    for (const auto& [node, edges] : graph)
        if (!state.count(node))
            if (auto found = visit(node); !found.empty()) return found;
    return {};
}

TEST(LayerRules, FindCycleNamesACircleAndOnlyACircle) {
    const FolderGraph circle = {{"a", {{"b", "a.cpp"}}}, {"b", {{"c", "b.cpp"}}}, {"c", {{"a", "c.cpp"}, {"d", "c.h"}}}};
    EXPECT_EQ(find_cycle(circle), "a (a.cpp) -> b (b.cpp) -> c (c.cpp) -> a");
    const FolderGraph diamond = {{"a", {{"b", "1"}, {"c", "2"}}}, {"b", {{"d", "3"}}}, {"c", {{"d", "4"}}}};
    EXPECT_EQ(find_cycle(diamond), "");
}

TEST(LayerRules, NoFolderIncludesItselfThroughOthers) {
    const stdfs::path src = stdfs::path(QUELT_SOURCE_DIR) / "src";
    const std::regex project_include(R"re(^\s*#\s*include\s+"(([a-z_]+)/[^"]+)")re");
    FolderGraph graph;
    for (const auto& entry : stdfs::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        const std::string relative = stdfs::relative(entry.path(), src).generic_string();
        const std::string from = folder_of(relative);
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, project_include) || !ALLOWED.count(match[2].str())) continue;
            const std::string to = folder_of(match[1].str());
            if (to != from) graph[from].try_emplace(to, relative);
        }
    }
    EXPECT_GT(graph.size(), 20u);
    EXPECT_EQ(find_cycle(graph), "") << "folders that include each other in a circle";
}

}  // namespace
}  // namespace quelt
