#!/usr/bin/env bash
# Runs the example program over a folder of files that must not load and checks that it says
# why for each, one line a file, with nothing on the error stream; and that a missing input
# folder fails.
#   scripts/check-example.sh <example program> <work folder> <sample folder>
set -euo pipefail
example="$1"
work="$2"
samples="$3"

in="$work/bad-inputs"
out="$work/out"
rm -rf "$in" "$out"
mkdir -p "$in" "$out"
printf 'shopping list\n' >"$in/notes.txt"
printf 'just some words\n' >"$in/words.jpg"
{ printf '\022\064'; head -c 2000 /dev/urandom; } >"$in/random.jpg"
: >"$in/empty.png"
printf 'II*\0\010\0\0\0' >"$in/scan.tif"
cp "$samples/card.png" "$in/photo.Png"
cp "$samples/card.png" "$in/card-png.jpg"

declare -A expected=(
  [notes.txt]='unsupported extension ".txt" (the content is text)'
  [words.jpg]='text content in a file named as JPEG'
  [random.jpg]='not a JPEG file'
  [empty.png]='empty file'
  [scan.tif]='unsupported extension ".tif" (the content is TIFF)'
  [photo.Png]='unsupported extension ".Png" (the content is PNG)'
  [card-png.jpg]='PNG content in a file named as JPEG'
)
status=0
"$example" "$in" "$out" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || { echo "exit status $status, expected 1"; exit 1; }
[ ! -s "$work/stderr" ] || { echo "the error stream was written:"; cat "$work/stderr"; exit 1; }
for name in "${!expected[@]}"; do
  line=$(grep -F "$name " "$work/stdout" || true)
  if [ "$(echo "$line" | grep -c .)" -ne 1 ] || ! echo "$line" | grep -qF "not loaded: ${expected[$name]}"; then
    echo "$name: expected one line saying \"${expected[$name]}\", got: $line"
    exit 1
  fi
done
grep -qF "$out" "$work/stdout" || { echo "the output folder is not named"; exit 1; }

status=0
"$example" "$work/no-such-folder" "$out" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "a missing input folder exits 0"; exit 1; }
echo "example: one reason a bad file, nothing on the error stream, missing folder fails"
