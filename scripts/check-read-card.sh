#!/usr/bin/env bash
# Runs the main command's reader over files that do not load and checks that it gives the reason
# for each and fails; then that a specimen read as a kind it is not (no field read) fails too and
# that the specimen read as its own kind passes.
#   scripts/check-read-card.sh <read_card program> <sample data directory> <work folder> <source dir>
set -euo pipefail
reader="$1"
data="$2"
work="$3"
src="$4"

in="$work/bad-inputs"
rm -rf "$in"
mkdir -p "$in/folder.jpg"
printf 'shopping list\n' >"$in/notes.txt"
: >"$in/empty.jpg"
head -c 3000 "$src/samples/documents/td3-flat.jpg" >"$in/cut.jpg"

declare -A expected=(
  [missing.jpg]='cannot open the file (No such file or directory)'
  [folder.jpg]='cannot read the file (Is a directory)'
  [notes.txt]='unsupported extension ".txt" (the content is text)'
  [empty.jpg]='empty file'
  [cut.jpg]='JPEG not decoded: libjpeg: Premature end of JPEG file'
)
for name in "${!expected[@]}"; do
  status=0
  out=$("$reader" "$data" --kind 13 "$in/$name") || status=$?
  [ "$status" -eq 1 ] || { echo "$name: exit status $status, expected 1"; exit 1; }
  echo "$out" | grep -qxF "  the image does not load: ${expected[$name]}" ||
    { echo "$name: expected \"${expected[$name]}\", got: $out"; exit 1; }
done

status=0
out=$("$reader" "$data" --kind 13 "$src/samples/documents/card-flat.jpg") || status=$?
[ "$status" -eq 1 ] || { echo "a card read as a passport: exit status $status, expected 1"; exit 1; }
echo "$out" | grep -qxF "  no field was read" || { echo "a card read as a passport: $out"; exit 1; }
"$reader" "$data" --kind 13 "$src/samples/documents/td3-flat.jpg" >/dev/null ||
  { echo "the flat passport was not read"; exit 1; }
echo "read_card: a reason for every file that does not load, failure on a reading with no field"
