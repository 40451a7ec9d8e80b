// Fuzzes a Modrinth pack's "modrinth.index.json": the index read, every kept file path checked to
// stay inside the game directory, and the launch version built from the loader it names.
// Input: the index text. Only MrpackError may come out.
#include "base/fs/confined_path.h"
#include "engine/packs/mrpack_index.h"
#include "fuzz_support.h"

using namespace quelt;
using namespace quelt::packs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch_dir();  // quiet logs
    auto document = parse_json(fuzz::as_text(data, size));
    if (!document) return 0;  // read_mrpack_index refuses it with an MrpackError
    MrpackIndex index;
    try {
        index = parse_mrpack_index(*document);
    } catch (const MrpackError&) {
        return 0;
    }
    if (index.minecraft.empty()) fuzz::fail("index without a game version was accepted");
    const std::filesystem::path game_dir = "/games/fuzz";
    for (const auto& file : index.files) {
        auto destination = fs::confined_path(game_dir, file.path);
        if (!destination || !fuzz::lexically_inside(game_dir, *destination))
            fuzz::fail("kept a file path outside the game directory: " + file.path);
        file.sha1();
    }
    if (index.loader_id) {
        loader_key_for_index_loader(*index.loader_id);
        build_launch_version(*index.loader_id, index.minecraft, index.loader_version);
    }
    return 0;
}
