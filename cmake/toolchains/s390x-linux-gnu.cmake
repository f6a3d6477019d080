# s390x-linux-gnu, run under qemu-user.
set(DICE_TARGET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
