# cmake --build <build> --target uninstall: removes every file of the last
# install (install_manifest.txt), then the folders that the installs
# created, deepest first, each only if it is empty. The manifest names its
# files without DESTDIR, so a staged install is uninstalled with the same
# DESTDIR; the folders are named as they were created.
if(NOT EXISTS "${DICE_INSTALL_MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${DICE_INSTALL_MANIFEST} is missing")
endif()
file(STRINGS "${DICE_INSTALL_MANIFEST}" files)
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

if(EXISTS "${DICE_NEW_DIRECTORIES}")
  file(STRINGS "${DICE_NEW_DIRECTORIES}" directories)
  # A folder sorts before the folders inside it.
  list(SORT directories)
  list(REVERSE directories)
  foreach(directory IN LISTS directories)
    if(IS_DIRECTORY "${directory}")
      # rmdir removes a folder only when it is empty.
      execute_process(COMMAND rmdir "${directory}" RESULT_VARIABLE notEmpty ERROR_QUIET)
      if(NOT notEmpty)
        message(STATUS "Removing: ${directory}/")
      endif()
    endif()
  endforeach()
  file(REMOVE "${DICE_NEW_DIRECTORIES}")
endif()
