#!/usr/bin/env bash
# Builds QXAPIV01.dll (with its import library and .def file) and qxctl.exe for 32-bit and 64-bit
# Windows with Debian's MinGW-w64 compilers, and tests both builds: the export check on the build
# machine, then under Wine the library's service and card tests (their scripted reader on a COM port
# pair), the USB provider's test, and the C test host and qxctl.exe against the Linux qxsim, over UDP
# and over a Wine COM port mapped to qxsim's pseudo-terminal.
# Builds stay in build/windows/ and go through ccache, so that a second run only relinks. QXSIM: a qxsim
# already built, instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}
root=$PWD/build/windows
cache=()
if command -v ccache >/dev/null 2>&1; then
  cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The Linux qxsim the tests run against: QXSIM when given (scripts/test.sh passes its Release build's),
# otherwise built here.
qxsim=${QXSIM:-}
if [[ -z $qxsim ]]; then
  echo "== windows: the Linux qxsim the tests run against"
  cmake -S . -B "$root/host" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TOOL=OFF -DQX_BUILD_TESTS=OFF \
    -DQX_BUILD_BENCH=OFF -DQX_BUILD_CLI=OFF -DQX_BUILD_PCSC=OFF "${cache[@]}" >/dev/null
  cmake --build "$root/host" -j"$jobs" --target qxsim
  qxsim=$root/host/sim/qxsim
fi
[[ -x $qxsim ]] || { echo "test-windows: no qxsim at $qxsim" >&2; exit 1; }
qxsim=$(realpath "$qxsim")

# A prefix of our own, made once; without mono and gecko, whose installers would ask.
export WINEPREFIX=$root/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$root"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== windows: Wine prefix"
  timeout 300 wineboot -i
fi

for target in i686 x86_64; do
  echo "== windows: $target"
  cmake -S . -B "$root/$target" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
    -DQX_MINGW_TARGET="$target" -DCMAKE_BUILD_TYPE=Release -DQX_WERROR=ON "${cache[@]}" \
    -DQXSIM_PROGRAM="$qxsim" -DQX_WINE_PREFIX="$WINEPREFIX" >/dev/null
  cmake --build "$root/$target" -j"$jobs"
  (cd "$root/$target" && ctest --output-on-failure --timeout 300 -j"$jobs")
done
wineserver -w
echo "Windows builds passed."
