# The library for other programs: libskerry-ipod.a and libskerry-ipod.so
# (the static archive whole, nothing compiled twice; a name of its own, which
# no other library on a system has), the C headers under include/skerry, a
# pkg-config file (skerry-ipod) and a CMake package (find_package(SkerryIpod):
# SkerryIpod::ipod shared, SkerryIpod::ipod_static).
include(GNUInstallDirs)

set(SKERRY_IPOD_VERSION 1.0.0)

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ipod_shared.cpp
  CONTENT "// The shared library holds the static one whole.\n")
add_library(ipod_shared SHARED ${CMAKE_CURRENT_BINARY_DIR}/ipod_shared.cpp)
target_link_libraries(ipod_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ipod>")
target_include_directories(ipod_shared INTERFACE $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:include/skerry>)
set_target_properties(ipod_shared PROPERTIES OUTPUT_NAME skerry-ipod VERSION ${SKERRY_IPOD_VERSION} SOVERSION 1
  EXPORT_NAME ipod)
set_target_properties(ipod PROPERTIES OUTPUT_NAME skerry-ipod EXPORT_NAME ipod_static)

set_property(GLOBAL APPEND PROPERTY INSTALLED_TARGETS ipod ipod_shared)
install(TARGETS ipod ipod_shared EXPORT SkerryIpodTargets COMPONENT library
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ipod.h ipod_error.h ipod_file_utils.h ipod_memory.h ipod_string.h ipod_track_add.h
  DESTINATION include/skerry COMPONENT library)

set(SKERRY_IPOD_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/SkerryIpod)
install(EXPORT SkerryIpodTargets NAMESPACE SkerryIpod:: DESTINATION ${SKERRY_IPOD_CMAKE_DIR}
  COMPONENT library)
include(CMakePackageConfigHelpers)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/SkerryIpodConfig.cmake
  CONTENT "include(CMakeFindDependencyMacro)\nfind_dependency(Threads)\ninclude(\${CMAKE_CURRENT_LIST_DIR}/SkerryIpodTargets.cmake)\n" @ONLY)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/SkerryIpodConfigVersion.cmake
  VERSION ${SKERRY_IPOD_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SkerryIpodConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/SkerryIpodConfigVersion.cmake
  DESTINATION ${SKERRY_IPOD_CMAKE_DIR} COMPONENT library)

# The static library is C++ inside: a program linking it statically needs
# the C++ standard library and the system threads as well.
# Its prefix is found from where the file lies, so the installed tree can
# be moved (a scratch root, a package staged elsewhere).
string(REGEX REPLACE "[^/]+" ".." SKERRY_IPOD_PC_TO_PREFIX "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
configure_file(skerry-ipod.pc.in ${CMAKE_CURRENT_BINARY_DIR}/skerry-ipod.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skerry-ipod.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT library)
