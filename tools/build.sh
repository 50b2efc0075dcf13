#!/usr/bin/env bash
# Configures and builds into ${KVX_BUILD_DIR:-build}. Extra arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >&2
if [ "${KVX_SANITIZE:-0}" = 1 ]; then
  dir=${KVX_BUILD_DIR:-build-asan}
  extra=(-DKVX_SANITIZE=ON -DKVX_BENCH=OFF)
else
  dir=${KVX_BUILD_DIR:-build}
  extra=()
fi
jobs=${KVX_JOBS:-$(nproc)}
# Build output goes to stderr; stdout carries only the build folder for the callers.
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j "$jobs" "$@" >&2
echo "$dir"
