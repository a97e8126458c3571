#!/usr/bin/env bash
# The main command: builds the release libraries and tools, writes the sample data directory
# (data/, when it is missing), and reads the sample specimens (samples/documents/) or the images
# given through the C interface (examples/read_card.c), printing per document its kind and every
# field with name, value and confidence.  With --node the same runs through the script module
# (examples/read_card.js; names and values only).  --kind MAINID, --whole and --photo MAINID
# choose the example's road (see examples/read_card.c); --photo 13 crops and straightens a
# photographed passport page first.  Without images it reads the sample specimens, the
# photographed passport among them through --photo 13.
#   scripts/read-cards.sh [--node | --kind MAINID | --whole | --photo MAINID] [image...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
node=0
if [ "${1:-}" = "--node" ]; then
  node=1
  shift
fi
"$root/scripts/install-deps.sh" --build

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(Cardivex Varisort read_card make_templates libmaker train_o0_model make_documents crop_pages varisort_train)
if [ $node -eq 1 ]; then targets+=(cardivex_script); fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

data="$root/data"
if [ ! -f "$data/.made" ]; then "$root/scripts/make-data.sh" "$data" "$build/tools"; fi

road=()
if [ $node -eq 0 ]; then
  case "${1:-}" in
    --whole) road=(--whole); shift ;;
    --kind | --photo)
      if [ $# -lt 2 ]; then
        echo "read-cards.sh: $1 needs a main identifier" >&2
        exit 2
      fi
      road=("$1" "$2")
      shift 2
      ;;
  esac
fi
if [ $# -eq 0 ]; then
  set -- "$root"/samples/documents/*.jpg
  if [ $node -eq 0 ] && [ ${#road[@]} -eq 0 ]; then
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
    "$build/examples/read_card" "$data" "${plain[@]}" || status=1
    if [ ${#photos[@]} -gt 0 ]; then "$build/examples/read_card" "$data" --photo 13 "${photos[@]}" || status=1; fi
    exit $status
  fi
fi
if [ $node -eq 0 ]; then
  exec "$build/examples/read_card" "$data" "${road[@]}" "$@"
fi
status=0
for image in "$@"; do
  echo "$image"
  node "$root/examples/read_card.js" "$build/script" "$data" "$image" 13 2001 2002 2003 2004 2005 || status=1
done
exit $status
