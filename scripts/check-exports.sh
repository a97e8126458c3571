#!/usr/bin/env bash
# Fails when the shared library exports anything but C-linkage names and the C++ names given after
# it (mangled), or when one of those given names is not exported.
#   scripts/check-exports.sh <library> [mangled C++ name ...]
set -euo pipefail
lib="$1"
shift
allowed=$(printf '%s\n' "$@" | grep -v '^$' | sort -u || true)
cxx=$(nm -D --defined-only "$lib" | awk '{print $NF}' | grep -E '^_Z' | sort -u || true)
leaks=$(comm -23 <(echo "$cxx" | grep -v '^$' || true) <(echo "$allowed" | grep -v '^$' || true))
if [ -n "$leaks" ]; then
  echo "C++ symbols exported by $lib:"; echo "$leaks" | head -20
  exit 1
fi
missing=$(comm -13 <(echo "$cxx" | grep -v '^$' || true) <(echo "$allowed" | grep -v '^$' || true))
if [ -n "$missing" ]; then
  echo "C++ symbols not exported by $lib:"; echo "$missing"
  exit 1
fi
echo "exports of $(basename "$lib"): $(nm -D --defined-only "$lib" | grep ' T ' | grep -vc ' _Z' || true) C functions," \
  "$(echo "$allowed" | grep -c . || true) C++ functions by name"
