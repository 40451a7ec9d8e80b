#pragma once
// The one error type the game-installation library raises: a message meant for the log and
// the user, which names what failed and why, and the kind of failure (a network failure after
// its retries is transient, a missing version refused, a broken document bad_data). Catch
// GameLibError around any library call.
#include <string>

#include "base/errors/error_kind.h"

namespace quelt::gamelib {

class GameLibError : public KindedError {
public:
    explicit GameLibError(const std::string& message, ErrorKind kind = ErrorKind::bad_data)
        : KindedError(message, kind) {}
};

}  // namespace quelt::gamelib
