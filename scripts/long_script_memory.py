#!/usr/bin/env python3
"""Peak memory and CPU time of the jobs that decompile a script, on one script of many statements.

Usage: scripts/long_script_memory.py [--runs N] [--limit MB] [--jobs LIST] BUILD_DIR STATEMENTS...

For each STATEMENTS it writes a movie whose one frame script holds that many
statements `a = b + 1;` (a constant pool, then five actions a statement) and runs
each job on it under /usr/bin/time, with settings and outputs of its own in a
temporary folder:
  decompile  swftool decompile
  convert    quenby convert
  extract    quenby extract --scripts as
A job counts only when it wrote every statement: a script that ended in the error
comment, or a log that says a script was not decoded, makes it fail. One line per
job and size gives the least CPU time (user and system) and the least peak resident
set of N runs (1 by default); then, per job, the exponents of least-squares fits of
log(CPU) and log(peak) against log(statements): 1 is linear growth, 2 quadratic.
With --limit the exit status is 1 when a job's peak exceeds MB megabytes; a job that
fails makes it 1 as well.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

from swf_bits import growth_exponent, rect

STATEMENT = "a = b + 1;"
JOBS = ["decompile", "convert", "extract"]


def movie(statements):
    """An uncompressed movie of version 8 with one frame whose script holds `statements` times a = b + 1."""
    pool = b"a\0b\0"
    script = bytearray(b"\x88" + struct.pack("<HH", 2 + len(pool), 2) + pool)
    # push pool 0, pool 1; getVariable; push 1; add2; setVariable
    script += bytes([0x96, 4, 0, 8, 0, 8, 1, 0x1C, 0x96, 5, 0, 7, 1, 0, 0, 0, 0x47, 0x1D]) * statements
    script += b"\0"
    do_action = struct.pack("<HI", (12 << 6) | 63, len(script)) + script
    show_frame = struct.pack("<H", 1 << 6)
    body = rect(0, 11000, 0, 8000) + struct.pack("<HH", 12 << 8, 1) + do_action + show_frame + b"\0\0"
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(body)) + body


def command(build, job, movie_path):
    if job == "decompile":
        return [f"{build}/tools/swftool", "decompile", movie_path]
    if job == "convert":
        return [f"{build}/app/quenby", "convert", movie_path, "-o", "conv.fla", "--no"]
    return [f"{build}/app/quenby", "extract", movie_path, "-o", "extract", "--scripts", "as"]


def count_statements(path):
    with open(path, "rb") as data:
        raw = data.read()
    # The extraction writes its .as files as UTF-16 behind a byte order mark.
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8", "replace")
    return sum(1 for line in text.splitlines() if line.strip() == STATEMENT)


def wrote_everything(job, folder, statements):
    """Whether the job's output holds every statement and its log no failed script."""
    logs = ""
    for name in ("out.txt", "err.txt"):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as log:
            logs += log.read()
    if "was not decoded" in logs:
        return False
    if job == "decompile":
        return count_statements(os.path.join(folder, "out.txt")) == statements
    if job == "convert":
        fla = os.path.join(folder, "conv.fla")
        return os.path.isfile(fla) and os.path.getsize(fla) > 0
    scripts = os.path.join(folder, "extract", "Scripts")
    found = [os.path.join(root, name) for root, _, names in os.walk(scripts) for name in names if name.endswith(".as")]
    return bool(found) and all(count_statements(path) == statements for path in found)


def run(build, job, movie_path, statements, work):
    """Runs one job once; returns CPU seconds, peak MB and whether it wrote every statement."""
    folder = tempfile.mkdtemp(dir=work)
    home = os.path.join(folder, "home")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_STATE_HOME=os.path.join(home, "state"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), SOURCE_DATE_EPOCH="0")
    times = os.path.join(folder, "time.txt")
    with open(os.path.join(folder, "out.txt"), "wb") as out, open(os.path.join(folder, "err.txt"), "wb") as err:
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", times] + command(build, job, movie_path),
                                 cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
    with open(times) as result:
        user, system, kb = result.read().split()[-3:]
    ok = status == 0 and wrote_everything(job, folder, statements)
    subprocess.call(["rm", "-rf", folder])
    return float(user) + float(system), int(kb) / 1024, ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--limit", type=float)
    parser.add_argument("--jobs", default=",".join(JOBS))
    parser.add_argument("build")
    parser.add_argument("statements", type=int, nargs="+")
    args = parser.parse_args()
    build = os.path.realpath(args.build)
    jobs = args.jobs.split(",")
    if any(job not in JOBS for job in jobs) or args.runs < 1 or any(n < 1 for n in args.statements):
        parser.error(f"jobs are {', '.join(JOBS)}; runs and statement counts are positive")
    for tool in (f"{build}/tools/swftool", f"{build}/app/quenby"):
        if not os.access(tool, os.X_OK):
            sys.exit(f"{tool} is missing: build first")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("/usr/bin/time is missing (apt-get install time)")

    failed = False
    results = {job: [] for job in jobs}
    print(f"{'statements':>10}  {'job':<10} {'peak':>11} {'cpu':>9}")
    with tempfile.TemporaryDirectory() as work:
        for statements in args.statements:
            movie_path = os.path.join(work, f"script-{statements}.swf")
            with open(movie_path, "wb") as out:
                out.write(movie(statements))
            for job in jobs:
                runs = [run(build, job, movie_path, statements, work) for _ in range(args.runs)]
                cpu = min(r[0] for r in runs)
                peak = min(r[1] for r in runs)
                wrote = all(r[2] for r in runs)
                over = args.limit is not None and peak > args.limit
                failed = failed or over or not wrote
                if wrote:
                    results[job].append((statements, cpu, peak))
                note = "" if wrote else "  FAILED: the job failed or did not write every statement"
                print(f"{statements:>10}  {job:<10} {peak:8.1f} MB {cpu:7.2f} s{'  over the limit' if over else ''}{note}")
            os.remove(movie_path)
    if len(args.statements) > 1:
        print("growth exponents (1 linear, 2 quadratic):")
        for job, rows in results.items():
            if len(rows) > 1:
                sizes = [r[0] for r in rows]
                print(f"  {job:<10} cpu {growth_exponent(sizes, [r[1] for r in rows], 1e-3):.2f}  "
                      f"peak {growth_exponent(sizes, [r[2] for r in rows], 1e-3):.2f}")
    limit = f" within {args.limit:g} MB" if args.limit is not None else ""
    print(f"some job failed or went over the limit" if failed else f"every job wrote every statement{limit}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
