#!/usr/bin/env bash
# Sets up, builds and starts the app on its embedded defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash tools/build.sh --target kvxapp)
export KVX_BUNDLE_DIR=${KVX_BUNDLE_DIR:-$PWD/resources}
exec "$dir/app/kvxapp" "$@"
