# Builds shade_outputs for the build machine and runs it: the native build's outputs for every
# picture under INPUT_DIR land in OUTPUT_DIR, for the cross-built targets to match.
#   cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DGENERATOR=... -DINPUT_DIR=... -DOUTPUT_DIR=... -P
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

# The cross compiler must not leak into the native build.
unset(ENV{CC})
unset(ENV{CXX})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
    -DBWSHADE_BUILD_TESTS=ON -DBWSHADE_BUILD_TOOLS=OFF)
run(${CMAKE_COMMAND} --build ${BINARY_DIR} --target shade_outputs)

file(REMOVE_RECURSE ${OUTPUT_DIR})
run(${BINARY_DIR}/tests/targets/shade_outputs ${INPUT_DIR} ${OUTPUT_DIR})
