#!/usr/bin/env bash
# Installs the library into a scratch prefix exactly as a packager would, then builds the C example
# against it twice: through the CMake package and through pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TOOL=OFF -DQX_BUILD_TESTS=OFF \
  -DQX_BUILD_SIM=OFF -DQX_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" --prefix "$prefix" >/dev/null
libdir=$(ls -d "$prefix"/lib*/ | head -1)
test -f "$prefix/include/qxapi.h"
ls "$libdir"libQXAPIV01.so* >/dev/null
cmake -S tests/install -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
PKG_CONFIG_PATH="${libdir}pkgconfig" cc -o "$work/read_version_pc" examples/read_version.c \
  $(PKG_CONFIG_PATH="${libdir}pkgconfig" pkg-config --cflags --libs QXAPIV01)
LD_LIBRARY_PATH="$libdir" "$work/read_version_pc" COM99 >/dev/null 2>&1 || true
echo "install check: library, header, CMake package and pkg-config file work"
