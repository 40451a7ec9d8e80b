/*
 * Runs the ModrinthAPI calls against a loopback HTTP server and checks what is sent, what comes
 * back and what is thrown. SetUp points the shared endpoints at that server and TearDown puts the
 * old ones back, so a test may repoint them midway. Requests under /v2/ pass through one handler
 * that stores path and query in seen_ before it picks an answer by path, and tests read the last
 * entry after the call returns. The download routes lie outside /v2/ and leave no entry there.
 */
#include "engine/services/modrinth_api.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/crypto/digest.h"
#include "base/endpoints.h"
#include "support/fixture_server.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

using test::FixtureServer;

// Points the client at a loopback server that records the query of every request it answers.
class ModrinthApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = endpoints();
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            json params = json::object();
            // A parameter sent twice would keep only its last value here.
            for (const auto& [name, value] : req.params) params[name] = value;
            seen_.push_back({{"path", req.path}, {"params", params}});
            // The counter moves only for the flaky path, because the path test comes first. Calls
            // one and two see 0 and 1 and get 503; the third sees 2 and falls through to a normal
            // answer.
            if (req.path == "/v2/project/flaky" && flaky_calls_++ < 2) {
                res.status = 503;
                return;
            }
            res.set_content(answer_for(req.path), "application/json");
        };
        server_.get("/v2/.*", record);
        server_.get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.serve_text("/files/pack.mrpack", "PK-pack-bytes");
        server_.start();
        Endpoints changed = saved_;
        changed.modrinth_api = server_.base_url() + "/v2";
        set_endpoints(changed);
    }
    void TearDown() override { set_endpoints(saved_); }

    std::string answer_for(const std::string& path) {
        // Exact paths are tested before the general suffix below, which would otherwise give the
        // "empty" and "object" projects the normal two-entry list.
        if (path == "/v2/project/empty/version") return "[]";
        if (path == "/v2/project/notjson") return "<html>busy</html>";
        if (path == "/v2/project/object/version") return R"({"id":"x"})";
        // "/version" is 8 characters, and the length test keeps size() - 8 from wrapping on a
        // short path. A path such as /v2/project/P1/version/V1 does not end in it and gets the
        // plain object.
        if (path.size() > 8 && path.compare(path.size() - 8, 8, "/version") == 0)
            return R"([{"id":"NEW","files":[]},{"id":"OLD","files":[]}])";
        return R"({"hits":[],"id":"ok"})";
    }

    // Needs at least one recorded request, since back() on an empty vector is undefined.
    json last_params() const { return seen_.back()["params"]; }

    FixtureServer server_;
    Endpoints saved_;
    std::vector<json> seen_;
    std::atomic<int> flaky_calls_{0};
};

TEST_F(ModrinthApiTest, SearchesSendExactlyTheSpecifiedParameters) {
    ModrinthAPI::search_modpacks("sky block", 40, 10);
    EXPECT_EQ(seen_.back()["path"], "/v2/search");
    // The whole object is compared, so an extra parameter fails as surely as a missing one.
    // Numbers are strings here because a query carries only text.
    EXPECT_EQ(last_params(), json({{"facets", R"([["project_type:modpack"]])"},
                                   {"index", "relevance"},
                                   {"limit", "10"},
                                   {"offset", "40"},
                                   {"query", "sky block"}}));

    ModrinthAPI::search_mods("sodium");
    // Without facets the key is left out altogether, while limit and offset still go out with
    // their defaults.
    EXPECT_EQ(last_params(), json({{"index", "relevance"}, {"limit", "20"}, {"offset", "0"}, {"query", "sodium"}}));

    const std::string facets = R"([["project_type:mod"],["versions:1.20.1"]])";
    ModrinthAPI::search_mods("", facets, 20, 5);
    EXPECT_EQ(last_params()["facets"], facets);
    // An empty query is still sent: a missing key would read as null, which differs from "".
    EXPECT_EQ(last_params()["query"], "");
}

TEST_F(ModrinthApiTest, ModVersionsFilterAsJsonArraysOnlyWhenGiven) {
    ModrinthAPI::get_mod_versions("AANobbMI", {"1.20.1"}, {"fabric", "quilt"});
    EXPECT_EQ(seen_.back()["path"], "/v2/project/AANobbMI/version");
    EXPECT_EQ(last_params(), json({{"game_versions", R"(["1.20.1"])"}, {"loaders", R"(["fabric","quilt"])"}}));

    // Empty filters must drop the parameters, not send "[]".
    ModrinthAPI::get_mod_versions("AANobbMI", {}, {});
    EXPECT_TRUE(last_params().empty());
}

TEST_F(ModrinthApiTest, ProjectAndVersionLookUpsUseTheirPaths) {
    EXPECT_EQ(ModrinthAPI::get_modpack("P1")["id"], "ok");
    EXPECT_EQ(seen_.back()["path"], "/v2/project/P1");
    ModrinthAPI::get_mod("M1");
    EXPECT_EQ(seen_.back()["path"], "/v2/project/M1");
    ModrinthAPI::get_version("P1", "V1");
    EXPECT_EQ(seen_.back()["path"], "/v2/project/P1/version/V1");
    EXPECT_EQ(ModrinthAPI::get_versions("P1").size(), 2u);
    // The latest version is the first entry of the server's list, with no sorting by the client.
    // An empty list gives null instead of an error.
    EXPECT_EQ(ModrinthAPI::get_latest_version("P1")["id"], "NEW");
    EXPECT_TRUE(ModrinthAPI::get_latest_version("empty").is_null());
    // An id cannot step out of its path segment.
    ModrinthAPI::get_modpack("../search");
    EXPECT_EQ(seen_.back()["path"], "/v2/project/../search");
}

