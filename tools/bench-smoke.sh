#!/usr/bin/env bash
# Every benchmark program once, each benchmark one round (a smoke run, its figures not
# read): a program fails when one of its benchmarks stopped because its work was not done or
# made no check of it (its main exits 1, kvxBenchCheck.h), or when it ran no benchmark.
# Headless, but for the programs that stop with "no display" without one (the web engine's):
# those under a virtual display of their own (xvfb-run), so they do their work too.
#   bash tools/bench-smoke.sh [BUILD_DIR] [JOBS]   # default: build, nproc
# The typing benchmark types KVX_BENCH_KEYS keys (500 here) instead of the message's 5,000, and
# a benchmark of a fixed number of rounds runs one (KVX_BENCH_ROUNDS, kvxBenchCheck.h).
set -uo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
jobs=${2:-$(nproc)}
out=$(mktemp -d /tmp/kvx-bench-smoke.XXXXXX)
status=0
one() {  # <program>: leaves its exit code and seconds in $out/<name>.rc
  local name t0 rc
  name=$(basename "$1")
  t0=$(date +%s.%N)
  local shell=()
  if grep -q '"no display' "bench/$name.cpp" 2>/dev/null && command -v xvfb-run >/dev/null; then
    shell=(xvfb-run -a -s "-screen 0 800x1400x24")
  fi
  # The oldest form of the flag (Debian 12's library): seconds as a bare number. A microsecond
  # ends each benchmark after its first call of one round: below the minimum the library calls
  # the benchmark again, set-up and all, with more rounds, each checked like the first.
  # The launch benchmark starts this build's app: the optimised one may be being built beside.
  env -u DISPLAY KVX_BENCH_KEYS=500 KVX_BENCH_ROUNDS=1 KVX_LAUNCH_APP="$app" "${shell[@]}" "$1" --benchmark_min_time=0.000001 \
    >"$out/$name.log" 2>&1
  rc=$?
  # A program that ran nothing proved nothing.
  [ $rc = 0 ] && ! grep -qE '^[A-Za-z_][^ ]* +[0-9.]+ [mun]?s ' "$out/$name.log" && rc=2
  echo "$rc $(echo "$(date +%s.%N) - $t0" | bc)" >"$out/$name.rc"
}
programs=("$dir"/bench/*_bench)
app="$(cd "$dir" && pwd)/app/kvxapp"
[ -x "${programs[0]}" ] || { echo "bench smoke: no benchmark programs in $dir/bench"; exit 1; }
for p in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  one "$p" &
done
wait
n=0
for p in "${programs[@]}"; do
  name=$(basename "$p")
  read -r rc secs <"$out/$name.rc" 2>/dev/null || rc=1
  n=$((n + 1))
  if [ "$rc" != 0 ]; then
    echo "bench smoke: $name FAILED ($([ "$rc" = 2 ] && echo "no benchmark ran" || echo "exit $rc")):"
    tail -n 25 "$out/$name.log"
    status=1
  fi
done
echo "bench smoke: $n programs, $(ls "$out"/*.rc | wc -l) ran, status $status; slowest: $(for f in "$out"/*.rc; do echo "$(cut -d' ' -f2 "$f") $(basename "$f" .rc)"; done | sort -rn | head -n 3 | awk '{printf "%s %.0fs, ", $2, $1}')"
rm -rf "$out"
exit $status
