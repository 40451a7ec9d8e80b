# The installed layout and the packages made from it.
#   bin/queltlauncher, bin/queltlauncher-cli
#   bin/queltlauncher-signin                the sign-in window: the launcher starts it from its own
#                                           folder
#   share/queltlauncher/assets/...          the resources: the launcher looks for them in
#                                           share/queltlauncher beside its bin folder
#   share/applications/queltlauncher.desktop, share/icons/hicolor/256x256/apps/queltlauncher.png
# `cpack -G DEB` makes a Debian package installed below /usr (its libraries' packages found by
# dpkg-shlibdeps); `cpack -G TGZ` an archive of the same tree to unpack anywhere.
include(GNUInstallDirs)
# Installing and packing build nothing themselves: scripts/package.sh builds the installed targets
# first, and the tools, tests and benchmarks of the build folder stay out of a release's way.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

if(TARGET queltlauncher)
  install(TARGETS queltlauncher queltlauncher-signin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS queltlauncher-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The hand-over scripts keep their execute bits.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/queltlauncher/assets
        USE_SOURCE_PERMISSIONS)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/queltlauncher.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/img/logo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME queltlauncher.png)

set(CPACK_PACKAGE_NAME queltlauncher)
set(CPACK_PACKAGE_VENDOR "QueltCraft")
set(CPACK_PACKAGE_CONTACT "QueltLauncher maintainers <launcher@queltcraft.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop launcher for Minecraft: Java Edition")
set(CPACK_PACKAGE_DESCRIPTION "Installs plain game versions, mod loaders (Fabric, Forge, NeoForge, \
Quilt) and modpacks, manages mods and resource packs, signs players in and starts the game.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_FILE_NAME "queltlauncher-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt, curl, OpenSSL, libzip and ICU come from what the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the link does not show: the certificates every https request is checked against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
# Qt's own platform plugin for Wayland sessions (X11 comes with Qt's GUI library).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The launcher fetches the Java the game needs; a system Java is offered beside it when present.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "default-jre")

include(CPack)
