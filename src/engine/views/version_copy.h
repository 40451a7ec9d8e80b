#pragma once
// Copies a version under a new name: its game folder's whole tree to a folder of its own under
// "games" (where installs put theirs), and a new catalogue record. Blocking (disk): run it on a
// worker.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/catalogue/version.h"
#include "engine/views/version_dialog_rules.h"

namespace quelt {

// A name the copy must not take: the reason as the dialogs tell it.
class CopyNameRefused : public std::runtime_error {
public:
    CopyNameRefused(NameProblem problem, const std::string& name);
    const NameProblem& problem() const { return problem_; }

private:
    NameProblem problem_;
};

// The copy's folder is there already: it may hold someone's worlds, so it is never replaced.
class CopyTargetExists : public std::runtime_error {
public:
    explicit CopyTargetExists(std::filesystem::path folder);
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// Where the copy named by `key` puts its game folder, relative to the game folder.
std::filesystem::path copy_folder_of(const std::string& key);

// The name is checked again against the catalogue as it is now (another window may have added a
// version meanwhile) before anything is written: throws CopyNameRefused then. A folder that
// already exists at the target (whoever made it) throws CopyTargetExists and is left untouched.
// Throws std::filesystem::filesystem_error or the catalogue's errors; the folder this call made
// is taken away again then. Returns the saved record.
Version copy_version(const Version& source, const std::string& name, const std::string& type);

}  // namespace quelt
