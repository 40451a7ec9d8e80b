/*
 * Lists the Forge and NeoForge builds found in maven metadata and installs a chosen one. A shared
 * base class turns builds into sorted version lists and carries out the install, while the two
 * subclasses say where builds are found and which one is the default. An install checks both
 * versions against the published builds, installs the plain game, then downloads and unpacks the
 * installer jar in a scratch folder and hands an InstallerJob to install_from_installer. No build
 * list is kept between calls, so asking for versions fetches the metadata again.
 */
#include "gamelib/loaders/forge_loader.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "base/endpoints.h"
#include "base/fs/zip_extract.h"
#include "gamelib/errors.h"
#include "gamelib/file_batch.h"
#include "gamelib/java_discovery.h"
#include "gamelib/launch_id.h"
#include "gamelib/loaders/installer_job.h"
#include "gamelib/loaders/loader_http.h"
#include "gamelib/loaders/maven_metadata.h"
#include "gamelib/platform.h"
#include "gamelib/runtime_install.h"
#include "gamelib/version_install.h"
#include "gamelib/version_json.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

namespace {

// A private scratch folder that is gone when the install ends, whatever happened.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (stdfs::temp_directory_path() / "quelt-installer-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable string, and that
        // string holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) throw GameLibError("Could not create a temporary folder for the installer");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // A filesystem error thrown out of a destructor would end the program, so it is taken as a
        // code and dropped.
        std::error_code ignored;
        stdfs::remove_all(path_, ignored);
    }
    // Two copies would both remove the same folder, the first while the other still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const stdfs::path& path() const { return path_; }

private:
    stdfs::path path_;
};

// Needs digits with at least one dotted group: "1.20" and "1.20.1" match, while "23w14a",
// "1.20-pre1" and a lone "1" do not.
bool is_release_version(const std::string& mc_version) {
    static const std::regex RELEASE(R"(\d+(\.\d+)+)");
    return std::regex_match(mc_version, RELEASE);
}

// Throws unless the text consists of letters, digits and the signs . - _ + and is neither "." nor
// "..". Both versions go into the launch id and file locations, so a slash or an empty text has to
// be stopped before that.
void require_plain_version(const std::string& text) {
    bool plain = !text.empty() && text != "." && text != ".." && std::all_of(text.begin(), text.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+';
    });
    if (!plain) throw GameLibError("Invalid version: '" + text + "'");
}

void sort_newest_first(std::vector<std::string>& versions) {
    // The sort has to come first, because unique drops only neighbouring duplicates. Game lists
    // bring many of them, one entry for every build of the same game.
    std::stable_sort(versions.begin(), versions.end(), version_newer);
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
}

// The caller's Java, else the runtime the game version names (installed with it), else one on
// the machine.
std::string java_for_processors(const std::optional<std::string>& java, const GameTree& tree, const std::string& game) {
    if (java && !java->empty()) return *java;
    // A version without "javaVersion" gives an empty component, and the choice then falls to the
    // Java homes found on the machine. install() calls this after install_version, so the game's
    // version data is in place by then.
    const std::string component =
        text_member(member_or_null(resolve_version(tree, game).merged, "javaVersion"), "component");
    if (auto runtime = component.empty() ? std::nullopt : runtime_executable(component, tree, current_platform()))
        return runtime->string();
    // The loop returns in its first pass, so the first home listed is taken; with no home at all
    // the bare name "java" is the answer.
    for (const auto& home : find_java_homes()) return java_executable_in(home, current_platform()).string();
    return "java";
}

// One installer published on a maven repository.
struct Build {
    std::string game;           // the game version it is for
    std::string loader;         // the loader version as players and packs name it
    std::string installer_url;  // where its installer jar lies
};

// A dash marks a beta or another special build: "20.4.237" is unsuffixed, "20.4.170-beta" is not.
// The result goes into the version list and decides NeoForge's default build.
bool unsuffixed(const std::string& loader_version) { return loader_version.find('-') == std::string::npos; }

// What differs between Forge and NeoForge; the install itself is the same.
class InstallerLoader : public ModLoader {
public:
    std::vector<std::string> get_minecraft_versions(bool stable_only) const override {
        std::vector<std::string> games;
        for (const auto& build : all_builds())
            if (!stable_only || is_release_version(build.game)) games.push_back(build.game);
        sort_newest_first(games);
        return games;
    }

