#include "gamelib/assets.h"

#include <gtest/gtest.h>

#include "gamelib/errors.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

constexpr const char* HASH_A = "bdf48ef6b5d0d23bbb02e17d04865216179f510a";
constexpr const char* HASH_B = "5b7a2a2d8fcf3e3a3ee6d2e1b1cb7f2b9e8c1a3d";

TEST(AssetIndex, MembersOfTheWrongTypeCountAsAbsent) {
    // Found by fuzzing the version JSON: json's value() threw type_error for a member of another
    // type; the index is read the same way, so a flag or size that is not one counts as absent.
    GameTree tree("/mc");
    auto index = json::parse(R"({"virtual": "true", "map_to_resources": 1, "objects": {
        "a.png": {"hash": "bdf48ef6b5d0d23bbb02e17d04865216179f510a", "size": "12"},
        "b.png": {"hash": "5b7a2a2d8fcf3e3a3ee6d2e1b1cb7f2b9e8c1a3d", "size": -5},
        "c.png": {"hash": "f6e8c2c4c0a0c6d1f4b1a9d9e2c1e4c7b8a0d3f2", "size": 300}}})");
    EXPECT_EQ(asset_layout_of(index), AssetLayout::Objects);
    EXPECT_EQ(asset_layout_of(json::parse(R"({"virtual": true})")), AssetLayout::Virtual);
    auto items = asset_object_items(tree, index, "https://resources.example");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].expected_size, std::nullopt);
    EXPECT_EQ(items[1].expected_size, std::nullopt);
    EXPECT_EQ(items[2].expected_size, 300u);
    EXPECT_EQ(items[2].destination, tree.asset_object("f6e8c2c4c0a0c6d1f4b1a9d9e2c1e4c7b8a0d3f2"));
    for (const char* text :
         {R"({"objects": {"a": 5}})", R"({"objects": {"a": {"hash": 5}}})", R"({"objects": []})"})
        EXPECT_THROW(asset_object_items(tree, json::parse(text), "x"), GameLibError) << text;
}

TEST(AssetIndex, CopiesByNameStayInTheFolderAndFailAsGameLibError) {
    // Found by fuzzing: a name used both as a file and as a folder made the copy throw
    // std::filesystem::filesystem_error.
    test::TempDir dir;
    GameTree tree(dir.path());
    test::write_text(tree.asset_object(HASH_A), "aaa");
    test::write_text(tree.asset_object(HASH_B), "bb");
    const auto folder = tree.virtual_assets("legacy");
    copy_assets_by_name(tree, json::parse(R"({"objects": {
        "sounds/a.ogg": {"hash": "bdf48ef6b5d0d23bbb02e17d04865216179f510a", "size": 3},
        "../escape.ogg": {"hash": "5b7a2a2d8fcf3e3a3ee6d2e1b1cb7f2b9e8c1a3d", "size": 2}}})"),
                        folder);
    EXPECT_EQ(test::read_text(folder / "sounds" / "a.ogg"), "aaa");
    EXPECT_FALSE(std::filesystem::exists(tree.virtual_assets("escape.ogg")));

    auto conflicting = json::parse(R"({"objects": {
        "music": {"hash": "5b7a2a2d8fcf3e3a3ee6d2e1b1cb7f2b9e8c1a3d", "size": 2},
        "music/b.ogg": {"hash": "bdf48ef6b5d0d23bbb02e17d04865216179f510a", "size": 3}}})");
    EXPECT_THROW(copy_assets_by_name(tree, conflicting, folder), GameLibError);
    EXPECT_EQ(test::read_text(folder / "music"), "bb");

    auto missing =
        json::parse(R"({"objects": {"x.ogg": {"hash": "f6e8c2c4c0a0c6d1f4b1a9d9e2c1e4c7b8a0d3f2"}}})");
    EXPECT_THROW(copy_assets_by_name(tree, missing, folder), GameLibError);
}

}  // namespace
}  // namespace quelt::gamelib
