#pragma once
// What kind of failure an error is, so a caller can decide what to do without reading messages:
// try the same request again (transient), give up on it (refused, bad_data), tell the player
// about their disk (local_io), stop quietly (cancelled) or ask for a new sign-in (needs_sign_in).
//
// Usage: errors derive from KindedError and name their kind; a catch site asks
// `error_kind_of(e)` of any std::exception, e.g.
//   catch (const std::exception& e) { if (error_kind_of(e) == ErrorKind::transient) retry(); }
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelt {

enum class ErrorKind { transient, refused, bad_data, local_io, cancelled, needs_sign_in };

// The kind's name as written above ("transient", "needs_sign_in"), for logs and tests.
std::string_view error_kind_name(ErrorKind kind);

// An error that knows its kind. The message stays the class's own; the kind only adds to it.
class KindedError : public std::runtime_error {
public:
    KindedError(const std::string& message, ErrorKind kind) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const { return kind_; }

private:
    ErrorKind kind_;
};

// The work was stopped on request; nothing went wrong.
class CancelledError : public KindedError {
public:
    explicit CancelledError(const std::string& message = "Cancelled") : KindedError(message, ErrorKind::cancelled) {}
};

// The kind of an HTTP error answer: 408, 429 and 5xx pass with time (transient), any other 4xx
// is the server's refusal. A status below 400 is no error answer; it counts as bad_data because
// whoever calls this expected one.
ErrorKind kind_for_status(long status);

// The kind of any error: a KindedError's own; file-system and other operating-system errors
// (std::system_error, which std::filesystem::filesystem_error and std::ios_base::failure are)
// local_io; everything else bad_data. Unknown errors come from parsers and range checks (JSON,
// number conversion) far more than from anything that passes with time, and a kind that is
// never retried is the safe guess: retrying a bad answer only repeats it.
ErrorKind error_kind_of(const std::exception& error);

}  // namespace quelt