TEST_F(ModrinthApiTest, EveryFailureRaisesWithItsCause) {
    try {
        ModrinthAPI::get_modpack("notjson");
        FAIL() << "no error";
    } catch (const ModrinthError& error) {
        // The server answered 200, but the body was not JSON. Status is then 0, so callers must
        // look at kind() to tell this case apart.
        EXPECT_EQ(error.status(), 0);
        EXPECT_EQ(error.kind(), ErrorKind::bad_data);
    }
    EXPECT_THROW(ModrinthAPI::get_versions("object"), ModrinthError);  // a version list must be a list

    Endpoints dead = endpoints();
    // The 500 route matches /broken alone. The search goes to /broken/search, which has no route,
    // so the expected status is 404.
    dead.modrinth_api = server_.base_url() + "/broken";
    set_endpoints(dead);
    try {
        ModrinthAPI::search_modpacks();
        FAIL() << "no error";
    } catch (const ModrinthError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.kind(), ErrorKind::refused);
        EXPECT_NE(std::string(error.what()).find("/broken/search"), std::string::npos) << error.what();
    }

    FixtureServer gone;
    // The server runs just long enough to yield an address, then stops, so that the call meets a
    // refused connection and not an HTTP status.
    gone.start();
    dead.modrinth_api = gone.base_url() + "/v2";
    gone.stop();
    set_endpoints(dead);
    EXPECT_THROW(ModrinthAPI::get_mod("x"), ModrinthError);
}

TEST_F(ModrinthApiTest, DownloadMrpackTakesTheFirstPackFileAndKeepsOldFilesOnFailure) {
    test::TempDir dir;
    const auto target = dir / "pack.mrpack";
    const std::string base = server_.base_url();

    // Turns the outcome into text: the error's message, or "" when nothing was thrown.
    auto message_of = [&](const json& version) -> std::string {
        try {
            ModrinthAPI::download_mrpack(version, target);
        } catch (const ModrinthError& error) {
            return error.what();
        }
        return "";
    };
    EXPECT_EQ(message_of({{"id", "V"}}), "The 'version' object does not contain 'files'. Check the version structure.");
    // One file has another extension and the other has no filename at all. The nameless one must
    // be passed over like the first, not raise an error of its own.
    EXPECT_EQ(message_of({{"files", {{{"url", base + "/x.jar"}, {"filename", "x.jar"}}, {{"url", base + "/y"}}}}}),
              "No .mrpack file found in the latest version.");

    // The first entry leads to a route that answers 500, so the download can succeed only if that
    // entry is skipped.
    const json version = {{"files",
                           {{{"url", base + "/broken"}, {"filename", "readme.txt"}},
                            {{"url", base + "/files/pack.mrpack"}, {"filename", "pack.mrpack"}, {"primary", true}}}}};
    EXPECT_EQ(ModrinthAPI::download_mrpack(version, target), target);
    EXPECT_EQ(test::read_text(target), "PK-pack-bytes");

    // The target already holds the pack, so this shows that a failed download does not truncate or
    // replace it.
    EXPECT_THROW(ModrinthAPI::download_mod_file(base + "/broken", target), ModrinthError);
    EXPECT_EQ(test::read_text(target), "PK-pack-bytes");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

TEST_F(ModrinthApiTest, LookUpsAreTriedAgainOnlyWhenTheFailureMayPass) {
    EXPECT_EQ(ModrinthAPI::get_modpack("flaky")["id"], "ok");
    // Two 503 answers and one success make three requests for a single call.
    EXPECT_EQ(server_.request_count("/v2/project/flaky"), 3u);

    EXPECT_THROW(ModrinthAPI::get_modpack("notjson"), ModrinthError);
    // Unreadable data would come back the same, so it is asked for once; the 404 below is treated
    // likewise.
    EXPECT_EQ(server_.request_count("/v2/project/notjson"), 1u);

    Endpoints refused = endpoints();
    refused.modrinth_api = server_.base_url() + "/nothing";
    set_endpoints(refused);
    EXPECT_THROW(ModrinthAPI::get_mod("x"), ModrinthError);
    EXPECT_EQ(server_.request_count("/nothing/project/x"), 1u);
}

TEST_F(ModrinthApiTest, DownloadsAreCheckedAgainstTheGivenDigests) {
    test::TempDir dir;
    const auto target = dir / "mod.jar";
    test::write_text(target, "old mod");
    const std::string url = server_.base_url() + "/files/pack.mrpack";
    try {
        // The transfer itself succeeds, and only the digest, taken from other text, is wrong.
        // Since "old mod" survives, the comparison must happen before the target is replaced.
        ModrinthAPI::download_mod_file(url, target, std::nullopt, crypto::to_hex(crypto::sha512("something else")));
        FAIL() << "no error";
    } catch (const ModrinthError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::bad_data);
        EXPECT_NE(std::string(error.what()).find("SHA512 mismatch"), std::string::npos) << error.what();
    }
    EXPECT_EQ(test::read_text(target), "old mod");

    // Here the digests come from the version record itself. Both match the served bytes, so the
    // old file is replaced.
    const json version = {{"files",
                           {{{"url", url},
                             {"filename", "pack.mrpack"},
                             {"hashes",
                              {{"sha1", crypto::to_hex(crypto::sha1("PK-pack-bytes"))},
                               {"sha512", crypto::to_hex(crypto::sha512("PK-pack-bytes"))}}}}}}};
    ModrinthAPI::download_mrpack(version, target);
    EXPECT_EQ(test::read_text(target), "PK-pack-bytes");
}

}  // namespace
}  // namespace quelt
