#pragma once
// The one way the window's services hand work to the GUI thread: post_to_gui queues `work` on
// the thread that owns the widgets, from any thread (the GUI thread included), in call order.
#include <functional>
#include <string>

namespace quelt {

void post_to_gui(std::function<void()> work);

// Runs `step`; a failure is written as a debug record "<what> skipped: <error>" and swallowed,
// because a window that cannot show a notice must not stop the work that wanted to show it.
// Returns whether the step went through.
bool guarded(const std::string& what, const std::function<void()>& step);

}  // namespace quelt