    // A game version without builds gives an empty list, not an error. The
    // get_latest_loader_version methods turn that empty list into an exception.
    std::vector<std::string> get_loader_versions(const std::string& mc_version) const override {
        std::vector<std::string> loaders;
        for (const auto& build : builds_for(mc_version)) loaders.push_back(build.loader);
        sort_newest_first(loaders);
        return loaders;
    }

    std::vector<LoaderVersion> list_loader_versions(const std::string& mc_version) const override {
        const auto versions = get_loader_versions(mc_version);
        // When nothing is recommended this holds no value, and comparing it with a version is then
        // false, so no entry gets marked.
        const auto recommended = recommended_version(mc_version, versions);
        std::vector<LoaderVersion> result;
        for (const auto& version : versions) result.push_back({version, unsuffixed(version), version == recommended});
        return result;
    }

    // The version checks come before the first write to the game folder, so an unknown game or
    // loader version leaves it untouched. The plain game must be installed before the loader,
    // since the processors read its jar and its version data can name the Java to run them with.
    void install(const std::string& mc_version, const std::string& minecraft_dir,
                 const std::optional<std::string>& loader_version, const InstallCallbacks& callbacks,
                 const std::optional<std::string>& java) const override {
        require_plain_version(mc_version);
        const auto builds = builds_for(mc_version);
        if (builds.empty()) throw GameLibError(get_name() + " does not support Minecraft " + mc_version);
        std::string version = loader_version && !loader_version->empty() ? *loader_version
                                                                          : get_latest_loader_version(mc_version);
        // The version may have come from the repository's list instead of the caller, so it is
        // checked after the choice is made.
        require_plain_version(version);
        auto build = std::find_if(builds.begin(), builds.end(), [&](const Build& b) { return b.loader == version; });
        if (build == builds.end())
            throw GameLibError(get_name() + " " + version + " is not available for Minecraft " + mc_version);

        GameTree tree(minecraft_dir);
        try {
            callbacks.status("Installing " + get_name() + " " + version);
            // The last argument asks for the game's own Java runtime, which is wanted only when
            // the caller brought no Java. java_for_processors looks that runtime up below.
            install_version(mc_version, tree, current_platform(), callbacks, !java || java->empty());

            // Belongs to the try block, so the folder outlives install_from_installer and is
            // removed before any handler below runs.
            ScratchFolder scratch;
            InstallerJob job;
            job.tree = tree;
            job.mc_version = mc_version;
            // Uses the same method that callers ask for the installed id, so the name written and
            // the name looked up stay equal.
            job.launch_id = get_installed_version(mc_version, version);
            job.installer = scratch.path() / "installer.jar";
            job.unpacked = scratch.path() / "installer";
            job.work = scratch.path() / "work";
            job.java = java_for_processors(java, tree, mc_version);
            job.callbacks = callbacks;
            // The metadata gives no hash or size for the installer, so the record carries an empty
            // sha1 and -1. Its path is empty too, because the destination is passed separately.
            run_file_batch("Download " + get_name() + " installer",
                           {download_item({"", build->installer_url, "", -1}, job.installer)}, callbacks);
            try {
                fs::extract_zip(job.installer, job.unpacked);
            } catch (const fs::ZipError& error) {
                throw GameLibError("The " + get_name() + " installer could not be read: " + error.what());
            }
            install_from_installer(job);
        } catch (const GameLibError&) {
            // These errors already have a readable message and may carry the kind of a failed
            // fetch, so they pass through unchanged. Other exceptions get the loader's name and
            // version put in front.
            throw;
        } catch (const std::exception& error) {
            throw GameLibError("Installing " + get_name() + " " + version + " failed: " + error.what());
        }
        callbacks.status("Installation complete");
    }

