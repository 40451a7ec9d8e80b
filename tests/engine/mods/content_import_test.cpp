/*
 * Checks how mods, resource packs and shader packs from elsewhere are brought into a game folder.
 * content_refusal first decides whether a source suits its kind, giving a reason key or nothing.
 * add_content then copies it in and returns the path it was given, with ContentClash deciding what
 * happens when the name is taken. The enabled or disabled state matters throughout: an archive
 * carries it in its own name, a folder pack in a marker file beside it. The tests use real zips
 * and folders in a temporary directory.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/mods/content_import.h"
#include "support/temp_dir.h"
#include "zip_builder.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;
using test::read_text;
using test::write_text;

// A set, because directory iteration has no fixed order. It looks at one level only, so a leftover
// file directly in the folder shows up in the comparison.
std::set<std::string> names_in(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : stdfs::directory_iterator(folder)) names.insert(item.path().filename().string());
    return names;
}

TEST(ContentImport, EachKindTakesOnlyArchivesAndFoldersOfItsOwn) {
    test::TempDir dir;
    const auto from = dir / "downloads";
    const auto into = dir / "game" / "target";
    stdfs::create_directories(into);
    mirror::write_zip(from / "fabric.jar", {{"fabric.mod.json", R"({"id": "a"})"}, {"a/A.class", "x"}});
    mirror::write_zip(from / "neo.jar", {{"META-INF/neoforge.mods.toml", "[[mods]]\nmodId=\"n\"\n"}});
    mirror::write_zip(from / "old.jar", {{"mcmod.info", "[]"}});
    // A metadata file the reader cannot parse is still a mod: the game will say what is wrong.
    mirror::write_zip(from / "broken-meta.jar", {{"fabric.mod.json", "{not json"}});
    // A proper archive without any mod metadata file, unlike the broken one above, whose file is
    // at least there.
    mirror::write_zip(from / "library.jar", {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"L.class", "x"}});
    // The ending is right and the content is not, so the name alone must not decide.
    write_text(from / "renamed.jar", "this is text, not a zip");
    write_text(from / "renamed.zip", "this is text, not a zip");
    mirror::write_zip(from / "pack.zip", {{"pack.mcmeta", "{}"}, {"assets/minecraft/x.png", "p"}});
    // The metadata lies one folder down. It has to be at the root of the archive, so this pack is
    // refused.
    mirror::write_zip(from / "nested.zip", {{"Inner/pack.mcmeta", "{}"}});
    mirror::write_zip(from / "shaders.zip", {{"shaders/final.fsh", "void main() {}"}});
    mirror::write_zip(from / "mod-as.zip", {{"fabric.mod.json", "{}"}});
    write_text(from / "Faithful" / "pack.mcmeta", "{}");
    write_text(from / "Shady" / "shaders" / "gbuffers.vsh", "x");
    write_text(from / "Empty" / "readme.txt", "x");
    // This pack is already in the target folder and must be refused for that, although it is
    // otherwise valid.
    mirror::write_zip(into / "already.zip", {{"pack.mcmeta", "{}"}});

    const auto mod = ContentKind::Mod;
    const auto pack = ContentKind::ResourcePack;
    const auto shader = ContentKind::ShaderPack;
    struct Case {
        ContentKind kind;
        stdfs::path source;
        std::optional<std::string> refusal;
    };
    // Where more than one reason could apply, the rows fix which is given. mod-as.zip holds mod
    // metadata but is refused for its ending, and renamed.jar is reported as no archive, not as
    // lacking metadata. "Faithful/" checks that a trailing slash, which leaves a path with an
    // empty filename, makes no difference.
    const Case cases[] = {
        {mod, from / "fabric.jar", std::nullopt},
        {mod, from / "neo.jar", std::nullopt},
        {mod, from / "old.jar", std::nullopt},
        {mod, from / "broken-meta.jar", std::nullopt},
        {mod, from / "library.jar", "content_refused_no_mod_metadata"},
        {mod, from / "renamed.jar", "content_refused_not_archive"},
        {mod, from / "mod-as.zip", "content_refused_not_jar"},
        {mod, from / "Faithful", "content_refused_not_jar"},
        {mod, from / "gone.jar", "content_refused_missing"},
        {pack, from / "pack.zip", std::nullopt},
        {pack, from / "Faithful", std::nullopt},
        {pack, from / "Faithful/", std::nullopt},
        {pack, from / "nested.zip", "content_refused_no_pack_mcmeta"},
        {pack, from / "Empty", "content_refused_no_pack_mcmeta"},
        {pack, from / "renamed.zip", "content_refused_not_archive"},
        {pack, from / "fabric.jar", "content_refused_not_zip"},
        {pack, into / "already.zip", "content_refused_in_folder"},
        {shader, from / "shaders.zip", std::nullopt},
        {shader, from / "Shady", std::nullopt},
        {shader, from / "pack.zip", "content_refused_no_shaders"},
        {shader, from / "Faithful", "content_refused_no_shaders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.string() + " as kind " + std::to_string(static_cast<int>(c.kind)));
        EXPECT_EQ(content_refusal(c.kind, c.source, into), c.refusal);
    }
}

TEST(ContentImport, ATakenNameIsReplacedInItsStateOrKeptBesideUnderAFreeName) {
    test::TempDir dir;
    const auto mods = dir / "mods";
    const auto new_jar = dir / "new" / "sodium.jar";
    mirror::write_zip(new_jar, {{"fabric.mod.json", R"({"id": "sodium", "version": "2"})"}});
    write_text(mods / "sodium.jar.disabled", "old disabled");
    // Numbers 2 and 3 are both in use, one by an enabled and one by a disabled file.
    write_text(mods / "sodium (2).jar", "an older copy");
    write_text(mods / "sodium (3).jar.disabled", "another, disabled");

    // The name counts as taken though only sodium.jar.disabled exists.
    EXPECT_TRUE(content_name_taken(mods, "sodium.jar"));
    EXPECT_FALSE(content_name_taken(mods, "lithium.jar"));
    // (2) is taken, and (3) is taken by a disabled mod, so (4) is the first free number. Using (3)
    // would leave an enabled and a disabled file under one name.
    EXPECT_EQ(add_content(mods, new_jar, ContentClash::KeepBoth), mods / "sodium (4).jar");
    EXPECT_EQ(read_text(mods / "sodium (4).jar"), read_text(new_jar));
    // Replacing a disabled mod keeps it disabled, as the player left it.
    EXPECT_EQ(add_content(mods, new_jar, ContentClash::Replace), mods / "sodium.jar.disabled");
    EXPECT_EQ(read_text(mods / "sodium.jar.disabled"), read_text(new_jar));
    // The whole folder is compared, so an enabled sodium.jar appearing beside the disabled one
    // would fail here.
    EXPECT_EQ(names_in(mods), (std::set<std::string>{"sodium.jar.disabled", "sodium (2).jar", "sodium (3).jar.disabled",
                                                     "sodium (4).jar"}));
    // A name not taken comes in as it is, whatever was asked.
    mirror::write_zip(dir / "new" / "lithium.jar", {{"fabric.mod.json", "{}"}});
    EXPECT_EQ(add_content(mods, dir / "new" / "lithium.jar", ContentClash::KeepBoth), mods / "lithium.jar");
}

TEST(ContentImport, FolderPacksAreCopiedWholeWithoutLinksAndReplacedWithTheirMarker) {
    test::TempDir dir;
    const auto packs = dir / "resourcepacks";
    // The dot belongs to the folder's name. Taking ".v2" for a file ending would put the number in
    // the wrong place.
    const auto source = dir / "new" / "Faithful.v2";
    write_text(source / "pack.mcmeta", "new");
    write_text(source / "assets" / "minecraft" / "textures" / "stone.png", "stone");
    write_text(dir / "secret" / "private.txt", "not for the pack");
    // The link leads out of the pack. Following it while copying would bring private.txt into the
    // game folder.
    stdfs::create_directory_symlink(dir / "secret", source / "linked");
    write_text(packs / "Faithful.v2" / "pack.mcmeta", "old");
    write_text(packs / "Faithful.v2" / "old-only.png", "old");
    // An empty file beside the folder is what marks a folder pack as disabled; the folder itself
    // keeps its name.
    write_text(packs / "Faithful.v2.disabled", "");

    // The last argument says whether the name is a folder's. A folder gets the number at its very
    // end, a file before its ending.
    EXPECT_EQ(keep_both_name(packs, "Faithful.v2", true), "Faithful.v2 (2)");
    EXPECT_EQ(keep_both_name(packs, "Faithful.v2.zip", false), "Faithful.v2 (2).zip");
    // source / "" adds a trailing slash, so filename() of that path is empty. The name of the copy
    // has to come from the folder all the same.
    EXPECT_EQ(add_content(packs, source / "", ContentClash::KeepBoth), packs / "Faithful.v2 (2)");
    EXPECT_EQ(read_text(packs / "Faithful.v2 (2)" / "assets" / "minecraft" / "textures" / "stone.png"), "stone");
    EXPECT_FALSE(stdfs::exists(packs / "Faithful.v2 (2)" / "linked"));

    // Replacing swaps the folder as a whole. If the new files were merged into the old folder,
    // old-only.png would survive.
    EXPECT_EQ(add_content(packs, source, ContentClash::Replace), packs / "Faithful.v2");
    EXPECT_EQ(read_text(packs / "Faithful.v2" / "pack.mcmeta"), "new");
    EXPECT_FALSE(stdfs::exists(packs / "Faithful.v2" / "old-only.png"));
    // The pack stays disabled, and no staging copy is left behind.
    EXPECT_EQ(names_in(packs), (std::set<std::string>{"Faithful.v2", "Faithful.v2.disabled", "Faithful.v2 (2)"}));

    // A file where the folder pack would go is not the player's pack to replace.
    write_text(packs / "Clash", "a file");
    write_text(dir / "new" / "Clash" / "pack.mcmeta", "{}");
    // The refusal must come before anything is removed, which is why the content of the file is
    // read again afterwards.
    EXPECT_THROW(add_content(packs, dir / "new" / "Clash", ContentClash::Replace), std::runtime_error);
    EXPECT_EQ(read_text(packs / "Clash"), "a file");
}

}  // namespace
}  // namespace quelt
