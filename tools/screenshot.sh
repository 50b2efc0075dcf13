#!/usr/bin/env bash
# Takes a screenshot of kvxapp's window under a virtual X display (xvfb-run): the app
# opens its phone-sized window, starts up and writes the main interface to the given file.
# Usage: tools/screenshot.sh [OUT.png]   (default: build/kvxapp-screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-$PWD/build/kvxapp-screenshot.png}
app=${KVXAPP:-$PWD/build/app/kvxapp}
if [ ! -x "$app" ]; then
  app=$(bash tools/build.sh --target kvxapp)/app/kvxapp
fi
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: run tools/setup.sh" >&2; exit 1; }
rm -f "$out"
export KVX_BUNDLE_DIR=${KVX_BUNDLE_DIR:-$PWD/resources}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# SDL's X11 driver under Xvfb; the app quits once the shot of the main interface is written.
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 800x1000x24" "$app" --screenshot "$out" --quit-after 20
[ -s "$out" ] || { echo "no screenshot written" >&2; exit 1; }
echo "$out"
