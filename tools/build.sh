#!/usr/bin/env bash
# Configures and builds into ${KVX_BUILD_DIR:-build}. Extra arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if [ "${KVX_SANITIZE:-0}" = 1 ]; then
  dir=${KVX_BUILD_DIR:-build-asan}
  extra=(-DKVX_SANITIZE=ON -DKVX_BENCH=OFF)
else
  dir=${KVX_BUILD_DIR:-build}
  extra=()
fi
jobs=${KVX_JOBS:-$(nproc)}
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "$@"
echo "$dir"
