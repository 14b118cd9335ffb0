#!/usr/bin/env bash
# Installs the kit into a scratch prefix exactly as a packager would, checks what lands there, builds
# the C example against it twice (through the CMake package and through pkg-config) and runs both,
# and the installed qxsim, against a virtual reader; any failure fails the check.
#   scripts/check-install.sh [BUILD_DIR]   install from a configured and built tree, or build one
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}
prefix=$(mktemp -d)
work=$(mktemp -d)
sim_pid=""
cleanup() {
  if [[ -n $sim_pid ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$prefix" "$work"
}
trap cleanup EXIT
fail() { echo "install check: $*" >&2; exit 1; }

build=${1:-}
if [[ -z $build ]]; then
  build=$work/build
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TOOL=OFF -DQX_BUILD_TESTS=OFF \
    -DQX_BUILD_SIM=ON -DQX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$jobs" >/dev/null
fi
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(ls -d "$prefix"/lib*/ | head -1)
test -f "$prefix/include/qxapi.h" || fail "no include/qxapi.h"
ls "$libdir"libQXAPIV01.so* >/dev/null || fail "no libQXAPIV01.so"
test -x "$prefix/bin/qxsim" || fail "no bin/qxsim"
test -f "$prefix/lib/udev/rules.d/70-qxapi-readers.rules" || fail "no udev rule"

# The installed programs find the library without LD_LIBRARY_PATH or ldconfig.
readelf -d "$prefix/bin/qxsim" | grep -q 'RUNPATH.*\$ORIGIN' || fail "bin/qxsim has no RUNPATH to the library"

cmake -S tests/install -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
PKG_CONFIG_PATH="${libdir}pkgconfig" cc -o "$work/read_version_pc" examples/read_version.c \
  $(PKG_CONFIG_PATH="${libdir}pkgconfig" pkg-config --cflags --libs QXAPIV01)

# A virtual reader from the installed qxsim; its first output line is the pty's device.
"$prefix/bin/qxsim" --serial-link "$work/com1" --config sim/examples/desk.json --no-stdin \
  >"$work/qxsim.out" 2>"$work/qxsim.err" &
sim_pid=$!
for _ in $(seq 100); do
  [[ -s $work/qxsim.out ]] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$work/qxsim.err" >&2; fail "installed qxsim did not start"; }
  sleep 0.05
done
slave=$(head -n 1 "$work/qxsim.out")
[[ -n $slave ]] || fail "qxsim printed no device path"

run_host() {  # name, program, environment...
  local name=$1 program=$2; shift 2
  local out
  out=$(env QXAPI_COM1="$slave" "$@" "$program" COM1 2>&1) || fail "$name host failed: $out"
  grep -q '^reader: ' <<<"$out" || fail "$name host printed no reader version: $out"
}
run_host "CMake package" "$work/consumer/read_version"
# A pkg-config build carries no RUNPATH: outside a system folder the loader needs the library path.
run_host "pkg-config" "$work/read_version_pc" LD_LIBRARY_PATH="$libdir"
echo "install check: library, header, qxsim, udev rule, CMake package and pkg-config file work"
