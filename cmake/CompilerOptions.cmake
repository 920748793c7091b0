# Compile options shared by every target of the project.
#
# Results must be bit-identical on every compiler and target, so floating-point expressions are
# never contracted into fused multiply-adds. The targets (x86-64 SSE2, ARM VFP and AArch64) have
# no excess precision, and the fast-math family of options is never used.
option(BWSHADE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(bwshade_set_compile_options target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /fp:strict)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion
    -ffp-contract=off
    # Hot row loops of a few instructions run at half speed where one straddles a 64-byte
    # boundary, which a change anywhere in the library may bring about.
    -falign-loops=64)
  if(BWSHADE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
