#!/usr/bin/env bash
# Builds the Debian packages and checks them: their contents, lintian (errors fail), and that the
# workbench, the virtual reader and the Python binding start from the installed files.
#   scripts/package.sh [BUILD_DIR]   package an existing build tree (configured for /usr), or build one
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
out=$build/packages
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_BENCH=OFF >/dev/null
fi
cmake "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"${QX_JOBS:-$(nproc 2>/dev/null || echo 2)}"  # QX_JOBS: fewer jobs on a shared machine
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$PWD/packages" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb

fail() { echo "package check: $*" >&2; exit 1; }

# Each package holds what it must (one path per line: package name, then a path it contains).
expect=(
  "libqxapiv01-3 ./usr/lib/x86_64-linux-gnu/libQXAPIV01.so.3"
  "libqxapiv01-3 ./usr/lib/udev/rules.d/70-qxapi-readers.rules"
  "libqxapiv01-dev ./usr/include/qxapi.h"
  "libqxapiv01-dev ./usr/lib/x86_64-linux-gnu/pkgconfig/QXAPIV01.pc"
  "libqxapiv01-dev ./usr/lib/x86_64-linux-gnu/cmake/QXAPIV01/QXAPIV01Config.cmake"
  "qxsim ./usr/bin/qxsim"
  "python3-qxapi ./usr/lib/python3/dist-packages/qxapi/reader.py"
  "qxreader ./usr/bin/QXReader"
  "qxreader ./usr/share/applications/qxreader.desktop"
  "qxreader ./usr/share/metainfo/qxreader.metainfo.xml"
)
# The command-line tool and the PC/SC driver, where they are built.
if ls "$out"/qxctl_*.deb >/dev/null 2>&1; then
  expect+=("qxctl ./usr/bin/qxctl" "qxctl ./usr/share/man/man1/qxctl.1.gz"
    "qxctl ./usr/share/bash-completion/completions/qxctl")
fi
if ls "$out"/libifd-qx_*.deb >/dev/null 2>&1; then
  expect+=("libifd-qx ./usr/lib/pcsc/drivers/ifd-qx.bundle/Contents/Info.plist"
    "libifd-qx ./usr/lib/pcsc/drivers/ifd-qx.bundle/Contents/Linux/libifdqx.so"
    "libifd-qx ./usr/share/doc/libifd-qx/examples/reader.conf.d/qx-serial")
fi
for entry in "${expect[@]}"; do
  read -r name path <<<"$entry"
  deb=$(ls "$out/${name}"_*.deb 2>/dev/null | head -1) || true
  [ -n "$deb" ] || fail "no package $name"
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "$path" || fail "$name lacks $path"
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "./usr/share/doc/$name/copyright" || fail "$name lacks its copyright"
done
dpkg-deb -f "$out"/qxreader_*.deb Depends | grep -q 'libqxapiv01-3 (=' || fail "qxreader does not depend on the library"
dpkg-deb -f "$out"/libqxapiv01-3_*.deb Depends | grep -q 'libc6' || fail "the library's dependencies are missing"
# The loader cache is refreshed by the ldconfig trigger alone, not again by the maintainer scripts.
control=$(mktemp -d)
dpkg-deb -e "$out"/libqxapiv01-3_*.deb "$control"
grep -qx 'activate-noawait ldconfig' "$control/triggers" || { rm -rf "$control"; fail "the library has no ldconfig trigger"; }
if grep -qE '^[[:space:]]*(/sbin/)?ldconfig' "$control/postinst" "$control/postrm" 2>/dev/null; then
  rm -rf "$control"
  fail "the library's maintainer scripts call ldconfig on top of the trigger"
fi
rm -rf "$control"

# lintian: errors fail, warnings are shown.
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$out"/*.deb 2>&1 \
    | grep -v 'running with root privileges' || true
  lintian --fail-on error -q "$out"/*.deb >/dev/null 2>&1 || fail "lintian reports errors"
fi
desktop-file-validate packaging/desktop/qxreader.desktop
appstreamcli validate --no-net --pedantic packaging/desktop/qxreader.metainfo.xml >/dev/null ||
  appstreamcli validate --no-net packaging/desktop/qxreader.metainfo.xml

# Unpacked into a throwaway root, the programs start from the installed files.
root=$(mktemp -d)
trap 'rm -rf "$root"; [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true' EXIT
for deb in "$out"/*.deb; do dpkg-deb -x "$deb" "$root"; done
export LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu
"$root/usr/bin/qxsim" --help >/dev/null
coproc SIM { exec "$root/usr/bin/qxsim" --udp 0 --card mifare1k:A1B2C3D4 --no-stdin; }
sim_pid=$SIM_PID
read -r line <&"${SIM[0]}"
port=${line##*:}
PYTHONPATH=$root/usr/lib/python3/dist-packages QXAPI_LIBRARY= /usr/bin/python3 - "$port" <<'PY'
import sys
import qxapi
assert qxapi.__file__.startswith(sys.path[1]) or "dist-packages" in qxapi.__file__
with qxapi.Reader.udp("127.0.0.1", int(sys.argv[1])) as reader:
    card = reader.mifare.activate()
    reader.mifare.authenticate(4, card.uid, qxapi.KEY_A, bytes.fromhex("FFFFFFFFFFFF"))
    assert reader.mifare.read(4) == bytes(16)
    print("installed binding:", reader.version(), card.uid.hex().upper())
PY
# The binding also installs with pip (no build step; offline, so without build isolation).
venv=$root/venv
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install -q --no-build-isolation --no-index ./python
(cd "$root" && "$venv/bin/python" -c "import qxapi; assert '/venv/' in qxapi.__file__; print('pip-installed binding:', qxapi.api_version())")
if [ -x "$root/usr/bin/qxctl" ]; then
  "$root/usr/bin/qxctl" --port "udp:127.0.0.1:$port" info | grep -q '^firmware' || fail "the installed qxctl does not reach the reader"
fi
home=$(mktemp -d)
QT_QPA_PLATFORM=offscreen QXREADER_HOME=$home timeout 5 "$root/usr/bin/QXReader" >/dev/null 2>&1 && status=0 || status=$?
rm -rf "$home"
[ "$status" -eq 124 ] || fail "the installed workbench did not keep running (exit $status)"
echo "packages: $(ls "$out"/*.deb | wc -l) built, contents and lintian checked, installed programs start"
