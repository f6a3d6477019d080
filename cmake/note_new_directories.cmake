# Run by the install before the first file is copied: adds the folders that
# the install is about to create (DICE_INSTALL_DESTINATIONS and any parents
# that do not exist yet, the staging folder DESTDIR and its own parents
# among them) to the list in DICE_NEW_DIRECTORIES, so that the uninstall
# removes them and no folder that was there before. Each is named as it is
# created, DESTDIR and all.
set(newDirectories "")
if(EXISTS "${DICE_NEW_DIRECTORIES}")
  file(STRINGS "${DICE_NEW_DIRECTORIES}" newDirectories)
endif()
foreach(destination IN LISTS DICE_INSTALL_DESTINATIONS)
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  set(directory "$ENV{DESTDIR}${destination}")
  # Up to the first folder that is there: the root at the latest, or the
  # first part of a relative DESTDIR.
  while(NOT EXISTS "${directory}")
    list(APPEND newDirectories "${directory}")
    get_filename_component(parent "${directory}" DIRECTORY)
    if(parent STREQUAL "" OR parent STREQUAL directory)
      break()
    endif()
    set(directory "${parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES newDirectories)
list(JOIN newDirectories "\n" text)
file(WRITE "${DICE_NEW_DIRECTORIES}" "${text}\n")
