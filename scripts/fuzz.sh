#!/usr/bin/env bash
# Builds the libFuzzer targets (image decoders, XML document, classifier descriptions, template
# files and the other parsers of outside data) with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a bounded time over its seeds.  The per-instruction-set clones are off there: targets that link the whole core
# library do not link with them under the fuzzer's instrumentation.
#   scripts/fuzz.sh [seconds per target, default 60]
# New inputs the fuzzer finds go to fuzz/corpus-run/<target>/ (not committed); a crash leaves
# its input in build/fuzz/artifacts/ and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
"$root/scripts/install-deps.sh"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARDIVEX_FUZZ=ON -DCARDIVEX_BUILD_EXAMPLES=OFF -DCARDIVEX_VECTOR_CLONES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"
for seeds in "$root"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work="$root/fuzz/corpus-run/$target"
  mkdir -p "$work"
  log="$build/fuzz-$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -close_fd_mask=3 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target failed; its input is in $build/artifacts/"
    exit 1
  fi
  echo "fuzz_$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)s, corpus $(ls "$work" | wc -l) inputs"
done
