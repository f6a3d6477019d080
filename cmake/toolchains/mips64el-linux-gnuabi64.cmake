# mips64el-linux-gnuabi64 (Debian mips64el), run under qemu-mips64el.
set(DICE_TARGET mips64el-linux-gnuabi64)
set(DICE_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
