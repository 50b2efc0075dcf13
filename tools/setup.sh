#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
# "coverage" as the argument adds what tools/coverage.sh needs (gcovr), which CI does not.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang lld clang-16 libclang-rt-16-dev llvm-16 lld-16
  zlib1g-dev libminizip-dev libsqlcipher-dev sqlcipher libssl-dev
  libxml2-dev libidn-dev libplist-dev nlohmann-json3-dev libasio-dev
  libcurl4-openssl-dev libcairo2-dev libpango1.0-dev libpng-dev libjpeg-dev
  libsdl2-dev libpaho-mqtt-dev libicu-dev libqrencode-dev xvfb xauth
  libwebkit2gtk-4.1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji curl chromium
  prosody mosquitto mosquitto-clients openssl zbar-tools clang-format faketime gdb
)
[ "${1:-}" = coverage ] && PKGS+=(gcovr)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
