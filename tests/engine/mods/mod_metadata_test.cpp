/*
 * Checks what is read from the metadata files of Fabric, Quilt, Forge and NeoForge mods. The first
 * test gives sample files directly to the parser for their format; the later ones build jars, so
 * that choosing the file, reading the manifest and working out the loaders are covered too.
 * Unreadable metadata must leave empty fields and not throw, since one bad jar should not stop a
 * whole list from loading.
 */
#include "engine/mods/mod_metadata.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "zip_builder.h"

namespace quelt {
namespace {

// QUELT_TEST_FIXTURES has to be defined as a string literal when this is compiled.
const std::filesystem::path REAL = std::filesystem::path(QUELT_TEST_FIXTURES) / "mods";

// An empty result is reported here by name; otherwise a missing fixture would look like a parser
// that finds nothing. The failure does not end the test, so the empty text is still returned.
std::string real(const std::string& relative) {
    const auto text = test::read_text(REAL / relative);
    if (text.empty()) ADD_FAILURE() << "missing fixture " << relative;
    return text;
}

struct RealCase {
    const char* file;
    // The parsers share this signature, so one loop can run rows of every format.
    ModMetadata (*parse)(std::string_view);
    const char* id;
    const char* name;
    const char* version;
    const char* description_start;
};

// Gives parse_mods_toml the one-argument shape the table needs. 9.9.9 stands in for the version of
// the jar, so the rows expecting it show where that version was used; create19th keeps its own
// 1.0.3a.
ModMetadata toml(std::string_view text) { return parse_mods_toml(text, "9.9.9"); }

TEST(ModMetadata, RealSamplesOfEveryKindRead) {
    const RealCase cases[] = {
        {"fabric/fabric-sample.fabric.mod.json", parse_fabric_mod_json, "appleskin", "AppleSkin", "1.0.8", "Adds various food"},
        {"fabric/modmenu-1.14.13.fabric.mod.json", parse_fabric_mod_json, "modmenu", "Mod Menu", "1.14.13+build.19", "Adds a mod menu"},
        {"quilt/nouiontab.quilt.mod.json", parse_quilt_mod_json, "nouiontab", "No UI on Tab", "${version}", "A simple Mod"},
        // Raw line breaks inside its strings: read as their authors meant.
        {"legacy-forge/codechickencore-1.7.10.cccmod.info", parse_mcmod_info, "CodeChickenCore", "CodeChicken Core", "1.0.7.47", "Base common code"},
        {"legacy-forge/soundfilters-1.8.mcmod.info", parse_mcmod_info, "soundfilters", "Sound Filters", "0.8_for_1,8", "Adds reveb"},
        // Dependency tables follow the mod with their own modId and versionRange: the mod stays.
        {"forge/jei-1.14.mods.toml", toml, "jei", "Just Enough Items", "9.9.9", "JEI is an item and recipe viewing mod"},
        {"forge/observable.mods.toml", toml, "observable", "Observable", "${version}", "See what's lagging"},
        {"forge/appleskin-1.20.1.mods.toml", toml, "appleskin", "AppleSkin", "9.9.9", "Adds various food-related"},
        {"neoforge/appleskin-1.21.neoforge.mods.toml", toml, "appleskin", "AppleSkin", "9.9.9", "Adds various food-related"},
        {"neoforge/create19th.neoforge.mods.toml", toml, "create19th", "Create 19th", "1.0.3a", "A mod for balancing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ModMetadata meta = c.parse(real(c.file));
        EXPECT_TRUE(meta.found);
        EXPECT_EQ(meta.id, c.id);
        if (std::string(c.name).size()) EXPECT_EQ(meta.name, c.name);
        if (std::string(c.version).size()) EXPECT_EQ(meta.version, c.version);
        // rfind with position 0 can match only at the start, so this is a "starts with" check.
        EXPECT_EQ(meta.description.rfind(c.description_start, 0), 0u) << meta.description;
    }
}

TEST(ModMetadata, JarsAreReadByTheFirstMetadataFileWithTheManifestVersion) {
    test::TempDir dir;
    const auto jar = dir / "jei.jar";
    // A blank line ends the main section of a manifest. The second Implementation-Version belongs
    // to the entry x/, and reading on past the blank line would give 0 in place of 6.0.0.2.
    mirror::write_zip(jar, {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nImplementation-Title: jei\r\n"
                                                      "Implementation-Version: 6.0.0.2\r\n\r\nName: x/\r\nImplementation-Version: 0\r\n"},
                            {"META-INF/mods.toml", real("forge/jei-1.14.mods.toml")}});
    ModMetadata meta = read_mod_metadata(jar);
    EXPECT_EQ(meta.version, "6.0.0.2");
    EXPECT_EQ(meta.id, "jei");
    // mods.toml counts for both Forge and NeoForge.
    EXPECT_EQ(meta.loaders, (std::set<std::string>{"forge", "neoforge"}));
    EXPECT_TRUE(fits_loader(meta, "neoforge"));
    EXPECT_FALSE(fits_loader(meta, "fabric"));

    // A jar for two loaders: fields from the Fabric file, both loaders fit.
    const auto both = dir / "both.jar";
    // The NeoForge file is written first, yet the fields must come from fabric.mod.json: the
    // reader's own order decides, not the order inside the zip.
    mirror::write_zip(both, {{"META-INF/neoforge.mods.toml", real("neoforge/appleskin-1.21.neoforge.mods.toml")},
                             {"fabric.mod.json", real("fabric/appleskin-1.20.1.fabric.mod.json")}});
    meta = read_mod_metadata(both);
    EXPECT_EQ(meta.source, "fabric.mod.json");
    EXPECT_TRUE(fits_loader(meta, "neoforge"));
    // Quilt fits through the Fabric file. Forge does not, because neoforge.mods.toml speaks for
    // NeoForge alone.
    EXPECT_TRUE(fits_loader(meta, "quilt"));
    EXPECT_FALSE(fits_loader(meta, "forge"));
}

TEST(ModMetadata, BrokenOrMissingMetadataLeavesNoFields) {
    test::TempDir dir;
    // The JSON breaks off after a readable id. That id must not be kept, so a file counts whole or
    // not at all.
    mirror::write_zip(dir / "broken.jar", {{"fabric.mod.json", "{\"id\": \"x\","}});
    mirror::write_zip(dir / "plain.jar", {{"a.class", "x"}});
    mirror::write_zip(dir / "badtoml.jar", {{"META-INF/mods.toml", "[[mods]\nmodId=\"x\""}});
    test::write_text(dir / "notzip.jar", "just text");
    for (const char* name : {"broken.jar", "plain.jar", "badtoml.jar", "notzip.jar"}) {
        SCOPED_TRACE(name);
        const ModMetadata meta = read_mod_metadata(dir / name);
        EXPECT_FALSE(meta.found);
        EXPECT_TRUE(meta.id.empty());
    }
    // The loaders follow from which file is present, so they are known even when its content
    // cannot be read.
    EXPECT_EQ(read_mod_metadata(dir / "broken.jar").loaders, (std::set<std::string>{"fabric", "quilt"}));
}

TEST(ModMetadata, ManifestContinuationLinesJoin) {
    // A manifest line starting with a space continues the one before, and that one space is
    // dropped: "1.2" and ".3-beta" join without a gap.
    EXPECT_EQ(manifest_implementation_version("Manifest-Version: 1.0\nImplementation-Version: 1.2\n .3-beta\n"), "1.2.3-beta");
    EXPECT_EQ(manifest_implementation_version("Manifest-Version: 1.0\n"), "");
}

}  // namespace
}  // namespace quelt
