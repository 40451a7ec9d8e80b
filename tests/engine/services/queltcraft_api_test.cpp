/*
 * Exercises QueltCraftAPI against a loopback pack server: cached lists, downloads with checks, and
 * zip unpacking. Handlers read the fixture's status and body members at each request, so a test
 * changes an answer by assigning a member before the call. The caches and the clock belong to the
 * class, not to one client, so SetUp and TearDown both reset them. Server trouble shows as an
 * empty or false result, for downloads with a text in alerts_ too, whereas a local write failure
 * throws.
 */
#include "engine/services/queltcraft_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "base/crypto/digest.h"

#include "support/fixture_server.h"
#include "support/temp_dir.h"
#include "zip_builder.h"
#include "engine/install/test_hub.h"

namespace quelt {
namespace {

using test::FixtureServer;
using Clock = std::chrono::steady_clock;

// Keeps alerts in order, with warnings marked by a prefix so that one string comparison covers
// both the text and its severity.
struct RecordingNotifier : Notifier {
    std::vector<std::string> alerts;
    void show_alert(const std::string& message, bool is_warning) override {
        alerts.push_back((is_warning ? "warning: " : "") + message);
    }
    // The callback is dropped, so code that waits for the user's answer would get none.
    void show_confirm(const std::string&, const std::string&, std::function<void(bool)>) override {}
};

// Shows a text as its key followed by its values, such as "download_file name=a.jar", so
// expectations do not depend on any translation.
struct KeyTexts : TextLookup {
    std::string trans(const std::string& key, const NamedValues& values) const override {
        std::string text = key;
        for (const auto& [name, value] : values) text += " " + name + "=" + value;
        return text;
    }
};

// A pack server whose answers each test sets, and a clock the test moves.
class QueltCraftApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        QueltCraftAPI::reset_caches();
        // The clock reads now_ through the fixture pointer, so TearDown has to remove it before
        // the fixture is gone.
        QueltCraftAPI::set_clock_for_tests([this] { return now_; });
        server_.get("/api/mods", [this](const httplib::Request&, httplib::Response& res) {
            res.status = list_status_;
            res.set_content(list_body_, "application/json");
        });
        // The pattern needs at least one character after the slash, so the pack list and the file
        // lists stay separate routes.
        server_.get("/api/mods/(.+)", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(files_body_, "application/json");
        });
        // The form fields arrive decoded in req.params. posted_ starts afresh with each request,
        // so it describes the latest download only.
        server_.post("/files/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
            posted_ = json::object();
            for (const auto& [name, value] : req.params) posted_[name] = value;
            posted_["content_type"] = req.get_header_value("Content-Type");
            res.set_content(file_body_, "application/octet-stream");
        });
        server_.post("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 100, then drops the connection.
            res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write(std::string(100, 'x').data(), 100);
                return false;
            });
        });
        server_.post("/refused", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
        server_.start();
        api_ = std::make_unique<QueltCraftAPI>(&texts_, &alerts_, server_.base_url() + "/");
    }
    void TearDown() override {
        QueltCraftAPI::set_clock_for_tests(nullptr);
        QueltCraftAPI::reset_caches();
    }

    // Builds a minimal file record. Without a size or digest in it, the download has nothing to
    // compare against.
    json record(const std::string& name, const std::string& path, const std::string& route = "/files/x") const {
        return {{"name", name}, {"path", path}, {"download_url", server_.base_url() + route}};
    }

    FixtureServer server_;
    KeyTexts texts_;
    RecordingNotifier alerts_;
    std::unique_ptr<QueltCraftAPI> api_;
    Clock::time_point now_ = Clock::now();
    int list_status_ = 200;
    // The entry with an empty name and the bare number must be left out of the names. Beta's
    // ver_id is "Alpha", so a look-up of that text fits two packs and the order of matching
    // matters.
    std::string list_body_ = R"([{"name":"Alpha","client":{"ver_id":"alpha-id","version":"1.20.1"}},
                                 {"name":""}, 7, {"name":"Beta","client":{"ver_id":"Alpha"}}])";
    std::string files_body_ = R"([{"name":"a.jar","path":"/mods/"}])";
    std::string file_body_ = "new content";
    json posted_;
};

