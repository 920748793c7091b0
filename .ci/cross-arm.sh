#!/usr/bin/env bash
# Builds for 32-bit ARM (hard-float) and 64-bit ARM and runs every test under qemu, including the
# comparison of output bytes with the native build's. Checks first that the compiled library
# holds no fused multiply-add instruction: one would mean that the compiler contracted a double
# expression, which moves results across the shade threshold.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-packages.sh googletest qemu-user g++-arm-linux-gnueabihf g++-aarch64-linux-gnu

# Fused multiply-adds of AArch64 and of VFPv4/NEON. VFP's chained VMLA is not among them: it
# rounds the product before the add, as the separate instructions do.
multiply_add='\s(fn?m(add|sub)|fml[as]|vfn?m[as]\.f(32|64))\s'

check_no_multiply_add() {
  local triple=$1 library=$2 found
  found=$("$triple-objdump" -d "$library" | grep -E "$multiply_add" || true)
  if [[ -n "$found" ]]; then
    echo "$library holds fused multiply-add instructions:" >&2
    echo "$found" >&2
    return 1
  fi
  echo "$library holds no fused multiply-add instruction"
}

for triple in arm-linux-gnueabihf aarch64-linux-gnu; do
  build=build-$triple
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBWSHADE_WARNINGS_AS_ERRORS=ON \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake"
  cmake --build "$build" -j"$(nproc)"
  check_no_multiply_add "$triple" "$build/libbwshade.so"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
done
