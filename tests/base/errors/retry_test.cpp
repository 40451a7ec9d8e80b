/*
 * Runs the retry loop against a local HTTP server and counts the requests that reach it. Each
 * request goes through the same fetch step, so a failure in transport, status or JSON parsing
 * meets the retry rules alike. Pauses are recorded instead of slept, except in the cancel cases,
 * which use the policy's own waiting. The request count and the number of pauses together show
 * whether a failure was tried again.
 */
#include "base/errors/retry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/http/http_client.h"
#include "support/fixture_server.h"

namespace quelt {
namespace {

using test::FixtureServer;

// Records the pauses instead of taking them.
struct QuickPolicy {
    std::vector<double> pauses;
    // The lambda holds this object's address, so a copied QuickPolicy would still record into the
    // original. Keep the object in place while its policy is in use.
    RetryPolicy policy{.attempts = 3, .backoff = 0.6, .sleep = [this](double s) { pauses.push_back(s); }};
};

// One path per answer: 503, a connection closed in the middle of the body, 404, a body that is
// no JSON; "/flaky" answers 503 twice and then good JSON.
class RetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.get("/busy", [](const auto&, auto& res) { res.status = 503; });
        server_.get("/dropped", [](const auto&, auto& res) {
            // Promises 100 bytes and then gives up without sending one, so the client sees the
            // body break off.
            res.set_content_provider(100, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
        });
        server_.get("/flaky", [this](const auto&, auto& res) {
            // The counter is read before it grows: calls 0 and 1 get 503 and the third gets JSON.
            // It is atomic because handlers run on the server's threads.
            if (flaky_calls_++ < 2) {
                res.status = 503;
                return;
            }
            res.set_content(R"({"ok":true})", "application/json");
        });
        server_.serve_text("/missing", "", "text/plain", 404);
        server_.serve_text("/garbled", "<html>", "text/html");
        server_.start();
    }
    json fetch(const std::string& path, const RetryPolicy& policy, const std::atomic<bool>* cancel = nullptr) {
        const std::string url = server_.base_url() + path;
        // Parsing happens inside the retried call, so a body that is no JSON is judged by the
        // retry rules as well.
        return with_retry(policy, [&] { return http::get(url).json_body(); }, cancel);
    }

    FixtureServer server_;
    std::atomic<int> flaky_calls_{0};
};

TEST_F(RetryTest, TransientFailuresAreTriedAgainWithGrowingPauses) {
    QuickPolicy quick;
    EXPECT_EQ(fetch("/flaky", quick.policy)["ok"], true);
    EXPECT_EQ(server_.request_count("/flaky"), 3u);
    // Two failures give two pauses, 0.6 and then twice that; the third attempt succeeds and needs
    // none.
    EXPECT_EQ(quick.pauses, (std::vector<double>{0.6, 1.2}));

    for (const std::string path : {"/busy", "/dropped"}) {
        SCOPED_TRACE(path);
        QuickPolicy again;
        try {
            fetch(path, again.policy);
            FAIL() << "no error";
        } catch (const http::HttpError& error) {
            EXPECT_EQ(error.kind(), ErrorKind::transient);  // the last failure comes out as it was
        }
        EXPECT_EQ(server_.request_count(path), 3u);
        // Three attempts have two gaps between them: no pause follows the last failure.
        EXPECT_EQ(again.pauses.size(), 2u);
    }
}

TEST_F(RetryTest, RefusalsBadAnswersAndCancelStopAtOnce) {
    struct Case {
        std::string path;
        ErrorKind kind;
    };
    for (const auto& c : {Case{"/missing", ErrorKind::refused}, Case{"/garbled", ErrorKind::bad_data}}) {
        SCOPED_TRACE(c.path);
        QuickPolicy quick;
        try {
            fetch(c.path, quick.policy);
            FAIL() << "no error";
        } catch (const http::HttpError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
        // A single request and no pause prove that the failure was not tried again.
        EXPECT_EQ(server_.request_count(c.path), 1u);
        EXPECT_TRUE(quick.pauses.empty());
    }

    // An address the transport refuses (here its scheme) fails the same way every time.
    QuickPolicy refused;
    try {
        with_retry(refused.policy, [] { return http::get("unsupported-scheme://127.0.0.1/x").body; });
        FAIL() << "no error";
    } catch (const http::HttpError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::refused);
    }
    EXPECT_TRUE(refused.pauses.empty());

    std::atomic<bool> cancel{true};
    // The flag is already set, so the call ends before its first request, as the zero count below
    // confirms.
    EXPECT_THROW(fetch("/busy", RetryPolicy{}, &cancel), CancelledError);
    EXPECT_EQ(server_.request_count("/busy"), 0u);

    // A cancel during the pause ends the wait early and asks no more.
    cancel = false;
    const auto started = std::chrono::steady_clock::now();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    // The pause would last 5 seconds and the cancel comes after about 0.1, so finishing within 3
    // shows that the wait was cut short.
    EXPECT_THROW(fetch("/busy", RetryPolicy{.attempts = 3, .backoff = 5}, &cancel), CancelledError);
    // Joined before the test ends, since destroying a joinable std::thread terminates the program
    // and the thread still refers to the local flag.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(server_.request_count("/busy"), 1u);
}

}  // namespace
}  // namespace quelt
