# The Debian package, made by CPack from the install rules of this build
# (cpack -G DEB in the build folder): wavenel_VERSION_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wavenel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Wavenel developers <wavenel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screen saver that flies the flags of the world")
set(CPACK_PACKAGE_DESCRIPTION "One flag at a time waves as a cloth on its pole in front of a sky with
drifting clouds, fades out after a delay, and the next flag of the
selection fades in. About 300 flags with their names, capitals and more
ship with it; your own photos can be flown too. It runs under
XScreenSaver and the MATE and Xfce screen savers, in a window, or full
screen, with a settings dialog of its own.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/wavenel/wavenel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# EGL and GL are opened at run time, so no library the program links names
# them; the drivers behind them and the fonts the on-screen text asks for
# by name are what a desktop normally has.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
