# powerpc-linux-gnu (Debian powerpc), run under qemu-ppc.
set(DICE_TARGET powerpc-linux-gnu)
set(DICE_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
