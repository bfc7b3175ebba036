# Installing into a prefix and the Debian package.
#
# `cmake --install build --prefix /usr/local` puts the programs in bin/ (the program finds its
# decoder helper beside itself) and the desktop integration under share/: the launcher entry,
# the icon, the AppStream metadata and the MIME type of Windows Media Photo files, which
# Debian bookworm's shared-mime-info does not know. `cpack` (run in the build folder) makes
# the .deb from the same rules.
include(GNUInstallDirs)

set(quillane_id org.quillane.Quillane)
install(FILES data/${quillane_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${quillane_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${quillane_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/quillane-jpegxr.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillane)
set(CPACK_PACKAGE_VENDOR "Quillane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture viewer and editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillane shows pictures (BMP, ICO, JPEG, PNG, GIF, TIFF, Windows Media Photo), adjusts
their contrast, brightness, hue, blur and rotation, crops, flips, saves and prints them, and
keeps favourites and a history of the pictures opened.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillane developers <quillane@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps (package dpkg-dev); the plugins and
# drivers that Qt loads at run time are named here: TIFF files, the SQLite driver of the
# tables, the SVG icon engine; and the libraries the program loads when first needed: CUPS
# for printing, libcrypto for making the link's key.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, libqt6sql6-sqlite, libqt6svg6, libcups2, libssl3")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
