/*
 * Checks the HTTP client against a local server: what is sent, how answers and failures are
 * reported, and how long a request may take. An echo handler returns the request as JSON, so
 * encoding and headers are judged by what arrived and not by what was meant. Failures are told
 * apart by the category of the HttpError: Status, Decode, Network or Aborted. Buffered calls
 * return the body, while stream hands it to a callback piece by piece and the callback decides
 * whether to go on.
 */
#include "base/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fixture_server.h"

namespace quelt::http {
namespace {

using quelt::test::FixtureServer;
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot upset the limits checked below.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Echoes what arrived, so each test can check what the client really sent.
void add_echo(FixtureServer& server) {
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        json params = json::object();
        // The server library puts decoded query parameters and decoded form fields into the same
        // params, so one handler serves GET and POST. A name sent twice would keep only its last
        // value.
        for (const auto& [name, value] : req.params) params[name] = value;
        json out = {{"method", req.method},
                    {"params", params},
                    {"content_type", req.get_header_value("Content-Type")},
                    {"user_agent", req.get_header_value("User-Agent")},
                    {"x_token", req.get_header_value("X-Token")},
                    {"body", req.body}};
        res.set_header("X-Echo", "yes");
        res.set_content(out.dump(), "application/json");
    };
    server.get("/echo", echo);
    server.post("/echo", echo);
}

TEST(HttpClient, GetSendsEncodedQueryHeadersAndUserAgent) {
    FixtureServer server;
    add_echo(server);
    server.start();

    const auto answer = get(server.base_url() + "/echo",
                            {.query = {{"q", "a b&c=d/é"}, {"n", "1"}}, .headers = {{"X-Token", "t1"}}});
    EXPECT_EQ(answer.status, 200);
    // Header names are matched without regard to case: the server sends "X-Echo" and both
    // spellings below find it.
    EXPECT_EQ(answer.header("x-echo"), "yes");
    EXPECT_EQ(answer.header("X-ECHO"), "yes");
    const auto body = answer.json_body();
    EXPECT_EQ(body["method"], "GET");
    EXPECT_EQ(body["params"]["q"], "a b&c=d/é");
    EXPECT_EQ(body["params"]["n"], "1");
    EXPECT_EQ(body["x_token"], "t1");
    // No User-Agent was passed, so this is the client's own default.
    EXPECT_EQ(body["user_agent"], "QueltLauncher/3.1.5");
}

TEST(HttpClient, PostBodiesArriveAsSent) {
    FixtureServer server;
    add_echo(server);
    server.start();

    // A bare "+" in a form body is decoded as a space, so this scope survives only if the plus
    // sign is escaped.
    const auto form = post_form(server.base_url() + "/echo", {{"client_id", "x y"}, {"scope", "a+b&c"}}).json_body();
    EXPECT_EQ(form["method"], "POST");
    EXPECT_EQ(form["content_type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(form["params"]["client_id"], "x y");
    EXPECT_EQ(form["params"]["scope"], "a+b&c");

    const json sent = {{"Properties", {{"AuthMethod", "RPS"}, {"name", "Мирослава"}}}, {"n", 3}};
    const auto as_json = post_json(server.base_url() + "/echo", sent).json_body();
    EXPECT_EQ(as_json["content_type"], "application/json");
    // Compares parsed values and not text, so the order of keys and the way non-ASCII letters are
    // escaped do not matter.
    EXPECT_EQ(json::parse(as_json["body"].get<std::string>()), sent);
}

TEST(HttpClient, FollowsRedirectsAndReportsWhereItEnded) {
    FixtureServer server;
    server.get("/old", [](const auto&, auto& res) { res.set_redirect("/new"); });
    server.serve_text("/new", "moved here", "text/plain");
    server.start();

    const auto answer = get(server.base_url() + "/old");
    EXPECT_EQ(answer.body, "moved here");
    // The final address is reported, not the one asked for, so a caller can tell that it was
    // redirected.
    EXPECT_EQ(answer.effective_url, server.base_url() + "/new");
    // With redirects off the 302 comes back as a normal answer; it is not treated as an error
    // status.
    EXPECT_EQ(get(server.base_url() + "/old", {.follow_redirects = false}).status, 302);
}

TEST(HttpClient, ErrorStatusesThrowWithStatusBodyAndRetryAdvice) {
    FixtureServer server;
    server.serve_text("/missing", R"({"error":"gone"})", "application/json", 404);
    server.serve_text("/busy", "slow down", "text/plain", 429);
    server.serve_text("/broken", "oops", "text/plain", 503);
    server.serve_text("/not-json", "<html>", "text/html");
    server.start();

    struct Case {
        std::string path;
        long status;
        bool transient;
    };
    // transient tells the caller whether another try makes sense: yes for 429 and 503, where the
    // server may recover, no for 404.
    for (const auto& c : {Case{"/missing", 404, false}, Case{"/busy", 429, true}, Case{"/broken", 503, true}}) {
        SCOPED_TRACE(c.path);
        try {
            get(server.base_url() + c.path);
            FAIL() << "no error thrown";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.category(), Category::Status);
            EXPECT_EQ(error.status(), c.status);
            EXPECT_EQ(error.transient(), c.transient);
            // The message names both the address and the status, so it is useful in a log by
            // itself.
            EXPECT_NE(std::string(error.what()).find(c.path), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(std::to_string(c.status)), std::string::npos);
        }
    }
    try {
        get(server.base_url() + "/missing");
    } catch (const HttpError& error) {
        // The body of an error answer is kept, as services often explain the refusal there.
        EXPECT_EQ(error.body(), R"({"error":"gone"})");
    }
    try {
        (void)get(server.base_url() + "/not-json").json_body();
        FAIL() << "no error thrown";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.category(), Category::Decode);
    }
}

TEST(HttpClient, DeadPortFailsQuicklyAsNetworkError) {
    int dead_port = 0;
    {
        // Leaves the block with a port number that was just released, so that the connection is
        // refused at once.
        FixtureServer gone;
        gone.start();
        dead_port = gone.port();
    }
    const auto start = Clock::now();
    try {
        get("http://127.0.0.1:" + std::to_string(dead_port) + "/x");
        FAIL() << "no error thrown";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.category(), Category::Network);
        EXPECT_TRUE(error.transient());
        EXPECT_NE(std::string(error.what()).find("127.0.0.1"), std::string::npos);
    }
    // A refusal must be reported straight away and not after a connection timeout.
    EXPECT_LT(seconds_since(start), 1.0);
}

