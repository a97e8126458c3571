#!/usr/bin/env bash
# Installs the build into a fresh prefix inside the build tree, then builds C programs against
# the installed copy the way a user would (pkg-config, C99, warnings as errors) and runs them
# without LD_LIBRARY_PATH, and checks that the public header declares exactly the functions the
# library exports.  With CARDIVEX_CHECK_DATA naming a sample data directory (scripts/make-data.sh)
# the README's passport reader initialises from it, which loads the installed libVarisort.so, and
# reads the flat specimen passport's zone.
#   scripts/check-install.sh <build dir> <source dir> [extra compiler flags, e.g. sanitizers]
set -euo pipefail
build="$1"
src="$2"
shift 2
extra=("$@")

prefix="$(cd "$build" && pwd)/install-check"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

pc=$(find "$prefix" -name cardivex.pc | head -n 1)
[ -n "$pc" ] || { echo "cardivex.pc was not installed"; exit 1; }
export PKG_CONFIG_PATH="$(dirname "$pc")"
libdir=$(pkg-config --variable=libdir cardivex)
includedir=$(pkg-config --variable=includedir cardivex)
for lib in libCardivex.so libVarisort.so; do
  [ -f "$libdir/$lib" ] || { echo "$lib is not in $libdir"; exit 1; }
done
[ -f "$includedir/cardivex/cardivex.h" ] || { echo "cardivex/cardivex.h is not in $includedir"; exit 1; }

# shellcheck disable=SC2046
"${CC:-gcc}" -std=c99 -Wall -Werror "${extra[@]}" "$src/examples/convert_image.c" $(pkg-config --cflags --libs cardivex) \
  -o "$prefix/convert_image"
# The same header seen from C++.
echo '#include <cardivex/cardivex.h>' |
  "${CXX:-g++}" -std=c++17 -Wall -Werror -fsyntax-only -x c++ $(pkg-config --cflags cardivex) -

unset LD_LIBRARY_PATH
"$prefix/convert_image" "$src/samples/card-grey.bmp" "$prefix/card.jp2"

# shellcheck disable=SC2046
"${CC:-gcc}" -std=c99 -Wall -Werror "${extra[@]}" "$src/examples/read_passport.c" $(pkg-config --cflags --libs cardivex) \
  -o "$prefix/read_passport"
if [ -n "${CARDIVEX_CHECK_DATA:-}" ]; then
  out=$("$prefix/read_passport" "$CARDIVEX_CHECK_DATA" "$src/samples/documents/td3-flat.jpg")
  echo "$out"
  echo "$out" | grep -q '^Machine-readable line 1: P<UTOERIKSSON<<ANNA<MARIA<' ||
    { echo "the installed copy did not read the passport's zone"; exit 1; }
  # Without its image classifier the library fails to initialise and prints nothing.
  mv "$libdir/libVarisort.so" "$libdir/libVarisort.so.away"
  status=0
  quiet=$("$prefix/read_passport" "$CARDIVEX_CHECK_DATA" "$src/samples/documents/td3-flat.jpg" 2>/dev/null) || status=$?
  mv "$libdir/libVarisort.so.away" "$libdir/libVarisort.so"
  [ $status -eq 2 ] || { echo "initialised without libVarisort.so (status $status)"; exit 1; }
  [ -z "$quiet" ] || { echo "printed on standard output: $quiet"; exit 1; }
fi

declared=$(grep -rhoE 'CARDIVEX_API [a-z ]+[ *]+[A-Za-z_][A-Za-z0-9_]*\(' "$includedir/cardivex" |
  sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)
# The C-linkage exports (the two C++-linkage ones are checked by scripts/check-exports.sh).
exported=$(nm -D --defined-only "$libdir/libCardivex.so" | awk '$2 == "T" && $3 !~ /^_Z/ {print $3}' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared in the public header:"; echo "$declared"
  echo "exported by libCardivex.so:"; echo "$exported"
  exit 1
fi
echo "installed copy builds from C with pkg-config; header declares the $(echo "$exported" | wc -l) exported functions"
