/*
 * Checks the download of one file: the target is replaced only by a complete and matching body,
 * and on any failure the old file stays and no temporary file remains. The shared fixture starts a
 * server with a good, a missing and a broken-off answer and puts an old file at the target path.
 * Each test then calls download_to_file, looks at the cause and kind of the DownloadError, and
 * reads the folder afterwards.
 */
#include "base/http/download_file.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/crypto/digest.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt::http {
namespace {

using quelt::test::FixtureServer;
using quelt::test::TempDir;

std::string hex(const std::string& raw) { return crypto::to_hex(raw); }

// Counts the top level only, so the download into new/deeper at the end of the first test would
// not show up here.
size_t files_in(const std::filesystem::path& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

// The order of the members matters: target_ is built from folder_, and body_ comes before server_
// so that it is destroyed after it, as the /dropped handler reads body_ through this.
class DownloadToFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.serve_text("/mod.jar", body_);
        server_.serve_text("/missing", "", "text/plain", 404);
        // Announces the whole body, sends half of it and hangs up.
        server_.get("/dropped", [this](const auto&, auto& res) {
            res.set_content_provider(body_.size(), "application/java-archive",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The provider is called again with the offset reached.
                                         // At 0 it sends 25000 of the 50000 bytes; at 25000 it
                                         // returns false, which makes the server give up the
                                         // answer.
                                         if (offset > 0) return false;
                                         sink.write(body_.data(), body_.size() / 2);
                                         return true;
                                     });
        });
        // Comes after the routes are registered and before any use of url(), which needs the
        // server's address.
        server_.start();
        test::write_text(target_, "the old mod");
    }
    std::string url(const std::string& path) const { return server_.base_url() + path; }

    const std::string body_ = test::payload(50000, 3);
    FixtureServer server_;
    TempDir folder_;
    const std::filesystem::path target_ = folder_ / "mod.jar";
};

TEST_F(DownloadToFileTest, ReplacesTheFileOnlyWhenTheNewOneIsWhole) {
    const std::string sha1 = hex(crypto::sha1(body_));
    const std::string sha512 = hex(crypto::sha512(body_));
    struct Case {
        std::string name;
        std::string path;
        FileDownloadOptions options;
        std::string cause_start;
        ErrorKind kind;
    };
    const Case failures[] = {
        {"size", "/mod.jar", {.expected_size = body_.size() + 1}, "Size mismatch: expected 50001", ErrorKind::bad_data},
        {"sha1", "/mod.jar", {.expected_sha1 = hex(crypto::sha1("other"))}, "SHA1 mismatch", ErrorKind::bad_data},
        {"sha512", "/mod.jar", {.expected_sha1 = sha1, .expected_sha512 = hex(crypto::sha512("other"))},
         "SHA512 mismatch", ErrorKind::bad_data},
        {"dropped", "/dropped", {.max_attempts = 2}, "Network error", ErrorKind::transient},
        {"missing", "/missing", {}, "Network error", ErrorKind::refused},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        server_.reset_counts();
        try {
            download_to_file(url(c.path), target_, c.options);
            FAIL() << "no error";
        } catch (const DownloadError& error) {
            // Compares the start only, as the rest of a network error depends on the library's
            // wording.
            EXPECT_EQ(error.cause().rfind(c.cause_start, 0), 0u) << error.cause();
            EXPECT_EQ(std::string(error.what()), "mod.jar: " + error.cause());
            EXPECT_EQ(error.kind(), c.kind);
        }
        // Checked after every failure, so the old file has to survive all five of them in a row.
        EXPECT_EQ(test::read_text(target_), "the old mod");
        EXPECT_EQ(files_in(folder_.path()), 1u) << "the temporary file is removed";
    }
    // A dropped connection is tried again, a refusal is not.
    server_.reset_counts();
    EXPECT_THROW(download_to_file(url("/dropped"), target_, {.max_attempts = 2}), DownloadError);
    EXPECT_EQ(server_.request_count("/dropped"), 2u);
    EXPECT_THROW(download_to_file(url("/missing"), target_), DownloadError);
    EXPECT_EQ(server_.request_count("/missing"), 1u);

    // Each call overwrites both values, so after the download they hold the last report, which
    // must be the full 50000 bytes received and announced.
    std::uint64_t last_received = 0, last_announced = 0;
    download_to_file(url("/mod.jar"), target_,
                     {.expected_size = body_.size(),
                      .expected_sha1 = sha1,
                      .expected_sha512 = sha512,
                      .on_bytes = [&](std::uint64_t received, std::uint64_t announced) {
                          last_received = received;
                          last_announced = announced;
                      }});
    EXPECT_EQ(test::read_text(target_), body_);
    // Still one file: the new body took the old one's place under the same name.
    EXPECT_EQ(files_in(folder_.path()), 1u);
    EXPECT_EQ(last_received, body_.size());
    EXPECT_EQ(last_announced, body_.size());

    // Into a folder that does not exist yet, and with nothing known about the file.
    download_to_file(url("/mod.jar"), folder_ / "new/deeper/mod.jar");
    EXPECT_EQ(test::read_text(folder_ / "new/deeper/mod.jar"), body_);
}

TEST_F(DownloadToFileTest, CancelAndUnwritableFolderKeepTheOldFile) {
    // Already true before the call, so the flag must be honoured even when it never changes during
    // the transfer.
    std::atomic<bool> cancel{true};
    try {
        download_to_file(url("/mod.jar"), target_, {.cancel = &cancel});
        FAIL() << "no error";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::cancelled);
    }
    EXPECT_EQ(test::read_text(target_), "the old mod");

    // A file where a folder should be: the computer's trouble, not the server's.
    try {
        // target_ is a regular file, so no folder can be made at that path and the download has
        // nowhere to write.
        download_to_file(url("/mod.jar"), target_ / "inside.jar");
        FAIL() << "no error";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::local_io);
        // The prefix differs from "Network error", so the text also shows which side the trouble
        // is on.
        EXPECT_EQ(error.cause().rfind("Error: ", 0), 0u) << error.cause();
    }
    EXPECT_EQ(test::read_text(target_), "the old mod");
    EXPECT_EQ(files_in(folder_.path()), 1u);
}

}  // namespace
}  // namespace quelt::http
