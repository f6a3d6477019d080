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
  # clang's name says nothing of the target, so CMake would take LLVM's
  # tools where they are installed and the host's binutils where they are
  # not, which cannot read the target's objects (the install's objcopy
  # failed so). The target's binutils come with its GCC.
  foreach(tool AR RANLIB STRIP NM OBJCOPY OBJDUMP READELF)
    string(TOLOWER ${tool} name)
    set(CMAKE_${tool} /usr/bin/${DICE_TARGET}-${name} CACHE FILEPATH "")
  endforeach()
else()
  set(CMAKE_C_COMPILER ${DICE_TARGET}-gcc)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${DICE_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${DICE_QEMU} -L /usr/${DICE_TARGET})
