#!/usr/bin/env python3
"""The costs of the runs of scripts/corpus_outputs.sh, and how they changed from a baseline.

Usage: scripts/corpus_costs.py summary OUT_DIR
       scripts/corpus_costs.py compare [--table FILE] BASELINE OUT_DIR

corpus_outputs.sh keeps, in each movie's output folder, a file run_costs.tsv: a header line,
then one line per job it ran on the movie (decompile, convert, extract) with the bytes the
job wrote (its output files, not its logs), the user and system CPU seconds and the minor
and major page faults of the run. Every such file under a folder is one movie, named by
its folder, wherever the movie came from.

summary gives each job kind's figures summed over the movies of OUT_DIR. compare gives,
per job kind, the sums before (BASELINE) and after (OUT_DIR) over the movies that hold
figures on both sides, and flags each movie and job whose bytes, minor faults or major
faults grew to more than twice the baseline's, and by at least 64 KiB or 256 faults; a job
kind's sum is flagged on the same rule where no single movie is (many small growths).
Bytes do not vary between runs of the same build, so their floor only leaves aside growths
too small to cost anything. Faults vary by a few from run to run (by up to 25 on the corpus
runs of 234 to 2,232 minor faults, 0 to 4 major ones as the page cache holds a program's
pages or not), so that a job of 2 major faults going to 5 is noise; 256 faults, 1 MiB of
4 KiB pages, is ten times that. CPU time is given but never flagged: on a shared machine it follows the load
more than the change.
--table writes every movie's figures before and after, a line per movie and job (tab-
separated, the names of the figures that grew in its last column). Exit status 1 when
something was flagged, 2 when a figure file cannot be read, 0 otherwise.
"""

import argparse
import os
import sys

FIGURES = "run_costs.tsv"
FIELDS = ["job", "bytes", "user_s", "system_s", "minor_faults", "major_faults"]
RATIO = 2
FLOORS = {"bytes": 64 * 1024, "minor_faults": 256, "major_faults": 256}
# The columns of the reports: a name and how the figures make it.
COLUMNS = [
    ("bytes", lambda f: f["bytes"]),
    ("cpu_s", lambda f: f["user_s"] + f["system_s"]),
    ("minor_faults", lambda f: f["minor_faults"]),
    ("major_faults", lambda f: f["major_faults"]),
]


class FiguresError(Exception):
    pass


def read_figures(path):
    """{job: {field: number}} of one figure file."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if not lines or lines[0] != FIELDS:
        raise FiguresError(f"{path}: the first line is not the header {' '.join(FIELDS)}")
    jobs = {}
    for number, fields in enumerate(lines[1:], 2):
        if len(fields) != len(FIELDS):
            raise FiguresError(f"{path}:{number}: {len(fields)} fields, not {len(FIELDS)}")
        try:
            jobs[fields[0]] = {name: float(value) for name, value in zip(FIELDS[1:], fields[1:])}
        except ValueError as e:
            raise FiguresError(f"{path}:{number}: {e}") from None
    return jobs


def read_tree(root):
    """{movie: {job: figures}} of every figure file under root, the movie named by its folder."""
    movies = {}
    for folder, dirs, files in os.walk(root):
        if FIGURES in files:
            movies[os.path.relpath(folder, root)] = read_figures(os.path.join(folder, FIGURES))
        dirs.sort()
    return movies


def job_kinds(*trees):
    kinds = []
    for tree in trees:
        for jobs in tree.values():
            kinds += [job for job in jobs if job not in kinds]
    return kinds


def grew(name, before, after):
    """Whether a figure grew more than RATIO times, by at least its floor (CPU never does)."""
    return name in FLOORS and after > RATIO * before and after - before >= FLOORS[name]


def ratio(before, after):
    if before == 0:
        return "-" if after == 0 else "new"
    return f"x{after / before:.2f}"


def amount(name, value):
    return f"{value:.2f}" if name == "cpu_s" else f"{int(value):,}"


def raw(name, value):
    return f"{value:.2f}" if name == "cpu_s" else str(int(value))


def figures(jobs, kind):
    """The columns of one movie's job, or None when it did not run."""
    return {name: make(jobs[kind]) for name, make in COLUMNS} if kind in jobs else None


def sums(columns):
    columns = list(columns)
    return {name: sum(c[name] for c in columns) for name, _ in COLUMNS}


