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
#include "gamelib/version_install.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

namespace {

// A private scratch folder that is gone when the install ends, whatever happened.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (stdfs::temp_directory_path() / "quelt-installer-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw GameLibError("Could not create a temporary folder for the installer");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        stdfs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const stdfs::path& path() const { return path_; }

private:
    stdfs::path path_;
};

bool is_release_version(const std::string& mc_version) {
    static const std::regex RELEASE(R"(\d+(\.\d+)+)");
    return std::regex_match(mc_version, RELEASE);
}

void require_plain_version(const std::string& text) {
    bool plain = !text.empty() && text != "." && text != ".." && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+';
    });
    if (!plain) throw GameLibError("Invalid version: '" + text + "'");
}

void sort_newest_first(std::vector<std::string>& versions) {
    std::stable_sort(versions.begin(), versions.end(), version_newer);
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
}

std::string java_for_processors(const std::optional<std::string>& java) {
    if (java && !java->empty()) return *java;
    for (const auto& home : find_java_homes()) return java_executable_in(home, current_platform()).string();
    return "java";
}

// What differs between Forge and NeoForge; the install itself is the same.
class InstallerLoader : public ModLoader {
public:
    std::vector<std::string> get_minecraft_versions(bool stable_only) const override {
        std::vector<std::string> games;
        for (const auto& version : published_versions())
            if (auto game = game_version_of(version); game && (!stable_only || is_release_version(*game)))
                games.push_back(*game);
        sort_newest_first(games);
        return games;
    }

    std::vector<std::string> get_loader_versions(const std::string& mc_version) const override {
        std::vector<std::string> loaders;
        for (const auto& version : published_versions())
            if (game_version_of(version) == mc_version) loaders.push_back(loader_part(version));
        sort_newest_first(loaders);
        return loaders;
    }

    void install(const std::string& mc_version, const std::string& minecraft_dir,
                 const std::optional<std::string>& loader_version, const InstallCallbacks& callbacks,
                 const std::optional<std::string>& java) const override {
        require_plain_version(mc_version);
        std::string version = loader_version && !loader_version->empty() ? *loader_version
                                                                          : get_latest_loader_version(mc_version);
        require_plain_version(version);
        auto published = get_loader_versions(mc_version);
        if (published.empty()) throw GameLibError(get_name() + " does not support Minecraft " + mc_version);
        if (std::find(published.begin(), published.end(), version) == published.end())
            throw GameLibError(get_name() + " " + version + " is not available for Minecraft " + mc_version);

        GameTree tree(minecraft_dir);
        try {
            callbacks.status("Installing " + get_name() + " " + version);
            install_version(mc_version, tree, current_platform(), callbacks);

            ScratchFolder scratch;
            InstallerJob job;
            job.tree = tree;
            job.mc_version = mc_version;
            job.launch_id = get_installed_version(mc_version, version);
            job.installer = scratch.path() / "installer.jar";
            job.unpacked = scratch.path() / "installer";
            job.work = scratch.path() / "work";
            job.java = java_for_processors(java);
            job.callbacks = callbacks;
            run_file_batch("Download " + get_name() + " installer",
                           {download_item({"", installer_url(mc_version, version), "", -1}, job.installer)}, callbacks);
            try {
                fs::extract_zip(job.installer, job.unpacked);
            } catch (const fs::ZipError& error) {
                throw GameLibError("The " + get_name() + " installer could not be read: " + error.what());
            }
            install_from_installer(job);
        } catch (const GameLibError&) {
            throw;
        } catch (const std::exception& error) {
            throw GameLibError("Installing " + get_name() + " " + version + " failed: " + error.what());
        }
        callbacks.status("Installation complete");
    }

protected:
    virtual std::string metadata_url() const = 0;
    virtual std::string installer_url(const std::string& mc_version, const std::string& version) const = 0;
    // The game version a published maven version belongs to, if any.
    virtual std::optional<std::string> game_version_of(const std::string& published) const = 0;
    // The loader version part of a published maven version.
    virtual std::string loader_part(const std::string& published) const = 0;

