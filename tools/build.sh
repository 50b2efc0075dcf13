#!/usr/bin/env bash
# Sets up and builds; prints the build folder on stdout. Extra arguments go to cmake --build.
# Every configuration is the one CI builds (unity batches; line tables only, none in --app):
#   default              build/: everything (app, tools, tests, benchmarks) under
#                        AddressSanitizer and UndefinedBehaviorSanitizer at -O0, compiled by
#                        clang 16 (a quarter less compile time than GCC's); the tests all run
#                        there. The README's two commands share it. The others but the
#                        thread set use GCC (clang 16 compiles --app 9-15 % dearer).
#   KVX_SANITIZE=thread  build-tsan/: ThreadSanitizer at -O0 by clang 16 (a third less
#                        processor time than GCC's -O1, the tests as fast), the test programs
#                        of the folders marked THREADS
#   KVX_SANITIZE=none    build-plain/: everything without a sanitizer at -O1
#   --app (first argument) build-app/: the app and the demo servers it starts, optimised
#                        (-O2, no sanitizer, no tests or benchmarks built): what
#                        tools/run-app.sh runs, so the window a user sees is the fast one
#                        (the folders no user-felt path runs through at -O1: CMakeLists.txt),
#                        without debug information.
#                        Its libraries are static only: both programs link them whole,
#                        and nothing there would load a shared one
# The default and --app configurations make the project's own warnings errors (KVX_WERROR).
# A developer who edits code configures one object a file instead: cmake -S . -B b -G Ninja.
# In every other configuration the libraries are shared libraries and kvxapp and kvxsim are linked
# whole (docs/ci.md, "Disk"); the configure step stops with what to do when the disk has too
# little free space for the build (cmake/KvxDisk.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh >&2
extra=(-DKVX_CI=ON -DKVX_UNITY=ON)
targets=()
kind=${KVX_SANITIZE:-}
if [ "${1:-}" = --app ]; then kind=app; shift; fi
case "$kind" in
  ""|1|all|address) dir=${KVX_BUILD_DIR:-build}
     extra+=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
             -DKVX_SANITIZE=ON -DKVX_SANITIZER=address -DKVX_SANITIZE_SET=all -DKVX_WERROR=ON) ;;
  thread) dir=${KVX_BUILD_DIR:-build-tsan}
     extra+=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
             -DKVX_SANITIZE=ON -DKVX_SANITIZER=thread -DKVX_SANITIZE_SET=ci -DKVX_BENCH=OFF)
     targets=(--target kvx_test_programs) ;;
  none|0) dir=${KVX_BUILD_DIR:-build-plain}
     extra+=(-DKVX_SANITIZE=OFF) ;;
  app) dir=${KVX_BUILD_DIR:-build-app}
     extra=(-DKVX_UNITY=ON -DKVX_SANITIZE=OFF -DKVX_BENCH=OFF -DKVX_SHARED_LIBS=OFF -DKVX_COLD_FOLDERS_O1=ON
            -DKVX_LINE_TABLES=OFF -DKVX_WERROR=ON)
     targets=(--target kvxapp) ;;
  *) echo "KVX_SANITIZE: unknown value '${KVX_SANITIZE}' (none, thread, or unset)" >&2; exit 2 ;;
esac
jobs=${KVX_JOBS:-$(nproc)}
# GCC's larger heap (CMakeLists.txt, KVX_COMPILER_HEAP: up to 1.9 GB a compile) where each
# processor has 3.4 GB (a two-core machine with 7 GB has): by the machine, not the jobs asked,
# since turning it over changes every compile command. KVX_COMPILER_HEAP=ON|OFF decides.
mem_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
heap=OFF; [ "$(( ${mem_kb:-0} / $(nproc --all) ))" -ge 3400000 ] && heap=ON
heap=${KVX_COMPILER_HEAP:-$heap}
extra+=(-DKVX_COMPILER_HEAP=$heap)
# A folder configured with another compiler starts again: cmake would drop its cache and
# configure anew without the options above (a build without sanitizers or batches).
want_cxx=""
for o in "${extra[@]}"; do case "$o" in -DCMAKE_CXX_COMPILER=*) want_cxx=${o#*=} ;; esac; done
if [ -n "$want_cxx" ] && [ -f "$dir/CMakeCache.txt" ]; then
  have_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
  if [ "$(basename "$have_cxx")" != "$want_cxx" ]; then
    echo "build.sh: $dir was configured with $have_cxx; configuring it with $want_cxx" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
fi
# Build output goes to stderr; stdout carries only the build folder for the callers.
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j "$jobs" "${targets[@]}" "$@" >&2
echo "$dir"
