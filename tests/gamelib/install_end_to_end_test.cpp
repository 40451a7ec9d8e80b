/*
 * Runs installs against a loopback HTTP server instead of the public services. A generated game
 * world is served from a temporary folder, the endpoints are pointed at it, and the install
 * functions fill a second folder. The first test goes on to start the launch command as a child
 * process and reads back what that process recorded. Request counts on the server show what was
 * fetched, fetched again or left alone. The endpoints are shared by the whole process, so the
 * previous ones are saved before they are changed and set back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "base/endpoints.h"
#include "base/fs/atomic_file.h"
#include "game_world.h"
#include "gamelib/errors.h"
#include "gamelib/gamelib.h"
#include "gamelib/platform.h"
#include "gamelib/runtime_install.h"
#include "loopback_server.h"
#include "support/temp_dir.h"

namespace quelt::gamelib {
namespace {

namespace stdfs = std::filesystem;

// Runs a command in the given folder and waits for it. The result is its exit code, 126 if the
// folder could not be entered, 127 if the program could not be started, or -1 if it did not exit
// normally. PATH is not searched, so the first item has to be a path to the program.
int run_process(const std::vector<std::string>& command, const stdfs::path& working_dir) {
    pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and stdio buffers the child inherited from the test
        // process, which must not run or be written twice.
        if (chdir(working_dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (const auto& item : command) argv.push_back(const_cast<char*>(item.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // Returns only on failure; otherwise the new program has replaced this one.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A process killed by a signal has no exit code, and -1 keeps it from passing as a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mirror world on loopback, with the endpoints pointed at it for the test's duration.
class MirrorWorld {
public:
    explicit MirrorWorld(const stdfs::path& folder, size_t assets = 600) {
        // The folder is made and served before the world is built, because build_game_world needs
        // the address of the server.
        stdfs::create_directories(folder);
        server.serve_directory("/", folder);
        server.start();
        mirror::GameWorldOptions options;
        options.asset_count = assets;
        world = mirror::build_game_world(folder, server.base_url(), options);
        // The overrides go onto a copy, so saved_ still holds the earlier endpoints for the
        // destructor.
        Endpoints pointed = saved_;
        pointed.apply(world.endpoint_overrides);
        set_endpoints(pointed);
    }
    // The destructor body runs before the members are destroyed, so nothing points at the server
    // any more when it goes away.
    ~MirrorWorld() { set_endpoints(saved_); }

    mirror::LoopbackServer server;
    mirror::GameWorld world;

private:
    // Read before the constructor body runs, and so before the endpoints are changed.
    Endpoints saved_ = endpoints();
};

struct RecordedProgress {
    std::vector<std::string> statuses;
    int64_t last_max = 0, last_progress = 0;
    // The callbacks hold a pointer to this object, so it has to outlive every install they are
    // passed to.
    InstallCallbacks callbacks() {
        return {[this](const std::string& s) { statuses.push_back(s); },
                [this](int64_t count, std::optional<int64_t>) { last_progress = count; },
                [this](int64_t maximum) { last_max = maximum; }};
    }
};

// Gives an empty string when the flag is missing or is the last item, so a comparison with a real
// value fails instead of reading past the end.
std::string value_after(const std::vector<std::string>& command, const std::string& flag) {
    auto found = std::find(command.begin(), command.end(), flag);
    return found != command.end() && found + 1 != command.end() ? *(found + 1) : "";
}

TEST(InstallEndToEnd, InstallsFromTheMirrorAndTheGameGetsWhatTheLaunchPassed) {
    test::TempDir dir;
    MirrorWorld mirror(dir / "world");
    auto mc = (dir / "minecraft").string();
    const std::string id = mirror.world.version_id;
    // Makes sure the world is large enough for the classpath count further down to mean something.
    ASSERT_GE(mirror.world.library_count, 40u);

    RecordedProgress progress;
    install_minecraft_version(id, mc, progress.callbacks());
    EXPECT_EQ(progress.statuses.front(), "Installing " + id);
    EXPECT_NE(std::find(progress.statuses.begin(), progress.statuses.end(), "Download Assets"), progress.statuses.end());
    EXPECT_EQ(progress.statuses.back(), "Installation complete");
    EXPECT_EQ(get_installed_versions(mc), json::parse(R"([{"id": ")" + id +
                                                      R"(", "type": "release", "releaseTime": "2023-06-12T13:25:51+00:00"}])"));

    // The macOS-only library is not fetched on this platform.
    EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / "libraries/ca/weblite"));
    auto natives = stdfs::path(mc) / "versions" / id / "natives";
    // The native library is unpacked from its jar, while the jar's META-INF folder is left out.
    EXPECT_TRUE(stdfs::exists(natives / "liblwjgl64.so"));
    EXPECT_FALSE(stdfs::exists(natives / "META-INF"));

    auto runtime = get_version_runtime_info(id, mc);
    ASSERT_TRUE(runtime);
    std::string runtime_name = (*runtime)["name"];
    // Nothing is found before the runtime install, so the path found after it must come from that
    // install.
    EXPECT_FALSE(get_executable_path(runtime_name, mc));
    install_jvm_runtime(runtime_name, mc, progress.callbacks());
    auto java = get_executable_path(runtime_name, mc);
    ASSERT_TRUE(java);
    EXPECT_EQ(get_installed_jvm_runtimes(mc), std::vector<std::string>{runtime_name});
    EXPECT_EQ((*get_jvm_runtime_information(runtime_name, mc))["version"], "17.0.8");
    // java lies in the bin folder of the runtime, so two steps up lead to its root. The link has
    // to arrive as a link, not as a copy of its target.
    EXPECT_TRUE(stdfs::is_symlink(stdfs::path(*java).parent_path().parent_path() / "lib" / "java-link"));

    auto game_dir = stdfs::path(mc) / "games" / "mirror";
    stdfs::create_directories(game_dir);
    json options = {{"username", "Steve"}, {"uuid", "5627dd98-e6be-3c21-b8a8-e92344183641"}, {"token", "secret-token"},
                    {"gameDirectory", game_dir.string()}, {"nativesDirectory", natives.string()},
                    {"launcherName", "QueltLauncher"}, {"launcherVersion", "3.1.5"}, {"jvmArguments", json::array({"-Xmx256M"})}};
    auto command = get_minecraft_command(id, mc, options);
    EXPECT_EQ(command.front(), *java);  // the runtime the library installed
    // The record is read from this working folder, and only once the process has ended with 0.
    ASSERT_EQ(run_process(command, game_dir), 0);

    auto text = fs::read_file(game_dir / "fakegame-record.json");
    ASSERT_TRUE(text) << "the fake game wrote no record";
    json record = json::parse(*text);
    EXPECT_EQ(record["mainClass"], mirror.world.main_class);
    EXPECT_EQ(record["classpath"], value_after(command, "-cp"));
    EXPECT_EQ(record["properties"]["java.library.path"], natives.string());
    EXPECT_EQ(record["properties"]["minecraft.launcher.brand"], "QueltLauncher");
    std::vector<std::string> args = record["args"];
    EXPECT_EQ(value_after(args, "--gameDir"), game_dir.string());
    EXPECT_EQ(value_after(args, "--assetsDir"), (stdfs::path(mc) / "assets").string());
    EXPECT_EQ(value_after(args, "--assetIndex"), "5");
    EXPECT_EQ(value_after(args, "--username"), "Steve");
    EXPECT_EQ(value_after(args, "--uuid"), "5627dd98-e6be-3c21-b8a8-e92344183641");
    EXPECT_EQ(value_after(args, "--accessToken"), "secret-token");
    std::vector<std::string> jvm = record["jvmArguments"];
    EXPECT_NE(std::find(jvm.begin(), jvm.end(), "-Xmx256M"), jvm.end());
    // Every classpath entry the game got exists on disk, the client jar last.
    std::string classpath = record["classpath"];
    // Walks the entries between colons. For "a:b" the first pass ends at 1 and the second at the
    // length 3; start then becomes 4, which stops the loop with two entries counted.
    size_t start = 0, entries = 0;
    for (size_t at; start <= classpath.size(); start = at + 1, ++entries) {
        at = classpath.find(':', start);
        if (at == std::string::npos) at = classpath.size();
        EXPECT_TRUE(stdfs::exists(classpath.substr(start, at - start))) << classpath.substr(start, at - start);
    }
    EXPECT_GE(entries, 40u);

    // Installing again over an intact tree downloads nothing.
    mirror.server.reset_counts();
    // The two requests allowed below both belong to the runtime, so this call has to manage
    // without any.
    install_minecraft_version(id, mc);
    install_jvm_runtime(runtime_name, mc);
    EXPECT_EQ(mirror.server.total_requests(), 2u);  // only the runtime list and its manifest are read
}

TEST(InstallEndToEnd, ABadFileIsFetchedAgainThenFailsTheInstallAndNeverLands) {
    test::TempDir dir;
    MirrorWorld mirror(dir / "world", 20);
    auto mc = (dir / "minecraft").string();
    const std::string library = "libraries/org/quelt/mirror/library-07/1.7.0/library-07-1.7.0.jar";
    auto served = dir / "world" / library;
    std::string bytes = *fs::read_file(served);
    // With the size unchanged, only the hash can give the file away.
    std::reverse(bytes.begin(), bytes.end());  // same size, other content
    fs::write_file_atomic(served, bytes);

    try {
        install_minecraft_version(mirror.world.version_id, mc);
        FAIL() << "the install passed with a corrupt library";
    } catch (const GameLibError& error) {
        std::string message = error.what();
        // The message has to name the file as well as the reason, so that a failure for some other
        // cause does not pass.
        EXPECT_NE(message.find("library-07-1.7.0.jar"), std::string::npos) << message;
        EXPECT_NE(message.find("SHA1 mismatch"), std::string::npos) << message;
    }
    // Two requests are the first fetch and one retry.
    EXPECT_EQ(mirror.server.request_count("/" + library), 2u);
    EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / library));
    // Empty folders may stay, but no regular file may, not even a partly written one.
    for (auto& entry : stdfs::recursive_directory_iterator(stdfs::path(mc) / "libraries/org/quelt/mirror/library-07"))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();

    // The failed install is not an installed version: its JSON never took its place.
    const std::string id = mirror.world.version_id;
    EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / "versions" / id / (id + ".json")));
    EXPECT_TRUE(get_installed_versions(mc).empty());

    // Once the server is mended, the next install resumes: what already arrived is not fetched again.
    std::reverse(bytes.begin(), bytes.end());
    fs::write_file_atomic(served, bytes);
    const std::string other = "/libraries/org/quelt/mirror/library-03/1.3.0/library-03-1.3.0.jar";
    const size_t other_fetches = mirror.server.request_count(other);
    // How far the failed install got is not fixed, so the check against a second fetch applies
    // only if this library had landed.
    const bool other_arrived = stdfs::exists(stdfs::path(mc) / other.substr(1));
    install_minecraft_version(id, mc);
    if (other_arrived) EXPECT_EQ(mirror.server.request_count(other), other_fetches);
    EXPECT_TRUE(stdfs::exists(stdfs::path(mc) / "versions" / id / (id + ".json")));
    // The pending name is gone once the JSON has its final one.
    EXPECT_FALSE(stdfs::exists(stdfs::path(mc) / "versions" / id / (id + ".json.pending")));
    EXPECT_EQ(get_installed_versions(mc).size(), 1u);
}

// Each link of this runtime stays inside on its own; through the first, the second leads out.
TEST(InstallEndToEnd, RuntimeLinksAreJudgedWhereTheirWholeChainEnds) {
    test::TempDir dir;
    stdfs::create_directories(dir / "served");
    mirror::LoopbackServer server;
    server.serve_directory("/", dir / "served");
    server.start();
    // Read as text, "here/../escape" is just "escape" inside the runtime folder. On disk "here"
    // leads to that folder itself, so the ".." after it steps to the parent and "escape" lands
    // outside. "bin/out" takes the same way after first leaving bin.
    const json manifest = {{"files",
                            {{"bin", {{"type", "directory"}}},
                             {"here", {{"type", "link"}, {"target", "."}}},
                             {"bin/out", {{"type", "link"}, {"target", "../here/../escape"}}},
                             {"up", {{"type", "link"}, {"target", "here/../escape"}}}}}};
    test::write_text(dir / "served" / "manifest.json", manifest.dump());
    json all = json::object();
    // The list is keyed by platform, then by runtime name, and each name holds an array of
    // releases that point to their manifest.
    all[current_platform().runtime_key()]["jre-hostile"] =
        json::array({{{"manifest", {{"url", server.base_url() + "/manifest.json"}}}, {"version", {{"name", "1"}}}}});
    test::write_text(dir / "served" / "all.json", all.dump());
    Endpoints saved = endpoints(), pointed = saved;
    pointed.java_runtime_list = server.base_url() + "/all.json";
    set_endpoints(pointed);

    const GameTree tree(dir / "mc");
    try {
        install_runtime("jre-hostile", tree, current_platform(), {});
        FAIL() << "a runtime whose links lead out was installed";
    } catch (const GameLibError& error) {
        // Checks the reason as well, since a failed download would also throw a GameLibError.
        EXPECT_NE(std::string(error.what()).find("link leaving its folder"), std::string::npos) << error.what();
    }
    set_endpoints(saved);
    EXPECT_FALSE(runtime_info("jre-hostile", tree, current_platform()));
    const auto home = tree.runtime_home("jre-hostile", current_platform().runtime_key());
    // symlink_status looks at the link itself, so even a link whose target does not exist would be
    // noticed.
    EXPECT_FALSE(stdfs::is_symlink(stdfs::symlink_status(home / "up")));
}

TEST(InstallEndToEnd, UnknownVersionAndDeadServerAreClearErrors) {
    test::TempDir dir;
    {
        // The inner block ends the mirror's life here, which puts the endpoints back before they
        // are copied below.
        MirrorWorld mirror(dir / "world", 1);
        EXPECT_THROW(install_minecraft_version("0.0.1-missing", (dir / "mc").string()), GameLibError);
        // An id made of path steps has to end in the same kind of error as an unknown one.
        EXPECT_THROW(install_minecraft_version("../../etc", (dir / "mc").string()), GameLibError);
    }
    Endpoints dead = endpoints();
    // Relies on nothing listening on port 9 of this machine, so the connection fails.
    dead.version_manifest = "http://127.0.0.1:9/mc/game/version_manifest_v2.json";
    Endpoints saved = endpoints();
    set_endpoints(dead);
    // A failed connection has to reach the caller as the library's own error type.
    EXPECT_THROW(get_version_list(), GameLibError);
    set_endpoints(saved);
}

}  // namespace
}  // namespace quelt::gamelib
