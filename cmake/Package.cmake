# The Debian package ("make package", that is "cpack -G DEB" in the build
# folder): what "cmake --install" lays out, under /usr. dpkg-shlibdeps reads
# the libraries the program and its curve kernel module link and turns them
# into the package's dependencies; the Qt plug-ins loaded at run time (the
# SQLite driver of the pattern collections, the SVG pictures and icons) are
# named here, since no link shows them. The desktop's caches (MIME database,
# desktop entries, icon cache) are rebuilt by the triggers of the packages that
# own them, so the package's only scripts are cpack's calls of ldconfig (for
# the module under /usr/lib) and removing it leaves nothing behind.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hobbelstane)
set(CPACK_PACKAGE_VENDOR Hobbelstane)
set(CPACK_PACKAGE_CONTACT "Hobbelstane <support@hobbelstane.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design relief carvings and cut them on a CNC router")
# The long description, under the summary (cpack indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Hobbelstane lays out wooden boards for small computer-controlled carving
machines: relief patterns from libraries and generators, vector figures held
by geometric constraints, carved text, and the cuts that make them. It writes
the program for the machine's card, or G-code for other machines.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.hobbelstane.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6")
# The build keeps line tables for backtraces; the package ships the programs
# without them.
set(CPACK_STRIP_FILES ON)
include(CPack)
