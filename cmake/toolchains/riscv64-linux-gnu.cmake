# riscv64-linux-gnu (Debian riscv64), run under qemu-riscv64.
set(DICE_TARGET riscv64-linux-gnu)
set(DICE_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
