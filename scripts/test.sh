#!/usr/bin/env bash
# Builds everything once with AddressSanitizer and UndefinedBehaviorSanitizer (clang; the same
# objects serve the tests and the fuzzing targets), runs every test, then runs each fuzzing
# target briefly.  JOBS bounds the parallelism (default: all cores); BUILD_DIR names the build
# (default build/sanitize).
set -euo pipefail
# Each step's wall time goes to standard error, so that a slow CI run shows where it went.
started=$SECONDS
step() { echo "[test.sh] $1: $((SECONDS - started)) s" >&2; started=$SECONDS; }
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
step "packages"

build="${BUILD_DIR:-$root/build/sanitize}"
jobs="${JOBS:-$(nproc)}"
"$root/scripts/configure-sanitized.sh" "$build"
cmake --build "$build" -j "$jobs"
step "build"
# The benchmarks' build description must stay valid: configured here, built on demand.
cmake -S "$root" -B "$root/build/bench-check" -DCMAKE_BUILD_TYPE=Release -DCARDIVEX_BUILD_BENCH=ON >/dev/null

# The leak checker can misread the thread-local block of a library that was loaded and closed
# again and die after the test passed; its thread-local lookup hook stays off.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/test-tmp"
rm -rf "$build/test-reports"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 | tee "$build/ctest.log"
step "tests"

# Each fuzzing target (image decoders, XML document, template files, ...) runs briefly over its
# seeds, in the same build.
BUILD_DIR="$build" JOBS="$jobs" "$root/scripts/fuzz.sh" 10
step "fuzzing"

# The count of tests closes the output: each GoogleTest suite runs as one CTest test, and its
# report gives its tests.
python3 "$root/scripts/count-tests.py" "$build"
