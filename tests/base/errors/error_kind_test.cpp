/*
 * Pins how failures are sorted into the kinds that callers act on, first by HTTP status and then
 * by exception. The two tables meet in the HTTP errors, where a status of 503 or 404 must give the
 * same kind by either route. Standard library exceptions are included because they carry no kind
 * of their own.
 */
#include "base/errors/error_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ios>

#include "base/http/http_client.h"
#include "base/text/json_text.h"

namespace quelt {
namespace {

// The edges matter most: 599 is still a passing server failure but 600 is refused, and 408 and 429
// are passing although other 4xx codes here are refused. A status that is no failure, such as 200
// or 0, gives bad_data.
TEST(ErrorKind, StatusesSortIntoPassingAndRefused) {
    struct Case {
        long status;
        ErrorKind kind;
    } cases[] = {
        {500, ErrorKind::transient}, {502, ErrorKind::transient}, {503, ErrorKind::transient},
        {599, ErrorKind::transient}, {408, ErrorKind::transient}, {429, ErrorKind::transient},
        {400, ErrorKind::refused},   {401, ErrorKind::refused},   {403, ErrorKind::refused},
        {404, ErrorKind::refused},   {410, ErrorKind::refused},   {600, ErrorKind::refused},
        {200, ErrorKind::bad_data},  {0, ErrorKind::bad_data},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_for_status(c.status), c.kind) << c.status;
}

TEST(ErrorKind, AnyErrorHasAKind) {
    const std::error_code denied(EACCES, std::generic_category());
    const std::filesystem::filesystem_error disk("cannot write", "/x", denied);
    const std::ios_base::failure stream("cannot read");
    const std::runtime_error plain("what");
    const std::invalid_argument parse("not a number");
    // Stays empty if the parse does not throw, and an empty optional is unequal to the expected
    // kind, so the check below would fail.
    std::optional<ErrorKind> json_kind;
    try {
        [[maybe_unused]] const json broken = json::parse("{");
    } catch (const std::exception& e) {
        json_kind = error_kind_of(e);
    }
    struct Case {
        // A reference keeps the derived type, which a copy into std::exception would slice away.
        // The temporaries in the table live as long as the array, because brace initialisation
        // binds them to these members.
        const std::exception& error;
        ErrorKind kind;
    } cases[] = {
        {http::HttpError(http::Category::Network, 0, "reset"), ErrorKind::transient},
        {http::HttpError(http::Category::Status, 503, "busy"), ErrorKind::transient},
        {http::HttpError(http::Category::Status, 404, "gone"), ErrorKind::refused},
        {http::HttpError(http::Category::Decode, 200, "not JSON"), ErrorKind::bad_data},
        {http::HttpError(http::Category::Aborted, 0, "stopped"), ErrorKind::cancelled},
        {CancelledError(), ErrorKind::cancelled},
        {KindedError("expired", ErrorKind::needs_sign_in), ErrorKind::needs_sign_in},
        {disk, ErrorKind::local_io},
        {stream, ErrorKind::local_io},
        {plain, ErrorKind::bad_data},
        {parse, ErrorKind::bad_data},
    };
    for (const auto& c : cases) EXPECT_EQ(error_kind_of(c.error), c.kind) << c.error.what();
    EXPECT_EQ(json_kind, ErrorKind::bad_data);
    EXPECT_EQ(error_kind_name(ErrorKind::needs_sign_in), "needs_sign_in");
}

}  // namespace
}  // namespace quelt
