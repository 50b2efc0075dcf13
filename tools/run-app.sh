#!/usr/bin/env bash
# Sets up, builds and starts the app on its embedded defaults. The build is an optimised one
# without sanitizers (build-app/, see tools/build.sh): the test command's sanitized build is
# about three times slower to start and to draw, and a user judges the app by this window.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash tools/build.sh --app)
export KVX_BUNDLE_DIR=${KVX_BUNDLE_DIR:-$PWD/resources}
exec "$dir/app/kvxapp" "$@"
