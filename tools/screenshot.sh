#!/usr/bin/env bash
# Takes a screenshot of kvxapp's window under a virtual X display (xvfb-run): the app opens
# its phone-sized window, starts up, runs the given steps through the window's events and
# writes what the window then shows to the file.
# Usage: tools/screenshot.sh [OUT.png [kvxapp options and steps...]]
#   (default: build/kvxapp-screenshot.png), e.g.
#   tools/screenshot.sh /tmp/trade.png --tap 187,400 --wait 1 --tap 155,645 --wait 2
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-$PWD/build/kvxapp-screenshot.png}
[ $# -gt 0 ] && shift
case "$out" in /*) ;; *) out=$OLDPWD/$out ;; esac
# The app tools/run-app.sh runs (the optimised build), unless KVXAPP names another.
app=${KVXAPP:-$(bash tools/build.sh --app)/app/kvxapp}
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: run tools/setup.sh" >&2; exit 1; }
rm -f "$out"
export KVX_BUNDLE_DIR=${KVX_BUNDLE_DIR:-$PWD/resources}
# A sanitized app named by KVXAPP: the leak report at exit (mostly the GUI libraries' own)
# would only bury what the app printed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# SDL's X11 driver under Xvfb. The shot is the last step, a second after the others so the
# screen has settled; the app quits once it is written (or at the limit).
SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 800x1400x24" "$app" --quit-after 300 "$@" --wait 1 --screenshot "$out"
[ -s "$out" ] || { echo "no screenshot written" >&2; exit 1; }
echo "$out"
