#!/usr/bin/env bash
# Checks that the main command's two readers read alike: examples/read_card.c through the C
# interface and examples/read_card.js through the script module give, road by road over the
# specimens, the same kinds, fields, values and messages and the same exit status.  The C
# reader's output is compared without what the module cannot hand back (the kind's name, the
# fields' confidence, the reason an image does not load).
#   scripts/check-read-card-node.sh <read_card program> <node> <module package> <sample data directory> <source dir>
# NODE_PRELOAD, when set, is preloaded into node alone (the sanitizer's runtime of a sanitized
# module), with NODE_LSAN_OPTIONS as its leak checker's options.
set -euo pipefail
reader="$1"
node="$2"
package="$3"
data="$4"
src="$5"
specimens="$src/samples/documents"

run_c() { "$reader" "$data" "$@"; }
run_node() {
  if [ -n "${NODE_PRELOAD:-}" ]; then
    LD_PRELOAD="$NODE_PRELOAD" LSAN_OPTIONS="${NODE_LSAN_OPTIONS:-}" "$node" "$src/examples/read_card.js" "$package" "$data" "$@"
  else
    "$node" "$src/examples/read_card.js" "$package" "$data" "$@"
  fi
}
# What the script module can give of the C reader's output.
as_module_gives() {
  sed -e 's/ (confidence -\{0,1\}[0-9]*)$//' \
      -e 's/^  kind: .* (main identifier \([0-9]*\))$/  kind: main identifier \1/' \
      -e 's/^  the image does not load: .*$/  the image does not load/' \
      -e 's/^  the reading is not credible.*(answer -6)$/  the reading is not credible (answer -6)/'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# Runs both readers with the arguments; the Node reader's output stays in $work/node.out.
same() {
  local what=$1
  shift
  local c_out node_out c_status=0 node_status=0
  c_out=$(run_c "$@" | as_module_gives) || c_status=$?
  node_out=$(run_node "$@") || node_status=$?
  if [ "$c_out" != "$node_out" ] || [ $c_status -ne $node_status ]; then
    echo "$what: the readers differ (exit status C $c_status, Node $node_status)"
    diff <(echo "$c_out") <(echo "$node_out") || true
    failed=1
  fi
  echo "$node_out" >"$work/node.out"
}

# The main road over a specimen of every kind (the unevenly lit and blurred ones read as the
# flat ones do): the classifier's kind, the zone entries where the card's zone does not agree;
# the photographed page as it stands takes the zone entries' reading.
images=()
for name in card-flat mrva-flat mrvb-flat td1-flat td2-flat td3-flat td3-photo; do images+=("$specimens/$name.jpg"); done
same "the main road" "${images[@]}"
# The kinds the road gives are the specimens' own (visas and the TD2 card among them).
for pair in card-flat:2005 mrva-flat:2003 mrvb-flat:2004 td1-flat:2001 td2-flat:2002 td3-flat:13; do
  name=${pair%%:*}
  kind=${pair##*:}
  if ! grep -A1 -xF "$specimens/$name.jpg" "$work/node.out" | grep -qxF "  kind: main identifier $kind"; then
    echo "the main road through the module does not read $name.jpg as $kind"
    failed=1
  fi
done
same "the corner finder's road" --photo 13 "$specimens/td3-photo.jpg"
same "the whole flow" --whole "$specimens/td1-flat.jpg"
# A card read as a passport and a passport read as a card are not credible; a file that is not
# there does not load: all fail.
same "a named kind" --kind 13 "$specimens/card-flat.jpg" "$specimens/no-such-file.jpg"
same "a passport read as a card" --kind 2001 "$specimens/td3-flat.jpg"
# Options in any order.
same "options after the images" "$specimens/td3-flat.jpg" --kind 13
# Wrong arguments: usage, status 2.
same "a kind that is not a number" --photo x "$specimens/td3-flat.jpg"
same "a kind that is not a number" --kind abc "$specimens/td3-flat.jpg"
for wrong in "--bogus" "--whole --kind 13"; do
  status=0
  # shellcheck disable=SC2086
  run_node $wrong "$specimens/td3-flat.jpg" >/dev/null 2>"$work/node.err" || status=$?
  if [ $status -ne 2 ] || ! grep -q '^usage: ' "$work/node.err"; then
    echo "read_card.js $wrong: exit status $status, expected 2 with the usage line"
    failed=1
  fi
done
[ $failed -eq 0 ] || exit 1
echo "read_card.c and read_card.js read the specimens alike"
