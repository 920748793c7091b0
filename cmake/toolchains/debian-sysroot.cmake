# Shared by the toolchain files: Debian keeps each cross target's headers and libraries under
# /usr/<triple>. Libraries, headers and packages are looked for there only, programs on the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BWSHADE_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
