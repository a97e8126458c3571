#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need, when they are missing.
#   scripts/install-deps.sh          build and test packages
#   scripts/install-deps.sh --build  only what building the libraries and the examples needs
#   scripts/install-deps.sh --node   that, and Node with the Node-API headers (the script module)
#   scripts/install-deps.sh --bench  also the benchmark yardsticks (OpenCV, Leptonica, libxml2)
# CARDIVEX_APT_STATUS=1 has apt-get write its status lines ("dlstatus:", "pmstatus:") to standard
# output.
# Before installing anything it lists each missing package and why the project needs it.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ccache clang libclang-rt-14-dev lld llvm
  libjpeg62-turbo-dev libpng-dev libdeflate-dev libwebp-dev libopenjp2-7-dev
  libsvm-dev libeigen3-dev
  libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils fonts-dejavu-core nodejs
  libtesseract-dev tesseract-ocr-eng
  libfreetype-dev fonts-ocr-b fonts-noto-cjk
  libpoppler-glib-dev libcairo2-dev
  libsvm-tools fonts-noto-core
  python3-stdnum
  iso-codes python3
)
# Debian's nodejs ships no headers: libnode-dev holds them.  A Node that brings its own headers
# (node_api.h already installed) needs nothing more.
node_headers() { [ -f /usr/include/node/node_api.h ] || [ -f /usr/local/include/node/node_api.h ]; }
if ! node_headers; then packages+=(libnode-dev); fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(libopencv-dev libleptonica-dev libxml2-dev)
  packages+=(libtesseract-dev tesseract-ocr-eng tesseract-ocr-chi-sim)
fi

# Why the project needs a package; the tests, fuzzing and benchmark ones start with "test:" or
# "bench:" and are left out by --build and --node; the script module's start with "node:" and are
# left out by --build.
why() {
  case "$1" in
    cmake|make|g++|pkg-config) echo "compiler and build tools" ;;
    ccache) echo "caches compiled files between builds" ;;
    libjpeg62-turbo-dev|libpng-dev|libwebp-dev) echo "JPEG, PNG and WebP codecs the library links" ;;
    libdeflate-dev) echo "libdeflate: inflates the image data of plain PNG files at once" ;;
    libopenjp2-7-dev) echo "JPEG 2000 codec the library links" ;;
    libsvm-dev) echo "support vector machines of the recognition engines" ;;
    libeigen3-dev) echo "matrix algebra (geometry, shape correction)" ;;
    libpcre2-dev) echo "regular expressions (PCRE2)" ;;
    libfreetype-dev) echo "FreeType: the data-making tools render text (tools/)" ;;
    libpoppler-glib-dev|libcairo2-dev) echo "the PDF page renderer the library loads at run time (outside/)" ;;
    libtesseract-dev|tesseract-ocr-eng) echo "the line reader loaded at run time, with its model (outside/)" ;;
    llvm) echo "test: llvm-symbolizer, which names the functions of the sanitizers' reports" ;;
    clang|libclang-rt-*|lld) echo "test: the sanitizer build of the tests and fuzzing targets (clang, its runtimes, lld)" ;;
    libgtest-dev|libgmock-dev) echo "test: unit tests (GoogleTest)" ;;
    libbenchmark-dev) echo "test: benchmarks (Google Benchmark)" ;;
    libxml2-utils) echo "test: xmllint checks the XML the library writes" ;;
    fonts-*) echo "fonts for rendered text (test fixtures, data-making tools)" ;;
    nodejs) echo "node: runs the script module (--node) and its tests" ;;
    libnode-dev) echo "node: the Node-API headers the script module is built with" ;;
    libsvm-tools) echo "test: svm-scale and svm-predict check the SVM engines" ;;
    python3-stdnum) echo "test: independent check characters of identity numbers" ;;
    iso-codes|python3) echo "country names of the sample data directory (scripts/make-data.sh)" ;;
    libopencv-dev|libleptonica-dev|libxml2-dev) echo "bench: yardsticks for the benchmarks" ;;
    *) echo "needed by the build" ;;
  esac
}

missing=()
for p in "${packages[@]}"; do
  if [ "${1:-}" = "--build" ] && why "$p" | grep -qE '^(test|bench|node):'; then continue; fi
  if [ "${1:-}" = "--node" ] && why "$p" | grep -qE '^(test|bench):'; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps.sh: ${#missing[@]} Debian package(s) missing; installing them with apt-get:"
for p in "${missing[@]}"; do printf '  %-24s %s\n' "$p" "$(why "$p")"; done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ -n "${CARDIVEX_APT_STATUS:-}" ]; then
  # apt's machine-readable status lines (how far the download and the installation got) on
  # standard output, for a caller that shows them (scripts/read-cards.sh).
  $SUDO apt-get install -y -q --no-install-recommends -o APT::Status-Fd=1 "${missing[@]}"
else
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
