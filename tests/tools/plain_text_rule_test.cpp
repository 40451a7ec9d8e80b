// Outside text (a pack's title, a mod's name, a server's error) must never be rendered as HTML:
// the window's code makes its labels and tooltips only through the kit's plain-text helpers
// (ui/kit/plain_label.h), and nothing in it asks a widget for rich text. A new QLabel, a bare
// setToolTip or a rich-text widget fails here with its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// What would let a widget read text as markup, and why each is refused.
const std::vector<std::pair<std::regex, std::string>> REFUSED = {
    {std::regex(R"(\bQLabel\s*\()"), "a QLabel reads text as markup: make a PlainLabel"},
    {std::regex(R"(public\s+QLabel\b)"), "derive labels from PlainLabel"},
    {std::regex(R"(setToolTip\s*\()"), "tooltips go through set_plain_tooltip"},
    {std::regex(R"(QToolTip::showText)"), "tooltips go through set_plain_tooltip"},
    {std::regex(R"(Qt::(RichText|AutoText|MarkdownText))"), "no widget of the window renders markup"},
    {std::regex(R"(setHtml\s*\(|setMarkdown\s*\(|QTextBrowser|QMessageBox|QStaticText)"),
     "these render markup: show outside text in a PlainLabel or a plain-text edit"},
};

TEST(PlainTextRule, WindowCodeMakesLabelsAndTooltipsOnlyThroughTheKit) {
    const stdfs::path src = stdfs::path(QUELT_SOURCE_DIR) / "src";
    const stdfs::path helpers = stdfs::path("ui") / "kit";
    size_t files = 0;
    for (const char* layer : {"ui", "pages", "app"}) {
        for (const auto& entry : stdfs::recursive_directory_iterator(src / layer)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const auto relative = stdfs::relative(entry.path(), src);
            if (relative.parent_path() == helpers && relative.stem() == "plain_label") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (size_t number = 1; std::getline(in, line); ++number) {
                // Comments may name what the code must not do.
                const auto comment = line.find("//");
                const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
                for (const auto& [pattern, why] : REFUSED)
                    EXPECT_FALSE(std::regex_search(code, pattern)) << relative.string() << ":" << number << ": " << why << "\n  " << line;
            }
        }
    }
    EXPECT_GT(files, 50u);
}

}  // namespace
}  // namespace quelt