TEST(HttpClient, IdleTimeoutStopsAStalledAnswer) {
    FixtureServer server;
    // Sends something first and then pauses for 900 ms, so the limit must apply to silence in the
    // middle of an answer and not just to the wait for its start.
    server.get("/stall", test::stalling_handler("first", std::chrono::milliseconds(900), "second"));
    server.start();

    const auto start = Clock::now();
    try {
        get(server.base_url() + "/stall", {.idle_timeout = 0.3});
        FAIL() << "no error thrown";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.category(), Category::Network);
    }
    const double took = seconds_since(start);
    // The lower bound shows that the timeout ended the request and not some earlier error; the
    // upper one, that the pause was not waited out.
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 0.9);
}

// Addresses come from pack records and server answers: they must not reach the disk or other
// services through curl's other schemes, whether named directly or by a redirect.
TEST(HttpClient, SpeaksOnlyHttpAndHttps) {
    FixtureServer server;
    server.get("/to-file", [](const auto&, auto& res) { res.set_redirect("file:///etc/hostname"); });
    server.get("/to-ftp", [](const auto&, auto& res) { res.set_redirect("ftp://127.0.0.1/x"); });
    server.start();
    // The first three are refused by their own scheme. The last two are ordinary HTTP addresses
    // whose answers redirect to a refused scheme, so the rule has to hold at every hop.
    const std::vector<std::string> refused = {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/",
                                              server.base_url() + "/to-file", server.base_url() + "/to-ftp"};
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        EXPECT_THROW(get(url), HttpError);
        // Declared inside the loop, so each address starts with an empty record and one leak
        // cannot be blamed on another.
        std::string seen;
        EXPECT_THROW(stream(url, [&](std::string_view piece) { seen.append(piece); return true; }), HttpError);
        EXPECT_EQ(seen, "");
    }
}

TEST(HttpClient, AnswersHeldInMemoryAreCapped) {
    FixtureServer server;
    // 65 MiB lies above the cap for buffered answers; raising the cap past this would need a
    // larger body here.
    const std::string huge(65 * 1024 * 1024, 'x');
    server.serve_text("/huge", huge);
    server.start();
    try {
        get(server.base_url() + "/huge");
        FAIL() << "no error thrown";
    } catch (const HttpError& error) {
        // The connection worked, so this is reported as an unusable answer and not as a network
        // failure.
        EXPECT_EQ(error.category(), Category::Decode);
        EXPECT_NE(std::string(error.what()).find("larger than"), std::string::npos);
    }
    // Streamed answers go to files and have no cap.
    size_t streamed = 0;
    stream(server.base_url() + "/huge", [&](std::string_view piece) {
        streamed += piece.size();
        return true;
    });
    EXPECT_EQ(streamed, huge.size());
}

