#pragma once
// Copies a version under a new name: its game folder's whole tree to a folder of its own directly
// in the game folder, and a new catalogue record. Blocking (disk): run it on a worker.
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

// The name is checked again against the catalogue as it is now (another window may have added a
// version meanwhile) before anything is written: throws CopyNameRefused then. A folder already at
// the target that no version uses is replaced. Throws std::filesystem::filesystem_error or the
// catalogue's errors; a partly copied folder stays. Returns the saved record.
Version copy_version(const Version& source, const std::string& name, const std::string& type);

}  // namespace quelt
