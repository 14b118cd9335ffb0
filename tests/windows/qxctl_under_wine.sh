#!/usr/bin/env bash
# qxctl_under_wine.sh udp|comN QXCTL_EXE: qxctl.exe info, scan and mf dump (to a binary image) under
# Wine against qxsim with wine_reader.json, each through run_under_wine.sh on the given link.
set -euo pipefail
link=$1
exe=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/qxctl-wine.XXXXXX")
trap 'rm -rf "$out"' EXIT
run() { "$here/run_under_wine.sh" "$link" "$exe" -p @LINK@ -a 1 "$@"; }
fail() {
  echo "FAIL: $1" >&2
  exit 1
}

info=$(run --json info)
grep -q '"firmware": "QXSIM-1.0 wine reader"' <<<"$info" || fail "info: $info"
grep -q '"serial": "5158534D30303031"' <<<"$info" || fail "info: $info"

scan=$(run --json scan)
grep -q '"uid": "A1B2C3D4"' <<<"$scan" || fail "scan: $scan"
grep -q '"uid": "D4C3B2A1000104E0"' <<<"$scan" || fail "scan: $scan"

# A binary image must come out byte for byte: block 5 holds line ends and a text-mode end of file.
unix_dump=$(readlink -f "$out")/dump.bin
run mf dump -k FFFFFFFFFFFF -o "Z:${unix_dump//\//\\}" >/dev/null
python3 - "$unix_dump" <<'PY' || fail "mf dump: the image is not the card's"
import sys
image = open(sys.argv[1], "rb").read()
assert len(image) == 1024, len(image)
assert image[:4] == bytes.fromhex("A1B2C3D4"), image[:16].hex()
assert image[64:80] == bytes.fromhex("48656C6C6F2066726F6D20717873696D"), image[64:80].hex()
assert image[48:64] == bytes.fromhex("FFFFFFFFFFFFFF078069FFFFFFFFFFFF"), image[48:64].hex()
assert image[80:96] == bytes.fromhex("0A0D0A1A00000000000000000000000A"), image[80:96].hex()
PY
echo "qxctl.exe info, scan and mf dump on $link: ok"
