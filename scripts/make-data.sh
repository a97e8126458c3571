#!/usr/bin/env bash
# Writes the sample data directory from the sources in the tree and Debian's fonts and iso-codes:
# the card templates, zone and judging templates, template lists, classifier descriptions, card
# and region information (tools/sampledata/make_templates), the ".lib" dictionaries of the zone,
# number-and-capital and general recognisers (libmaker; the general one also serves the automatic
# rotation's orientation reader), the O/0 model (train_o0_model) and the country
# names (scripts/gen-country-names.py), and the image classifier's model of the sample kinds
# (varisort_train on specimens rendered by make_documents, 20 of each kind in every condition
# in turn and 10 more photographed, and on the crops the passport template's corner finder
# cuts out of them, which is what classification is shown after that step).  The same input
# always gives the same files.
#   scripts/make-data.sh DATA_DIR TOOLS_DIR     (TOOLS_DIR: build/<dir>/tools, tools built)
# A finished directory holds ".made"; it is written last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 2 ]; then
  echo "usage: $0 DATA_DIR TOOLS_DIR" >&2
  exit 2
fi
data=$1
tools=$2
for tool in make_templates libmaker train_o0_model make_documents crop_pages varisort_train harvest_zones learn_zone; do
  if [ ! -x "$tools/$tool" ]; then
    echo "make-data.sh: $tools/$tool is not built" >&2
    exit 1
  fi
done
rm -f "$data/.made"
mkdir -p "$data/IDCDF"
"$tools/make_templates" "$data"
"$tools/libmaker" "$data/" zone numchar general
"$tools/train_o0_model" "$data/IDCDF/O_0_model.dat" >/dev/null
if [ -f "$root/scripts/gen-country-names.py" ]; then
  python3 "$root/scripts/gen-country-names.py" "$data/IDCDF/country_names.dat" >/dev/null
fi
# The image classifier's model: one label folder per main identifier, as the truth file names them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tools/make_documents" "$work/rendered" --count 120 --seed 7 >/dev/null
"$tools/make_documents" "$work/photos" --count 60 --seed 8 --condition photo >/dev/null
for batch in rendered photos; do
  while IFS=$'\t' read -r file mainid _; do
    mkdir -p "$work/samples/$mainid"
    mv "$work/$batch/$file" "$work/samples/$mainid/$batch-$file"
  done <"$work/$batch/truth.tsv"
done
# One cropping run per label folder, side by side.
pids=()
for label in "$work/samples"/*/; do
  "$tools/crop_pages" "$label" "$label" 13 1250 880 >/dev/null &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
model="$data/IDCDF/Varisort"
"$tools/varisort_train" "$work/samples" "$model" >/dev/null
# Only the model stays: the reports name the temporary folder.
rm -f "$model/TrainSamples.txt" "$model/TrainImageInfo.txt" "$model/HOGMLProcess.txt"

# The zone dictionaries learned from what the zone road cuts out of camera-like images: the
# rendered-alone dictionaries written above read (harvest_zones, through the road's own stages)
# the capture model's zones of its learning seeds and rendered specimens in every condition, and
# learn_zone writes the dictionaries anew with prototypes of the glyphs cut, labelled by their
# print, as many as the held-out part asks.  The parts are made side by side, each into its own
# file, and joined in a fixed order: the same files whatever the number of cores.
harvest() {  # NAME SOURCE...: one part's glyphs into $work/NAME.samples
  local name=$1
  shift
  "$tools/harvest_zones" "$data/" "$work/$name.samples" "$@" >/dev/null
}
documents() {  # NAME SEED: rendered specimens in every condition, harvested
  "$tools/make_documents" "$work/$1" --count 60 --seed "$2" >/dev/null
  harvest "$1" --documents "$work/$1"
  rm -rf "${work:?}/$1"
}
pids=()
for part in 0 1 2 3; do
  harvest "captures-$part" --captures $((part * 150)) 150 &
  pids+=($!)
  documents "documents-$part" $((1100 + part)) &
  pids+=($!)
done
# The held-out part: captures of seeds far from the learning ones, other specimens.
harvest captures-held --captures 1000000000 150 &
pids+=($!)
documents documents-held 2100 &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done
cat "$work"/captures-[0-3].samples "$work"/documents-[0-3].samples >"$work/learn.samples"
cat "$work/captures-held.samples" "$work/documents-held.samples" >"$work/held.samples"
"$tools/learn_zone" "$data/" "$work/learn.samples" "$work/held.samples" >"$work/learn_zone.txt"
touch "$data/.made"
echo "sample data directory written to $data"
