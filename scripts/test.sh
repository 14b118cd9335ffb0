#!/usr/bin/env bash
# Sets everything up and runs every test: the format check and the layer check (who includes whom);
# the Release build the README documents (GCC, warnings as errors) with the whole suite, clang-tidy over
# its sources, the install check and the Debian packages built from it; one clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the whole suite again and smoke-runs every
# fuzz target; the concurrency tests under ThreadSanitizer; the Windows DLLs under Wine. Every
# configuration compiles through ccache; each stage's time is printed as it ends and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}  # QX_JOBS: fewer jobs on a shared machine
# Test programs at once: most of a test's time is spent waiting on a link or a timer, so three per job
# up to 16 (QX_TEST_JOBS to choose).
test_jobs=${QX_TEST_JOBS:-$((jobs * 3 < 16 ? jobs * 3 : (jobs > 16 ? jobs : 16)))}
export QT_QPA_PLATFORM=offscreen

# ccache: one cache for all configurations and runs (the user's, ~/.cache/ccache unless configured), paths
# taken relative to the checkout so that a clone in another folder hits the same entries. The launcher
# variables also reach the builds the other scripts configure.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=1
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
# The workbench tests share a precompiled header, which ccache caches with these.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
echo "ccache: $(ccache -k cache_dir)"
ccache -z >/dev/null

stage_name="" stage_start=0 run_start=$SECONDS summary=""
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
end_stage() {
  [[ -n $stage_name ]] || return 0
  local took=$((SECONDS - stage_start))
  echo "-- $stage_name: $(minutes "$took")"
  summary+=$(printf '%8s  %s' "$(minutes "$took")" "$stage_name")$'\n'
  stage_name=""
}
stage() { end_stage; stage_name=$1; stage_start=$SECONDS; echo "== $1"; }

run_suite() {  # build dir, ctest args, build target ("" = all), cmake args...
  local dir=$1; shift
  local ctest_args=$1; shift
  local target=$1; shift
  cmake -S . -B "$dir" -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" ${target:+--target "$target"}
  # shellcheck disable=SC2086
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j"$test_jobs" $ctest_args)
}

# Runs every fuzz target in a build folder for a few seconds, as many at a time as there are jobs; any
# crash, leak or input that takes over 25 s fails the stage.
fuzz_smoke() {  # build dir
  local dir=$1
  local fuzzers=("$dir"/fuzz/*_fuzz)
  [[ -x ${fuzzers[0]} ]] || { echo "no fuzz targets in $dir/fuzz" >&2; return 1; }
  # shellcheck disable=SC2016
  printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c '
    log=$1.log
    if timeout 120 "$1" -max_total_time=10 -timeout=25 -print_final_stats=0 -artifact_prefix="${1%/*}/" \
      >"$log" 2>&1; then
      echo "-- ${1##*/}: $(tail -1 "$log")"
    else
      echo "-- ${1##*/} FAILED:"; tail -40 "$log"; exit 1
    fi' _ {}
}

stage "format and layer checks"
scripts/check-format.sh
scripts/check-layers.py

stage "release build and suite"
run_suite build/ci-release "" "" -DCMAKE_BUILD_TYPE=Release -DQX_WERROR=ON -DQX_REQUIRE_PYTEST=ON
stage "clang-tidy"
# On the Release build's compile commands; files that passed unchanged before are not checked again.
QX_TIDY_BUILD=build/ci-release scripts/check-tidy.sh
stage "install check"
scripts/check-install.sh build/ci-release
stage "packages"
scripts/package.sh build/ci-release

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: the clang build and the fuzz targets are required" >&2
  exit 1
fi
stage "clang address,undefined build and suite, fuzz targets"
# -O1: about the compile time of an unoptimised build, and fast enough for the whole suite; line tables
# are all the debug information a sanitizer's report needs. The fuzz targets link the same instrumented
# objects the suite tests.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/ci-clang-asan "" "" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" \
  -DQX_SANITIZE=address,undefined -DQX_FUZZ=ON -DQX_BUILD_BENCH=OFF
stage "fuzz smoke"
fuzz_smoke build/ci-clang-asan

stage "thread (concurrency tests)"
# Each file compiled alone here, not in batches: the check that the library's and the virtual reader's
# files include what they use.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build/ci-tsan "-L concurrency" concurrency_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQX_SANITIZE=thread -DQX_BUILD_TOOL=OFF -DQX_BUILD_BENCH=OFF -DQX_UNITY_BUILD=OFF
stage "windows: both DLLs under Wine"; QXSIM=build/ci-release/sim/qxsim scripts/test-windows.sh
end_stage

echo "== stage times ($jobs jobs)"
printf '%s' "$summary"
printf '%8s  %s\n' "$(minutes $((SECONDS - run_start)))" "total"
ccache -s | grep -Ei '^ *(hits|misses|cacheable|direct|preprocessed)' || true
echo "All test suites passed."
