#include <gtest/gtest.h>

#include "engine/settings/util_service.h"
#include "support/temp_dir.h"

namespace quelt {
namespace {

TEST(JavaScan, MachineJavasComeFirstThenInstalledRuntimesFoundInUnusualLayouts) {
    test::TempDir base;
    const char* old = std::getenv("QVR_APP_BASE");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("QVR_APP_BASE", base.path().c_str(), 1);
    util::init();

    // A runtime without the usual layout or information record: found by searching its folder,
    // named after the runtime.
    auto java = std::filesystem::path(util::minecraft_dir()) / "runtime" / "java-odd" / "linux" / "java-odd" / "jre" / "bin" / "java";
    test::write_text(java, "#!/bin/sh\n");
    std::filesystem::permissions(java, std::filesystem::perms::owner_all);

    auto list = UtilService::instance().get_all_java();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().first, "java-odd");
    EXPECT_EQ(list.back().second, java.string());
    // The machine that runs the tests has a JDK; it is listed before the game's runtimes.
    ASSERT_GE(list.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(list.front().second));
    EXPECT_NE(list.front().first, "java-odd");

    if (saved) ::setenv("QVR_APP_BASE", saved->c_str(), 1); else ::unsetenv("QVR_APP_BASE");
}

}  // namespace
}  // namespace quelt