    std::string get_installed_version(const std::string& mc_version, const std::string& loader_version) const override {
        return launch_version_id(get_id(), mc_version, loader_version);
    }

protected:
    // Every published build, for the list of game versions.
    virtual std::vector<Build> all_builds() const = 0;
    // The builds for one game version.
    virtual std::vector<Build> builds_for(const std::string& mc_version) const {
        // Filters the full list by exact game version. A subclass can override this when it knows
        // a shorter way, as NeoForge does.
        std::vector<Build> result;
        for (auto& build : all_builds())
            if (build.game == mc_version) result.push_back(std::move(build));
        return result;
    }
    // The version its makers recommend, if they name one among `versions`.
    virtual std::optional<std::string> recommended_version(const std::string&, const std::vector<std::string>&) const {
        return std::nullopt;
    }

    // Forge-style maven versions "<game>-<loader>" of one artifact, as builds.
    std::vector<Build> game_prefixed_builds(const std::string& repository, const std::string& group_path,
                                            const std::string& artifact) const {
        const std::string base = repository + "/" + group_path + "/" + artifact + "/";
        std::vector<Build> builds;
        for (const auto& published : maven_versions(fetch_text(base + "maven-metadata.xml", get_name() + " version list"))) {
            // Splits at the first dash: "1.20.1-47.2.0" gives game "1.20.1" and loader "47.2.0".
            // Further dashes stay in the loader part, so "1.7.10-10.13.4-1.7.10" gives loader
            // "10.13.4-1.7.10". The address keeps the full published text, in the folder as well
            // as in the file name.
            size_t dash = published.find('-');
            if (dash == std::string::npos || dash == 0) continue;
            builds.push_back({published.substr(0, dash), published.substr(dash + 1),
                              base + published + "/" + artifact + "-" + published + "-installer.jar"});
        }
        return builds;
    }
};

// Forge's promotions: "<game>-recommended" and "<game>-latest". Any other shape, or none at all,
// counts as no promotion: they are a preference, the version list still answers.
std::optional<std::string> forge_promotion(const std::string& mc_version, const char* kind,
                                           const std::vector<std::string>& versions) {
    try {
        const json answer =
            fetch_json(endpoints().forge_files + "/net/minecraftforge/forge/promotions_slim.json", "Forge promotions");
        json promos = answer.is_object() ? answer.value("promos", json::object()) : json::object();
        if (!promos.is_object()) return std::nullopt;
        // The kind brings its own dash, so "1.20.1" and "-recommended" make the key
        // "1.20.1-recommended". A missing key gives null, which fails the string test below.
        json promoted = promos.value(mc_version + kind, json());
        // install() accepts only versions found among the published builds, so a promotion outside
        // that list would lead to a build it refuses.
        if (promoted.is_string() &&
            std::find(versions.begin(), versions.end(), promoted.get<std::string>()) != versions.end())
            return promoted.get<std::string>();
    } catch (const GameLibError&) {
    }
    return std::nullopt;
}

class ForgeLoader : public InstallerLoader {
public:
    std::string get_id() const override { return "forge"; }
    std::string get_name() const override { return "Forge"; }

    // The promoted build (recommended, else latest) when the promotions list names one.
    std::string get_latest_loader_version(const std::string& mc_version) const override {
        auto versions = get_loader_versions(mc_version);
        if (versions.empty()) throw GameLibError("Forge does not support Minecraft " + mc_version);
        // Order is preference: "-latest" is asked for only when "-recommended" gave nothing. Each
        // pass fetches the promotions again.
        for (const char* kind : {"-recommended", "-latest"})
            if (auto promoted = forge_promotion(mc_version, kind, versions)) return *promoted;
        // The list is sorted newest first, so the front is the newest build.
        return versions.front();
    }

protected:
    std::vector<Build> all_builds() const override {
        return game_prefixed_builds(endpoints().forge_maven, "net/minecraftforge", "forge");
    }
    std::optional<std::string> recommended_version(const std::string& mc_version,
                                                   const std::vector<std::string>& versions) const override {
        // Only "-recommended" counts here. A game that has just a "-latest" promotion shows no
        // recommended entry, although that build is still the default.
        return forge_promotion(mc_version, "-recommended", versions);
    }
};

class NeoForgeLoader : public InstallerLoader {
public:
    std::string get_id() const override { return "neoforge"; }
    std::string get_name() const override { return "NeoForge"; }

