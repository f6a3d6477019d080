# aarch64-linux-gnu (Debian arm64), run under qemu-aarch64.
set(DICE_TARGET aarch64-linux-gnu)
set(DICE_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
