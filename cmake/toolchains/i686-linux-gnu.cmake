# i686-linux-gnu, run under qemu-user.
set(DICE_TARGET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
