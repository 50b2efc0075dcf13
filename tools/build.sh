#!/usr/bin/env bash
# Configures and builds into ${KVX_BUILD_DIR:-build}. Extra arguments go to cmake --build.
#   KVX_SANITIZE=1    ASan+UBSan build in build-asan/ of the test programs CI runs under them
#   KVX_SANITIZE=all  the same with every test program
#   KVX_SANITIZE=thread  ThreadSanitizer build in build-tsan/ of the test programs CI runs under it
#   CI=true           less debug information and unity batches (set by .ci/run)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >&2
extra=()
targets=()
case "${KVX_SANITIZE:-0}" in
  0|"") dir=${KVX_BUILD_DIR:-build} ;;
  thread) dir=${KVX_BUILD_DIR:-build-tsan}
     extra=(-DKVX_SANITIZE=ON -DKVX_SANITIZER=thread -DKVX_SANITIZE_SET=ci -DKVX_BENCH=OFF)
     targets=(--target kvx_test_programs) ;;
  *) dir=${KVX_BUILD_DIR:-build-asan}
     tests=ci; [ "$KVX_SANITIZE" = all ] && tests=all
     extra=(-DKVX_SANITIZE=ON -DKVX_SANITIZER=address -DKVX_SANITIZE_SET=$tests -DKVX_BENCH=OFF)
     targets=(--target kvx_test_programs) ;;
esac
if [ -n "${CI:-}" ] && [ "${CI}" != false ]; then extra+=(-DKVX_CI=ON -DKVX_UNITY=ON); fi
jobs=${KVX_JOBS:-$(nproc)}
# Build output goes to stderr; stdout carries only the build folder for the callers.
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j "$jobs" "${targets[@]}" "$@" >&2
echo "$dir"
