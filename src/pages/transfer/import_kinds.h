#pragma once
// What the import dialog reads and makes for each source on disk: another launcher's instance
// (a folder or a ".zip", for the versions page) and a Modrinth pack file (".mrpack", for the
// modpacks page). Both end in the same engine calls as the command line's import-instance and
// install-mrpack.
#include "pages/transfer/file_import_modal.h"

namespace quelt {

FileImportKind instance_import_kind();
FileImportKind mrpack_import_kind();

}  // namespace quelt
