/*
 * Builds a path below the QUELT_TEST_FIXTURES folder and parses that file as JSON; an unreadable
 * file throws an error with its name, and malformed JSON throws from the parser.
 */
#pragma once
// Reads the real version documents kept under tests/fixtures/gamelib.
#include <stdexcept>
#include <string>

#include "base/fs/atomic_file.h"
#include "base/text/json_text.h"

namespace quelt::test {

inline std::string gamelib_fixture_path(const std::string& name) {
    return std::string(QUELT_TEST_FIXTURES) + "/gamelib/" + name;
}

inline json gamelib_fixture(const std::string& name) {
    auto text = fs::read_file(gamelib_fixture_path(name));
    if (!text) throw std::runtime_error("missing fixture " + name);
    return json::parse(*text);
}

}  // namespace quelt::test
