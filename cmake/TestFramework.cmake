# GoogleTest for the test programs. A native build uses the system's; a cross build compiles
# Debian's GoogleTest sources with the cross compiler, as the system's libraries are for the
# build machine.
set(BWSHADE_TEST_DISCOVERY_TIMEOUT 60)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "The tests need GoogleTest, which was not found. Install it (Debian: "
                        "apt-get install libgtest-dev), or configure without the tests: "
                        "-DBWSHADE_BUILD_TESTS=OFF")
  endif()
  return()
endif()

set(BWSHADE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources that cross builds compile")
if(NOT EXISTS ${BWSHADE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "Cross-built tests compile GoogleTest's sources, which are not in "
                      "${BWSHADE_GOOGLETEST_SOURCE_DIR}. Install them (Debian: apt-get install "
                      "googletest), set BWSHADE_GOOGLETEST_SOURCE_DIR, or configure without the "
                      "tests: -DBWSHADE_BUILD_TESTS=OFF")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BWSHADE_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Listing a cross-built program's tests starts it under an emulator, and the first start under
# Wine creates its prefix, which takes longer than CTest's five seconds on a busy machine.
set(BWSHADE_TEST_DISCOVERY_TIMEOUT 300)
