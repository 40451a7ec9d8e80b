// The demo mirror as a script starts it: the real quelt-mirror program in a child process, found
// only through the address it prints and the endpoints file it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "engine/services/modrinth_api.h"
#include "base/endpoints.h"
#include "base/http/http_client.h"
#include "base/text/json_text.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

namespace stdfs = std::filesystem;

// A child quelt-mirror whose standard output is read line by line; stopped with SIGTERM.
class MirrorProcess {
public:
    // Starts the program with its standard output connected to a pipe. Between fork and exec the
    // child swaps its descriptor 1 for the pipe's write end; exit code 127 means that the program
    // could not be started.
    explicit MirrorProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            std::vector<char*> argv{const_cast<char*>(QUELT_MIRROR_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end. While it held one, reading would not
        // report the end of output after the child exits.
        out_ = fds[0];
    }
    ~MirrorProcess() {
        // Ends a child that a failed assertion left running, and reaps it. After wait() the id is
        // -1 and nothing is signalled.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // The first line printed, or "" when none came within `seconds` (or the program ended).
    std::string first_line(int seconds) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            // Waits in slices of 200 ms, so the deadline is overrun by about one slice at most.
            if (::poll(&p, 1, 200) <= 0) continue;
            char c;
            // Reads one byte at a time so that nothing after the newline is consumed. A closed
            // pipe ends the wait early, and a partial line is discarded.
            if (::read(out_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
        return "";
    }

    // The exit code after SIGTERM (-1 when it did not exit normally).
    int terminate() {
        ::kill(pid_, SIGTERM);
        return wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The child is reaped and the system may reuse its id, so the destructor must not signal
        // it. Call wait() or terminate() once per object.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// The endpoints are shared by the whole process. They are saved when the fixture is constructed,
// before the test body, and TearDown puts them back even after a fatal assertion, so later tests
// do not talk to a stopped mirror.
class EndpointsRestored : public ::testing::Test {
protected:
    void TearDown() override { set_endpoints(saved_); }
    Endpoints saved_ = endpoints();
};

TEST_F(EndpointsRestored, DemoMirrorServesEveryServiceThroughItsEndpointsFile) {
    test::TempDir dir;
    const auto endpoints_file = dir / "endpoints.json";
    MirrorProcess mirror({"--demo", (dir / "world").string(), "--write-endpoints", endpoints_file.string()});
    const std::string line = mirror.first_line(120);
    // Searches from the end, because text earlier in the line could contain the same word. The
    // address begins four characters further on, after the separator.
    const auto at = line.rfind(" at ");
    ASSERT_NE(at, std::string::npos) << "no address announced: '" << line << "'";
    const std::string base = line.substr(at + 4);
    ASSERT_TRUE(base.starts_with("http://127.0.0.1:")) << base;

    // Read after the address line has arrived, since the test counts on the file being complete by
    // then.
    const auto overrides = parse_json_object(test::read_text(endpoints_file));
    ASSERT_TRUE(overrides) << "the endpoints file is not JSON";
    // Nothing may be left pointing at the internet, the connectivity check included.
    for (const auto& [key, value] : overrides->items()) {
        // connectivity_host is a bare host name without a scheme, so it is checked separately
        // below, together with its port.
        if (value.is_string() && key != "connectivity_host") {
            EXPECT_TRUE(value.get<std::string>().starts_with(base)) << key;
        }
    }
    EXPECT_EQ((*overrides)["connectivity_host"], "127.0.0.1");
    EXPECT_EQ(std::to_string((*overrides)["connectivity_port"].get<int>()), base.substr(base.rfind(':') + 1));

    Endpoints pointed;
    pointed.apply(*overrides);
    // From here on, endpoints() in this process yields the mirror's addresses, so the calls below
    // reach the child through the launcher's own client code.
    set_endpoints(pointed);
    const json manifest = http::get(endpoints().version_manifest).json_body();
    std::vector<std::string> ids;
    for (const auto& entry : manifest["versions"]) ids.push_back(entry["id"]);
    // Compares the order as well as the content, and the check of the first entry's type below
    // relies on it.
    EXPECT_EQ(ids, (std::vector<std::string>{"24w14a", "1.20.4", "1.20.1", "1.19.4", "1.12.2"}));
    EXPECT_EQ(manifest["latest"]["release"], "1.20.4");
    EXPECT_EQ(manifest["latest"]["snapshot"], "24w14a");
    EXPECT_EQ(manifest["versions"][0]["type"], "snapshot");
    // Every listed version's own file is served and is the version it claims to be.
    for (const auto& entry : manifest["versions"])
        EXPECT_EQ(http::get(entry["url"]).json_body()["id"], entry["id"]);

    const json hits = ModrinthAPI::search_modpacks("quelt")["hits"];
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]["slug"], "quelt-test-pack");
    EXPECT_FALSE(http::get(endpoints().fabric_meta + "/v2/versions/loader/1.20.1").json_body().empty());

    // Zero requires the program to handle SIGTERM and exit by itself; being killed by the signal
    // would give -1.
    EXPECT_EQ(mirror.terminate(), 0) << "a stop request ends the mirror cleanly";
}

TEST(DemoMirror, RefusesIncompleteCommandsAndATakenPort) {
    test::TempDir dir;
    // Leaves out --write-endpoints. The program ends by itself, so wait() is enough and no signal
    // is needed.
    MirrorProcess no_endpoints({"--demo", (dir / "world").string()});
    EXPECT_EQ(no_endpoints.wait(), 2);
    EXPECT_FALSE(stdfs::exists(dir / "world")) << "nothing is built for a command that is refused";

    const auto endpoints_file = dir / "endpoints.json";
    MirrorProcess first({"--demo", (dir / "one").string(), "--write-endpoints", endpoints_file.string()});
    const std::string line = first.first_line(120);
    ASSERT_NE(line.rfind(':'), std::string::npos) << line;
    // The port is whatever follows the last colon of the announced line.
    const std::string port = line.substr(line.rfind(':') + 1);
    const std::string written = test::read_text(endpoints_file);

    // The first mirror is still running and holds the port. The second gets its own world folder
    // but the same endpoints file, so an early write would show up as changed content.
    MirrorProcess second({"--demo", (dir / "two").string(), "--port", port, "--write-endpoints", endpoints_file.string()});
    // Exit code 1 marks a failure to serve, distinct from the 2 for a refused command.
    EXPECT_EQ(second.wait(), 1);
    EXPECT_EQ(test::read_text(endpoints_file), written) << "a mirror that cannot serve must not redirect the launcher";
    EXPECT_EQ(first.terminate(), 0);
}

}  // namespace
}  // namespace quelt
