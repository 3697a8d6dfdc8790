#!/usr/bin/env python3
"""How the cost of each job grows with the number of objects in a movie.

Usage: scripts/scale_series.py [--runs N] [--jobs LIST] [--limit MB] BUILD_DIR KIND SIZE...

KIND is a kind that tools/quenby_series writes (bitmaps, jpegs, shapes, sounds, scripts). For
each SIZE the movie of SIZE objects is written, and every job runs on it N times (1 by
default) with settings and outputs of its own in a temporary folder:
  convert      quenby convert
  tavro        tavro
  decompile    swftool decompile
  extract-all  quenby extract --all
  extract-kind quenby extract of the series' own kind (images png, shapes swf, sounds wav,
               scripts as)
One line per job and size gives the least CPU time (user and system, as the kernel
counted them) and the peak resident set of the runs; then, per job, the exponent of a
least-squares fit of log(cost) against log(size) for both: 1 is linear growth, 2
quadratic. With --limit the exit status is 1 when a job's peak exceeds MB megabytes;
a job that fails makes it 1 as well.
"""

import argparse
import os
import subprocess
import sys
import tempfile

from swf_bits import growth_exponent

KIND_FORMAT = {"bitmaps": ["--images", "png"], "jpegs": ["--images", "png"], "shapes": ["--shapes", "swf"],
               "sounds": ["--sounds", "wav"], "scripts": ["--scripts", "as"]}
JOBS = ["convert", "tavro", "decompile", "extract-all", "extract-kind"]


def command(build, job, kind, movie, out):
    if job == "convert":
        return [f"{build}/app/quenby", "convert", movie, "-o", f"{out}/conv.fla", "--no"]
    if job == "tavro":
        return [f"{build}/converter/tavro", movie, "-o", f"{out}/tavro.fla", "--no", "--no-open"]
    if job == "decompile":
        return [f"{build}/tools/swftool", "decompile", movie]
    if job == "extract-all":
        return [f"{build}/app/quenby", "extract", movie, "-o", f"{out}/all", "--all"]
    return [f"{build}/app/quenby", "extract", movie, "-o", f"{out}/kind"] + KIND_FORMAT[kind]


def run(argv, work):
    """(CPU seconds, peak MB) of one run, or None when it failed."""
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_STATE_HOME=f"{home}/state", XDG_CACHE_HOME=f"{home}/cache", SOURCE_DATE_EPOCH="0")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    process = subprocess.Popen(argv, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--jobs", default=",".join(JOBS))
    parser.add_argument("--limit", type=float)
    parser.add_argument("build")
    parser.add_argument("kind", choices=sorted(KIND_FORMAT))
    parser.add_argument("sizes", nargs="+", type=int)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    jobs = args.jobs.split(",")
    for job in jobs:
        if job not in JOBS:
            sys.exit(f"scale_series: no job {job} (the jobs: {', '.join(JOBS)})")
    status = 0
    results = {job: [] for job in jobs}
    print(f"{'size':>7}  {'job':<13} {'cpu':>9} {'peak':>10}")
    with tempfile.TemporaryDirectory(prefix="scale_series.") as scratch:
        for size in args.sizes:
            made = subprocess.run([f"{build}/tools/quenby_series", args.kind, str(size), scratch],
                                  stdout=subprocess.PIPE, text=True)
            if made.returncode != 0:
                sys.exit(f"scale_series: quenby_series {args.kind} {size} failed")
            movie = made.stdout.strip()
            for job in jobs:
                best = None
                for n in range(args.runs):
                    work = os.path.join(scratch, f"{job}-{size}-{n}")
                    os.makedirs(work)
                    got = run(command(build, job, args.kind, movie, work), work)
                    subprocess.run(["rm", "-rf", work])
                    if got is None:
                        best = None
                        break
                    best = got if best is None else (min(best[0], got[0]), max(best[1], got[1]))
                if best is None:
                    print(f"{size:>7}  {job:<13} FAILED")
                    status = 1
                    continue
                results[job].append((size, best[0], best[1]))
                over = args.limit is not None and best[1] > args.limit
                if over:
                    status = 1
                print(f"{size:>7}  {job:<13} {best[0]:>7.2f} s {best[1]:>7.1f} MB{'  over the limit' if over else ''}",
                      flush=True)
            os.remove(movie)
    print(f"\n{'job':<13} {'cpu exponent':>12} {'peak exponent':>14}")
    for job, rows in results.items():
        if len(rows) >= 2:
            sizes = [r[0] for r in rows]
            print(f"{job:<13} {growth_exponent(sizes, [r[1] for r in rows], 1e-6):>12.2f} {growth_exponent(sizes, [r[2] for r in rows], 1e-6):>14.2f}")
    return status


if __name__ == "__main__":
    sys.exit(main())
