#!/usr/bin/env bash
# Builds the libFuzzer targets (image decoders, XML document, classifier descriptions, template
# files and the other parsers of outside data) in the sanitizer build that the tests use too
# (scripts/configure-sanitized.sh: clang, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a bounded time over its seeds, as many at once as there are cores.
#   scripts/fuzz.sh [seconds per target, default 60]
# BUILD_DIR (default build/sanitize) names the build; JOBS bounds the parallelism (default: all
# cores).  New inputs the fuzzer finds go to BUILD_DIR/fuzz-corpus/<target>/ (the source tree
# is left as it was); a crash leaves its input in BUILD_DIR/artifacts/ and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
jobs="${JOBS:-$(nproc)}"
build="${BUILD_DIR:-$root/build/sanitize}"
"$root/scripts/install-deps.sh"
"$root/scripts/configure-sanitized.sh" "$build"
cmake --build "$build" -j "$jobs" --target fuzz_all >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-build.log"; echo "fuzz.sh: the fuzzing targets did not build (log: $build/fuzz-build.log)"; exit 1; }

# The fuzzer's runtime puts the C++ library ahead of the sanitizers' shared runtime among a
# target's libraries; the runtime must come first, so it is preloaded.
sanitizer_runtime=$(clang -print-file-name="libclang_rt.asan-$(uname -m).so")
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"

# One target's run; its log says how it went.
run_target() {
  local target=$1 seeds=$2
  local work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  local rc=0
  LD_PRELOAD="$sanitizer_runtime" "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -close_fd_mask=3 -artifact_prefix="$build/artifacts/$target-" \
    "$work" "$seeds" >"$build/fuzz-$target.log" 2>&1 || rc=$?
  echo "$rc" >"$build/fuzz-$target.rc"
}

targets=()
for seeds in "$root"/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  targets+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$build/fuzz-$target.rc"
  run_target "$target" "$seeds" &
done
wait

failed=""
for target in "${targets[@]}"; do
  log="$build/fuzz-$target.log"
  if [ "$(cat "$build/fuzz-$target.rc" 2>/dev/null)" != 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$target failed; its input is in $build/artifacts/"
    failed="$failed $target"
    continue
  fi
  echo "fuzz_$target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1)s, corpus $(ls "$build/fuzz-corpus/$target" | wc -l) inputs"
done
[ -z "$failed" ] || { echo "fuzz.sh: failed:$failed"; exit 1; }
