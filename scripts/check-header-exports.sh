#!/usr/bin/env bash
# Checks a shared library against its public C header: the header compiles as C99 and as C++17
# with warnings as errors, a C program that names every declared function links against the
# library and runs, and the header declares exactly the functions the library exports.
#   scripts/check-header-exports.sh <library> <include dir> <header> <export macro> <work dir>
#                                   [extra compiler flags, e.g. sanitizers]
set -euo pipefail
lib="$1"
includes="$2"
header="$3"
macro="$4"
work="$5"
shift 5
extra=("$@")

rm -rf "$work"
mkdir -p "$work"

declared=$(grep -hoE "$macro [a-z ]+[ *]+[A-Za-z_][A-Za-z0-9_]*\(" "$includes/$header" |
  sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '$2 == "T" {print $3}' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared in $header:"; echo "$declared"
  echo "exported by $(basename "$lib"):"; echo "$exported"
  exit 1
fi

echo "#include <$header>" | "${CXX:-g++}" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -x c++ -I "$includes" -

# A C program that takes the address of every declared function, so that each must resolve.
program="$work/names.c"
{
  echo "#include <$header>"
  echo "typedef void (*entry)(void);"
  echo "static const entry entries[] = {"
  for name in $declared; do echo "  (entry)$name,"; done
  echo "};"
  echo "int main(void) {"
  echo "  for (unsigned i = 0; i < sizeof entries / sizeof entries[0]; ++i)"
  echo "    if (!entries[i]) return 1;"
  echo "  return 0;"
  echo "}"
} >"$program"
libdir=$(cd "$(dirname "$lib")" && pwd)
libname=$(basename "$lib" .so)
"${CC:-gcc}" -std=c99 -Wall -Wextra -Werror "${extra[@]}" -I "$includes" "$program" -L "$libdir" -l"${libname#lib}" \
  -o "$work/names"
LD_LIBRARY_PATH="$libdir" "$work/names"
echo "$header declares the $(echo "$exported" | wc -l) functions $(basename "$lib") exports; C99 program links and runs"