def summary(tree, out=sys.stdout):
    movies = sorted(tree)
    print(f"costs per job kind, summed over {len(movies)} movies:", file=out)
    print(f"  {'job':<10} {'figure':<13}{'total':>16}", file=out)
    for kind in job_kinds(tree):
        total = sums(filter(None, (figures(tree[movie], kind) for movie in movies)))
        for name, _ in COLUMNS:
            print(f"  {kind:<10} {name:<13}{amount(name, total[name]):>16}", file=out)


def flagged_columns(before, after):
    return [(name, before[name], after[name]) for name, _ in COLUMNS if grew(name, before[name], after[name])]


def describe(name, before, after):
    return f"{name} {amount(name, before)} -> {amount(name, after)} ({ratio(before, after)})"


def compare(baseline, run, table=None, out=sys.stdout):
    """Prints the comparison; returns the number of flagged costs."""
    if not baseline:
        print("the baseline holds no figures (written before corpus_outputs.sh kept them): "
              "no cost is compared", file=out)
        summary(run, out)
        return 0
    both = sorted(set(baseline) & set(run))
    only_run = sorted(set(run) - set(baseline))
    only_baseline = sorted(set(baseline) - set(run))
    kinds = job_kinds(baseline, run)
    flags = []
    rows = []
    pairs = {kind: [] for kind in kinds}
    for movie in both:
        for kind in kinds:
            before, after = figures(baseline[movie], kind), figures(run[movie], kind)
            if before is None or after is None:
                continue
            pairs[kind].append((before, after))
            grown = flagged_columns(before, after)
            flags += [(movie, kind, *g) for g in grown]
            rows.append([movie, kind] + [raw(name, side[name]) for name, _ in COLUMNS for side in (before, after)]
                        + [",".join(name for name, _, _ in grown)])

    print(f"costs per job kind, summed over the {len(both)} movies with figures on both sides "
          "(before: the baseline, after: this run; CPU is given, never flagged):", file=out)
    print(f"  {'job':<10} {'figure':<13}{'before':>16}{'after':>16}{'ratio':>9}", file=out)
    for kind in kinds:
        if not pairs[kind]:
            print(f"  {kind:<10} ran on one side only", file=out)
            continue
        before, after = sums(b for b, _ in pairs[kind]), sums(a for _, a in pairs[kind])
        for name, _ in COLUMNS:
            print(f"  {kind:<10} {name:<13}{amount(name, before[name]):>16}{amount(name, after[name]):>16}"
                  f"{ratio(before[name], after[name]):>9}", file=out)
        # A movie's own flag already tells of a sum that it alone made grow.
        flags += [("(all movies)", kind, name, b, a) for name, b, a in flagged_columns(before, after)
                  if not any(flag[1:3] == (kind, name) for flag in flags)]
    for movies, where in ((only_run, "the baseline"), (only_baseline, "this run")):
        if movies:
            shown = ", ".join(movies[:5]) + (", ..." if len(movies) > 5 else "")
            print(f"{len(movies)} movies hold no figures in {where}, and are left out of the sums: {shown}", file=out)

    if table:
        with open(table, "w", encoding="utf-8") as f:
            f.write("\t".join(["movie", "job"] + [f"{name}_{side}" for name, _ in COLUMNS for side in ("before", "after")]
                              + ["grew"]) + "\n")
            f.writelines("\t".join(row) + "\n" for row in rows)
        print(f"every movie's figures: {table}", file=out)

    rule = (f"to more than {RATIO} times the baseline's (bytes by at least {FLOORS['bytes'] // 1024} KiB, "
            f"page faults by at least {FLOORS['minor_faults']})")
    if not flags:
        print(f"no movie's bytes or page faults grew {rule}", file=out)
        return 0
    print(f"{len(flags)} costs grew {rule}:", file=out)
    for movie, kind, name, before, after in flags:
        print(f"  {movie}  {kind}  {describe(name, before, after)}", file=out)
    return len(flags)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    summary_parser = commands.add_parser("summary")
    summary_parser.add_argument("out")
    compare_parser = commands.add_parser("compare")
    compare_parser.add_argument("--table")
    compare_parser.add_argument("baseline")
    compare_parser.add_argument("out")
    args = parser.parse_args()
    try:
        if args.command == "summary":
            summary(read_tree(args.out))
            return 0
        return 1 if compare(read_tree(args.baseline), read_tree(args.out), args.table) else 0
    except (OSError, FiguresError) as e:
        print(f"corpus_costs.py: {e}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
