#!/usr/bin/env bash
# Regenerates the sample images (samples/) and the fuzzing seeds (fuzz/corpus/) from the
# synthetic picture makers: builds the library, compiles scripts/make-samples.cpp against it and
# runs it.  The outputs are committed; run this only to change them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/samples"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCARDIVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target cardivex_core
# shellcheck disable=SC2046
g++ -std=c++17 -O1 -I"$root" -I"$root/include" -I"$root/tests/support" $(pkg-config --cflags libpng libwebp libopenjp2) \
  "$root/scripts/make-samples.cpp" "$root/tests/support/ImageFixtures.cpp" \
  "$build/libcardivex_core.a" -ljpeg $(pkg-config --libs libpng libwebp libopenjp2) \
  -o "$build/make-samples"
rm -rf "$root/fuzz/corpus"
"$build/make-samples" "$root"
