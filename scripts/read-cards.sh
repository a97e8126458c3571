#!/usr/bin/env bash
# The main command: builds the release libraries and tools, writes the sample data directory
# (data/, when it is missing), and reads the sample specimens (samples/documents/) or the images
# given through the C interface (examples/read_card.c), printing per document its kind and every
# field with name, value and confidence.  With --node the same roads run through the script
# module (examples/read_card.js; kinds by main identifier, fields by name and value: the module
# gives neither kind names nor confidences).  --kind MAINID, --whole and --photo MAINID choose the
# example's road (see examples/read_card.c); --photo 13 crops and straightens a photographed
# passport page first.  Without images it reads the sample specimens, the photographed passport
# among them through --photo 13.
#   scripts/read-cards.sh [--node] [--kind MAINID | --whole | --photo MAINID] [image...]
# The options may come in any order, before or among the images ("--" ends them); --help prints
# the usage line.  An unknown option, a main identifier that is not a whole number above 0 or two
# roads at once print the usage line on standard error and exit with status 2 before anything is
# built.  The exit status is otherwise the reader's: 0 every image read, 1 one was not, 2 wrong
# arguments.
# Standard output carries the readings only.  The build's own output goes to
# build/release/read-cards-build.log (the previous build's log is kept as read-cards-build.log.1);
# each stage (packages, configuring, compiling, sample data) says one line on standard error when
# it runs, and the log's path when it fails.  Where standard error is a terminal, the packages'
# and the compiling stages keep their line up to date with how far they got.  A tree that has not
# changed since the last build goes straight to reading.  JOBS=N bounds the build's parallelism
# (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/read-cards.sh [--node] [--kind MAINID | --whole | --photo MAINID] [image...]"
wrong() {
  echo "read-cards.sh: $1" >&2
  echo "$usage" >&2
  exit 2
}

# The arguments, read before anything is built: the options in any order, the images in theirs.
node=0
road=()
images=()
options=1
while [ $# -gt 0 ]; do
  arg=$1
  shift
  if [ $options -eq 0 ] || [ "$arg" = "-" ] || [ "${arg#-}" = "$arg" ]; then
    images+=("$arg")
    continue
  fi
  case "$arg" in
    --) options=0 ;;
    --help)
      echo "$usage"
      exit 0
      ;;
    --node) node=1 ;;
    --whole | --kind | --photo)
      [ ${#road[@]} -eq 0 ] || wrong "$arg: only one of --kind, --whole and --photo"
      if [ "$arg" = --whole ]; then
        road=(--whole)
      else
        [ $# -gt 0 ] || wrong "$arg needs a main identifier"
        # A whole number above 0 (and one an int holds).
        [[ "$1" =~ ^0*[1-9][0-9]{0,8}$ ]] || wrong "$arg $1: the main identifier is not a whole number above 0"
        road=("$arg" "$1")
        shift
      fi
      ;;
    *) wrong "unknown option $arg" ;;
  esac
done
jobs=${JOBS:-$(nproc)}
build="$root/build/release"
data="$root/data"
log="$build/read-cards-build.log"
reader="$build/examples/read_card"
module="$build/script/cardivex.node"
# Written after every successful build; a tree with no file newer than it is up to date.
stamp="$build/read-cards-built"
if [ $node -eq 1 ]; then stamp="$build/read-cards-built-node"; fi

# One stage of the build: its line on standard error, its output into the log.
stage() {
  local what=$1
  shift
  echo "read-cards.sh: $what" >&2
  if ! "$@" >>"$log" 2>&1; then
    echo "read-cards.sh: $what failed; see $log" >&2
    exit 1
  fi
}

# A long stage: its output goes into the log as it comes, and where standard error is a terminal
# its line shows how far it got.  kind says how to read the output ("packages" or "compiling"),
# total is the count of files to compile (0: not known).
long_stage() {
  local what=$1 kind=$2 total=$3
  shift 3
  local rc=0
  if [ -t 2 ]; then
    printf 'read-cards.sh: %s' "$what" >&2
    "$@" 2>&1 | tee -a "$log" | show_progress "$what" "$kind" "$total" || rc=$?
    # The progress line ends: the next line starts below it.
    echo >&2
  else
    echo "read-cards.sh: $what" >&2
    "$@" >>"$log" 2>&1 || rc=$?
  fi
  if [ $rc -ne 0 ]; then
    echo "read-cards.sh: $what failed; see $log" >&2
    exit 1
  fi
}

# Rewrites the stage's line from its output: apt's status lines (a percentage of the download and
# of the installation) or the compiler's (files compiled of the total).
show_progress() {
  local what=$1 kind=$2 total=$3 line done=0 note=""
  while IFS= read -r line; do
    case "$kind:$line" in
      packages:dlstatus:*) note="downloading $(echo "$line" | cut -d: -f3 | cut -d. -f1)%" ;;
      packages:pmstatus:*) note="installing $(echo "$line" | cut -d: -f3 | cut -d. -f1)%" ;;
      compiling:*"Building C"*" object "*)
        done=$((done + 1))
        if [ "$total" -gt 0 ]; then note="$done of $total files"; else note="$done files"; fi
        ;;
      *) continue ;;
    esac
    printf '\r\033[Kread-cards.sh: %s: %s' "$what" "$note" >&2
  done
  return 0
}

