#!/usr/bin/env bash
# Builds the release libraries and runs the example program over the bundled sample images (or
# over the images of the folder given), writing its results under build/example-out/.
#   scripts/run-example.sh [image folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --build

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
out="$root/build/example-out"
mkdir -p "$out"
"$build/examples/cardivex_example" "${1:-$root/samples}" "$out"
