#!/usr/bin/env bash
# run_under_wine.sh udp|comN PROGRAM [ARGS...]: starts the Linux qxsim ($QXSIM) with wine_reader.json
# on a UDP port or on a pseudo-terminal that Wine's COMn is mapped to (a dosdevices link), then runs
# PROGRAM under Wine with ARGS and the link's name ("udp:PORT" or "com:N") as its last argument.
# The library's frame trace goes to a file the program finds in QXAPI_TRACE.
# run_under_wine.sh pairs PROGRAM [ARGS...]: no qxsim; COM(40+n) and COM(140+n) for n = 1-3 become the
# two ends of one line (pty_bridge.py), for the scripted reader of the library's own tests
# (tests/windows/support/pty_reader_win32.cpp). Wine keeps COM1-COM4 for its own serial devices.
set -euo pipefail
link=$1
shift
: "${QXSIM:?QXSIM names the Linux qxsim}" "${WINEPREFIX:?WINEPREFIX names the Wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
config=$(cd "$(dirname "$0")" && pwd)/wine_reader.json
# A server of our own for the prefix, quiet: it lists the objects left behind when its last program ends.
wineserver -p10 >/dev/null 2>&1 </dev/null || true
work=$(mktemp -d "${TMPDIR:-/tmp}/qxwine.XXXXXX")
sim=""
helpers=()
links=()
cleanup() {
  for pid in $sim "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  for l in "${links[@]}"; do rm -f "$l"; done
  rm -rf "$work"
}
trap cleanup EXIT

case $link in
  udp)
    port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$QXSIM" --config "$config" --udp "$port" --no-stdin >"$work/sim.log" 2>&1 &
    sim=$!
    target=udp:$port
    ;;
  com[0-9]*)
    com=${link#com}
    "$QXSIM" --config "$config" --serial-link "$work/pty" --no-stdin >"$work/sim.log" 2>&1 &
    sim=$!
    for _ in $(seq 50); do [ -e "$work/pty" ] && break; sleep 0.1; done
    mkdir -p "$WINEPREFIX/dosdevices"
    ln -sfn "$(readlink -f "$work/pty")" "$WINEPREFIX/dosdevices/com$com"
    links+=("$WINEPREFIX/dosdevices/com$com")
    target=com:$com
    ;;
  pairs)
    mkdir -p "$WINEPREFIX/dosdevices"
    for n in 1 2 3; do
      python3 "$(dirname "$0")/pty_bridge.py" "$work/host$n" "$work/reader$n" &
      helpers+=($!)
    done
    for n in 1 2 3; do
      for _ in $(seq 50); do [ -e "$work/host$n" ] && [ -e "$work/reader$n" ] && break; sleep 0.1; done
      ln -sfn "$(readlink -f "$work/host$n")" "$WINEPREFIX/dosdevices/com$((40 + n))"
      ln -sfn "$(readlink -f "$work/reader$n")" "$WINEPREFIX/dosdevices/com$((140 + n))"
      links+=("$WINEPREFIX/dosdevices/com$((40 + n))" "$WINEPREFIX/dosdevices/com$((140 + n))")
    done
    wine "$@"
    exit
    ;;
  *)
    echo "run_under_wine.sh: link udp or comN, not '$link'" >&2
    exit 2
    ;;
esac
# The reader is up once it reports its link.
for _ in $(seq 50); do grep -q '^#' "$work/sim.log" 2>/dev/null && break; sleep 0.1; done

: >"$work/trace"
unix_trace=$(readlink -f "$work/trace")
export QXAPI_TRACE="Z:${unix_trace//\//\\}" QXAPI_TRACE_KEYS=1
status=0
# "@LINK@" among the arguments stands for the link in qxctl's words; otherwise it goes last.
args=()
placed=0
for a in "$@"; do
  if [ "$a" = "@LINK@" ]; then
    case $target in udp:*) args+=("udp:127.0.0.1:${target#udp:}") ;; *) args+=("COM${target#com:}") ;; esac
    placed=1
  else
    args+=("$a")
  fi
done
[ "$placed" = 1 ] || args+=("$target")
wine "${args[@]}" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- qxsim"; cat "$work/sim.log"
  echo "--- library trace"; cat "$work/trace"
fi
exit "$status"
