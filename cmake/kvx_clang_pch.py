#!/usr/bin/env python3
"""A clang compile's system headers from a precompiled header made for its flags.

Usage (a compiler launcher): kvx_clang_pch.py STD TEST [LAUNCHER...] [--replace-only] -- COMPILER ARGS...
  STD:  the standard headers every C++ source gets (comma-separated, as in <...>)
  TEST: the system headers a test source names with -include (the same form)
A compile that -includes system headers of TEST (a test batch) gets them from a precompiled
header of exactly those instead; any other C++ compile gets STD from one, as GCC's builds give
every folder library (CMakeLists.txt, KVX_PCH_STD_HEADERS). --replace-only (the include check)
never adds headers a command does not name.

The header is made from standard input in /, so it names no file of the clone: its bytes are
the same in every clone, and so are the cache keys of the compiles that use it. The cache runs
those in depend mode, which never preprocesses (the header's main file, <stdin>, is not a file
to read again). It is made once a flag set, under a lock, in the build folder's kvx-pch/; one
that no longer loads (a header or the compiler updated) is made again and the compile retried.
"""
import fcntl
import hashlib
import os
import subprocess
import sys

# Options that do not change what the headers mean, and those whose value follows.
DROP_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ", "-isystem", "-iquote", "-idirafter", "-include"}
DROP_PREFIX = ("-I", "-W", "-MD", "-MMD", "-include", "-fdiagnostics", "-fcolor", "-fsyntax-only")


def split_args(argv):
    cut = argv.index("--")
    mine = argv[:cut]
    replace_only = "--replace-only" in mine
    mine = [a for a in mine if a != "--replace-only"]
    return replace_only, mine[0].split(","), mine[1].split(","), mine[2:], argv[cut + 1:]


def header_flags(args):
    """The options a precompiled header must be made with to load into this compile: all but
    paths, outputs, warnings, the source, and macros only this project's code reads (a macro
    a system header reads starts with an underscore, or is NDEBUG or GTEST_...)."""
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in DROP_WITH_VALUE:
            skip = True
            continue
        if a == "-c" or a.startswith(DROP_PREFIX) or not a.startswith("-"):
            continue
        if a.startswith("-D"):
            name = a[2:].split("=")[0]
            if not (name.startswith("_") or name == "NDEBUG" or name.startswith("GTEST_")):
                continue
        out.append(a)
    return out


def planned(args, std, test, replace_only):
    """(headers, args without their -include, where the header goes) or None."""
    if not ({"-c", "-fsyntax-only"} & set(args)) or any(a in ("-include-pch", "-x", "-E") for a in args):
        return None
    sources = [a for a in args if not a.startswith("-") and a.endswith((".cpp", ".cc", ".cxx"))]
    if len(sources) != 1:
        return None
    kept, named, at, i = [], [], None, 0
    while i < len(args):
        a = args[i]
        header = None
        if a == "-include" and i + 1 < len(args):
            header, step = args[i + 1], 2
        elif a.startswith("-include") and len(a) > len("-include") and not a.startswith("-include-"):
            header, step = a[len("-include"):], 1
        if header is not None and header in test:
            if at is None:
                at = len(kept)
            named.append(header)
            i += step
            continue
        kept.append(a)
        i += 1
    if named:
        return named, kept, at
    if replace_only:
        return None
    return std, kept, kept.index(sources[0])


def ensure(compiler, flags, headers, folder, again=False):
    text = "".join(f"#include <{h}>\n" for h in headers)
    st = os.stat(compiler)
    key = hashlib.sha256("\0".join([os.path.realpath(compiler), str(st.st_size), str(st.st_mtime_ns), text] + flags)
                         .encode()).hexdigest()[:24]
    os.makedirs(folder, exist_ok=True)
    pch = os.path.join(folder, key + ".pch")
    if os.path.exists(pch) and not again:
        return pch
    with open(pch + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if again or not os.path.exists(pch):
            tmp = f"{pch}.{os.getpid()}.tmp"
            made = subprocess.run([compiler] + flags + ["-Xclang", "-fno-pch-timestamp", "-fpch-instantiate-templates",
                                                        "-x", "c++-header", "-", "-o", tmp],
                                  input=text, text=True, cwd="/", capture_output=True)
            if made.returncode != 0:
                sys.stderr.write(made.stderr)
                try:
                    os.unlink(tmp)
                except OSError:
                    pass
                return None
            os.replace(tmp, pch)
    return pch


def main():
    replace_only, std, test, launcher, command = split_args(sys.argv[1:])
    compiler, args = command[0], command[1:]
    plan = planned(args, std, test, replace_only)
    pch = None
    if plan:
        headers, kept, at = plan
        flags, folder = header_flags(args), os.path.join(os.getcwd(), "kvx-pch")
        pch = ensure(compiler, flags, headers, folder)
    if not pch:  # not a C++ compile, or the header could not be made: the command as it came
        os.execvp((launcher or command)[0], launcher + command)
    final = launcher + [compiler] + kept[:at] + ["-include-pch", pch] + kept[at:]
    env = dict(os.environ, CCACHE_DEPEND="1")
    r = subprocess.run(final, env=env, capture_output=True)
    if r.returncode != 0 and b"precompiled" in r.stderr:
        # Made before a header or the compiler changed: made again, and the compile retried.
        if ensure(compiler, flags, headers, folder, again=True):
            r = subprocess.run(final, env=env, capture_output=True)
    sys.stdout.buffer.write(r.stdout)
    sys.stderr.buffer.write(r.stderr)
    sys.exit(r.returncode)


if __name__ == "__main__":
    main()
