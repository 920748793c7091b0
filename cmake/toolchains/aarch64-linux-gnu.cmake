# 64-bit ARM with Debian's cross compiler; programs run under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BWSHADE_TARGET_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${BWSHADE_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BWSHADE_TARGET_TRIPLE}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${BWSHADE_TARGET_TRIPLE})
