#include "ui/background_work.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "ui_test_app.h"

namespace quelt {
namespace {

using namespace std::chrono_literals;

// Workers were once detached and forgotten: at exit the engine's singletons could go while one
// still used them. The process can now wait for them, and what a worker holds (the hub, claims)
// is gone by the time it counts as ended.
TEST(BackgroundWork, TheProcessCanWaitForEveryWorkerToEnd) {
    test::ui_app();
    ASSERT_TRUE(wait_for_background_work(10s)) << "workers of earlier tests still run";
    QObject owner;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool done = false;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    run_in_background(
        &owner,
        [&mutex, &opened, &open, held = std::move(held)] {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
        },
        [&done] { done = true; });
    EXPECT_EQ(background_work_count(), 1);
    EXPECT_FALSE(wait_for_background_work(50ms));
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    EXPECT_TRUE(wait_for_background_work(10s));
    EXPECT_EQ(background_work_count(), 0);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(test::pump_until([&] { return done; }));
}

}  // namespace
}  // namespace quelt
