#!/usr/bin/env python3
"""The CPU time of whole runs of the programs: a start with --help, and a small job.

Usage: scripts/startup_bench.py [--runs N] [--movie SWF] [BUILD_DIR...]

Each BUILD_DIR (default: build) holds app/quenby, converter/tavro and tools/swftool,
as a build tree does. Every case runs N times (20 by default) in each tree, the trees
taking turns so that a busy machine weighs on them alike; the CPU time of a run is
the user and system time the kernel counted for that process (its own code, the
dynamic loader and the page faults together). The median and the least of the runs
are printed in milliseconds. A run that fails ends the benchmark with status 1.
The jobs run with settings and outputs of their own in a temporary folder; the
movie is a small one of the corpus unless --movie names another.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_MOVIE = os.path.join(ROOT, "..", "shared", "corpus", "swf-tags", "DefineShape.swf")


def cases(movie, work):
    """(name, program relative to the build tree, arguments made for run number n)."""
    return [
        ("quenby --help", "app/quenby", lambda n: ["--help"]),
        ("quenby convert", "app/quenby", lambda n: ["convert", movie, "-o", f"{work}/q{n}.fla", "--yes"]),
        ("quenby extract --all", "app/quenby", lambda n: ["extract", movie, "--all", "-o", f"{work}/x{n}"]),
        ("tavro --help", "converter/tavro", lambda n: ["--help"]),
        ("tavro MOVIE", "converter/tavro", lambda n: [movie, "-o", f"{work}/t{n}.fla", "--yes", "--no-open"]),
        ("swftool dump", "tools/swftool", lambda n: ["dump", movie]),
    ]


def cpu_ms(argv, env):
    """The CPU time of one run in milliseconds, or None when it failed."""
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        return None
    return (usage.ru_utime + usage.ru_stime) * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--movie", default=DEFAULT_MOVIE)
    parser.add_argument("trees", nargs="*", default=["build"])
    args = parser.parse_args()
    movie = os.path.abspath(args.movie)
    if not os.path.isfile(movie):
        sys.exit(f"startup_bench: no movie {movie}")

    with tempfile.TemporaryDirectory(prefix="startup_bench.") as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_STATE_HOME=f"{home}/state")
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        print(f"{'case':24} {'tree':40} {'median ms':>10} {'least ms':>9}")
        failed = False
        for index, (name, program, arguments) in enumerate(cases(movie, home)):
            times = {tree: [] for tree in args.trees}
            # One run first in each tree: the first run of a program makes its settings.
            for n in range(-1, args.runs):
                for t, tree in enumerate(args.trees):
                    argv = [os.path.join(tree, program)] + arguments(f"{index}-{t}-{n}")
                    ms = cpu_ms(argv, env)
                    if ms is None:
                        print(f"startup_bench: failed: {' '.join(argv)}", file=sys.stderr)
                        failed = True
                        break
                    if n >= 0:
                        times[tree].append(ms)
                if failed:
                    break
            if failed:
                break
            for tree in args.trees:
                print(f"{name:24} {tree:40} {statistics.median(times[tree]):10.1f} {min(times[tree]):9.1f}")
        if failed:
            sys.exit(1)


if __name__ == "__main__":
    main()