TEST_F(QueltCraftApiTest, PackListIsAskedForOnceIn300Seconds) {
    EXPECT_EQ(api_->get_versions(), (std::vector<std::string>{"Alpha", "Beta"}));
    QueltCraftAPI other(nullptr, nullptr, server_.base_url() + "/");  // the cache is class-wide
    // The list is 299 seconds old here and still answers from the cache, even for a client that
    // never fetched it.
    now_ += std::chrono::seconds(299);
    EXPECT_EQ(other.get_versions("alpha-id")["name"], "Alpha");
    EXPECT_EQ(api_->get_versions("Alpha")["name"], "Alpha");  // a name match comes first in server order
    // An unknown pack gives an empty object, not null.
    EXPECT_EQ(api_->get_versions("nobody"), json::object());
    EXPECT_EQ(server_.request_count("/api/mods"), 1u);

    // 299 + 2 = 301 seconds since the fetch, past the limit, so the next call asks again.
    now_ += std::chrono::seconds(2);
    api_->list_versions();
    EXPECT_EQ(server_.request_count("/api/mods"), 2u);
}

TEST_F(QueltCraftApiTest, AClientOfARunThatWentOnOfflineAsksForNoPackList) {
    test::TestHub hub;
    QueltCraftAPI of_run(hub.app(), server_.base_url() + "/");
    EXPECT_EQ(of_run.get_versions().size(), 2u);
    hub.app().set_offline(true);
    // Without this the two packs fetched a moment ago could answer from the cache, and the offline
    // check would prove nothing.
    QueltCraftAPI::reset_caches();
    EXPECT_EQ(of_run.list_versions(), json::array());
    EXPECT_EQ(server_.request_count("/api/mods"), 1u);
    // This client gets both packs from the server, which also shows that the offline run's empty
    // list did not enter the shared cache.
    EXPECT_EQ(api_->get_versions().size(), 2u) << "a client given no run is not offline";
}

TEST_F(QueltCraftApiTest, FileListIsAskedForOncePerPackIn60Seconds) {
    ASSERT_TRUE(api_->get_version_files("alpha-id"));
    // At 59 seconds the list is still fresh. One more second below makes it exactly 60, which
    // already counts as stale.
    now_ += std::chrono::seconds(59);
    EXPECT_EQ(api_->get_version_files("alpha-id")->at(0)["name"], "a.jar");
    EXPECT_EQ(server_.request_count("/api/mods/alpha-id"), 1u);
    // Another pack has its own entry, so it is fetched although the first one is still fresh. The
    // server counts the decoded path, hence the plain space.
    api_->get_version_files("beta id");
    EXPECT_EQ(server_.request_count("/api/mods/beta id"), 1u);
    now_ += std::chrono::seconds(1);
    api_->get_version_files("alpha-id");
    EXPECT_EQ(server_.request_count("/api/mods/alpha-id"), 2u);
}

TEST_F(QueltCraftApiTest, FailedFetchesGiveEmptyResultsAndAreNotCached) {
    // Each of these answers is followed by a better one without moving the clock, so a cached
    // failure would show up as a wrong result.
    list_status_ = 500;
    EXPECT_TRUE(api_->list_versions().empty());
    list_status_ = 200;
    list_body_ = "<html>maintenance</html>";
    EXPECT_TRUE(api_->list_versions().empty());
    list_body_ = R"([{"name":"Alpha"}])";
    EXPECT_EQ(api_->get_versions(), std::vector<std::string>{"Alpha"});
    // The server error is tried three times, the answer that is no JSON once.
    EXPECT_EQ(server_.request_count("/api/mods"), 5u);

    // A list that is not a list is an empty list, and that one is kept.
    QueltCraftAPI::reset_caches();
    // Valid JSON of the wrong shape. The second call adds no request, so the count goes from 5 to
    // 6 and not to 7.
    list_body_ = R"({"packs":[]})";
    EXPECT_TRUE(api_->list_versions().empty());
    api_->list_versions();
    EXPECT_EQ(server_.request_count("/api/mods"), 6u);

    for (const char* body : {"not json", "null", R"({"a":1})"}) {
        files_body_ = body;
        EXPECT_FALSE(api_->get_version_files("p")) << body;
    }
    files_body_ = "[]";
    ASSERT_TRUE(api_->get_version_files("p"));  // a real empty list is told apart from no list
    // Three unusable bodies and one real list make four requests: none of the three was retried or
    // kept.
    EXPECT_EQ(server_.request_count("/api/mods/p"), 4u);

    FixtureServer gone;
    gone.start();
    QueltCraftAPI dead(nullptr, nullptr, gone.base_url() + "/");
    gone.stop();
    EXPECT_TRUE(dead.list_versions().empty());
    // api_ has just received a list for "p"; that answer must not serve a client with another
    // address.
    EXPECT_FALSE(dead.get_version_files("p"));
}

