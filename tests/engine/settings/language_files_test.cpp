#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"

namespace quelt {
namespace {

// Every key the launcher looks up.
const std::set<std::string> ALL_KEYS = {
    "add_version", "are_you_sure", "auth_error", "autoupdate", "backup_failed", "backup_not_found",
    "browse_directory", "browse_mods", "cancel", "close", "close_launcher_on_game",
    "confirm_delete_mod", "confirm_delete_resourcepack", "confirm_restore_backup", "confirm_update_mod",
    "confirmation", "copy", "copy_complete", "copy_in_progress", "copy_version_info",
    "copy_version_title", "create_offline_profile", "current_version", "curseforge_import_error",
    "curseforge_import_started", "curseforge_import_success", "curseforge_import_title",
    "curseforge_manifest_invalid", "curseforge_no_file_selected", "curseforge_source_missing",
    "custom_jvm_arguments_hint", "custom_jvm_arguments_label", "default_max_ram_label",
    "default_min_ram_label", "delete", "directory_create_failed", "disable_mod", "disable_resourcepack",
    "done", "download", "download_assets", "download_error", "download_file", "edit", "enable_mod",
    "enable_resourcepack", "enter_name", "enter_nickname", "error_loading_page", "extract_complete",
    "extract_error", "fill_all_fields", "general", "gpu_mode_auto", "gpu_mode_discrete",
    "gpu_mode_integrated", "gpu_mode_label", "home_title", "import", "import_curseforge", "install",
    "install_new_version", "installation_already_running", "installation_complete",
    "installation_failed", "installation_started", "installed", "installed_mods", "installing",
    "installing_mod", "installing_running_error", "invalid_directory_path", "invalid_port",
    "invalid_ram_value", "java_label", "jvm_preset_keep", "jvm_preset_none", "jvm_preset_performance",
    "language", "loaders_label", "loading_modpack_details", "loading_more", "manage_mods",
    "max_ram_label", "microsoft", "microsoft_account", "microsoft_auth_cancelled",
    "microsoft_auth_code_copied", "microsoft_auth_copy_failed", "microsoft_auth_denied",
    "microsoft_auth_device_code_code_label", "microsoft_auth_device_code_copy_code",
    "microsoft_auth_device_code_copy_url", "microsoft_auth_device_code_instructions",
    "microsoft_auth_device_code_open_url", "microsoft_auth_device_code_title",
    "microsoft_auth_device_code_url_label", "microsoft_auth_device_code_waiting",
    "microsoft_auth_failed", "microsoft_auth_fallback_device_code", "microsoft_auth_open_url_failed",
    "microsoft_auth_starting", "microsoft_auth_timeout", "microsoft_auth_title",
    "microsoft_auth_url_copied", "microsoft_auth_webview_missing", "min_ram_label",
    "minecraft_game_dir_label", "missing_mod_loader_support", "mod_deleted", "mod_dependencies_added",
    "mod_disabled", "mod_enabled", "mod_for_other_loader", "mod_installed", "mod_restored", "mod_updated",
    "modpack_details_not_found",
    "modpack_details_title", "modpacks_title", "mods_filtered_by", "mods_manager_title",
    "mods_not_supported", "mods_not_supported_desc", "no", "no_compatible_version",
    "no_default_profile", "no_file_found", "no_mods_found", "no_mods_installed",
    "no_resourcepacks_installed", "no_update_data", "offline", "offline_account", "open_directory",
    "play", "profile_created", "profile_deleted", "profile_empty", "profile_name_empty",
    "profile_name_invalid", "profile_name_taken", "profile_not_found", "profile_token_expired", "profile_set_as_default", "profile_title", "profile_updated", "ram_defaults",
    "reauthorize", "recommended_parameters_label", "resourcepack_deleted", "resourcepack_disabled",
    "resourcepack_enabled", "resourcepacks", "restore_backup", "running", "search", "search_modpacks",
    "search_mods", "select_client", "select_curseforge_file", "select_directory", "select_icon",
    "select_version", "server_host_label", "server_port_label", "set_as_default", "settings_saved",
    "settings_title", "show_queltcraft_versions", "syncing_files", "syncing_files_check",
    "syncing_files_complete", "update_available_message", "update_available_title", "update_complete",
    "update_download_failed", "update_downloading", "update_failed", "update_mod",
    "update_prepare_failed", "update_ready_message", "update_ready_title", "update_verify_failed",
    "updating_mod",
    "version_copy_error", "version_copy_success", "version_deleted", "version_exists",
    "version_icon_hint", "version_install_error", "version_install_success",
    "version_integrity_check_failed", "version_name_label", "version_name_unavailable", "version_not_found",
    "version_not_installed_message", "version_section_appearance", "version_section_appearance_desc",
    "version_section_arguments", "version_section_arguments_desc", "version_section_general",
    "version_section_general_desc", "version_section_runtime", "version_section_runtime_desc",
    "version_settings_title", "version_starting", "version_title", "version_updated", "warning", "yes"
};

// The named values each caller passes; a text may use only these fields.
const std::map<std::string, std::set<std::string>> FIELDS = {
    {"game_already_running", {"version"}},
    {"loader_version_recommended", {"version"}},
    {"loader_version_unstable", {"version"}},
    {"game_exit_code", {"code"}},
    {"game_output_title", {"version"}},
    {"game_stopped_with_error", {"cause"}},
    {"play_time_hours", {"hours", "minutes"}},
    {"play_time_minutes", {"minutes"}},
    {"stop_game_question", {"version"}},
    {"version_play_summary", {"time", "last"}},
    {"confirm_delete_mod", {"name"}},
    {"confirm_delete_resourcepack", {"name"}},
    {"confirm_restore_backup", {"name"}},
    {"confirm_update_mod", {"name", "current", "new"}},
    {"copy_version_info", {"version", "client", "mc_version"}},
    {"current_version", {"version"}},
    {"curseforge_import_error", {"error"}},
    {"curseforge_import_success", {"name"}},
    {"curseforge_manifest_invalid", {"error"}},
    {"download_error", {"error"}},
    {"download_file", {"name"}},
    {"extract_error", {"error"}},
    {"installing_mod", {"name"}},
    {"microsoft_auth_device_code_instructions", {"code", "url"}},
    {"mod_deleted", {"name"}},
    {"mod_dependencies_added", {"names"}},
    {"mod_disabled", {"name"}},
    {"mod_enabled", {"name"}},
    {"mod_for_other_loader", {"loader"}},
    {"mod_installed", {"name"}},
    {"mod_restored", {"name"}},
    {"mod_updated", {"name"}},
    {"mods_filtered_by", {"loader", "version"}},
    {"mods_manager_title", {"version"}},
    {"profile_name_taken", {"profile"}},
    {"profile_not_found", {"profile_key"}},
    {"profile_token_expired", {"profile"}},
    {"profile_set_as_default", {"profile"}},
    {"profile_sign_in_again", {"profile"}},
    {"profile_updated", {"profile_key"}},
    {"resourcepack_deleted", {"name"}},
    {"resourcepack_disabled", {"name"}},
    {"resourcepack_enabled", {"name"}},
    {"syncing_files_complete", {"version"}},
    {"syncing_files_failed", {"version", "error"}},
    {"update_available_title", {"version"}},
    {"updating_mod", {"name"}},
    {"copy_target_exists", {"folder"}},
    {"version_copy_error", {"version", "error"}},
    {"version_folder_left", {"folder"}},
    {"version_copy_success", {"version"}},
    {"version_exists", {"name"}},
    {"version_install_error", {"client", "version", "error"}},
    {"version_install_success", {"version"}},
    {"version_key_taken", {"name", "key", "existing"}},
    {"version_name_unavailable", {"name"}},
    {"version_integrity_check_failed", {"version"}},
    {"version_not_installed_message", {"version"}},
    {"version_settings_title", {"version"}},
    {"version_starting", {"version"}},
    {"export_error", {"error"}},
    {"export_in_progress", {"version"}},
    {"export_lookup_failed", {"error"}},
    {"export_pack_title", {"version"}},
    {"export_replace_question", {"file"}},
    {"export_success", {"file"}},
    {"export_target_is_folder", {"file"}},
    {"instance_import_error", {"error"}},
    {"instance_import_success", {"name"}},
    {"instance_invalid", {"error"}},
    {"mrpack_import_error", {"error"}},
    {"mrpack_import_success", {"name"}},
    {"mrpack_invalid", {"error"}},
    {"copy_name", {"name"}},
    {"mod_byline", {"author", "downloads"}},
    {"pack_downloads", {"downloads"}},
    {"size_b", {"value"}},
    {"size_kb", {"value"}},
    {"size_mb", {"value"}},
    {"size_gb", {"value"}},
    {"size_tb", {"value"}},
    {"transfer_amount", {"done", "total"}},
    {"transfer_speed", {"amount"}},
    {"folder_missing", {"path"}},
    {"confirm_delete_version", {"name"}},
    {"confirm_delete_profile", {"name"}},
    {"game_dir_change_question", {"old", "new"}},
    {"game_dir_carrying", {"folder"}},
    {"game_dir_carried", {"folder"}},
    {"game_dir_carry_failed", {"error"}},
    {"game_dir_kept", {"count"}},
    {"content_added", {"names"}},
    {"content_name_taken", {"name", "other"}},
    {"content_refused", {"name", "reason"}},
    {"mod_update_mark", {"version"}},
    {"update_mod_to", {"version"}},
    {"shaderpack_enabled", {"name"}},
    {"shaderpack_disabled", {"name"}},
    {"shaderpack_deleted", {"name"}},
    {"confirm_delete_shaderpack", {"name"}},
    {"update_all_mods", {"count"}},
    {"updating_all_mods", {"count"}},
    {"update_all_summary", {"updated", "failed"}},
    {"update_all_failed_names", {"names"}},
};

json load_language(const std::string& code) {
    auto text = fs::read_file(std::filesystem::path(QUELT_ASSETS_DIR) / "langs" / (code + ".json"));
    if (!text) return json();
    return parse_json_object(*text).value_or(json());
}

TEST(LanguageFiles, BothHoldExactlyEveryKeyWithUsableTexts) {
    ASSERT_EQ(ALL_KEYS.size(), 211u);
    const std::regex brace_or_field(R"(\{(\w*)\}|[{}])");
    for (const char* code : {"en_US", "uk_UA"}) {
        SCOPED_TRACE(code);
        auto texts = load_language(code);
        ASSERT_TRUE(texts.is_object());
        std::set<std::string> keys;
        std::string previous;
        for (const auto& [key, text] : texts.items()) {
            EXPECT_LT(previous, key) << "keys are kept in alphabetical order";
            previous = key;
            keys.insert(key);
            ASSERT_TRUE(text.is_string()) << key;
            EXPECT_FALSE(text.get<std::string>().empty()) << key;
            std::set<std::string> used;
            auto s = text.get<std::string>();
            for (std::sregex_iterator it(s.begin(), s.end(), brace_or_field), end; it != end; ++it) {
                EXPECT_TRUE((*it)[1].matched && (*it)[1].length() > 0) << key << ": stray brace";
                used.insert((*it)[1].str());
            }
            auto allowed = FIELDS.count(key) ? FIELDS.at(key) : std::set<std::string>{};
            // Every field is one the caller passes, and no passed value is silently dropped.
            EXPECT_EQ(used, allowed) << key;
        }
        auto expected = ALL_KEYS;
        // Texts the launcher needs beyond the original set: a profile that could not be saved.
        expected.insert("profile_save_failed");
        // ... and a pack version refused because its files could not be brought in step.
        expected.insert("syncing_files_failed");
        // ... and a name whose folder key another version already holds.
        expected.insert("version_key_taken");
        // ... and the warning's way to the profiles page when no profile is chosen.
        expected.insert("open_profiles");
        // ... and an account whose stored sign-in another user or machine cannot read.
        expected.insert("profile_sign_in_again");
        // ... and sign-in refusals told in plain words: no game, and the known XSTS codes.
        for (const char* key : {"microsoft_auth_no_game", "microsoft_auth_xerr_age", "microsoft_auth_xerr_banned",
                                "microsoft_auth_xerr_child", "microsoft_auth_xerr_no_xbox", "microsoft_auth_xerr_region",
                                "microsoft_auth_xerr_terms"})
            expected.insert(key);
        // ... and a copy's folder that is there already, a version folder that could not be
        // deleted, a second mod install into one version, and a version another job is busy with.
        for (const char* key : {"copy_target_exists", "version_folder_left", "mod_install_running", "version_busy"})
            expected.insert(key);
        // ... and a game the player can follow: running, stopped, its output, its crash.
        for (const char* key : {"copy_all", "game_already_running", "game_exit_code", "game_output", "game_output_title",
                                "game_running", "game_stopped_with_error", "launcher_stays_open_game_error",
                                "load_earlier", "no_game_output", "open_crash_report", "open_folder", "output_no_match", "play_time_hours",
                                "play_time_minutes", "show_output", "stop_game", "stop_game_question",
                                "version_play_summary"})
            expected.insert(key);
        // ... and versions moved between launchers: exported as a pack, another launcher's
        // instance imported, a pack file installed from disk.
        for (const char* key : {"export", "export_choose_file", "export_error", "export_in_progress",
                                "export_include_worlds", "export_lookup_failed", "export_pack_title",
                                "export_replace_question", "export_success", "export_target_is_folder",
                                "import_instance", "import_instance_title", "import_mrpack", "instance_choose_folder",
                                "instance_choose_zip", "instance_import_error", "instance_import_started",
                                "instance_import_success", "instance_invalid", "instance_source_missing",
                                "mrpack_import_error", "mrpack_import_started", "mrpack_import_success",
                                "mrpack_import_title", "mrpack_invalid", "mrpack_source_missing", "select_mrpack_file"})
            expected.insert(key);
        // ... and the install dialog's loader versions and the switches for snapshots and betas.
        for (const char* key : {"loader_version_recommended", "loader_version_unstable", "select_loader_version",
                                "show_snapshots", "show_unstable_versions"})
            expected.insert(key);
        // ... and texts that read in the window's language: a copy's name, a mod's author and
        // downloads, and sizes with their units.
        for (const char* key : {"copy_name", "mod_byline", "size_b", "size_gb", "size_kb", "size_mb", "size_tb",
                                "transfer_amount", "transfer_speed"})
            expected.insert(key);
        // ... and the window in one language throughout: the no-internet notice, a folder that is
        // not there, deletions that name what goes, and edits that are asked about before they
        // are left behind.
        for (const char* key : {"offline_title", "offline_message", "offline_hint", "continue_offline", "folder_missing",
                                "confirm_delete_version", "confirm_delete_profile", "save", "discard",
                                "unsaved_changes_title", "unsaved_changes_question", "save_settings_tooltip"})
            expected.insert(key);
        // ... and a new game folder that may take the profiles, versions and settings along.
        for (const char* key : {"game_dir_change_title", "game_dir_change_question", "game_dir_move", "game_dir_copy",
                                "game_dir_start_empty", "game_dir_carrying", "game_dir_carried", "game_dir_carry_failed",
                                "game_dir_kept"})
            expected.insert(key);
        // ... and files brought in from disk: mods, resource and shader packs, each looked into
        // first, with the question when a name is taken.
        for (const char* key : {"content_add_file", "content_added", "content_files_mod",
                                "content_files_resourcepack", "content_files_shaderpack", "content_hint_mod",
                                "content_hint_resourcepack", "content_hint_shaderpack", "content_keep_both",
                                "content_name_taken", "content_name_taken_title", "content_pick_mod",
                                "content_pick_resourcepack", "content_pick_shaderpack", "content_refused",
                                "content_refused_in_folder", "content_refused_missing",
                                "content_refused_no_mod_metadata", "content_refused_no_pack_mcmeta",
                                "content_refused_no_shaders", "content_refused_not_archive",
                                "content_refused_not_jar", "content_refused_not_zip", "content_replace"})
            expected.insert(key);
        // ... and what a player judges a modpack by: its downloads, and a version's game
        // version, loader and date.
        for (const char* key : {"pack_downloads", "pack_game_versions", "pack_loader", "pack_published"})
            expected.insert(key);
        // ... and a new player's first steps: a profile, then a version; the graphics section's
        // own title beside its field.
        for (const char* key : {"add_profile", "gpu_section_title", "home_add_profile_hint", "home_install_version_hint",
                                "install_version", "versions_empty"})
            expected.insert(key);
        // ... and the mods manager's lists: an "off" mark, the version an update brings, "update
        // all" and its summary, the kinds of pack, what to do on an empty list, and shader packs.
        for (const char* key : {"confirm_delete_shaderpack", "disable_shaderpack", "enable_shaderpack", "entry_off", "mod_update_mark", "no_mods_installed_hint", "no_resourcepacks_installed_hint", "no_shaderpacks_installed", "no_shaderpacks_installed_hint", "pack_kind_folder", "pack_kind_zip", "shaderpack_deleted", "shaderpack_disabled", "shaderpack_enabled", "shaderpacks", "update_all_failed_names", "update_all_mods", "update_all_summary", "update_mod_to", "updating_all_mods"})
            expected.insert(key);
        EXPECT_EQ(keys, expected);
    }
}

TEST(LanguageFiles, AreWrittenInTheLauncherFileFormat) {
    for (const char* code : {"en_US", "uk_UA"}) {
        auto raw = fs::read_file(std::filesystem::path(QUELT_ASSETS_DIR) / "langs" / (std::string(code) + ".json"));
        ASSERT_TRUE(raw.has_value());
        EXPECT_EQ(*raw, dump_json_file(load_language(code), NonAscii::Keep) + "\n") << code;
    }
}

}  // namespace
}  // namespace quelt
