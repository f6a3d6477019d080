# aarch64-linux-gnu, run under qemu-user.
set(DICE_TARGET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
