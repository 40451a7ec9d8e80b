/*
 * Runs a mirror server over a temporary folder and asks it through the project's own http client,
 * so serving and addressing are checked together. Files in the folder answer under their relative
 * path, and a routes file, loaded before start(), adds fixed answers. Broken routes files are
 * tried on a server that is not started. The endpoints file is read back through Endpoints and
 * compared with the running server's address.
 */
#include "mirror_server.h"

#include <gtest/gtest.h>

#include "base/http/http_client.h"
#include "support/temp_dir.h"

namespace quelt::mirror {
namespace {

using quelt::test::TempDir;
using quelt::test::write_text;

TEST(MirrorServer, ServesFolderAndRoutesFromFile) {
    TempDir root;
    write_text(root / "mojang_meta/mc/game/version_manifest_v2.json", R"({"latest":{"release":"1.20.1"}})");
    write_text(root / "answers/packs.json", R"([{"name":"p1"}])");
    write_text(root / "routes.json", R"({"routes": [
        {"path": "/modrinth_api/search", "json": {"hits": []}},
        {"path": "/pack_server/packs", "method": "POST", "file": "answers/packs.json"},
        {"path": "/down", "status": 503, "body": "busy"}
    ]})");
    MirrorServer mirror(root.path());
    mirror.load_routes(root / "routes.json");
    mirror.start();
    const auto endpoints = mirror.endpoints();

    EXPECT_EQ(http::get(endpoints.version_manifest).json_body()["latest"]["release"], "1.20.1");
    EXPECT_EQ(http::get(endpoints.modrinth_api + "/search").json_body(), json::parse(R"({"hits": []})"));
    // pack_server ends in a slash and modrinth_api does not, so "packs" is appended bare here to
    // reach the route "/pack_server/packs".
    EXPECT_EQ(http::post_form(endpoints.pack_server + "packs", {}).json_body()[0]["name"], "p1");
    try {
        http::get(mirror.base_url() + "/down");
        FAIL() << "no error thrown";
    } catch (const http::HttpError& error) {
        EXPECT_EQ(error.status(), 503);
        EXPECT_EQ(error.body(), "busy");
    }
    EXPECT_EQ(mirror.request_count("/modrinth_api/search"), 1u);
}

TEST(MirrorServer, BrokenRoutesFilesAreNamedInTheError) {
    TempDir root;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{not json", "not a JSON object"},
        {R"({"paths": []})", "no \"routes\" list"},
        {R"({"routes": [{"json": {}}]})", "without a \"path\""},
        {R"({"routes": [{"path": "/x", "file": "missing.json"}]})", "no file"},
        {R"({"routes": [{"path": "/x"}]})", "has no \"file\""},
    };
    MirrorServer mirror(root.path());
    // One mirror takes every broken file in turn, so a failed load must leave it able to report
    // the next one.
    for (const auto& [content, why] : cases) {
        SCOPED_TRACE(content);
        write_text(root / "routes.json", content);
        try {
            mirror.load_routes(root / "routes.json");
            FAIL() << "no error thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(MirrorServer(root / "no-such-folder"), std::runtime_error);
}

TEST(MirrorServer, EndpointsFilePointsEveryServiceAtTheMirror) {
    TempDir root;
    MirrorServer mirror(root.path());
    mirror.start();
    mirror.write_endpoints_file(root / "endpoints.json");

    Endpoints loaded;
    // Applied over the defaults, so a service the file leaves out keeps its default address and
    // fails the prefix check below.
    loaded.apply(json::parse(test::read_text(root / "endpoints.json")));
    const json written = loaded.to_json();
    ASSERT_EQ(written.size(), Endpoints{}.to_json().size());
    for (const auto& [key, value] : written.items()) {
        SCOPED_TRACE(key);
        if (key == "connectivity_host") {
            EXPECT_EQ(value, "127.0.0.1");
        } else if (key == "connectivity_port") {
            EXPECT_EQ(value, mirror.port());
        } else {
            // rfind from position 0 can match only at the start. The slash closes the port number,
            // so port 4321 does not accept an address at 43210.
            EXPECT_EQ(value.get<std::string>().rfind(mirror.base_url() + "/", 0), 0u) << value;
        }
    }
    EXPECT_EQ(loaded.mojang_libraries, mirror.base_url() + "/mojang_libraries");
    EXPECT_EQ(loaded.pack_server, mirror.base_url() + "/pack_server/");
}

}  // namespace
}  // namespace quelt::mirror
