# s390x-linux-gnu (Debian s390x), run under qemu-s390x.
set(DICE_TARGET s390x-linux-gnu)
set(DICE_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
