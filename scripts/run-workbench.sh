#!/usr/bin/env bash
# Starts the workbench against the virtual reader: builds QXReader and qxsim
# when needed, serves a reader with a MIFARE 1K card on a pseudo-terminal,
# maps COM1 to it and starts QXReader, which opens COM1 when its window
# appears.
#
#   scripts/run-workbench.sh                 # interactive (needs a display)
#   scripts/run-workbench.sh --screenshot F  # headless (Xvfb when there is no display): save the window to F
#   scripts/run-workbench.sh --page NAME     # start on the page NAME (an objectName such as TabEvaluation)
#
# With --screenshot, a page that --page names but the workbench hides (tsPloverFingerprint,
# TabMifare4) is shown for the picture, and a dialog that QXREADER_SCREENSHOT_CLICKS opens is drawn
# over the window.
#
# Environment: QX_BUILD_DIR (default build-workbench in the checkout), QX_JOBS (parallel
# compile jobs, default: all processors), QXREADER_HOME (default: a fresh folder, so the
# defaults apply: COM1, 115200 baud), QXSIM_CONFIG (default sim/examples/desk.json).
set -euo pipefail

usage() { sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0"; }
die() { echo "run-workbench: $*" >&2; exit 2; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QX_BUILD_DIR:-$root/build-workbench}
config=${QXSIM_CONFIG:-$root/sim/examples/desk.json}
jobs=${QX_JOBS:-$(nproc 2>/dev/null || echo 4)}
screenshot=""
page=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --screenshot)
      [[ $# -ge 2 && -n $2 && $2 != --* ]] || die "--screenshot needs a file name (--screenshot shot.png)"
      screenshot=$(realpath -m "$2"); shift 2 ;;
    --page)
      [[ $# -ge 2 && -n $2 && $2 != --* ]] || die "--page needs a page name (--page TabEvaluation)"
      page=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done
if [[ -z $screenshot && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && ${QT_QPA_PLATFORM:-} != offscreen ]]; then
  die "no display: use --screenshot FILE (runs the workbench under Xvfb and saves its window)"
fi

# Packages first (a no-op when everything is there), then the build (incremental: quick when nothing changed).
"$root/scripts/install-deps.sh"
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "run-workbench: first build in $build (a few minutes)"
  cmake -S "$root" -B "$build" -DQX_BUILD_TOOL=ON -DQX_BUILD_SIM=ON -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF >/dev/null
fi
# Progress lines only ("[ 42%] Building ..."); errors and warnings still show in full.
set +e
cmake --build "$build" --target QXReader qxsim -j"$jobs" | grep --line-buffered -E '^\[ *[0-9]+%\] (Building|Linking)'
built=${PIPESTATUS[0]}
set -e
[[ $built -eq 0 ]] || die "build failed"
qxreader=$build/tool/QXReader
qxsim=$build/sim/qxsim
[[ -x $qxreader && -x $qxsim ]] || die "build produced no QXReader or qxsim"

state=$(mktemp -d "${TMPDIR:-/tmp}/qxreader-workbench.XXXXXX")
sim_pid=""
cleanup() {
  if [[ -n $sim_pid ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$state"
}
trap cleanup EXIT INT TERM

# The virtual reader; its first output line is the slave side of the pty.
"$qxsim" --serial-link "$state/com1" --config "$config" --no-stdin >"$state/qxsim.out" 2>"$state/qxsim.err" &
sim_pid=$!
for _ in $(seq 100); do
  [[ -s $state/qxsim.out ]] && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$state/qxsim.err" >&2; echo "run-workbench: qxsim did not start" >&2; exit 1; }
  sleep 0.05
done
slave=$(head -n 1 "$state/qxsim.out")
[[ -n $slave ]] || { echo "run-workbench: qxsim printed no device path" >&2; exit 1; }
echo "run-workbench: virtual reader on $slave (COM1)"

export QXAPI_COM1=$slave
if [[ -z ${QXREADER_HOME:-} ]]; then
  export QXREADER_HOME=$state/home
  mkdir -p "$QXREADER_HOME"
fi
export LD_LIBRARY_PATH=$build/api${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# A lock file of its own, so that a workbench already open elsewhere does not block this one.
export XDG_RUNTIME_DIR=$state
args=()
[[ -n $page ]] && args+=(--page "$page")

if [[ -z $screenshot ]]; then
  "$qxreader" "${args[@]}"
  exit 0
fi

export QXREADER_SCREENSHOT=$screenshot
export QXREADER_SCREENSHOT_CLICKS=${QXREADER_SCREENSHOT_CLICKS:-BuGetSerial,BuGetFVersion,ChLED1}
if [[ -n ${DISPLAY:-} || ${QT_QPA_PLATFORM:-} == offscreen ]]; then
  "$qxreader" "${args[@]}"
else
  xvfb-run -a -s "-screen 0 1400x900x24" "$qxreader" "${args[@]}"
fi
[[ -s $screenshot ]] || { echo "run-workbench: no screenshot written" >&2; exit 1; }
echo "run-workbench: screenshot saved to $screenshot"
