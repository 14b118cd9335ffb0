#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the kit. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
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
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
