#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the concurrency tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

run_suite() {  # build dir, ctest args, build target ("" = all), cmake args...
  local dir=$1; shift
  local ctest_args=$1; shift
  local target=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" ${target:+--target "$target"}
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j"$jobs" $ctest_args)
}

echo "== format check"
scripts/check-format.sh
echo "== install check"
scripts/check-install.sh
echo "== normal build"
run_suite build/ci-normal "" "" -DQX_WERROR=ON
echo "== address,undefined"
# Unoptimised: half the compile time of an optimised sanitizer build, and no access optimised away.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/ci-asan "" "" -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=address,undefined -DQX_BUILD_BENCH=OFF
echo "== thread (concurrency tests)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build/ci-tsan "-L concurrency" concurrency_tests -DQX_SANITIZE=thread -DQX_BUILD_TOOL=OFF -DQX_BUILD_BENCH=OFF

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz smoke run"
  cmake -S . -B build/ci-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQX_FUZZ=ON \
    -DQX_BUILD_TOOL=OFF -DQX_BUILD_SIM=OFF -DQX_BUILD_BENCH=OFF >/dev/null
  cmake --build build/ci-fuzz --target reply_fuzz sim_request_fuzz sim_config_fuzz sim_control_fuzz -j"$jobs"
  for fuzzer in reply_fuzz sim_request_fuzz sim_config_fuzz sim_control_fuzz; do
    build/ci-fuzz/fuzz/$fuzzer -max_total_time=10 -print_final_stats=0 2>&1 | tail -1
  done
fi
echo "All test suites passed."
