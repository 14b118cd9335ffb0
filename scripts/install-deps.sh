#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the kit. Safe to run again.
# --windows (or QX_WINDOWS=1) adds the cross compilers and Wine for the Windows DLL
# (scripts/test-windows.sh); Wine's 32-bit part needs Debian's i386 architecture, which it adds.
set -euo pipefail
windows=${QX_WINDOWS:-0}
if [ "${1:-}" = "--windows" ]; then windows=1; fi
packages=(
  build-essential cmake pkg-config git ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libusb-1.0-0-dev
  qt6-base-dev libgl1-mesa-dev
  xvfb xauth x11-apps imagemagick
  clang libclang-rt-14-dev binutils
  python3 python3-pytest python3-pip python3-venv python3-setuptools python3-wheel
  dpkg-dev lintian scdoc desktop-file-utils appstream
  libpcsclite-dev pcscd pcsc-tools python3-pyscard opensc
  libcli11-dev clang-format clang-tidy
  libssl-dev python3-cryptography
)
if [ "$windows" = 1 ]; then
  packages+=(mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64 wine32:i386 llvm ccache)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ "$windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