    // The newest full release, or the newest beta when there is no release yet.
    std::string get_latest_loader_version(const std::string& mc_version) const override {
        auto versions = get_loader_versions(mc_version);
        if (versions.empty()) throw GameLibError("NeoForge does not support Minecraft " + mc_version);
        // Going from newest to oldest, the first version without a dash is the newest full
        // release: of "20.4.3-beta" and "20.4.2" it picks "20.4.2".
        for (const auto& version : versions)
            if (unsuffixed(version)) return version;
        return versions.front();
    }

protected:
    std::vector<Build> all_builds() const override {
        // Fetched outside the try block, so a failure here fails the whole call; only the second
        // list may be missing.
        auto builds = own_artifact_builds();
        try {
            for (auto& build : forge_artifact_builds()) builds.push_back(std::move(build));
        } catch (const GameLibError&) {
            // Only the older game version is missing from the list then; the rest still answers.
        }
        return builds;
    }
    // Reads just the one artifact that serves this game version, where the inherited method would
    // fetch both. A failed fetch reaches the caller here, unlike in all_builds.
    std::vector<Build> builds_for(const std::string& mc_version) const override {
        std::vector<Build> result;
        for (auto& build : neoforge_uses_forge_artifact(mc_version) ? forge_artifact_builds() : own_artifact_builds())
            if (build.game == mc_version) result.push_back(std::move(build));
        return result;
    }

private:
    std::vector<Build> own_artifact_builds() const {
        const std::string base = endpoints().neoforge_maven + "/net/neoforged/neoforge/";
        std::vector<Build> builds;
        for (const auto& published : maven_versions(fetch_text(base + "maven-metadata.xml", "NeoForge version list")))
            if (auto game = neoforge_game_version(published))
                builds.push_back({*game, published, base + published + "/neoforge-" + published + "-installer.jar"});
        return builds;
    }
    // The "net.neoforged:forge" artifact: "1.20.1-47.1.106", named like Forge's. One early build
    // was published without the game version in front; it is for the same game version.
    std::vector<Build> forge_artifact_builds() const {
        const std::string base = endpoints().neoforge_maven + "/net/neoforged/forge/";
        std::vector<Build> builds;
        for (const auto& published : maven_versions(fetch_text(base + "maven-metadata.xml", "NeoForge version list"))) {
            std::string game, loader = published;
            // "1.20.1-47.1.106" is split into game "1.20.1" and loader "47.1.106". A name that
            // does not start with "1." stays whole as the loader, and it gets a game only if it
            // starts with "47.".
            if (size_t dash = published.find('-'); dash != std::string::npos && published.find('.') < dash &&
                                                    published.compare(0, 2, "1.") == 0) {
                game = published.substr(0, dash);
                loader = published.substr(dash + 1);
            } else if (published.starts_with("47.")) {
                game = "1.20.1";
            }
            // Uses the same test as builds_for, so this list never offers a game that builds_for
            // would look up in the other artifact.
            if (game.empty() || !neoforge_uses_forge_artifact(game)) continue;
            // The address is made from the published name, not the loader part, so it also fits
            // the entry without a game version in front.
            builds.push_back({game, loader, base + published + "/forge-" + published + "-installer.jar"});
        }
        return builds;
    }
};

}  // namespace

std::optional<std::string> neoforge_game_version(const std::string& neoforge_version) {
    // Three leading numbers are required and anything may follow them. The first two are captured:
    // "20.4.170-beta" gives 20 and 4.
    static const std::regex SCHEME(R"((\d+)\.(\d+)\.\d+.*)");
    std::smatch match;
    if (!std::regex_match(neoforge_version, match, SCHEME)) return std::nullopt;
    // Version 20.2 was the first; anything lower is another scheme (snapshots start with 0.).
    if (match[1].length() > 4 || std::stoi(match[1].str()) < 20) return std::nullopt;
    std::string minor = match[2].str();
    // A second number of 0 stands for a game version without a third part: 21 and 0 give "1.21",
    // where 20 and 4 give "1.20.4".
    return "1." + match[1].str() + (minor == "0" ? "" : "." + minor);
}

// The loader classes are local to this file, so other code gets them from these two functions and
// uses them through ModLoader.
std::unique_ptr<ModLoader> make_forge_loader() { return std::make_unique<ForgeLoader>(); }
std::unique_ptr<ModLoader> make_neoforge_loader() { return std::make_unique<NeoForgeLoader>(); }

}  // namespace quelt::gamelib
