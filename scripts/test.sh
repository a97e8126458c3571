#!/usr/bin/env bash
# Builds the sample data's makers optimised (DATA_TOOLS_DIR, default build/data-tools), then
# everything once with AddressSanitizer and UndefinedBehaviorSanitizer (clang; the same objects
# serve the tests, the fuzzing targets and the benchmarks), builds every benchmark (not run), runs
# every test, then runs each fuzzing target briefly.  JOBS bounds the parallelism (default: all
# cores); BUILD_DIR names the build (default build/sanitize).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build/sanitize}"
jobs="${JOBS:-$(nproc)}"

# One step: its wall time goes to standard error whether it passed or not, so that a slow or
# failed CI run shows where the time went.  A failed step ends the script with its status.
step() {
  local name=$1
  shift
  local begun=$SECONDS rc=0
  "$@" || rc=$?
  if [ $rc -eq 0 ]; then
    echo "[test.sh] $name: $((SECONDS - begun)) s" >&2
  else
    echo "[test.sh] $name: $((SECONDS - begun)) s, failed (exit status $rc)" >&2
  fi
  return $rc
}

# How far a build got, from the build's own percentages ("[ 42%] Building CXX object ..."): on a
# terminal one line kept up to date, otherwise (a CI log) a line a minute, also while nothing is
# printed (a long compile, the sample data), so that the log shows the build is alive.
show_progress() {
  local what=$1 begun=$SECONDS last=$SECONDS line percent="" status
  while :; do
    status=0
    IFS= read -r -t 60 line || status=$?
    if [ $status -ne 0 ] && [ $status -le 128 ]; then break; fi  # end of the output
    if [ $status -eq 0 ] && [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then percent=${BASH_REMATCH[1]}; fi
    if [ -t 2 ]; then
      [ $status -ne 0 ] && [ -z "$percent" ] && continue
      printf '\r\033[K[test.sh] %s: %s%%, %d min' "$what" "${percent:-0}" $(((SECONDS - begun) / 60)) >&2
    elif [ $((SECONDS - last)) -ge 60 ]; then
      echo "[test.sh] $what: ${percent:-0}% after $(((SECONDS - begun) / 60)) min" >&2
      last=$SECONDS
    fi
  done
  if [ -t 2 ]; then echo >&2; fi
  return 0
}

# Compiler output goes to a log; a failed build shows the log's end and names it.
compile() {
  local what=$1 log=$2
  shift 2
  if ! cmake --build "${into:-$build}" -j "$jobs" "$@" 2>&1 | tee "$log" | show_progress "$what"; then
    tail -n 40 "$log" >&2
    echo "test.sh: $what failed; the whole compiler output is in $log" >&2
    return 1
  fi
}

# The sample data's makers, optimised: the zone dictionaries' learning reads a thousand images
# through the zone road, which takes eight times as long under the sanitizers.  They write the
# same bytes either way.
data_tools="${DATA_TOOLS_DIR:-$root/build/data-tools}"
build_data_tools() {
  cmake -S "$root" -B "$data_tools" -DCMAKE_BUILD_TYPE=Release -DCARDIVEX_UNITY_BUILD=ON \
    -DCARDIVEX_BUILD_EXAMPLES=OFF >/dev/null || return
  into="$data_tools" compile "data makers build" "$data_tools/build.log" --target make_templates libmaker \
    train_o0_model make_documents crop_pages varisort_train harvest_zones learn_zone Varisort
}
build_all() {
  CARDIVEX_DATA_TOOLS_DIR="$data_tools/tools" "$root/scripts/configure-sanitized.sh" "$build" || return
  compile "build" "$build/test-build.log"
}

# The benchmarks compile in the same build from the same objects (only their own sources are
# extra); they are built so that none stops compiling, and not run.
build_benchmarks() {
  compile "benchmarks build" "$build/test-bench-build.log" --target bench_all
}

run_tests() {
  # The leak checker can misread the thread-local block of a library opened with dlopen (one the
  # allocator places 16 bytes past a page boundary, tests/CMakeLists.txt says how) and die after
  # the test passed; its thread-local lookup hook stays off.  The tests that run node set the same.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  mkdir -p "$build/test-tmp"
  rm -rf "$build/test-reports"
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600 | tee "$build/ctest.log"
}

# Each fuzzing target (image decoders, XML document, template files, ...) runs briefly over its
# seeds, in the same build.
run_fuzzing() { BUILD_DIR="$build" JOBS="$jobs" "$root/scripts/fuzz.sh" 10; }

step "packages" "$root/scripts/install-deps.sh"
step "data makers build" build_data_tools
step "build" build_all
step "benchmarks build" build_benchmarks
tests_rc=0
step "tests" run_tests || tests_rc=$?
# The count of tests closes the output, also when some failed: each GoogleTest suite runs as one
# CTest test, and its report gives its tests.
if [ $tests_rc -ne 0 ]; then
  python3 "$root/scripts/count-tests.py" "$build" || true
  exit $tests_rc
fi
step "fuzzing" run_fuzzing
python3 "$root/scripts/count-tests.py" "$build"
