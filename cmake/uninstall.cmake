# cmake --build <build> --target uninstall: removes every file of the last
# install (install_manifest.txt), then the folders that the installs
# created, deepest first, each only if it is empty and, outside a staging
# folder, no package of the system has taken it as its own since (fish's
# /etc/fish/completions, once fish is installed). The manifest names its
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

# Sets the variable to the package that owns the folder, by the package
# managers of the system (dpkg's, rpm's), or to nothing.
function(dice_folder_owner variable folder)
  set(owner "")
  find_program(DICE_DPKG_QUERY dpkg-query)
  find_program(DICE_RPM rpm)
  if(DICE_DPKG_QUERY)
    # An absolute path without wildcards is matched exactly.
    execute_process(COMMAND "${DICE_DPKG_QUERY}" -S "${folder}" RESULT_VARIABLE notOwned
                    OUTPUT_VARIABLE found ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT notOwned)
      string(REGEX REPLACE ":.*" "" owner "${found}")
    endif()
  endif()
  if(owner STREQUAL "" AND DICE_RPM)
    execute_process(COMMAND "${DICE_RPM}" -qf "${folder}" RESULT_VARIABLE notOwned
                    OUTPUT_VARIABLE found ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT notOwned)
      set(owner "${found}")
    endif()
  endif()
  set(${variable} "${owner}" PARENT_SCOPE)
endfunction()

if(EXISTS "${DICE_NEW_DIRECTORIES}")
  file(STRINGS "${DICE_NEW_DIRECTORIES}" directories)
  # A folder sorts before the folders inside it.
  list(SORT directories)
  list(REVERSE directories)
  foreach(directory IN LISTS directories)
    set(owner "")
    if("$ENV{DESTDIR}" STREQUAL "")
      dice_folder_owner(owner "${directory}")
    endif()
    if(NOT owner STREQUAL "")
      message(STATUS "Keeping: ${directory}/, which the package ${owner} owns")
    elseif(IS_DIRECTORY "${directory}")
      # rmdir removes a folder only when it is empty.
      execute_process(COMMAND rmdir "${directory}" RESULT_VARIABLE notEmpty ERROR_QUIET)
      if(NOT notEmpty)
        message(STATUS "Removing: ${directory}/")
      endif()
    endif()
  endforeach()
  file(REMOVE "${DICE_NEW_DIRECTORIES}")
endif()
