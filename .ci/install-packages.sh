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
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
