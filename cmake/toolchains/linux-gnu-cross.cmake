# Cross-building for another Linux machine with Debian's cross compilers
# (g++-<target>, libc6-dev-<arch>-cross), whose programs run under
# qemu-user: CTest starts the test programs through it, and they start dice
# through it in turn. Included by the toolchain file of each target, which
# sets DICE_TARGET to the target's triple and DICE_QEMU to the emulator
# that runs its programs.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${DICE_TARGET}")
# GCC's cross compiler, unless clang is asked for (-DCMAKE_CXX_COMPILER=
# clang++), which then builds for the target with GCC's cross libraries. The
# C compiler is GoogleTest's, which is built here for the target.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${DICE_TARGET}-g++)
endif()
if(CMAKE_CXX_COMPILER MATCHES "clang")
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_C_COMPILER_TARGET ${DICE_TARGET})
  set(CMAKE_CXX_COMPILER_TARGET ${DICE_TARGET})
else()
  set(CMAKE_C_COMPILER ${DICE_TARGET}-gcc)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${DICE_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${DICE_QEMU} -L /usr/${DICE_TARGET})
