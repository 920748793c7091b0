# Installs the built project into a fresh prefix and uses it from outside, with that prefix alone:
# the consumer project makes a picture through the module, converts it through the export from C
# and checks it through the module again; then the shipped sample is converted by the installed
# bmp2bw, by the consumer, by the example hosts (C, C++, Python), all to the same bytes.
# Run with cmake -P and -D BUILD_DIR, CONSUMER_SOURCE, EXAMPLES_SOURCE, WORK_DIR, CONFIG,
# GENERATOR, CXX_COMPILER and (optionally) PYTHON.
foreach(variable BUILD_DIR CONSUMER_SOURCE EXAMPLES_SOURCE WORK_DIR CONFIG GENERATOR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed with ${result}: ${command}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(consumer ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
foreach(header bwshade.h image.h)
  if(NOT EXISTS ${prefix}/include/bwshade/${header})
    message(FATAL_ERROR "bwshade/${header} is not installed")
  endif()
endforeach()

# Only the prefix may supply the package: no registry, no build tree.
set(compiler_options)
if(CXX_COMPILER)
  list(APPEND compiler_options -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
function(build_against_prefix source binary)
  run(${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
      -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      ${compiler_options})
  file(STRINGS ${binary}/CMakeCache.txt package_dir REGEX "^bwshade_DIR:")
  string(FIND "${package_dir}" "${prefix}/" at)
  if(NOT at GREATER -1)
    message(FATAL_ERROR "the package was not taken from the install prefix: ${package_dir}")
  endif()
  run(${CMAKE_COMMAND} --build ${binary} --config ${CONFIG})
endfunction()

set(consumer ${WORK_DIR}/consumer)
build_against_prefix(${CONSUMER_SOURCE} ${consumer})
run(${consumer}/picture_from_cpp make ${WORK_DIR}/yellow.bmp)
run(${consumer}/shade_from_c ${WORK_DIR}/yellow.bmp ${WORK_DIR}/shaded.bmp)
run(${consumer}/picture_from_cpp check ${WORK_DIR}/shaded.bmp)

set(examples ${WORK_DIR}/examples)
build_against_prefix(${EXAMPLES_SOURCE} ${examples})
set(sample ${EXAMPLES_SOURCE}/sample.bmp)
run(${consumer}/shade_from_c ${sample} ${WORK_DIR}/sample-consumer.bmp)
set(outputs sample-consumer.bmp)
if(EXISTS ${prefix}/bin/bmp2bw)
  run(${prefix}/bin/bmp2bw ${sample} ${WORK_DIR}/sample-bmp2bw.bmp)
  list(APPEND outputs sample-bmp2bw.bmp)
endif()
run(${examples}/host_c ${sample} ${WORK_DIR}/sample-c.bmp)
run(${examples}/host_cpp ${sample} ${WORK_DIR}/sample-cpp.bmp)
run(${examples}/convert_rows ${sample} ${WORK_DIR}/sample-rows.bmp)
list(APPEND outputs sample-c.bmp sample-cpp.bmp)
if(PYTHON)
  file(GLOB library ${prefix}/lib*/libbwshade.so)
  run(${PYTHON} ${EXAMPLES_SOURCE}/host.py ${sample} ${WORK_DIR}/sample-py.bmp ${library})
  list(APPEND outputs sample-py.bmp)
endif()

# The pkg-config files are beside the CMake package; a host built with their flags alone
# converts the sample as the others do. The licence, and with bmp2bw its man page, are installed.
file(GLOB pkgconfig_dir ${prefix}/lib*/pkgconfig)
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(PKG_CONFIG AND CXX_COMPILER)
  set(ENV{PKG_CONFIG_PATH} ${pkgconfig_dir})
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs bwshade bwshade-image
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find bwshade in ${pkgconfig_dir}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  get_filename_component(library_dir ${pkgconfig_dir} DIRECTORY)
  run(${CXX_COMPILER} -std=c++17 ${EXAMPLES_SOURCE}/host.cpp ${flags} -Wl,-rpath,${library_dir}
      -o ${WORK_DIR}/host_pkgconfig)
  run(${WORK_DIR}/host_pkgconfig ${sample} ${WORK_DIR}/sample-pkgconfig.bmp)
  list(APPEND outputs sample-pkgconfig.bmp)
endif()
set(installed_documents share/doc/bwshade/LICENSE)
if(EXISTS ${prefix}/bin/bmp2bw)
  list(APPEND installed_documents share/man/man1/bmp2bw.1)
endif()
foreach(document IN LISTS installed_documents)
  if(NOT EXISTS ${prefix}/${document})
    message(FATAL_ERROR "${document} is not installed")
  endif()
endforeach()

file(READ ${sample} original HEX)
file(READ ${WORK_DIR}/sample-consumer.bmp expected HEX)
if(expected STREQUAL original OR expected STREQUAL "")
  message(FATAL_ERROR "the sample was not converted")
endif()
foreach(output IN LISTS outputs)
  file(READ ${WORK_DIR}/${output} content HEX)
  if(NOT content STREQUAL expected)
    message(FATAL_ERROR "${output} differs from sample-consumer.bmp")
  endif()
endforeach()
