# Optional sanitizer instrumentation of every target, for the hostile-input CI jobs.
#
# BWSHADE_SANITIZE takes the -fsanitize list, for example "address,undefined". A report always
# aborts the run (-fno-sanitize-recover=all), so a test that merely prints a finding still fails.
set(BWSHADE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined (GCC or Clang)")

if(BWSHADE_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "BWSHADE_SANITIZE needs GCC or Clang")
  endif()
  add_compile_options(-fsanitize=${BWSHADE_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${BWSHADE_SANITIZE})
endif()

# Fuzz builds trace coverage in the library too, not only in the fuzz targets.
if(BWSHADE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BWSHADE_BUILD_FUZZERS needs Clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
