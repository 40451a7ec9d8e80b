#include <gtest/gtest.h>

#include "engine/views/transfer_text.h"

namespace quelt {
namespace {

TEST(TransferText, AmountsReadInTheirUnitAndNeverPastTheWhole) {
    EXPECT_EQ(format_bytes(0), "0 B");
    EXPECT_EQ(format_bytes(1023), "1023 B");
    EXPECT_EQ(format_bytes(1536), "1.5 KB");
    EXPECT_EQ(format_bytes(12 * 1024 * 1024 + 300 * 1024), "12.3 MB");
    EXPECT_EQ(format_bytes(3ULL * 1024 * 1024 * 1024), "3.00 GB");
    EXPECT_EQ(transfer_text(2048, 4096, 0), "2.0 KB of 4.0 KB");
    EXPECT_EQ(transfer_text(5000, 4096, 1024), "4.0 KB of 4.0 KB \u00b7 1.0 KB/s");
}

TEST(TransferText, SpeedFollowsTheLastSecondsAndStartsOverWithANewCount) {
    TransferRate rate;
    rate.add(0.0, 0);
    EXPECT_EQ(rate.bytes_per_second(), 0);  // one sample tells nothing
    rate.add(1.0, 1000);
    EXPECT_DOUBLE_EQ(rate.bytes_per_second(), 1000);
    // A fast start, then a slow stretch: the old samples leave the window.
    for (int second = 2; second <= 10; ++second) rate.add(second, 1000 + (second - 1) * 100);
    EXPECT_NEAR(rate.bytes_per_second(), 100, 1);
    rate.add(11.0, 50);  // the next batch counts from zero again
    EXPECT_EQ(rate.bytes_per_second(), 0);
}

}  // namespace
}  // namespace quelt