TEST_F(QueltCraftApiTest, DownloadPostsTheRecordAndReportsProgress) {
    test::TempDir game;
    json file = record("a.jar", "/mods/");
    // "new content" is 11 bytes, so this size matches the body.
    file["size"] = 11;
    std::string sha1 = crypto::to_hex(crypto::sha1(file_body_));
    std::transform(sha1.begin(), sha1.end(), sha1.begin(), ::toupper);
    file["sha1"] = " " + sha1 + " ";  // checked trimmed and in lower case
    file["extra"] = true;
    file["note"] = nullptr;
    std::vector<std::string> calls;
    gamelib::InstallCallbacks callbacks{
        .set_status = [&](const std::string& text) { calls.push_back("status " + text); },
        .set_progress = [&](int64_t count, std::optional<int64_t>) { calls.push_back("progress " + std::to_string(count)); },
        .set_max = [&](int64_t max) { calls.push_back("max " + std::to_string(max)); }};

    ASSERT_TRUE(api_->download_file(game.path(), file, &callbacks));
    EXPECT_EQ(test::read_text(game / "mods/a.jar"), "new content");
    EXPECT_EQ(posted_["content_type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(posted_["name"], "a.jar");
    EXPECT_EQ(posted_["path"], "/mods/");
    // Form values are text: the number becomes "11", true becomes "true" and null an empty string.
    EXPECT_EQ(posted_["size"], "11");
    // The server gets the digest as the record had it, spaces and capitals included; only the
    // comparison uses the tidied form.
    EXPECT_EQ(posted_["sha1"], " " + sha1 + " ");
    EXPECT_EQ(posted_["extra"], "true");
    EXPECT_EQ(posted_["note"], "");
    // The number of progress calls depends on how the body is split into chunks, so only the first
    // two calls and the last one are fixed.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "max 11");
    EXPECT_EQ(calls[1], "status download_file name=a.jar");
    EXPECT_EQ(calls.back(), "progress 11");

    // The directory itself is "/".
    ASSERT_TRUE(api_->download_file(game.path(), record("options.txt", "/")));
    EXPECT_EQ(test::read_text(game / "options.txt"), "new content");
}

TEST_F(QueltCraftApiTest, FailedOrWrongDownloadLeavesTheEarlierFileIntact) {
    test::TempDir game;
    test::write_text(game / "mods/a.jar", "old content");
    // One way to fail: the route to post to, fields merged into the record, and the start of the
    // expected message.
    struct Case {
        std::string route;
        json checks;
        std::string cause;
    };
    const std::vector<Case> cases{
        {"/cut", json::object(), "Network error: "},
        {"/refused", json::object(), "Network error: "},
        {"/files/x", {{"size", "12"}}, "Size mismatch: expected 12, got 11"},
        {"/files/x", {{"sha1", std::string(40, '0')}}, "SHA1 mismatch: expected 0000"},
    };
    for (const auto& c : cases) {
        // Cleared each round so that the count of one below means one alert per failed download,
        // even for a route that may be tried repeatedly.
        alerts_.alerts.clear();
        json file = record("a.jar", "/mods/", c.route);
        // The size in the third case is the text "12", so a size given as a string must be
        // compared as well.
        file.update(c.checks);
        const auto fetch = api_->download_file(game.path(), file);
        EXPECT_FALSE(fetch) << c.cause;
        // rfind with position 0 can match only at the start, so this tests a prefix; network
        // details after it may vary. The returned error names the file, while the alert below does
        // not.
        EXPECT_EQ(fetch.error.rfind("a.jar: " + c.cause, 0), 0u) << fetch.error;
        EXPECT_EQ(test::read_text(game / "mods/a.jar"), "old content") << c.cause;
        ASSERT_EQ(alerts_.alerts.size(), 1u);
        EXPECT_EQ(alerts_.alerts[0].rfind("warning: download_error error=" + c.cause, 0), 0u) << alerts_.alerts[0];
    }
    // Only a.jar may remain, so none of the four failures left a partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game / "mods"), {}), 1);
}

TEST_F(QueltCraftApiTest, AFileThatCannotBeWrittenIsNotAServerFailure) {
    test::TempDir game;
    // A plain file named mods makes it impossible to create the folder. This is a local fault, so
    // it throws instead of returning false with a download alert.
    test::write_text(game / "mods", "a file where the folder belongs");
    EXPECT_THROW(api_->download_file(game.path(), record("a.jar", "/mods/")), std::runtime_error);
    // The message is evaluated only when the check fails, and then element 0 exists.
    EXPECT_TRUE(alerts_.alerts.empty()) << alerts_.alerts[0];
}

TEST_F(QueltCraftApiTest, RecordsThatPointOutsideTheGameDirectoryAreSkipped) {
    test::TempDir root;
    const auto game = root / "game";
    std::filesystem::create_directories(game);
    // Climbing is tried through the path, the name and backslashes. "/mods/../../" with x.jar
    // would land beside game/. A drive letter is refused on every platform, and the last record
    // has no name.
    const json hostile[] = {record("x.jar", "/../"),           record("../x.jar", "/mods/"),
                            record("x.jar", "/mods/../../"),  record("x.jar", "C:/Windows/"),
                            record("x.jar", "/mods\\..\\..\\"), json{{"path", "/mods/"}}};
    for (const auto& file : hostile) EXPECT_FALSE(api_->download_file(game, file)) << file.dump();
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root.path()), {}), 1);  // only game/
    // The records are turned down before any request goes out, not after the download.
    EXPECT_EQ(server_.request_count("/files/x"), 0u);
}

