#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need, only those that are missing; further
# packages may be named as arguments.
set -euo pipefail
packages=(cmake ninja-build g++ clang-format libgtest-dev libstb-dev python3 python3-pil imagemagick
  valgrind clang-14 libclang-rt-14-dev pkgconf parallel "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Through sudo for a user who is not root, so that the README's first command works as it is.
as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}
if ((${#missing[@]})); then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
