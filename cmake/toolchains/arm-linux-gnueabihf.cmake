# 32-bit ARM (hard-float VFP) with Debian's cross compiler; programs run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BWSHADE_TARGET_TRIPLE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER ${BWSHADE_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BWSHADE_TARGET_TRIPLE}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${BWSHADE_TARGET_TRIPLE})
