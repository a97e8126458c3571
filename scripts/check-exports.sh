#!/usr/bin/env bash
# Fails when the shared library exports anything but C-linkage names.
set -euo pipefail
lib="$1"
leaks=$(nm -D --defined-only "$lib" | awk '{print $NF}' | grep -E '^_Z' || true)
if [ -n "$leaks" ]; then
  echo "C++ symbols exported by $lib:"; echo "$leaks" | head -20
  exit 1
fi
echo "exports of $(basename "$lib"): $(nm -D --defined-only "$lib" | grep -c ' T ' || true) C functions, no C++ symbols"
