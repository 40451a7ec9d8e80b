#pragma once
// How a sign-in ends when it does not end with a profile. AuthFlowCancelled and AuthFlowDenied
// are the user's (or Microsoft's) choice and get their own notices; every other failure is an
// AuthError whose message is English for the log, with an optional translation key that tells
// the player the same in their language (an XSTS refusal, an account without the game).
#include <stdexcept>
#include <string>

namespace quelt {

class AuthFlowCancelled : public std::runtime_error {
public:
    AuthFlowCancelled() : std::runtime_error("Microsoft sign-in was cancelled") {}
};

class AuthFlowDenied : public std::runtime_error {
public:
    AuthFlowDenied() : std::runtime_error("Microsoft sign-in was denied") {}
};

class AuthError : public std::runtime_error {
public:
    explicit AuthError(const std::string& message, std::string user_key = {})
        : std::runtime_error(message), user_key_(std::move(user_key)) {}
    // A translation key for the player, or empty when the message itself is to be shown.
    const std::string& user_key() const { return user_key_; }

private:
    std::string user_key_;
};

}  // namespace quelt
