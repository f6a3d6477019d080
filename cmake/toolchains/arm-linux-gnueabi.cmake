# arm-linux-gnueabi (Debian armel), run under qemu-arm.
set(DICE_TARGET arm-linux-gnueabi)
set(DICE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
