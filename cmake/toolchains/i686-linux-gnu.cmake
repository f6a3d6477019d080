# i686-linux-gnu (Debian i386), run under qemu-i386.
set(DICE_TARGET i686-linux-gnu)
set(DICE_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
