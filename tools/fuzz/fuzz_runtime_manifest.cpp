// Fuzzes the Java runtime documents: the published runtime list (picking a runtime's entry for
// each platform) and a runtime's file manifest (files, folders and links, all of which must stay
// inside the runtime's folder). The same input is read both ways. Only GameLibError may come out.
#include "fuzz_support.h"
#include "gamelib/errors.h"
#include "gamelib/game_tree.h"
#include "gamelib/runtime_install.h"

using namespace quelt;
using namespace quelt::gamelib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = parse_json(fuzz::as_text(data, size));
    if (!document) return 0;  // the download step refuses it with an error of its own

    for (const auto& platform : fuzz::platforms()) {
        for (const char* name : {"java-runtime-gamma", "jre-legacy"}) {
            try {
                json entry = runtime_list_entry(*document, name, platform);
                if (!entry.is_object()) fuzz::fail("runtime entry is not an object");
            } catch (const GameLibError&) {
            }
        }
    }

    GameTree tree(fuzz::scratch_dir() / "game");
    const auto home = tree.runtime_home("java-runtime-gamma", "linux");
    RuntimePlan plan;
    try {
        plan = plan_runtime_files("java-runtime-gamma", *document, home);
    } catch (const GameLibError&) {
        return 0;
    }
    for (const auto& folder : plan.directories)
        if (!fuzz::lexically_inside(home, folder))
            fuzz::fail("folder outside the runtime: " + folder.string());
    for (const auto& item : plan.items)
        if (!fuzz::lexically_inside(home, item.destination))
            fuzz::fail("file outside the runtime: " + item.destination.string());
    for (const auto& [link, target] : plan.links) {
        if (!fuzz::lexically_inside(home, link)) fuzz::fail("link outside the runtime: " + link.string());
        if (!fuzz::lexically_inside(home, link.parent_path() / target))
            fuzz::fail("link target outside the runtime: " + link.string() + " -> " + target);
    }
    return 0;
}
