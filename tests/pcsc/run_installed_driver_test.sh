#!/bin/bash
# The PC/SC driver as installed: the library and the bundle go into a scratch prefix, and pcscd
# loads the bundle's libifdqx.so from there, which must find the installed library through its own
# RUNPATH (no LD_LIBRARY_PATH, no ldconfig). Then the same checks as for the built driver.
#
# usage: run_installed_driver_test.sh BUILD_DIR QXSIM PYSCARD_CHECK
set -u
BUILD=$(realpath "$1")
HERE=$(dirname "$(realpath "$0")")
# A tree configured for /usr gives its programs no RUNPATH (the loader searches /usr/lib anyway).
if grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$BUILD/CMakeCache.txt"; then
    echo "SKIP: configured for the prefix /usr, where the driver needs no RUNPATH"
    exit 77
fi
PREFIX=$(mktemp -d /tmp/qxpcsc-prefix.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
for component in runtime pcsc; do
    cmake --install "$BUILD" --prefix "$PREFIX" --component "$component" >/dev/null || {
        echo "FAIL: cmake --install --component $component"
        exit 1
    }
done
DRIVER=$(find "$PREFIX" -path '*/ifd-qx.bundle/Contents/Linux/libifdqx.so')
[ -n "$DRIVER" ] || { echo "FAIL: no ifd-qx.bundle/Contents/Linux/libifdqx.so under the prefix"; exit 1; }
unset LD_LIBRARY_PATH
# The loader's own view first: every library the driver needs is found.
if ldd "$DRIVER" | grep -q "not found"; then
    echo "FAIL: the installed driver does not find its libraries:"
    readelf -d "$DRIVER" | grep -E "RUNPATH|NEEDED"
    ldd "$DRIVER"
    exit 1
fi
"$HERE/run_pcscd_test.sh" "$2" "$DRIVER" "$3"
