#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need, when they are missing.
#   scripts/install-deps.sh          build and test packages
#   scripts/install-deps.sh --bench  also the benchmark yardsticks (OpenCV, Leptonica, libxml2)
set -euo pipefail

packages=(
  cmake g++ make pkg-config ccache clang libclang-rt-14-dev
  libjpeg62-turbo-dev libpng-dev libwebp-dev libopenjp2-7-dev
  libsvm-dev libeigen3-dev
  libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils fonts-dejavu-core nodejs
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libopencv-dev libleptonica-dev libxml2-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
