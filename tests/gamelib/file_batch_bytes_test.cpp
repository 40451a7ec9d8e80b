#include <gtest/gtest.h>

#include "base/fs/atomic_file.h"
#include "gamelib/file_batch.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

// The bar of a batch follows the data: its whole is the size of the files still to fetch (a file
// already in place counts for nothing), and the last report has all of it.
TEST(FileBatchBytes, ReportsTheBytesOfTheFilesToFetch) {
    test::FixtureServer server;
    const std::string big = test::payload(300000, 1);
    const std::string small = test::payload(1000, 2);
    const std::string present = test::payload(5000, 3);
    server.serve_text("/big", big);
    server.serve_text("/small", small);
    server.serve_text("/present", present);
    server.start();
    test::TempDir dir;
    fs::write_file_atomic(dir / "present", present);

    std::vector<http::DownloadItem> items;
    for (const auto& [name, body] : std::vector<std::pair<std::string, std::string>>{
             {"big", big}, {"small", small}, {"present", present}}) {
        items.push_back({.url = server.base_url() + "/" + name, .destination = dir / name, .expected_size = body.size()});
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    InstallCallbacks callbacks;
    callbacks.set_bytes = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    run_file_batch("Download", items, callbacks);

    ASSERT_FALSE(reports.empty());
    for (const auto& [done, total] : reports) EXPECT_EQ(total, big.size() + small.size());
    EXPECT_EQ(reports.back().first, big.size() + small.size());
}

}  // namespace
}  // namespace quelt::gamelib