    std::vector<std::string> published_versions() const {
        return maven_versions(fetch_text(metadata_url(), get_name() + " version list"));
    }
};

class ForgeLoader : public InstallerLoader {
public:
    std::string get_id() const override { return "forge"; }
    std::string get_name() const override { return "Forge"; }

    // The promoted build (recommended, else latest) when the promotions list names one.
    std::string get_latest_loader_version(const std::string& mc_version) const override {
        auto versions = get_loader_versions(mc_version);
        if (versions.empty()) throw GameLibError("Forge does not support Minecraft " + mc_version);
        try {
            const json answer = fetch_json(endpoints().forge_files + "/net/minecraftforge/forge/promotions_slim.json",
                                           "Forge promotions");
            // Any other shape counts as no promotions at all.
            json promos = answer.is_object() ? answer.value("promos", json::object()) : json::object();
            if (!promos.is_object()) promos = json::object();
            for (const char* kind : {"-recommended", "-latest"}) {
                json promoted = promos.value(mc_version + kind, json());
                if (promoted.is_string() &&
                    std::find(versions.begin(), versions.end(), promoted.get<std::string>()) != versions.end())
                    return promoted.get<std::string>();
            }
        } catch (const GameLibError&) {
            // The promotions are a preference only; the version list still answers.
        }
        return versions.front();
    }

    std::string get_installed_version(const std::string& mc_version, const std::string& loader_version) const override {
        return launch_version_id(get_id(), mc_version, loader_version);
    }

protected:
    std::string metadata_url() const override {
        return endpoints().forge_maven + "/net/minecraftforge/forge/maven-metadata.xml";
    }
    std::string installer_url(const std::string& mc_version, const std::string& version) const override {
        std::string full = mc_version + "-" + version;
        return endpoints().forge_maven + "/net/minecraftforge/forge/" + full + "/forge-" + full + "-installer.jar";
    }
    std::optional<std::string> game_version_of(const std::string& published) const override {
        size_t dash = published.find('-');
        if (dash == std::string::npos || dash == 0) return std::nullopt;
        return published.substr(0, dash);
    }
    std::string loader_part(const std::string& published) const override {
        return published.substr(published.find('-') + 1);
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
        for (const auto& version : versions)
            if (version.find('-') == std::string::npos) return version;
        return versions.front();
    }

    std::string get_installed_version(const std::string& mc_version, const std::string& loader_version) const override {
        return launch_version_id(get_id(), mc_version, loader_version);
    }

protected:
    std::string metadata_url() const override {
        return endpoints().neoforge_maven + "/net/neoforged/neoforge/maven-metadata.xml";
    }
    std::string installer_url(const std::string&, const std::string& version) const override {
        return endpoints().neoforge_maven + "/net/neoforged/neoforge/" + version + "/neoforge-" + version +
               "-installer.jar";
    }
    std::optional<std::string> game_version_of(const std::string& published) const override {
        return neoforge_game_version(published);
    }
    std::string loader_part(const std::string& published) const override { return published; }
};

}  // namespace

std::optional<std::string> neoforge_game_version(const std::string& neoforge_version) {
    static const std::regex SCHEME(R"((\d+)\.(\d+)\.\d+.*)");
    std::smatch match;
    if (!std::regex_match(neoforge_version, match, SCHEME)) return std::nullopt;
    // Version 20.2 was the first; anything lower is another scheme (snapshots start with 0.).
    if (match[1].length() > 4 || std::stoi(match[1].str()) < 20) return std::nullopt;
    std::string minor = match[2].str();
    return "1." + match[1].str() + (minor == "0" ? "" : "." + minor);
}

std::unique_ptr<ModLoader> make_forge_loader() { return std::make_unique<ForgeLoader>(); }
std::unique_ptr<ModLoader> make_neoforge_loader() { return std::make_unique<NeoForgeLoader>(); }

}  // namespace quelt::gamelib
