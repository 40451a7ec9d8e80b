#include "engine/install/curseforge_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/endpoints.h"
#include "support/fixture_server.h"
#include "test_hub.h"

namespace quelt {
namespace {

struct PointedAt {
    Endpoints saved = endpoints();
    explicit PointedAt(const std::string& site) {
        Endpoints pointed = saved;
        pointed.curseforge_site = site;
        set_endpoints(pointed);
    }
    ~PointedAt() { set_endpoints(saved); }
};

// The registry hands every import the same loader, so imports running at once share its
// metadata cache.
TEST(CurseForgeLoader, ConcurrentImportsShareOneMetadataCache) {
    test::TestHub hub;
    CurseForgeLoader loader(&hub.app());
    {
        // Two imports of packs that share a mod look it up at once, and the file API answers them
        // differently: both must put the mod under the same name.
        test::FixtureServer files;
        std::atomic<int> answered{0};
        files.get(R"(/api/v1/mods/(\d+)/files/(\d+))",
                  [&answered](const httplib::Request&, httplib::Response& res) {
                      const bool first = answered++ == 0;
                      if (first) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                      const json data = {{"fileName", first ? "slow.jar" : "fast.jar"}, {"fileLength", 7}};
                      res.set_content(json{{"data", data}}.dump(), "application/json");
                  });
        files.start();
        PointedAt pointed(files.base_url());
        CurseForgeLoader::FileMeta slow;
        std::thread first([&] { slow = loader.resolve_file(1, 1); });
        while (files.total_requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto fast = loader.resolve_file(1, 1);
        first.join();
        EXPECT_EQ(fast.file_name, "fast.jar");
        EXPECT_EQ(slow.file_name, "fast.jar") << "the name the first answer put in the cache";
        EXPECT_EQ(loader.resolve_file(1, 1).file_name, "fast.jar");
        EXPECT_EQ(files.total_requests(), 2u);
    }
    {
        // Many look-ups at once. An address the HTTP client refuses at once fails each one without
        // the network, so the cache writes come close together; every fallback must be kept.
        PointedAt pointed("unsupported-scheme://127.0.0.1");
        constexpr int THREADS = 4, FILES = 300;
        std::vector<std::thread> imports;
        for (int t = 0; t < THREADS; ++t)
            imports.emplace_back([&loader, t] {
                for (int f = 1; f <= FILES; ++f) loader.resolve_file(t + 2, f);
            });
        for (auto& thread : imports) thread.join();
        test::FixtureServer counting;
        counting.start();
        PointedAt repointed(counting.base_url());
        for (int t = 0; t < THREADS; ++t)
            for (int f = 1; f <= FILES; ++f)
                ASSERT_EQ(loader.resolve_file(t + 2, f).file_name,
                          std::to_string(t + 2) + "-" + std::to_string(f) + ".jar");
        EXPECT_EQ(counting.total_requests(), 0u);
    }
}

// A pack names hundreds of files: while the metadata service is down, only the first look-up
// waits out the retries; the next answer makes look-ups retry again.
TEST(CurseForgeLoader, ADownMetadataServiceIsRetriedOnceNotForEveryFile) {
    test::TestHub hub;
    CurseForgeLoader loader(&hub.app());
    test::FixtureServer files;
    std::atomic<bool> down{true};
    files.get(R"(/api/v1/mods/(\d+)/files/(\d+))", [&down](const httplib::Request& req, httplib::Response& res) {
        if (down) {
            res.status = 503;
            return;
        }
        res.set_content(json{{"data", {{"fileName", req.matches[1].str() + ".jar"}}}}.dump(), "application/json");
    });
    files.start();
    PointedAt pointed(files.base_url());
    for (int file = 1; file <= 3; ++file) EXPECT_EQ(loader.resolve_file(1, file).file_name, "1-" + std::to_string(file) + ".jar");
    EXPECT_EQ(files.total_requests(), 3u + 1u + 1u);

    down = false;
    EXPECT_EQ(loader.resolve_file(2, 1).file_name, "2.jar");
    down = true;
    loader.resolve_file(3, 1);
    EXPECT_EQ(files.total_requests(), 6u + 3u) << "after an answer, a failure is retried again";
}

}  // namespace
}  // namespace quelt
