#!/usr/bin/env bash
# Prints the size of each build folder (GB of 10^9 bytes, as `du -sb` counts), what kinds of
# file it is made of, and its five largest files. Folders: the arguments, else every build*
# folder of the checkout. docs/ci.md keeps the figures.
set -eu  # no pipefail: head ends the listing pipes early
cd "$(dirname "$0")/.."
dirs=("$@")
if [ ${#dirs[@]} -eq 0 ]; then
  for d in build*/; do [ -f "$d/CMakeCache.txt" ] && dirs+=("${d%/}"); done
fi
[ ${#dirs[@]} -gt 0 ] || { echo "no build folder here (build*/ with a CMakeCache.txt)" >&2; exit 1; }
gb() { awk -v b="$1" 'BEGIN { printf "%.2f GB", b / 1e9 }'; }
total=0
for d in "${dirs[@]}"; do
  [ -d "$d" ] || { echo "$d: no such folder" >&2; exit 1; }
  # Files a running build adds or removes as du walks are no error.
  size=$({ du -sb "$d" 2>/dev/null || true; } | cut -f1)
  total=$(( total + size ))
  echo "== $d: $(gb "$size")"
  # By kind: objects, precompiled headers, shared libraries, archives, programs, the rest.
  find "$d" -type f -printf '%s %m %p\n' | awk '
    { n = $3; k = "other" }
    n ~ /\.(o|dwo)$/ { k = "objects" }
    n ~ /\.gch$/ { k = "precompiled headers" }
    n ~ /\.so(\.[0-9]+)*$/ { k = "shared libraries" }
    n ~ /\.a$/ { k = "archives" }
    k == "other" && substr($2, 1, 1) ~ /[1357]/ && n !~ /\.(sh|py)$/ { k = "programs" }
    { s[k] += $1; c[k]++ }
    END { for (k in s) printf "   %8.2f GB  %6d files  %s\n", s[k] / 1e9, c[k], k }' | sort -rn
  echo "   largest:"
  find "$d" -type f -printf '%s %p\n' | sort -rn | head -n 5 |
    awk '{ printf "   %8.1f MB  %s\n", $1 / 1e6, $2 }'
done
[ ${#dirs[@]} -gt 1 ] && echo "== all: $(gb "$total")"
exit 0
