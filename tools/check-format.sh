#!/usr/bin/env bash
# The house style (.clang-format) on the lines the commits since BASE changed, the working tree
# included: prints what clang-format would change there and exits 1 when anything. Lines no
# commit since then touched are left as they are, so the check never asks for churn.
#   bash tools/check-format.sh [BASE]   # default: the commit named in .ci/format-since
# To mend: git clang-format-14 --extensions cpp,h BASE (formats just those lines), then commit.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-$(cat .ci/format-since)}
fmt=$(command -v clang-format-diff-14 || command -v clang-format-diff || true)
if [ -z "$fmt" ]; then echo "check-format: clang-format-diff is not installed (Debian: clang-format)" >&2; exit 2; fi
out=$(git diff -U0 --no-color "$base" -- '*.cpp' '*.h' | "$fmt" -p1 -style=file || true)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "check-format: the lines above differ from .clang-format (mend: git clang-format-14 --extensions cpp,h $base)" >&2
  exit 1
fi
echo "check-format: the lines changed since ${base:0:10} keep the house style"
