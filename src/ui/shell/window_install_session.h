#pragma once
// The window's one-installation-at-a-time flag: the key "install" = "True" in the session
// store. Closing it first completes the progress overlay. Safe to use from any thread.
#include <map>
#include <mutex>
#include <string>

#include "base/ports.h"

namespace quelt {

class WindowInstallSession : public InstallSession {
public:
    explicit WindowInstallSession(ProgressSink& progress) : progress_(progress) {}

    bool is_open() const override;
    void open() override;
    void close() override;

private:
    ProgressSink& progress_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> store_;
};

}  // namespace quelt
