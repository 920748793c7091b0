#!/usr/bin/env bash
# Checks that a shared library defines exactly one dynamic symbol, the function BMP2BWShade.
# Usage: check_exports.sh LIBRARY [NM]
set -euo pipefail
library=$1
nm_tool=${2:-nm}
# POSIX format: name, type, value, size; a version suffix (name@VERSION) is not part of the name.
symbols=$("$nm_tool" -D --defined-only --format=posix "$library" | awk '{ sub(/@.*/, "", $1); print $1, $2 }' | sort -u)
if [[ "$symbols" != "BMP2BWShade T" ]]; then
  echo "$library: expected only the function BMP2BWShade among its defined dynamic symbols, found:" >&2
  printf '%s\n' "${symbols:-(none)}" >&2
  exit 1
fi
