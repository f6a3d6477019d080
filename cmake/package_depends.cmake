# Read by cpack. A package built for another machine cannot have its
# dependencies found by dpkg-shlibdeps, which looks at this machine's C
# library: the program needs only the C library, so it depends on the
# version that brought the newest of the symbol versions it uses.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DICE_CROSS_READELF)
  execute_process(COMMAND ${CPACK_DICE_CROSS_READELF} --version-info ${CPACK_DICE_PROGRAM}
                  OUTPUT_VARIABLE versionInfo COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" symbolVersions "${versionInfo}")
  set(newest 0)
  foreach(symbolVersion IN LISTS symbolVersions)
    string(REPLACE "GLIBC_" "" version "${symbolVersion}")
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
