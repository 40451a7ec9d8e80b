#include <gtest/gtest.h>

#include "engine/views/transfer_text.h"
#include "support/lang_texts.h"

namespace quelt {
namespace {

TEST(TransferText, AmountsReadInTheirUnitAndNeverPastTheWhole) {
    const test::LangTexts en("en_US");
    EXPECT_EQ(format_bytes(0, en), "0 B");
    EXPECT_EQ(format_bytes(1023, en), "1023 B");
    EXPECT_EQ(format_bytes(1536, en), "1.5 KB");
    EXPECT_EQ(format_bytes(12 * 1024 * 1024 + 300 * 1024, en), "12.3 MB");
    EXPECT_EQ(format_bytes(3ULL * 1024 * 1024 * 1024, en), "3.00 GB");
    EXPECT_EQ(transfer_text(2048, 4096, 0, en), "2.0 KB of 4.0 KB");
    EXPECT_EQ(transfer_text(5000, 4096, 1024, en), "4.0 KB of 4.0 KB \u00b7 1.0 KB/s");
    // The Ukrainian window reads its own units and words.
    const test::LangTexts uk("uk_UA");
    EXPECT_EQ(transfer_text(5000, 4096, 1024, uk), "4.0 КБ з 4.0 КБ \u00b7 1.0 КБ/с");
    EXPECT_EQ(format_bytes(3ULL * 1024 * 1024 * 1024, uk), "3.00 ГБ");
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
