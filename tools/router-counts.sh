#!/usr/bin/env bash
# The router's rows by the file that registers them, and what still decides by a router
# number outside its row: screens comparing the number they were opened with, switches on
# it, the hand-written login sets and the outside allow list.
#
#   tools/router-counts.sh [build-dir]            # the counts (build-dir: b)
#   tools/router-counts.sh b --keep DIR           # also keeps router-table.txt, router-walks.txt in DIR
#   tools/router-counts.sh b --same-walks DIR     # and fails when a stretch's walk differs from DIR's
#
# The rows come from the table the app registers (kvxMobileApp_tests writes its listing); the
# rest is counted in the sources, tests left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-b}
shift || true
keep="" same=""
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=$2; shift 2 ;;
    --same-walks) same=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
out=${keep:-$(mktemp -d)}
mkdir -p "$out"
prog=$(find "$build" -name kvxMobileApp_tests -type f -perm -u+x | head -1)
[ -n "$prog" ] || { echo "no kvxMobileApp_tests in $build: ninja -C $build kvxMobileApp_tests" >&2; exit 2; }
KVX_PNG_DIR=$out "$prog" --gtest_filter='kvxRouterTable.EveryRegisteredNumberIsListedWithItsHandler:kvxRouterTable.EveryNumberIsTakenByOneRow' >"$out/test.log" 2>&1 ||
  { tail -30 "$out/test.log"; exit 1; }

echo "== rows by the file that registers them"
awk -F'\t' '{print $6}' "$out/router-table.txt" | grep -v '^$' | sort | uniq -c | sort -rn
echo "== rows by folder"
awk -F'\t' '$6 != "" {n = split($6, p, "/"); d = p[1]; for (i = 2; i < n; i++) d = d "/" p[i]; print d}' \
  "$out/router-table.txt" | sort | uniq -c | sort -rn
printf '%s\t%s\n' "rows in all" "$(awk -F'\t' '$6 != ""' "$out/router-table.txt" | wc -l)"
echo "== rows saying what outside callers may do, by what they say"
awk -F'\t' '$6 != "" && $7 != "" && $7 != "-" {print $7}' "$out/router-table.txt" | sort | uniq -c | sort -rn

src() { grep -rlE "$1" --include='*.cpp' --include='*.h' class frameworks app | grep -v '_test\.' || true; }
count() { # pattern: matches, files
  local files
  files=$(src "$1")
  if [ -z "$files" ]; then printf '0\t0\n'; return; fi
  printf '%s\t%s\n' "$(echo "$files" | xargs grep -hcE "$1" | paste -sd+ | bc)" "$(echo "$files" | wc -l)"
}
num='(nMsgType|msgType|m_nMsgType|nMsgType_)(\(\))?'
echo "== decided by the number outside the row (matches, files)"
printf 'opening number compared with a literal\t%s\n' \
  "$(count "${num} *(==|!=|<=|>=|<|>) *[0-9]|[0-9] *(==|!=|<=|>=|<|>) *${num}\b")"
printf 'switch (nMsgType)\t%s\n' "$(count 'switch \((nMsgType|msgType|m_nMsgType|nMsgType_)(\(\))?\)')"
# A switch on a router number under another name: n, msg, number, tabMsg, webType ... whose
# cases are router numbers (four digits and more).
other=0
for f in $(grep -rlE 'switch \((n|msg|number|tabMsg|nMsg|type|webType|nWebType)\)' --include='*.cpp' class frameworks app | grep -v '_test\.'); do
  # A switch whose first case within two lines is a router number.
  other=$((other + $(awk '/switch \((n|msg|number|tabMsg|nMsg|type|webType|nWebType)\)/ {s = 3; next}
                          s > 0 && /case [0-9][0-9][0-9][0-9]/ {c++; s = 0; next} s > 0 {s--} END {print c + 0}' "$f")))
done
printf 'switch on the number under another name\t%s\n' "$other"
# Ranges and bit masks of router numbers written in the router's code instead of its rows.
printf 'hand-written login sets (range tests and masks in the router)\t%s\n' \
  "$(grep -hcE 'n >= [0-9]{4,} && n <= [0-9]{4,}|n >= [0-9]{4,} && n <= [0-9]{4,} && n != |>> \(n - [0-9]{4}\)' \
    $(ls class/kvxSysterm/*.cpp | grep -v '_test\.') | paste -sd+ | bc)"
printf 'outside allow list rows (kvxRouterAllowList.cpp)\t%s\n' \
  "$(grep -cE '^ *\{[0-9]+, [0-9]+, A::' class/kvxSysterm/kvxRouterAllowList.cpp || true)"

# Neighbouring stretches that walk alike, as one line: how rows are cut does not count.
merged() {
  python3 -c '
import re, sys
rows = []
for line in open(sys.argv[1], encoding="utf-8"):
    span, hook, walk = (line.rstrip("\n").split("\t") + ["", ""])[:3]
    first, last = map(int, re.fullmatch(r"(-?\d+)-(-?\d+)", span).groups())
    if rows and rows[-1][1] + 1 == first and rows[-1][2:] == [hook, walk]:
        rows[-1][1] = last
    else:
        rows.append([first, last, hook, walk])
for r in rows:
    print(f"{r[0]}-{r[1]}\t{r[2]}\t{r[3]}")
' "$1"
}
if [ -n "$same" ]; then
  if diff <(merged "$same/router-walks.txt") <(merged "$out/router-walks.txt") >"$out/walks.diff"; then
    echo "== every stretch's walk is as in $same"
  else
    echo "== walks differ from $same:"; head -40 "$out/walks.diff"; exit 1
  fi
fi
