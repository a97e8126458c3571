#!/usr/bin/env bash
# Builds the image tests under ThreadSanitizer (build/tsan) and runs the two-thread test of
# independent image work: load, grey, binarise, turn, components.  The per-instruction-set
# clones are turned off (CARDIVEX_VECTOR_CLONES=OFF): their load-time resolvers run before the
# sanitizer has started.
#   scripts/tsan.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build/tsan"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCARDIVEX_BUILD_TESTS=ON -DCARDIVEX_BUILD_EXAMPLES=OFF -DCARDIVEX_VECTOR_CLONES=OFF >/dev/null
cmake --build "$build" -j "${CARDIVEX_JOBS:-$(nproc)}" --target test_imagelib

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
mkdir -p "$build/test-tmp"
CARDIVEX_TMP="$build/test-tmp" "$build/tests/test_imagelib" --gtest_filter='Threads.*'
