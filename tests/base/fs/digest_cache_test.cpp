#include "base/fs/digest_cache.h"

#include <gtest/gtest.h>

#include "base/crypto/digest.h"
#include "support/temp_dir.h"

namespace quelt::fs {
namespace {

namespace stdfs = std::filesystem;

// A file as packs leave them: written a while ago, so its time stamp can be trusted.
void settled(const stdfs::path& file, const std::string& content) {
    test::write_text(file, content);
    stdfs::last_write_time(file, stdfs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(DigestCache, AnUnchangedFileIsReadOnceEvenAcrossRuns) {
    test::TempDir dir;
    const auto store = dir / "data" / "digests.json";
    const auto jar = dir / "mods" / "a.jar";
    settled(jar, "alpha");
    const std::string alpha = crypto::sha1_file_hex(jar.string());
    {
        DigestCache cache(store);
        EXPECT_EQ(cache.sha1(jar), alpha);
        EXPECT_EQ(cache.sha1(jar), alpha);
        EXPECT_EQ(cache.files_hashed(), 1u);
        cache.save();
    }
    DigestCache next_run(store);
    EXPECT_EQ(next_run.sha1(jar), alpha);
    EXPECT_EQ(next_run.files_hashed(), 0u) << "taken from the file the first run saved";

    // Damaged in place with the same size: the new time stamp gives it away.
    test::write_text(jar, "ALPHA");
    EXPECT_EQ(next_run.sha1(jar), crypto::sha1_file_hex(jar.string()));
    EXPECT_EQ(next_run.files_hashed(), 1u);
    // Changed again right away: a time stamp that recent is not trusted, so it is read each time.
    test::write_text(jar, "BETA!");
    EXPECT_EQ(next_run.sha1(jar), crypto::sha1_file_hex(jar.string()));
    EXPECT_EQ(next_run.sha1(jar), crypto::sha1_file_hex(jar.string()));
    EXPECT_EQ(next_run.files_hashed(), 3u);
    EXPECT_THROW(next_run.sha1(dir / "mods" / "missing.jar"), std::runtime_error);
}

TEST(DigestCache, ADamagedOrForeignStoreIsAnEmptyCache) {
    test::TempDir dir;
    const auto jar = dir / "b.jar";
    settled(jar, "beta");
    for (const std::string& text : {std::string("{not json"), std::string(R"({"files": []})"),
                                    R"({"files": {")" + jar.string() + R"(": {"size": 4, "modified": 1, "checked": 9, "sha1": "x"}}})"}) {
        test::write_text(dir / "digests.json", text);
        DigestCache cache(dir / "digests.json");
        EXPECT_EQ(cache.sha1(jar), crypto::sha1_file_hex(jar.string())) << text;
        EXPECT_EQ(cache.files_hashed(), 1u) << text;
        cache.save();
    }
}

}  // namespace
}  // namespace quelt::fs
