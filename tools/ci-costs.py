#!/usr/bin/env python3
"""Where a build's time went: compile and link seconds per folder, the heaviest translation
units, and each test program's seconds (from ctest's cost data).

Usage: tools/ci-costs.py BUILD_DIR [TOP]
Reads BUILD_DIR/.ninja_log (the last build of each output) and
BUILD_DIR/Testing/Temporary/CTestCostData.txt. Seconds are wall time of each step as ninja
saw it, so on a busy machine they add up to more than the elapsed time."""
import collections
import os
import sys


def ninja_steps(build):
    steps = {}
    with open(os.path.join(build, ".ninja_log")) as log:
        next(log)  # "# ninja log vN"
        for line in log:
            start, end, _mtime, output, _hash = line.rstrip("\n").split("\t")
            steps[output] = (int(end) - int(start)) / 1000.0  # a later build of it wins
    return steps


def folder_of(output):
    # "class/kvxWeb/CMakeFiles/kvxWeb_tests.dir/..." -> "class/kvxWeb"
    head = output.split("/CMakeFiles/")[0]
    return os.path.dirname(head) if "/CMakeFiles/" not in output else head


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    steps = ninja_steps(build)
    compile_s = collections.Counter()
    link_s = collections.Counter()
    for output, secs in steps.items():
        if output.endswith((".o", ".gch")):
            compile_s[folder_of(output)] += secs
        elif not output.endswith((".ninja", ".cmake")) and "/" in output:
            link_s[os.path.dirname(output)] += secs
    total_c, total_l = sum(compile_s.values()), sum(link_s.values())
    print(f"compile {total_c:.0f} s, link and archive {total_l:.0f} s, {len(steps)} steps")
    print(f"\n{'folder':<60} {'compile s':>10} {'link s':>8}")
    for folder, secs in compile_s.most_common():
        print(f"{folder:<60} {secs:10.1f} {link_s.get(folder, 0):8.1f}")
    print(f"\nthe {top} heaviest compile steps")
    heavy = sorted(((s, o) for o, s in steps.items() if o.endswith((".o", ".gch"))), reverse=True)
    for secs, output in heavy[:top]:
        print(f"{secs:8.1f}  {output}")
    cost = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if os.path.exists(cost):
        tests = []
        with open(cost) as data:
            for line in data:
                if line.startswith("---"):
                    break
                parts = line.split()
                if len(parts) == 3:
                    tests.append((float(parts[2]), parts[0]))
        tests.sort(reverse=True)
        print(f"\ntests: {sum(t for t, _ in tests):.0f} s in {len(tests)} programs (average of their runs)")
        for secs, name in tests:
            print(f"{secs:8.1f}  {name}")


if __name__ == "__main__":
    main()
