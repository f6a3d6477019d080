# mipsel-linux-gnu (Debian mipsel), run under qemu-mipsel.
set(DICE_TARGET mipsel-linux-gnu)
set(DICE_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
