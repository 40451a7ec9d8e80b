#include "engine/views/profile_rows.h"

#include <gtest/gtest.h>

namespace quelt {
namespace {

std::vector<bool> switches(const std::vector<ProfileRow>& rows) {
    std::vector<bool> out;
    for (const auto& row : rows) out.push_back(row.switch_on);
    return out;
}

TEST(ProfileRows, KindsAndTheActiveKeyFollowTheStoreOrder) {
    const json profiles = json::parse(R"({
        "Steve": {"name": "Steve", "id": "a", "access_token": "offline", "refresh_token": "offline", "default": false},
        "Acc":   {"name": "Acc", "id": "b", "access_token": "eyJ...", "refresh_token": "M.C5", "default": true},
        "Alex":  {"name": "Alex", "access_token": "offline", "refresh_token": "offline", "default": true}
    })");
    std::string active;
    auto rows = profile_rows(profiles, active);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].microsoft);
    EXPECT_TRUE(rows[1].microsoft);
    EXPECT_EQ(rows[1].record["refresh_token"], "M.C5");
    // A hand-edited file with two defaults: each is on in its own row, the last one stays active.
    EXPECT_EQ(switches(rows), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(active, "Alex");

    // The default was deleted: its key stays active and no switch is on.
    json left = profiles;
    left.erase("Alex");
    left["Acc"]["default"] = false;
    rows = profile_rows(left, active);
    EXPECT_EQ(switches(rows), (std::vector<bool>{false, false}));
    EXPECT_EQ(active, "Alex");
    EXPECT_TRUE(profile_rows(json::array(), active).empty());
}

}  // namespace
}  // namespace quelt
