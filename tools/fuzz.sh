#!/usr/bin/env bash
# A longer random fuzz campaign than CI's fixed one: every target (or those named) for the
# given seconds, two workers each, new inputs kept in a copy of its corpus and crashes in
# build-fuzz/crashes/. Usage: tools/fuzz.sh [seconds] [target...]   (default 600 s, all)
# A crash found here belongs in the target's corpus (named for what it holds) with its fix.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
secs=${1:-600}
shift || true
declare -A corpus=(
  [kvx_net_http_parser_fuzz]=platform/net/fuzz/corpus
  [kvxFrameReader_fuzz]=kvxbase/Classes/kvxSocket/fuzz/corpus
  [JQIMModel_decoder_fuzz]=JQIMSDK/model/fuzz/corpus
  [kvxQuoteParse_fuzz]=frameworks/kvxHqBase/kvxHQObj/fuzz/corpus
  [kvx_foundation_plist_fuzz]=platform/foundation/fuzz/corpus)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${!corpus[@]}")
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKVX_FUZZ=ON -DKVX_FUZZ_LIBS_O0=OFF -DKVX_BENCH=OFF -DKVX_UNITY=ON >/dev/null
cmake --build build-fuzz -j "${KVX_JOBS:-$(nproc)}" --target "${targets[@]}"
mkdir -p build-fuzz/crashes
for t in "${targets[@]}"; do
  exe=$(find "$repo/build-fuzz" -name "$t" -type f -executable | head -n 1)
  work=build-fuzz/campaign/$t
  mkdir -p "$work" && cp -r "${corpus[$t]}"/. "$work"/
  (cd build-fuzz && "$exe" -max_total_time="$secs" -rss_limit_mb=2048 -jobs=2 -workers=2 \
     -artifact_prefix="$repo/build-fuzz/crashes/$t-" "$repo/$work" >"campaign/$t.log" 2>&1 &&
     echo "$t: no crash in ${secs} s" || echo "$t: FAILED, see build-fuzz/campaign/$t.log and build-fuzz/crashes/") &
done
wait
