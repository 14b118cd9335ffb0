#!/usr/bin/env bash
# Sets everything up and runs every test: the format check; the Release build the README documents
# (GCC, warnings as errors) with the whole suite, the install check and the Debian packages built from
# it; one clang build under AddressSanitizer and UndefinedBehaviorSanitizer that runs the whole suite
# again and smoke-runs every fuzz target; then the concurrency tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}  # QX_JOBS: fewer jobs on a shared machine
export QT_QPA_PLATFORM=offscreen

run_suite() {  # build dir, ctest args, build target ("" = all), cmake args...
  local dir=$1; shift
  local ctest_args=$1; shift
  local target=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" ${target:+--target "$target"}
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j"$jobs" $ctest_args)
}

echo "== format check"
scripts/check-format.sh
echo "== release build"
run_suite build/ci-release "" "" -DCMAKE_BUILD_TYPE=Release -DQX_WERROR=ON
echo "== install check"
scripts/check-install.sh build/ci-release
echo "== packages"
scripts/package.sh build/ci-release

if command -v clang++ >/dev/null 2>&1; then
  echo "== clang, address,undefined, fuzz targets"
  # -O1: about the compile time of an unoptimised build, and fast enough for the whole suite.
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/ci-clang-asan "" "" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    -DQX_SANITIZE=address,undefined -DQX_FUZZ=ON -DQX_BUILD_BENCH=OFF
  for fuzzer in build/ci-clang-asan/fuzz/*_fuzz; do
    echo "-- ${fuzzer##*/}"
    "$fuzzer" -max_total_time=10 -print_final_stats=0 2>&1 | tail -1
  done
else
  echo "clang++ not found: the clang build and the fuzz targets are required" >&2
  exit 1
fi

echo "== thread (concurrency tests)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build/ci-tsan "-L concurrency" concurrency_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQX_SANITIZE=thread -DQX_BUILD_TOOL=OFF -DQX_BUILD_BENCH=OFF
scripts/test-windows.sh  # both Windows DLLs and qxctl.exe, tested under Wine
echo "All test suites passed."