TEST(HttpClient, ProcessDefaultTimeoutAppliesToRequestsWithoutOne) {
    FixtureServer server;
    // The first part is empty, so here the silence lasts from the beginning.
    server.get("/stall", test::stalling_handler("", std::chrono::milliseconds(900), "late"));
    server.start();

    // The default belongs to the whole process, so it is saved and put back; otherwise later tests
    // would run with a quarter of a second. EXPECT_THROW does not leave the test when it fails, so
    // the restore is still reached.
    const double before = default_timeout();
    set_default_timeout(0.25);
    const auto start = Clock::now();
    EXPECT_THROW(get(server.base_url() + "/stall"), HttpError);
    set_default_timeout(before);
    EXPECT_LT(seconds_since(start), 0.9);
}

TEST(HttpClient, StreamsInPiecesAndStopsWhenTheSinkSaysSo) {
    FixtureServer server;
    const std::string content = test::payload(3 * 1024 * 1024, 7);
    server.serve_text("/big", content);
    server.start();

    std::string received;
    size_t pieces = 0;
    const auto answer = stream(server.base_url() + "/big", [&](std::string_view piece) {
        received.append(piece);
        ++pieces;
        return true;
    });
    // The content went to the callback alone; the returned answer keeps status and headers but no
    // copy of the body.
    EXPECT_TRUE(answer.body.empty());
    EXPECT_EQ(received, content);
    EXPECT_GT(pieces, 1u);

    size_t seen = 0;
    try {
        stream(server.base_url() + "/big", [&](std::string_view piece) {
            seen += piece.size();
            // False stops the transfer. The piece is counted before the decision, so seen may end
            // somewhat above 100000, but stays well below the 3 MiB served.
            return seen < 100000;
        });
        FAIL() << "no error thrown";
    } catch (const HttpError& error) {
        // Stopping on request has its own category, so a caller can tell its own decision from a
        // lost connection.
        EXPECT_EQ(error.category(), Category::Aborted);
    }
    EXPECT_LT(seen, content.size());
}

TEST(HttpClient, StreamedErrorAnswerNeverReachesTheSink) {
    FixtureServer server;
    server.serve_text("/missing", "not found page", "text/plain", 404);
    server.start();

    std::string received;
    // The status is known before the body, so an error page is held back and a caller writing to a
    // file never stores it as content.
    EXPECT_THROW(stream(server.base_url() + "/missing", [&](std::string_view piece) {
        received.append(piece);
        return true;
    }),
                 HttpError);
    EXPECT_TRUE(received.empty());
}

TEST(HttpClient, ReusesConnectionsAcrossCallsOnAThread) {
    FixtureServer server;
    server.serve_text("/a", "a");
    server.start();

    // All twenty calls come one after another from a single new thread, so each finds the
    // connection of the previous one free.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) get(server.base_url() + "/a");
    });
    worker.join();
    EXPECT_EQ(server.request_count("/a"), 20u);
    // One connection for twenty requests, counted by the server.
    EXPECT_EQ(server.connection_count(), 1u);
}

TEST(HttpClient, UrlEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(url_encode("aZ0-_.~"), "aZ0-_.~");
    // A space becomes %20 and not "+", and é is encoded byte by byte, its two UTF-8 bytes giving
    // %C3%A9.
    EXPECT_EQ(url_encode("a b+c&d=é/"), "a%20b%2Bc%26d%3D%C3%A9%2F");
    EXPECT_EQ(with_query("http://h/p", {{"a", "1"}, {"b", "x y"}}), "http://h/p?a=1&b=x%20y");
    // The URL already has a query, so the new pair is joined with "&" instead of a second "?".
    EXPECT_EQ(with_query("http://h/p?z=0", {{"a", "1"}}), "http://h/p?z=0&a=1");
    // Without parameters the URL stays as it is, with no trailing "?".
    EXPECT_EQ(with_query("http://h/p", {}), "http://h/p");
}

}  // namespace
}  // namespace quelt::http
