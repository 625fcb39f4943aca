# Debian packages (scripts/package): corvina, the desktop program with its
# tools, and libskerry-ipod-dev, the music database library with its
# headers. Their dependencies on Debian's libraries are found by
# dpkg-shlibdeps from what the binaries link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvina)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Corvina")
set(CPACK_PACKAGE_CONTACT "Corvina maintainers <maintainers@corvina.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvina.invalid/")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME corvina)
# Qt draws its texts with a font the system provides.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
  "prepares early iPods for iPodLinux\n Corvina finds the iPods on the computer, installs boot loaders and\n iPodLinux, edits loader.cfg, backs up music and installs modules through\n its plug-in Brannock. With tarnwick, ipodpatcher, corvina-taginfo and the\n skerry module with its simulator.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libskerry-ipod-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "reads and writes the music database of an iPod\n The skerry music database library (iTunesDB, iTunesSD, iTunesEQPresets),\n shared and static, with its C headers, a pkg-config file and a CMake\n package configuration.")

include(CPack)
