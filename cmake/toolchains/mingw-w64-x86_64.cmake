# 64-bit Windows with Debian's MinGW-w64 cross compiler (POSIX thread model); programs run
# under Wine, in a prefix of the build folder's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BWSHADE_TARGET_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${BWSHADE_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BWSHADE_TARGET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BWSHADE_TARGET_TRIPLE}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sysroot.cmake)

# Programs carry their C++ runtime, so that Wine needs no MinGW DLLs to start them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-with-wine.sh
    ${CMAKE_BINARY_DIR}/wineprefix)
