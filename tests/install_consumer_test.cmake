# Installs the built project into a fresh prefix, builds the outside consumer against that prefix
# alone, and runs it: a picture made through the module, converted through the export from C, and
# checked through the module again.
# Run with cmake -P and -D BUILD_DIR, CONSUMER_SOURCE, WORK_DIR, CONFIG, GENERATOR, CXX_COMPILER.
foreach(variable BUILD_DIR CONSUMER_SOURCE WORK_DIR CONFIG GENERATOR)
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
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${consumer} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    ${compiler_options})
file(STRINGS ${consumer}/CMakeCache.txt package_dir REGEX "^bwshade_DIR:")
string(FIND "${package_dir}" "${prefix}/" at)
if(NOT at GREATER -1)
  message(FATAL_ERROR "the package was not taken from the install prefix: ${package_dir}")
endif()
run(${CMAKE_COMMAND} --build ${consumer} --config ${CONFIG})

run(${consumer}/picture_from_cpp make ${WORK_DIR}/yellow.bmp)
run(${consumer}/shade_from_c ${WORK_DIR}/yellow.bmp ${WORK_DIR}/shaded.bmp)
run(${consumer}/picture_from_cpp check ${WORK_DIR}/shaded.bmp)
