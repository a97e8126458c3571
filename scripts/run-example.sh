#!/usr/bin/env bash
# Builds the release libraries and runs the example program over the bundled sample images.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
out="$root/build/example-out"
mkdir -p "$out"
"$build/examples/cardivex_example" "$root/samples" "$out"
