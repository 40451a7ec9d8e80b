#pragma once
// What an action the user started reports back: whether it worked and a translated message.
// The caller shows `text`, as a warning when `status` is false.
#include <string>

namespace quelt {

struct Result {
    bool status = false;
    std::string text;
};

}  // namespace quelt
