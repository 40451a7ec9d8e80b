/*
 * Pins how two version texts are ranked and which texts are turned down. The answer is an optional
 * yes or no, so a caller can tell "not newer" from "cannot be compared".
 */
#include "engine/updater/version_order.h"

#include <gtest/gtest.h>

namespace quelt {
namespace {

TEST(VersionOrder, ComparesPartsAsNumbersAndPreReleasesBelowTheirRelease) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // Parts are compared from the left by value: in 3.1.10 against 3.1.5 the third part decides,
    // 10 over 5, and 007 counts as 7. A leading v and anything after a plus sign do not affect the
    // order.
    for (const auto& c : {
             Case{"3.1.10", "3.1.5", true},   // text order would say older
             Case{"3.1.5", "3.1.10", false},
             Case{"3.2", "3.1.5", true},
             Case{"4", "3.1.5", true},
             Case{"3.1.5", "3.1.5", false},
             Case{"3.1.5.0", "3.1.5", false},  // missing parts are zeros
             Case{"v3.1.6", "3.1.5", true},
             Case{"3.1.5+build.7", "3.1.5", false},
             Case{"3.2.0-beta.1", "3.1.5", true},
             Case{"3.2.0-beta.1", "3.2.0", false},  // a pre-release is older than its release
             Case{"3.2.0", "3.2.0-rc.1", true},
             Case{"3.2.0rc1", "3.2.0", false},
             Case{"3.2.0-beta.2", "3.2.0-beta.10", false},  // numeric identifiers by value
             Case{"3.2.0-rc", "3.2.0-beta", true},
             Case{"3.2.0-beta.1", "3.2.0-beta", true},  // more identifiers, same start
             Case{"3.1.007", "3.1.6", true},
             Case{"99999999999999999999999.0", "3.1.5", true},  // no overflow
         }) {
        const auto newer = is_newer_version(c.candidate, c.current);
        // Must hold before the value is read, since an empty optional has none.
        ASSERT_TRUE(newer.has_value()) << c.candidate << " vs " << c.current;
        EXPECT_EQ(*newer, c.newer) << c.candidate << " vs " << c.current;
    }
}

TEST(VersionOrder, TextsThatAreNoVersionsCannotBeCompared) {
    // Each text breaks one rule, such as an empty part in "3..1" or nothing after the dash in
    // "3.1.5-". The valid second version below leaves this text as the cause.
    for (const char* text : {"", "latest", ".5", "3..1", "3.x", "3.1.5-", "3.1.5-be ta", "v"}) {
        EXPECT_FALSE(parse_version(text).has_value()) << '"' << text << '"';
        EXPECT_FALSE(is_newer_version(text, "3.1.5").has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace quelt