TEST_F(QueltCraftApiTest, DataZipUnpacksIntoTheGameDirectoryAndNowhereElse) {
    test::TempDir root;
    const auto game = root / "game";
    // Two ordinary entries and three that point elsewhere. Joining a folder with an absolute path
    // in std::filesystem yields the absolute path alone, so the /tmp entry would leave the game
    // folder if simply appended.
    file_body_ = mirror::make_zip({{"mods/b.jar", "jar"},
                                    {"config/x.cfg", "cfg"},
                                    {"../escaped.txt", "x"},
                                    {"/tmp/quelt-absolute-escape.txt", "x"},
                                    {"C:/drive.txt", "x"}});
    std::vector<std::string> statuses;
    gamelib::InstallCallbacks callbacks{.set_status = [&](const std::string& text) { statuses.push_back(text); }};

    // Entries that point outside are skipped without failing the call, so the result is still
    // true.
    EXPECT_TRUE(api_->download_and_extract_zip(game, record("data.zip", "/"), &callbacks));
    EXPECT_EQ(test::read_text(game / "mods/b.jar"), "jar");
    EXPECT_EQ(test::read_text(game / "config/x.cfg"), "cfg");
    EXPECT_FALSE(std::filesystem::exists(game / "data.zip"));
    EXPECT_FALSE(std::filesystem::exists(root / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/quelt-absolute-escape.txt"));
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root.path()), {}), 5);  // game, mods, config + 2
    EXPECT_EQ(statuses.back(), "extract_complete");

    // Not a zip: a warning, and the archive stays for a look.
    file_body_ = "definitely not a zip";
    // The download succeeds and only unpacking fails. Callbacks are optional here, hence nullptr.
    EXPECT_FALSE(api_->download_and_extract_zip(game, record("data.zip", "/"), nullptr));
    EXPECT_TRUE(std::filesystem::exists(game / "data.zip"));
    ASSERT_FALSE(alerts_.alerts.empty());
    EXPECT_EQ(alerts_.alerts.back().rfind("warning: extract_error error=", 0), 0u) << alerts_.alerts.back();
}

}  // namespace
}  // namespace quelt
