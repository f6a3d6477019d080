# Cross-building for another Linux machine with Debian's cross compilers
# (g++-<target>, libc6-dev-<arch>-cross), whose programs run under
# qemu-user: CTest starts the test programs through it, and they start dice
# through it in turn. Included by the toolchain file of each target, which
# sets DICE_TARGET to the target's triple.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${DICE_TARGET}")
set(CMAKE_C_COMPILER ${DICE_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${DICE_TARGET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${DICE_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-i386 runs i686 programs; the others are named after the processor.
string(REPLACE "i686" "i386" qemuMachine "${CMAKE_SYSTEM_PROCESSOR}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemuMachine} -L /usr/${DICE_TARGET})
