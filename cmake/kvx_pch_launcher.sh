#!/bin/sh
# Makes a precompiled header through the compiler cache with the previous one removed first.
# ccache takes a .gch lying beside the header as an input of the compile, so an old header
# would key the new one; a fresh clone, which has none, would then never hit what this build
# stored, and every file using the header would miss with it (GCC's headers differ byte for
# byte between compiles, so only a cache hit gives the users the bytes they were cached with).
prev=""
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    case "$arg" in *.gch) rm -f "$arg" ;; esac
  fi
  prev=$arg
done
exec "$@"
