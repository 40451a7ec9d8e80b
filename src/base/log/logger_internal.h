#pragma once
// Seams between the log and its standard-stream capture; not for use elsewhere.

namespace quelt::detail {

// Sets the log up if needed and points its console output at a private copy of standard
// output, so that redirecting descriptor 1 afterwards cannot feed records back into the log.
void keep_console_off_standard_output();

}  // namespace quelt::detail
