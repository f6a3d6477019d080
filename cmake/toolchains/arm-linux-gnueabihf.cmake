# arm-linux-gnueabihf (Debian armhf), run under qemu-arm.
set(DICE_TARGET arm-linux-gnueabihf)
set(DICE_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
