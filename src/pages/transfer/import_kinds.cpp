/*
 * Builds the two descriptions that drive the import dialog: its texts, its file pickers and the
 * two functions run on a worker. Reading returns a suggested name or throws to refuse the source;
 * importing creates the version. The functions capture nothing and work only from the name and
 * source passed in, so they can be copied freely between threads.
 */
#include "pages/transfer/import_kinds.h"


#include "base/text/text.h"
#include "engine/launch/version_actions.h"
#include "engine/packs/mrpack_index.h"
#include "engine/transfer/instance_format.h"
#include "engine/transfer/instance_import.h"
#include "engine/views/pack_import_rules.h"

namespace quelt {

namespace stdfs = std::filesystem;

// Folder and zip differ only in how they are picked; both paths go through the same instance_name
// and import_instance calls.
FileImportKind instance_import_kind() {
    return {
        .object_name = QStringLiteral("instance_import_modal"),
        .title_key = "import_instance_title",
        .picks = {{QStringLiteral("instance_pick_folder"), "instance_choose_folder", QStringLiteral("folder"),
                   {.folders = true}},
                  {QStringLiteral("instance_pick_zip"), "instance_choose_zip", QStringLiteral("upload_file"),
                   {.name_filter = QStringLiteral("Instance (*.zip)")}}},
        .missing_key = "instance_source_missing",
        .invalid_key = "instance_invalid",
        .started_key = "instance_import_started",
        .success_key = "instance_import_success",
        .error_key = "instance_import_error",
        .read_name = [](const std::string& source) { return instance_name(stdfs::absolute(source)); },
        .import = [](const std::string& name,
                     const std::string& source) { import_instance(name, stdfs::absolute(source)); },
    };
}

FileImportKind mrpack_import_kind() {
    return {
        .object_name = QStringLiteral("mrpack_import_modal"),
        .title_key = "mrpack_import_title",
        .picks = {{QStringLiteral("mrpack_pick"), "select_mrpack_file", QStringLiteral("upload_file"),
                   {.name_filter = QStringLiteral("Modrinth (*.mrpack)")}}},
        .missing_key = "mrpack_source_missing",
        .invalid_key = "mrpack_invalid",
        .started_key = "mrpack_import_started",
        .success_key = "mrpack_import_success",
        .error_key = "mrpack_import_error",
        .read_name =
            [](const std::string& source) {
                const auto index = packs::read_mrpack_index(stdfs::absolute(source));
                // The name comes from inside the pack, so it is made printable and trimmed before
                // it reaches the name field.
                const std::string name = trim_whitespace(printable(index.name));
                // A pack whose name is blank after that is called after its file: "/tmp/My
                // Pack.mrpack" suggests "My Pack".
                return name.empty() ? stdfs::path(source).stem().string() : name;
            },
        .import =
            [](const std::string& name, const std::string& source) {
                const stdfs::path file = stdfs::absolute(source);
                // Read first, so a file that is no pack is refused before anything is made.
                const auto index = packs::read_mrpack_index(file);
                // The record carries the user's name, the pack's own version id and the absolute
                // file path, and install_version works from that record.
                Version record = local_mrpack_record(name, index.version_id, file.string());
                install_version(record);
            },
    };
}

}  // namespace quelt
