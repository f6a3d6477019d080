# Run by the install before the first file is copied: adds the folders that
# the install is about to create (DICE_INSTALL_DESTINATIONS and any parents
# that do not exist yet) to the list in DICE_NEW_DIRECTORIES, so that the
# uninstall removes them and no folder that was there before.
set(newDirectories "")
if(EXISTS "${DICE_NEW_DIRECTORIES}")
  file(STRINGS "${DICE_NEW_DIRECTORIES}" newDirectories)
endif()
foreach(destination IN LISTS DICE_INSTALL_DESTINATIONS)
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  # Named without DESTDIR, as the install's manifest names its files.
  set(directory "${destination}")
  while(NOT EXISTS "$ENV{DESTDIR}${directory}")
    list(APPEND newDirectories "${directory}")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES newDirectories)
list(JOIN newDirectories "\n" text)
file(WRITE "${DICE_NEW_DIRECTORIES}" "${text}\n")
