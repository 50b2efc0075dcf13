#!/usr/bin/env python3
"""Compiles on its own each source and header whose code the newest commits changed.

A unity batch hides a missing include: an earlier file of the batch brought it in. This
takes the compile command of each changed file's batch from a unity build's
compile_commands.json and runs it with -fsyntax-only on the file alone (a header through an
otherwise empty file), so a file that builds only inside its batch fails here.

Usage: check-includes.py [--fresh-build] BUILD_DIR [COMMITS] [JOBS]   (COMMITS: how far back,
default 30). --fresh-build: BUILD_DIR was just built whole from this tree (CI's main build), so
a source it compiles on its own (an object of its own, or a batch of one file) compiled there
with this very command and is not compiled again.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

fresh = "--fresh-build" in sys.argv
argv = [a for a in sys.argv if a != "--fresh-build"]
build = os.path.abspath(argv[1])
commits = int(argv[2]) if len(argv) > 2 else 30
jobs = int(argv[3]) if len(argv) > 3 else os.cpu_count()
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Not the whole history on a shallow clone: as far back as there are commits.
count = int(subprocess.run(["git", "-C", root, "rev-list", "--count", "HEAD"],
                           capture_output=True, text=True, check=True).stdout)
base = f"HEAD~{min(commits, count - 1)}"
changed = subprocess.run(["git", "-C", root, "diff", "--name-only", "--diff-filter=d", base, "HEAD"],
                         capture_output=True, text=True, check=True).stdout.split()
changed = [f for f in changed if re.search(r"\.(cpp|h)$", f) and os.path.exists(os.path.join(root, f))]


def code_changed(rel):
    """False when every line the commits added or removed is blank or a // comment: such a
    file compiles as it did, so it needs no new check (a day's header comments touched a
    hundred headers). A comment line ending in a backslash continues into the next line,
    so it counts as code."""
    diff = subprocess.run(["git", "-C", root, "diff", "-U0", base, "HEAD", "--", rel],
                          capture_output=True, text=True, check=True).stdout
    for line in diff.splitlines():
        if line.startswith(("+++", "---")) or not line.startswith(("+", "-")):
            continue
        text = line[1:].strip()
        if text and not (text.startswith("//") and not text.endswith("\\")):
            return True
    return False


comments_only = [f for f in changed if not code_changed(f)]
changed = [f for f in changed if f not in set(comments_only)]

# Which batch compiles which source, and with what command; a folder's first batch of each
# kind (library or test program) gives the flags for its headers.
by_source, by_folder = {}, {}
# The sources the build compiles alone (an object of their own, or a batch of one file): in a
# build just made, that compile was this check's, with the same command.
alone = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    src = entry["file"]
    args = shlex.split(entry["command"])
    if "batch_" in src:
        members = []
        for line in open(src):
            m = re.match(r'#include "(.+)"', line)
            if m:
                path = os.path.normpath(os.path.join(os.path.dirname(src), m.group(1)))
                by_source[path] = (args, entry["directory"], src)
                members.append(path)
        if len(members) == 1:
            alone.add(members[0])
    else:
        by_source[os.path.normpath(src)] = (args, entry["directory"], src)
        alone.add(os.path.normpath(src))
compiled_alone = [f for f in changed if fresh and os.path.join(root, f) in alone]
changed = [f for f in changed if f not in set(compiled_alone)]

for path, value in list(by_source.items()):
    kind = "test" if path.endswith("_test.cpp") else "lib"
    by_folder.setdefault((os.path.dirname(path), kind), value)


def command_for(rel, test_flags=False):
    path = os.path.join(root, rel)
    if rel.endswith(".cpp"):
        found = by_source.get(path)
        target = path
    else:
        kind = "test" if rel.endswith("_test.h") or test_flags else "lib"
        found = by_folder.get((os.path.dirname(path), kind)) or by_folder.get((os.path.dirname(path), "lib" if kind == "test" else "test"))
        # A header that only some programs of its folder include (a benchmark's helper) takes
        # the flags of a source beside it that includes it.
        if not test_flags:
            name = '#include "%s"' % os.path.basename(rel)
            for src, value in by_source.items():
                if os.path.dirname(src) == os.path.dirname(path) and src.endswith(".cpp"):
                    try:
                        if name in open(src, errors="replace").read():
                            found = value
                            break
                    except OSError:
                        pass
        target = None
    if not found:
        return None
    args, directory, unit = found
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a == unit:
            continue
        out.append(a)
    if target:
        out += ["-fsyntax-only", target]
    else:
        out += ["-fsyntax-only", "-include", path, EMPTY]
    return out, directory


def check(rel):
    found = command_for(rel)
    if not found:
        return rel, None, ""
    args, directory = found
    r = run(args, directory)
    # A test-support header without the _test.h ending (kvxSocketTestPeer.h) includes what
    # only the folder's test program can find: a header the library's paths do not reach is
    # tried with the test program's, which its includers compile it with.
    if r.returncode != 0 and rel.endswith(".h") and ("No such file or directory" in r.stderr or "file not found" in r.stderr):
        again = command_for(rel, test_flags=True)
        if again and again != found:
            retry = run(again[0], again[1])
            if retry.returncode == 0:
                return rel, 0, ""
    return rel, r.returncode, r.stderr


# A clang build takes the system headers a test source names precompiled (cmake/kvx_clang_pch.py):
# the same headers, in a quarter of the time. Here it only replaces what a command names, so a
# library source still has to include its own.
pch_file = os.path.join(build, "kvx-pch", "command")
pch_command = []
if os.path.exists(pch_file):
    pch_command = [a for a in open(pch_file).read().split("\n") if a] + ["--replace-only", "--"]


def run(args, directory):
    return subprocess.run(pch_command + args, cwd=directory, capture_output=True, text=True)


scratch = tempfile.TemporaryDirectory()
EMPTY = os.path.join(scratch.name, "empty.cpp")
open(EMPTY, "w").close()
failed = 0
checked = 0
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for rel, rc, err in pool.map(check, changed):
        if rc is None:
            continue
        checked += 1
        if rc != 0:
            failed += 1
            print(f"does not compile on its own: {rel}\n{err[:3000]}")
print(f"include check: {checked} files changed in the last {commits} commits compiled on their own, {failed} failed"
      f" ({len(comments_only)} with only comment lines changed and {len(compiled_alone)} the build compiled"
      f" on their own not compiled again)")
sys.exit(1 if failed else 0)
