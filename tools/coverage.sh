#!/usr/bin/env bash
# Line coverage of the tests, by folder: builds build-cov/ (GCC, --coverage, -O0, unity
# batches, no sanitizer, no benchmarks), runs the tests there and prints, for each folder of
# product code, its lines and the share the tests ran, lowest first (also in
# build-cov/coverage.txt; build-cov/coverage.json holds each file's figures).
#   bash tools/coverage.sh            the library tests: every test program but the app's
#                                     route programs (kvxapp_*), which need the whole app
#   bash tools/coverage.sh --all      the route programs too (builds kvxapp and kvxsim)
#   further arguments go to ctest, e.g. -R '^kvx_ui' for one folder's tests
# Test files (*_test.cpp, *_test.h) are not counted. A folder no test program links is
# missing from the report, not at 0 %. KVX_JOBS sets the parallelism (default: nproc).
# Not part of CI (docs/ci.md, "Coverage").
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = --all ]; then all=1; shift; fi
bash tools/setup.sh coverage >&2
dir=${KVX_BUILD_DIR:-build-cov}
jobs=${KVX_JOBS:-$(nproc)}
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=gcc-12 -DCMAKE_CXX_COMPILER=g++-12 \
  -DKVX_COVERAGE=ON -DKVX_UNITY=ON -DKVX_SANITIZE=OFF -DKVX_BENCH=OFF >&2
targets=(kvx_test_programs)
exclude=(-E '^kvxapp')
if [ $all = 1 ]; then targets+=(kvxapp kvxsim); exclude=(); fi
cmake --build "$dir" -j "$jobs" --target "${targets[@]}" >&2
# Counters of an earlier run would add to this one's.
find "$dir" -name '*.gcda' -delete
status=0
(cd "$dir" && ctest -j "$jobs" --timeout 1500 "${exclude[@]}" "$@") || status=$?
gcovr --root . --object-directory "$dir" --gcov-executable gcov-12 -j "$jobs" \
  --filter '(platform|kvxbase|JQIMSDK|frameworks|class|app|tools)/' \
  --exclude '.*_test\.(cpp|h)$' --json-summary "$dir/coverage.json" >/dev/null
python3 - "$dir/coverage.json" "$dir/coverage.txt" <<'EOF'
import json, os, sys
folders = {}
for f in json.load(open(sys.argv[1]))["files"]:
    d = folders.setdefault(os.path.dirname(f["filename"]), [0, 0])
    d[0] += f["line_total"]
    d[1] += f["line_covered"]
rows = sorted(((c / t if t else 1.0), name, t, c) for name, (t, c) in folders.items())
total = sum(t for _, _, t, _ in rows)
covered = sum(c for _, _, _, c in rows)
out = ["%-48s %8s %8s %7s" % ("folder", "lines", "covered", "%")]
out += ["%-48s %8d %8d %6.1f%%" % (n, t, c, 100 * r) for r, n, t, c in rows]
out.append("%-48s %8d %8d %6.1f%%" % ("all", total, covered, 100 * covered / max(total, 1)))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
print("\n".join(out))
EOF
[ $status = 0 ] || echo "coverage.sh: some tests failed (ctest status $status); the figures count what ran" >&2
exit $status
