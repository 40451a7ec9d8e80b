#pragma once
// The in-process HTTP server of the tests: the mirror's loopback server, plus helpers that build
// the bodies and handlers tests keep needing. Start one per test; it stops when destroyed.
#include <chrono>
#include <cstddef>
#include <string>

#include "loopback_server.h"

namespace quelt::test {

using FixtureServer = quelt::mirror::LoopbackServer;

// `size` bytes of deterministic, seed-dependent content (binary, so encodings are exercised).
std::string payload(size_t size, unsigned seed);

// A handler that sends `prefix`, then waits `stall` without a byte, then sends `rest`: a server
// that hangs in the middle of an answer.
FixtureServer::Handler stalling_handler(std::string prefix, std::chrono::milliseconds stall, std::string rest);

}  // namespace quelt::test
