# Builds bmp2bw for the build machine and converts every picture of INPUT_DIR into OUTPUT_DIR:
# the bytes that a cross-built target must write for the same pictures.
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
    -DBWSHADE_BUILD_TESTS=OFF)
run(${CMAKE_COMMAND} --build ${BINARY_DIR} --target bmp2bw)

file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(GLOB inputs ${INPUT_DIR}/*.bmp)
run(${BINARY_DIR}/tools/bmp2bw -o ${OUTPUT_DIR} ${inputs})
