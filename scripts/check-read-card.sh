#!/usr/bin/env bash
# Runs the main command's reader over files that do not load and checks that it gives the reason
# for each and fails; then that a specimen read as a kind it is not fails too (not credible, no
# invented field) and that the specimen read as its own kind passes; then the reader's and the
# main command's options (any order, --help, wrong arguments: usage and status 2).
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

# A document read as a kind it is not: the kind's credibility check refuses the reading, and no
# field of that kind is printed.
for pair in card-flat:13 td3-flat:2001; do
  name=${pair%%:*}
  kind=${pair##*:}
  status=0
  out=$("$reader" "$data" --kind "$kind" "$src/samples/documents/$name.jpg") || status=$?
  [ "$status" -eq 1 ] || { echo "$name read as $kind: exit status $status, expected 1: $out"; exit 1; }
  echo "$out" | grep -q "^  the reading is not credible as .*(answer -6)$" || { echo "$name read as $kind: $out"; exit 1; }
  [ "$(echo "$out" | grep -c '(confidence')" -eq 0 ] || { echo "$name read as $kind printed fields: $out"; exit 1; }
done
"$reader" "$data" --kind 13 "$src/samples/documents/td3-flat.jpg" >/dev/null ||
  { echo "the flat passport was not read"; exit 1; }
echo "read_card: a reason for every file that does not load, failure on a reading of another kind"

# Runs a command; checks its exit status, that its standard output matches the pattern (grep -x;
# "" for none) and, for wrong arguments, that standard error gives the usage line.
expect() {
  local what=$1 want=$2 pattern=$3
  shift 3
  local status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || { echo "$what: exit status $status, expected $want"; cat "$work/out" "$work/err"; exit 1; }
  if [ -z "$pattern" ]; then
    [ ! -s "$work/out" ] || { echo "$what: expected nothing on standard output, got:"; cat "$work/out"; exit 1; }
  else
    grep -qx -- "$pattern" "$work/out" || { echo "$what: standard output does not match $pattern:"; cat "$work/out"; exit 1; }
  fi
  if [ "$want" -eq 2 ]; then
    grep -q "^usage: " "$work/err" || { echo "$what: no usage line on standard error:"; cat "$work/err"; exit 1; }
  fi
}

# The reader's options: in any order, --help, and wrong arguments (exit status 2).
flat="$src/samples/documents/td3-flat.jpg"
expect "read_card --help" 0 "usage: .* DATADIR .*" "$reader" --help
expect "an option after the image" 0 "  kind: .*(main identifier 13)" "$reader" "$data" "$flat" --kind 13
expect "an option before the data directory" 0 "  kind: .*(main identifier 13)" "$reader" --kind 13 "$data" "$flat"
expect "an unknown option" 2 "" "$reader" "$data" --bogus "$flat"
expect "a kind that is not a number" 2 "" "$reader" "$data" --kind abc "$flat"
expect "a kind of 0" 2 "" "$reader" "$data" --kind 0 "$flat"
expect "a kind too large for an int" 2 "" "$reader" "$data" --kind 99999999999 "$flat"
expect "a kind without its number" 2 "" "$reader" "$data" "$flat" --kind
expect "two roads" 2 "" "$reader" "$data" --whole --photo 13 "$flat"
expect "no image" 2 "" "$reader" "$data" --whole

# The main command's options, read before anything is built: a copy of scripts/read-cards.sh in a
# tree whose build is up to date, with stand-ins of the built reader and of node that print what
# they are given.
fake="$work/main-command"
rm -rf "$fake"
mkdir -p "$fake/scripts" "$fake/bin" "$fake/data" "$fake/build/release/examples" "$fake/build/release/script"
cp "$src/scripts/read-cards.sh" "$fake/scripts/"
printf '#!/bin/sh\necho "read_card $*"\n' >"$fake/build/release/examples/read_card"
printf '#!/bin/sh\necho "node $*"\n' >"$fake/bin/node"
chmod +x "$fake/build/release/examples/read_card" "$fake/bin/node"
: >"$fake/data/.made"
: >"$fake/build/release/script/cardivex.node"
later="@$(($(date +%s) + 3600))"
touch -d "$later" "$fake/build/release/read-cards-built" "$fake/build/release/read-cards-built-node"
main="$fake/scripts/read-cards.sh"
export PATH="$fake/bin:$PATH"
expect "read-cards.sh --help" 0 "usage: scripts/read-cards.sh .*" "$main" --help
expect "read-cards.sh --whole --node" 0 "node $fake/examples/read_card.js $fake/build/release/script $fake/data --whole -- a.jpg" \
  "$main" --whole --node a.jpg
expect "read-cards.sh with an option after the images" 0 "read_card $fake/data --kind 13 -- a.jpg b.jpg" \
  "$main" a.jpg --kind 13 b.jpg
expect "read-cards.sh -- before an image named like an option" 0 "read_card $fake/data -- --node.jpg" \
  "$main" -- --node.jpg
expect "read-cards.sh with an unknown option" 2 "" "$main" --bogus a.jpg
expect "read-cards.sh with a kind that is not a number" 2 "" "$main" --kind abc a.jpg
expect "read-cards.sh with a kind without its number" 2 "" "$main" a.jpg --photo
expect "read-cards.sh with two roads" 2 "" "$main" --kind 13 --whole a.jpg
echo "read_card and read-cards.sh: options in any order, usage and status 2 on wrong arguments"
