#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/test"
jobs=$(nproc)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCARDIVEX_BUILD_TESTS=ON -DCARDIVEX_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The benchmarks' build description must stay valid: configured here, built on demand.
cmake -S "$root" -B "$root/build/bench-check" -DCMAKE_BUILD_TYPE=Release -DCARDIVEX_BUILD_BENCH=ON >/dev/null

# The leak checker of GCC 12's runtime can misread the thread-local block of a library that was
# loaded and closed again (it takes a pointer that happens to sit at a page offset for an old C
# library's header) and dies after the test passed; its thread-local lookup hook stays off.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/test-tmp"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 | tee "$build/ctest.log"
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$build/ctest.log" | tail -n 1)

# Each fuzzing target (image decoders, XML document, template files) runs briefly over its seeds (clang, build/fuzz).
"$root/scripts/fuzz.sh" 10

# The suite's count closes the output.
total=$(echo "$summary" | sed -E 's/.* out of ([0-9]+).*/\1/')
failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed.*/\1/')
echo "tests: $((total - failed)) passed, $failed failed"
