#!/bin/sh
# The link of a folder's shared library (its linker launcher): runs the link as it is and, when
# it fails on symbols the library lacks (-z defs), says which library of the build defines each
# and what the layer rules make of using it (cmake/KvxLinkLayers.cmake).
# kvx_link_layers.sh <library> <cmake> <source root> <build folder> <link command...>
target=$1 cmake=$2 root=$3 build=$4
shift 4
log=$(mktemp)
"$@" 2>"$log"
rc=$?
cat "$log" >&2
if [ $rc -ne 0 ] && grep -q "undefined reference to\|undefined symbol:" "$log"; then
  syms=$(mktemp)
  { grep -o "undefined reference to \`[^']*'" "$log" | sed "s/^undefined reference to \`//; s/'\$//"
    grep -o "undefined symbol: .*" "$log" | sed "s/^undefined symbol: //"; } | sort -u | head -n 5 >"$syms"
  # Each symbol with the first library of lib/ that exports it ("-" when none built so far).
  found=$(for so in "$build"/lib/lib*.so; do
            [ -e "$so" ] && [ "$(basename "$so")" != "lib$target.so" ] && nm -D --defined-only -C -A "$so" 2>/dev/null
          done | awk -v want="$syms" '
    BEGIN { while ((getline s < want) > 0) need[s] = 1 }
    { colon = index($0, ":"); file = substr($0, 1, colon - 1); rest = substr($0, colon + 1)
      sub(/^[0-9a-f]* [A-Za-z] /, "", rest)
      if ((rest in need) && !(rest in lib)) { n = split(file, p, "/"); l = p[n]
        sub(/^lib/, "", l); sub(/\.so$/, "", l); lib[rest] = l } }
    END { for (s in need) print ((s in lib) ? lib[s] : "-") "\t" s }')
  printf '%s\n' "$found" >"$syms"
  "$cmake" -DKVX_FROM="$target" -DKVX_SYMBOLS="$syms" -DKVX_LIBRARIES="$build/kvx_layers_libraries.txt" \
    -P "$root/cmake/KvxLinkLayers.cmake" >&2
  rm -f "$syms"
fi
rm -f "$log"
exit $rc
