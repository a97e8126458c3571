#!/usr/bin/env bash
# Installs the build into a fresh prefix inside the build tree, then builds a C program against
# the installed copy the way a user would (pkg-config, C99, warnings as errors), runs it, and
# checks that the public header declares exactly the functions the library exports.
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
[ -f "$libdir/libCardivex.so" ] || { echo "libCardivex.so is not in $libdir"; exit 1; }

# shellcheck disable=SC2046
gcc -std=c99 -Wall -Werror "${extra[@]}" "$src/examples/convert_image.c" $(pkg-config --cflags --libs cardivex) \
  -o "$prefix/convert_image"
# The same header seen from C++.
echo '#include <cardivex/cardivex.h>' |
  g++ -std=c++17 -Wall -Werror -fsyntax-only -x c++ $(pkg-config --cflags cardivex) -

LD_LIBRARY_PATH="$libdir" "$prefix/convert_image" "$src/samples/card-grey.bmp" "$prefix/card.jp2"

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
