#!/usr/bin/env bash
# Configures the one sanitizer build that the tests and the fuzzing targets share: clang with
# AddressSanitizer and UndefinedBehaviorSanitizer, every object also instrumented for libFuzzer
# (the fuzzing targets link the fuzzer's runtime, the test programs the sanitizers' defaults),
# line tables only for the sanitizers' stack traces, and lld.  scripts/test.sh and
# scripts/fuzz.sh both call it, so the library is compiled once for both.  The benchmarks are
# configured too, built only through the target bench_all (scripts/test.sh builds them, never
# runs them).  The library and the test programs compile a few files at a time as one unit
# (cmake/Unity.cmake); CARDIVEX_UNITY_BUILD=OFF compiles every file alone, which an edit of one
# file rebuilds faster.  With CARDIVEX_DATA_TOOLS_DIR naming an optimised build's tools/, those
# write the tests' sample data (scripts/test.sh does so); else this build's own.
#   scripts/configure-sanitized.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: configure-sanitized.sh BUILD_DIR}
flags="-O1 -gline-tables-only"
data_tools=()
if [ -n "${CARDIVEX_DATA_TOOLS_DIR:-}" ]; then data_tools=(-DCARDIVEX_DATA_TOOLS_DIR="$CARDIVEX_DATA_TOOLS_DIR"); fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld \
  -DCARDIVEX_BUILD_TESTS=ON -DCARDIVEX_SANITIZE=ON -DCARDIVEX_FUZZ=ON -DCARDIVEX_BUILD_BENCH=ON \
  -DCARDIVEX_UNITY_BUILD="${CARDIVEX_UNITY_BUILD:-ON}" "${data_tools[@]}" >/dev/null
