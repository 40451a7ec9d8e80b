#pragma once
// The one error type the game-installation library raises: a message meant for the log and
// the user, which names what failed and why. Catch GameLibError around any library call.
#include <stdexcept>
#include <string>

namespace quelt::gamelib {

class GameLibError : public std::runtime_error {
public:
    explicit GameLibError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quelt::gamelib
