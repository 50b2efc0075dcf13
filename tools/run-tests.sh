#!/usr/bin/env bash
# Sets up, builds and runs every test. Exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash tools/build.sh)
jobs=${KVX_JOBS:-$(nproc)}
cd "$dir"
ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