# The objects a build of the targets compiles (a dry run of make per target, objects shared by
# several counted once), or 0 when that cannot be told.
files_to_compile() {
  [ -t 2 ] || { echo 0; return; }
  local target
  for target in "$@"; do cmake --build "$build" --target "$target" -- -n 2>/dev/null || true; done |
    grep -oE ' -o [^ ]+\.o ' | sort -u | wc -l
}

up_to_date() {
  [ -f "$stamp" ] && [ -x "$reader" ] && [ -f "$data/.made" ] || return 1
  [ $node -eq 0 ] || [ -f "$module" ] || return 1
  local newer
  # Files and folders below the top (whose own time changes when data/ or build/ is made).
  newer=$(find "$root" -mindepth 1 \( -path "$root/build" -o -path "$root/data" -o -path "$root/.git" \) -prune -o \
    -newer "$stamp" -print -quit)
  [ -z "$newer" ]
}

if ! up_to_date; then
  mkdir -p "$build"
  # The last build's log stays beside the new one.
  if [ -s "$log" ]; then mv -f "$log" "$log.1"; fi
  : >"$log"
  # Files changed while the build runs are newer than the stamp and count at the next run.
  touch "$stamp.new"
  long_stage "checking the Debian packages the build needs" packages 0 \
    env CARDIVEX_APT_STATUS=1 "$root/scripts/install-deps.sh" "$([ $node -eq 1 ] && echo --node || echo --build)"
  # The libraries compile a few files at a time as one unit (cmake/Unity.cmake): on 2 cores the
  # first build takes less than half as long, and reads the same.
  stage "configuring the release build (build/release)" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCARDIVEX_UNITY_BUILD=ON
  targets=(Cardivex Varisort read_card make_templates libmaker train_o0_model make_documents crop_pages varisort_train
    harvest_zones learn_zone)
  if [ $node -eq 1 ]; then
    if ! grep -q '^NODE_API_INCLUDE_DIR:PATH=/' "$build/CMakeCache.txt"; then
      echo "read-cards.sh: the Node-API headers were not found (Debian: libnode-dev); see $log" >&2
      exit 1
    fi
    targets+=(cardivex_script)
  fi
  long_stage "compiling with $jobs jobs" compiling "$(files_to_compile "${targets[@]}")" \
    cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  # The sample data is written again when a data maker or the script that runs them is newer
  # than it (templates, dictionaries and the classifier's model come from them), so a tree
  # brought up to date never reads with data an older tree wrote.
  makers=("$root/scripts/make-data.sh" "$build/tools/make_templates" "$build/tools/libmaker"
    "$build/tools/train_o0_model" "$build/tools/make_documents" "$build/tools/crop_pages"
    "$build/tools/varisort_train" "$build/tools/harvest_zones" "$build/tools/learn_zone")
  if [ ! -f "$data/.made" ] || [ -n "$(find "${makers[@]}" -newer "$data/.made" 2>/dev/null)" ]; then
    stage "writing the sample data directory (data/)" "$root/scripts/make-data.sh" "$data" "$build/tools"
  fi
  mv "$stamp.new" "$stamp"
fi

# The reader: the C example, or with --node the script module's.
read_with() {
  if [ $node -eq 0 ]; then
    "$reader" "$data" "$@"
  else
    node "$root/examples/read_card.js" "$build/script" "$data" "$@"
  fi
}

set -- ${images[@]+"${images[@]}"}
if [ $# -eq 0 ]; then
  set -- "$root"/samples/documents/*.jpg
  if [ ${#road[@]} -eq 0 ]; then
    # The specimens as a user would read them: the photographed passport page through the
    # passport template's corner finder, which cuts the page out and straightens it first.
    plain=()
    photos=()
    for image in "$@"; do
      case "$image" in
        *td3-photo.jpg) photos+=("$image") ;;
        *) plain+=("$image") ;;
      esac
    done
    status=0
    read_with "${plain[@]}" || status=1
    if [ ${#photos[@]} -gt 0 ]; then read_with --photo 13 "${photos[@]}" || status=1; fi
    exit $status
  fi
fi
read_with ${road[@]+"${road[@]}"} -- "$@"
