#pragma once
// The rules of the install and copy dialogs of the versions page: which kinds each offers, which
// names they refuse, and what record a copy becomes. Pure: the dialogs hand in the catalogue.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_lookup.h"
#include "engine/catalogue/version.h"

namespace quelt {

struct TypeOption {
    std::string id;
    std::string name;
    bool operator==(const TypeOption&) const = default;
};

enum class VersionDialog { Install, Copy };

// The installers a dialog offers, in the registry's order, each id once: pack sources that have
// their own dialogs are left out, and a copy cannot become a pack version. The install dialog
// puts the plain game first.
std::vector<TypeOption> type_options(const std::vector<TypeOption>& loaders, VersionDialog dialog);

// Folders the game folder holds for every version (the game library's tree and the version
// folders); no version's own folder may take one of these names.
bool is_shared_folder_name(const std::string& key);

struct NameProblem {
    // translation key: "fill_all_fields", "version_exists" (named `name`), "version_key_taken"
    // (`name`, `key`, `existing`) or "version_name_unavailable" (`name`)
    std::string key;
    std::string existing_name;  // the record that holds the name or folder, when one does
    std::string folder_key;     // the folder the name needs
};

// Why `name` cannot be a new version's name, or no value. A name of an existing record is taken;
// so is a name whose folder key an existing record holds (another spelling of its name), one
// whose key is a shared folder name, and one whose key another record's game folder uses.
std::optional<NameProblem> new_name_problem(const std::string& name, const std::vector<Version>& records);
// The problem as the player reads it.
std::string name_problem_text(const TextLookup& texts, const NameProblem& problem, const std::string& name);

// The client and launch version id a copy of `source` gets when it becomes `type` (pack sources
// only; any other source keeps its own).
std::pair<std::string, std::string> copy_client_and_loader(const Version& source, const std::string& type);

// The stored members of the copy of `source` named `name`, whose game folder is `folder` (taken
// relative to the game folder).
json copy_record_data(const Version& source, const std::string& name, const std::string& type, const std::string& folder);

}  // namespace quelt
