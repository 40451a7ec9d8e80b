/*
 * Maps HTTP statuses and caught exceptions to the few kinds that callers act on, and gives each
 * kind a name.
 */
#include "base/errors/error_kind.h"

#include <system_error>

namespace quelt {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::transient: return "transient";
        case ErrorKind::refused: return "refused";
        case ErrorKind::bad_data: return "bad_data";
        case ErrorKind::local_io: return "local_io";
        case ErrorKind::cancelled: return "cancelled";
        case ErrorKind::needs_sign_in: return "needs_sign_in";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

ErrorKind kind_for_status(long status) {
    // The order matters: 503 and 429 must match here before the wider test below, which takes 404
    // as refused.
    if (status == 408 || status == 429 || (status >= 500 && status <= 599)) return ErrorKind::transient;
    if (status >= 400) return ErrorKind::refused;
    return ErrorKind::bad_data;
}

ErrorKind error_kind_of(const std::exception& error) {
    // An error's own kind wins over any guess from its type.
    if (const auto* kinded = dynamic_cast<const KindedError*>(&error)) return kinded->kind();
    if (dynamic_cast<const std::system_error*>(&error) != nullptr) return ErrorKind::local_io;
    return ErrorKind::bad_data;
}

}  // namespace quelt
