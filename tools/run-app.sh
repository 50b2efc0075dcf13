#!/usr/bin/env bash
# Sets up, builds and starts the app on its embedded defaults. The build is the one the test
# command makes (build/, see tools/build.sh), so running both compiles everything once.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash tools/build.sh --target kvxapp)
export KVX_BUNDLE_DIR=${KVX_BUNDLE_DIR:-$PWD/resources}
# The app runs under the sanitizers of that build: their errors stop it, but the leak report
# at exit (mostly the GUI libraries' own) would only bury what the app printed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
exec "$dir/app/kvxapp" "$@"
