#!/usr/bin/env bash
# Builds bwshade.dll and bmp2bw.exe with MinGW-w64 and runs every test under Wine: the unit tests,
# bmp2bw.exe on file names beyond any code page, and the DLL host under three ANSI code pages,
# which compares its output bytes with the native build's. Checks that the DLL exports
# BMP2BWShade alone, at ordinal 1, and that the DLL and bmp2bw.exe import only what Windows has.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/install-packages.sh googletest g++-mingw-w64-x86-64-posix wine wine64 locales

build=build-windows
dll=$build/bwshade.dll

check_exports() {
  local table ordinals names
  table=$(x86_64-w64-mingw32-objdump -p "$dll")
  ordinals=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$table" |
    sed -n 's/.*+base\[ *\([0-9]*\)\].*/\1/p')
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$table" |
    sed -n 's/^\s*\[ *[0-9]*\] //p')
  if [[ "$ordinals" != 1 || "$names" != BMP2BWShade ]]; then
    echo "$dll must export BMP2BWShade alone, at ordinal 1; it exports:" >&2
    printf 'ordinals: %s\nnames: %s\n' "$ordinals" "$names" >&2
    return 1
  fi
  echo "$dll exports BMP2BWShade alone, at ordinal 1"
}

# System DLLs that every Windows installs (KERNEL32 and the C runtime; SHELL32 for bmp2bw's wide
# command line); no MinGW runtime DLL.
check_imports() {
  local binary=$1 allowed=$2 imports foreign
  imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
  foreign=$(grep -viE "^($allowed|kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll\$" \
    <<<"$imports" || true)
  if [[ -n "$foreign" ]]; then
    echo "$binary imports DLLs that a host may not have:" $foreign >&2
    return 1
  fi
  echo "$binary imports only" $imports
}

# Ends the wineserver of the build's prefix and any of Wine's own services that outlive it.
stop_wine() {
  local prefix=$PWD/$build/wineprefix environ
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  for environ in /proc/[0-9]*/environ; do
    if grep -qszxF "WINEPREFIX=$prefix" "$environ"; then
      kill "$(basename "$(dirname "$environ")")" 2>/dev/null || true
    fi
  done
}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBWSHADE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
cmake --build "$build" -j"$(nproc)"
check_exports
check_imports "$dll" kernel32
check_imports "$build/bmp2bw.exe" shell32
trap stop_wine EXIT
# A Wine process that dies while starting, on a loaded machine, prints nothing and fails; such a
# test is run once more, and a test that fails twice fails the job.
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --repeat until-pass:2
