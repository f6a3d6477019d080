# powerpc64le-linux-gnu (Debian ppc64el), run under qemu-ppc64le.
set(DICE_TARGET powerpc64le-linux-gnu)
set(DICE_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
