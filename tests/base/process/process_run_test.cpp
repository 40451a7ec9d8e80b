#include "base/process/process_run.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quelt {
namespace {

using namespace std::chrono_literals;

// A hung installer tool must not hold an install open for ever; what it started goes with it.
TEST(ProcessRun, AToolPastItsTimeIsStoppedWithWhatItStarted) {
    const auto start = std::chrono::steady_clock::now();
    const auto hung = run_process({"/bin/sh", "-c", "sleep 30 & echo started; sleep 30"}, {}, 300ms);
    EXPECT_TRUE(hung.started);
    EXPECT_TRUE(hung.timed_out);
    EXPECT_FALSE(hung.ok());
    EXPECT_EQ(hung.output, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    const auto quick = run_process({"/bin/sh", "-c", "echo done; exit 3"}, {}, 10s);
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.exit_code, 3);
    EXPECT_EQ(quick.output, "done\n");
    EXPECT_TRUE(run_process({"/bin/true"}, {}, 10s).ok());
}

}  // namespace
}  // namespace quelt
