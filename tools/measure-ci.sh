#!/usr/bin/env bash
# Measures .ci/run on two cores the way the README reports it, on the committed HEAD:
#   cold: a fresh clone with an empty compiler cache;
#   warm: a second fresh clone in another folder right after, on the cache the cold run filled.
# Both run under `taskset -c 0,1` with KVX_JOBS=2. The cache is a temporary one, so the
# developer's own cache is neither used nor changed. Usage: tools/measure-ci.sh [cold|warm|both]
# (warm alone uses the developer's cache, as CI does after a .ci/run in the own checkout).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-both}
cpus=${KVX_MEASURE_CPUS:-0,1}
work=$(mktemp -d /tmp/kvx-measure-XXXX)
log=$work/times.txt
commit=$(git -C "$repo" rev-parse --short HEAD)
full=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "note: uncommitted changes are not measured; HEAD is $commit" >&2

run_ci() {  # <name>
  local dir=$work/$1
  # The commit taken at the start, even when the checkout has moved on since.
  git clone --quiet "$repo" "$dir" && git -C "$dir" checkout --quiet "$full"
  local t0=$(date +%s)
  local rc=0
  # The two-core machine it stands for has the memory for the compiler's larger heap, which
  # tools/build.sh would not choose on this one (it goes by all its processors).
  # /usr/bin/time: the CPU seconds of the whole run (every build, test and child waited for),
  # against two cores' worth of its wall time, says how much of the run was idle.
  (cd "$dir" && taskset -c "$cpus" /usr/bin/time -f "cpu: %U s user, %S s system" -o "$work/$1.cpu" \
     env KVX_JOBS=2 KVX_COMPILER_HEAP=${KVX_COMPILER_HEAP:-ON} bash .ci/run) \
    >"$work/$1.log" 2>&1 || rc=$?
  local secs=$(( $(date +%s) - t0 ))
  {
    echo "$1 ($commit, cpus $cpus): ${secs}s, exit $rc"
    grep -E '^== ' "$work/$1.log" | sed 's/^/  /'
    sed 's/^/  /' "$work/$1.cpu" 2>/dev/null
  } | tee -a "$log"
  # Each build's step log, for tools/ci-costs.py <folder> after the build folders are gone.
  local b
  for b in build build-app build-tsan build-fuzz; do
    [ -f "$dir/$b/.ninja_log" ] && mkdir -p "$work/$1-ninja/$b" && cp "$dir/$b/.ninja_log" "$work/$1-ninja/$b/"
  done
  rm -rf "$dir/build" "$dir/build-app" "$dir/build-asan" "$dir/build-tsan" "$dir/build-fuzz"
}

case "$what" in
  cold|both)
    export CCACHE_DIR=$work/ccache
    run_ci cold
    [ "$what" = both ] && run_ci warm ;;
  warm) run_ci warm ;;
  *) echo "usage: $0 [cold|warm|both]" >&2; exit 2 ;;
esac
echo "logs and times in $work" >&2
