# The project's own Debian package (packaging/build-deb.sh): Debian's files
# in place of the licence, and cpack -G DEB set up to make the package of
# what is installed. A distribution's own packaging brings files of its own,
# so none of this is in a plain install. packaging/build-deb.sh names the
# Debian architecture (CPACK_DEBIAN_PACKAGE_ARCHITECTURE); without it cpack
# asks dpkg for this machine's.
install(FILES packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog > changelog.gz
  DEPENDS packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(compressed_changelog ALL DEPENDS changelog.gz)

set(DICE_PACKAGE_MAINTAINER "dice developers <dice@example.org>"
    CACHE STRING "The Maintainer field of the Debian package: the packager's name and address")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "throw dice from the command line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dice throws a die of any number of faces, up to 2^63-1, a given number of
times, and prints the faces, the throws, every value thrown and their sum,
six plain lines in all. Every face is exactly equally likely, and ten
million throws take a few tens of milliseconds and a few megabytes.
.
The throws are seeded from the clock in whole seconds: runs in the same
second give the same throws, and anyone who knows the second can replay
them, so dice is not for secrets or draws with stakes.")
set(CPACK_PACKAGE_CONTACT "${DICE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Only the binary package: the source release is the tracked files
# (tools/source_release.sh), not whatever lies in the source folder.
set(CPACK_SOURCE_GENERATOR "")
if(CMAKE_CROSSCOMPILING)
  # The dependencies of a program for another machine, worked out at
  # packaging time from the program itself.
  set(CPACK_DICE_CROSS_READELF ${CMAKE_READELF})
  set(CPACK_DICE_PROGRAM ${CMAKE_CURRENT_BINARY_DIR}/dice)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package_depends.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
