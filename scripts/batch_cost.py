#!/usr/bin/env python3
"""The cost of console batches: many movies in one command, and one program run a movie.

Usage: scripts/batch_cost.py [--runs N] [--movies N] [--extract N] [--tavro N] [--largest BYTES]
                             [--jobs LIST] BUILD_DIR...

Copies the movies of the corpus (every SWF of QUENBY_CORPUS, by default ../shared/corpus
beside the project, but those compressed with LZMA, which the programs do not open, and
with --largest those of more bytes than that, for a batch of small movies only) into a
temporary folder under distinct names, taking them in turn until there are --movies of
them (1,500), and runs on them:
  convert  quenby convert MOVIE... -o FOLDER/ --yes      every movie, in one command
  extract  quenby extract MOVIE... --all -o FOLDER/      the first --extract (300), in one command
  tavro    tavro MOVIE -o FOLDER --yes --no-open         the first --tavro (all), one run a movie
Each job runs --runs times (3) in each BUILD_DIR, the trees taking turns so that a busy
machine weighs on them alike, each run into an empty folder; each tree has settings of its
own, made by a first run on one movie that is not counted. One line a job and tree gives
the least of the runs' minor page faults, user CPU time and system CPU time (for tavro the
sums over its runs of a movie) and the largest resident set of a process; with more than
one tree, the faults and CPU time of each tree as a multiple of the first's. Page faults
do not depend on the machine's load as CPU times do: a job that gives its memory back to
the system between movies pays for it in faults at the next movie. Exits with status 1
when a run fails (a movie of the batch not converted or extracted).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JOBS = ["convert", "extract", "tavro"]


def corpus_movies(root, largest):
    """The corpus's movies that the programs open, of at most `largest` bytes, in a fixed order."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(".swf"):
                path = os.path.join(folder, name)
                if largest is not None and os.path.getsize(path) > largest:
                    continue
                with open(path, "rb") as data:
                    if data.read(3) in (b"FWS", b"CWS"):
                        found.append(path)
    return sorted(found)


def copy_movies(sources, count, folder, root):
    """`count` copies of `sources` taken in turn, each under a name of its own."""
    os.makedirs(folder)
    movies = []
    for n in range(count):
        source = sources[n % len(sources)]
        name = os.path.relpath(source, root).replace(os.sep, "-")
        movies.append(os.path.join(folder, f"{n:05d}-{name}"))
        shutil.copyfile(source, movies[-1])
    return movies


class Cost:
    """What the processes of one run took, and whether every one of them succeeded."""

    def __init__(self):
        self.faults = 0
        self.user = 0.0
        self.system = 0.0
        self.peak_kb = 0
        self.failed = None

    def run(self, argv, env, cwd):
        # Counted by /usr/bin/time, whose own image before the program's is small: a
        # process forked from this one would carry its resident set into the count.
        said = os.path.join(cwd, "time.txt")
        code = subprocess.call(["/usr/bin/time", "-f", "%R %U %S %M", "-o", said] + argv, env=env, cwd=cwd,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(said) as result:
            faults, user, system, kb = result.read().split()[-4:]
        self.faults += int(faults)
        self.user += float(user)
        self.system += float(system)
        self.peak_kb = max(self.peak_kb, int(kb))
        if code != 0 and self.failed is None:
            self.failed = f"{' '.join(argv[:2])} ... exited with {code}"


def job_runs(job, program, movies, out, args):
    """The argument vectors of one run of `job` over `movies`, writing under `out`."""
    if job == "convert":
        return [[program("app/quenby"), "convert", *movies, "-o", out + os.sep, "--yes"]]
    if job == "extract":
        return [[program("app/quenby"), "extract", *movies[:args.extract], "--all", "-o", out + os.sep]]
    return [[program("converter/tavro"), movie, "-o", out, "--yes", "--no-open"] for movie in movies[:args.tavro]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--movies", type=int, default=1500)
    parser.add_argument("--extract", type=int, default=300)
    parser.add_argument("--tavro", type=int)
    parser.add_argument("--largest", type=int)
    parser.add_argument("--jobs", default=",".join(JOBS))
    parser.add_argument("trees", nargs="+")
    args = parser.parse_args()
    jobs = args.jobs.split(",")
    if args.tavro is None:
        args.tavro = args.movies
    if any(job not in JOBS for job in jobs) or min(args.runs, args.movies, args.extract, args.tavro) < 1:
        parser.error(f"jobs are {', '.join(JOBS)}; the counts are positive")
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("batch_cost: /usr/bin/time is missing (apt-get install time)")
    trees = [os.path.realpath(tree) for tree in args.trees]
    for tree in trees:
        for program in ("app/quenby", "converter/tavro"):
            if not os.access(os.path.join(tree, program), os.X_OK):
                sys.exit(f"batch_cost: {tree}/{program} is missing: build first")
    root = os.path.realpath(os.environ.get("QUENBY_CORPUS", os.path.join(ROOT, "..", "shared", "corpus")))
    sources = corpus_movies(root, args.largest)
    if not sources:
        sys.exit(f"batch_cost: no movies in {root} (set QUENBY_CORPUS, or a larger --largest)")

    with tempfile.TemporaryDirectory(prefix="batch_cost.") as work:
        movies = copy_movies(sources, args.movies, os.path.join(work, "movies"), root)
        out = os.path.join(work, "out")
        envs = []
        for t, tree in enumerate(trees):
            home = os.path.join(work, f"home{t}")
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                       XDG_STATE_HOME=f"{home}/state", SOURCE_DATE_EPOCH="0")
            for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
                env.pop(name, None)
            os.makedirs(out)
            for job in jobs:
                first = job_runs(job, lambda p: os.path.join(tree, p), movies[:1], out, args)
                Cost().run(first[0], env, work)
            shutil.rmtree(out)
            envs.append(env)

        print(f"{len(movies)} movies copied from the {len(sources)} of {root}")
        print(f"{'job':8} {'movies':>6} {'tree':40} {'faults':>9} {'user s':>8} {'system s':>8} {'peak MB':>8}"
              f" {'faults x':>8} {'cpu x':>6}")
        failed = False
        for job in jobs:
            best = [None] * len(trees)
            for _ in range(args.runs):
                for t, tree in enumerate(trees):
                    os.makedirs(out)
                    cost = Cost()
                    for argv in job_runs(job, lambda p: os.path.join(tree, p), movies, out, args):
                        cost.run(argv, envs[t], work)
                    shutil.rmtree(out)
                    if cost.failed:
                        print(f"batch_cost: {tree}: {cost.failed}", file=sys.stderr)
                        failed = True
                    if best[t] is None:
                        best[t] = cost
                    else:
                        best[t].faults = min(best[t].faults, cost.faults)
                        best[t].user = min(best[t].user, cost.user)
                        best[t].system = min(best[t].system, cost.system)
                        best[t].peak_kb = max(best[t].peak_kb, cost.peak_kb)
            count = {"convert": len(movies), "extract": min(args.extract, len(movies)),
                     "tavro": min(args.tavro, len(movies))}[job]
            for t, tree in enumerate(trees):
                b = best[t]
                ratios = ""
                if t > 0:
                    ratios = (f" {b.faults / max(best[0].faults, 1):8.2f}"
                              f" {(b.user + b.system) / max(best[0].user + best[0].system, 1e-3):6.2f}")
                print(f"{job:8} {count:>6} {tree[-40:]:40} {b.faults:>9} {b.user:8.2f} {b.system:8.2f}"
                      f" {b.peak_kb / 1024:8.1f}{ratios}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
