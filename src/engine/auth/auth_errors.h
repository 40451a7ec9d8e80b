#pragma once
// How a sign-in ends when it does not end with a profile. AuthFlowCancelled and AuthFlowDenied
// are the user's (or Microsoft's) choice and get their own notices; every other failure is an
// AuthError whose message is English for the log, with an optional translation key that tells
// the player the same in their language (an XSTS refusal, an account without the game).
// Each carries its kind: a refused or expired sign-in is needs_sign_in, a service that stays
// unreachable transient, a refusal of the account refused, an answer missing its parts bad_data.
#include <string>

#include "base/errors/error_kind.h"

namespace quelt {

class AuthFlowCancelled : public KindedError {
public:
    AuthFlowCancelled() : KindedError("Microsoft sign-in was cancelled", ErrorKind::cancelled) {}
};

class AuthFlowDenied : public KindedError {
public:
    AuthFlowDenied() : KindedError("Microsoft sign-in was denied", ErrorKind::refused) {}
};

class AuthError : public KindedError {
public:
    explicit AuthError(const std::string& message, std::string user_key = {}, ErrorKind kind = ErrorKind::bad_data)
        : KindedError(message, kind), user_key_(std::move(user_key)) {}
    // A translation key for the player, or empty when the message itself is to be shown.
    const std::string& user_key() const { return user_key_; }

private:
    std::string user_key_;
};

}  // namespace quelt
