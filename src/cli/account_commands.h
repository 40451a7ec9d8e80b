#pragma once
// The account commands of the command line: signing a Microsoft account in with a device code
// (the address and the code are printed; Ctrl+C cancels), removing a profile, and the profile
// list with each account's kind and whether its token is still fresh.
#include <ostream>
#include <string>

namespace quelt {
class AppCore;
}

namespace quelt::cli {

int login(AppCore& app, std::ostream& out, std::ostream& err);
int remove_profile(AppCore& app, const std::string& name, std::ostream& out, std::ostream& err);
int list_profiles(AppCore& app, std::ostream& out);

}  // namespace quelt::cli
