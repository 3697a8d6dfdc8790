#!/usr/bin/env python3
"""Shows that scripts/corpus_costs.py flags the costs that grew past its rule and no other,
on figure files written here."""

import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
COSTS = os.path.join(HERE, "corpus_costs.py")
sys.path.insert(0, HERE)
import corpus_costs  # noqa: E402
HEADER = "job\tbytes\tuser_s\tsystem_s\tminor_faults\tmajor_faults\n"
# The figures of a small movie's three jobs, the way corpus_outputs.sh writes them.
SMALL = {"decompile": [219, 0.01, 0.02, 233, 0], "convert": [9216, 0.02, 0.03, 370, 0],
         "extract": [1_200, 0.02, 0.03, 350, 0]}


def costs(*args):
    return subprocess.run([sys.executable, COSTS, *args], capture_output=True, text=True)


class Compared:
    """What compare printed and how many costs it flagged."""

    def __init__(self, before, after, table=None):
        out = io.StringIO()
        self.flags = corpus_costs.compare(corpus_costs.read_tree(before), corpus_costs.read_tree(after), table, out)
        self.stdout = out.getvalue()


class Trees(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.before = os.path.join(self.root, "before")
        self.after = os.path.join(self.root, "after")

    def tearDown(self):
        shutil.rmtree(self.root)

    def movie(self, tree, name, jobs):
        folder = os.path.join(tree, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "run_costs.tsv"), "w") as f:
            f.write(HEADER + "".join("\t".join([job] + [str(v) for v in figures]) + "\n"
                                     for job, figures in jobs.items()))

    def compare(self, table=None):
        return Compared(self.before, self.after, table)


class Flags(Trees):
    # (what changed, figure index in SMALL's lists, job, before, after, flagged)
    CASES = [
        ("bytes 20 times, by 190 KB", 0, "extract", 10_000, 200_000, True),
        ("bytes exactly twice", 0, "extract", 100_000, 200_000, False),
        ("bytes 50 times but by less than 64 KiB", 0, "extract", 1_000, 50_000, False),
        ("bytes from nothing past the floor", 0, "decompile", 0, 70_000, True),
        ("minor faults 2.3 times, by 400", 3, "convert", 300, 700, True),
        ("minor faults 1.8 times", 3, "convert", 300, 550, False),
        ("major faults 2 to 5", 4, "extract", 2, 5, False),
        ("major faults 0 to 300", 4, "extract", 0, 300, True),
        ("CPU 50 times", 1, "convert", 0.1, 5.0, False),
    ]

    def test_a_figure_is_flagged_past_twice_and_its_floor(self):
        for what, index, job, before, after, flagged in self.CASES:
            with self.subTest(what):
                shutil.rmtree(self.before, ignore_errors=True)
                shutil.rmtree(self.after, ignore_errors=True)
                grown = {kind: list(figures) for kind, figures in SMALL.items()}
                grown[job][index] = before
                self.movie(self.before, "tags/Sound.swf", grown)
                grown[job][index] = after
                self.movie(self.after, "tags/Sound.swf", grown)
                result = self.compare()
                self.assertEqual(result.flags, 1 if flagged else 0, result.stdout)
                flag_lines = [line for line in result.stdout.splitlines() if line.startswith("  tags/Sound.swf")]
                self.assertEqual(len(flag_lines), 1 if flagged else 0, result.stdout)
                if flagged:
                    self.assertIn(f"  tags/Sound.swf  {job}  ", flag_lines[0])

    def test_the_sum_of_a_job_kind_is_flagged_when_no_movie_alone_is(self):
        # (figure index, each movie's before and after, the flag's line)
        for index, before, after, line in [
                (0, 10_000, 30_000, "  (all movies)  extract  bytes 100,000 -> 300,000 (x3.00)"),
                (3, 200, 450, "  (all movies)  extract  minor_faults 2,000 -> 4,500 (x2.25)")]:
            with self.subTest(line):
                shutil.rmtree(self.before, ignore_errors=True)
                shutil.rmtree(self.after, ignore_errors=True)
                grown = list(SMALL["extract"])
                for n in range(10):
                    grown[index] = before
                    self.movie(self.before, f"m{n}/test.swf", dict(SMALL, extract=grown))
                    grown[index] = after
                    self.movie(self.after, f"m{n}/test.swf", dict(SMALL, extract=grown))
                result = self.compare()
                self.assertEqual(result.flags, 1, result.stdout)
                self.assertIn(line, result.stdout)

    def test_the_table_holds_every_movie_and_job_and_marks_what_grew(self):
        self.movie(self.before, "a/test.swf", SMALL)
        self.movie(self.after, "a/test.swf", dict(SMALL, convert=[9216, 0.02, 0.03, 5_000, 0]))
        self.movie(self.before, "b/test.swf", SMALL)
        self.movie(self.after, "b/test.swf", SMALL)
        table = os.path.join(self.root, "table.tsv")
        result = self.compare(table)
        self.assertEqual(result.flags, 1, result.stdout)
        with open(table) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual(rows[0][:4], ["movie", "job", "bytes_before", "bytes_after"])
        self.assertEqual([(row[0], row[1], row[-1]) for row in rows[1:]],
                         [("a/test.swf", "decompile", ""), ("a/test.swf", "convert", "minor_faults"),
                          ("a/test.swf", "extract", ""), ("b/test.swf", "decompile", ""),
                          ("b/test.swf", "convert", ""), ("b/test.swf", "extract", "")])
        self.assertEqual(rows[2][6:8], ["370", "5000"])


class Sides(Trees):
    def test_a_baseline_without_figures_still_gives_this_runs_costs(self):
        os.makedirs(os.path.join(self.before, "a/test.swf"))
        self.movie(self.after, "a/test.swf", SMALL)
        result = self.compare()
        self.assertEqual(result.flags, 0, result.stdout)
        self.assertIn("the baseline holds no figures", result.stdout)
        self.assertRegex(result.stdout, r"\n  convert +bytes +9,216\n")

    def test_a_movie_on_one_side_only_is_named_and_left_out_of_the_sums(self):
        self.movie(self.before, "a/test.swf", SMALL)
        self.movie(self.after, "a/test.swf", SMALL)
        self.movie(self.after, "generated/game.swf", dict(SMALL, extract=[90_000_000, 9.0, 1.0, 90_000, 0]))
        result = self.compare()
        self.assertEqual(result.flags, 0, result.stdout)
        self.assertIn("1 movies hold no figures in the baseline, and are left out of the sums: generated/game.swf",
                      result.stdout)
        self.assertRegex(result.stdout, r"\n  extract +bytes +1,200 +1,200 +x1.00\n")


    def test_a_job_kind_on_one_side_only_is_named_and_never_flagged(self):
        self.movie(self.before, "a/test.swf", {kind: SMALL[kind] for kind in ("decompile", "convert")})
        self.movie(self.after, "a/test.swf", dict(SMALL, extract=[90_000_000, 9.0, 1.0, 90_000, 0]))
        result = self.compare()
        self.assertEqual(result.flags, 0, result.stdout)
        self.assertIn("  extract    ran on one side only", result.stdout)
        self.assertRegex(result.stdout, r"\n  convert +minor_faults +370 +370 +x1.00\n")


class ExitStatus(Trees):
    def test_one_when_a_cost_grew_two_when_a_figure_file_does_not_read(self):
        self.movie(self.before, "a/test.swf", SMALL)
        self.movie(self.after, "a/test.swf", dict(SMALL, extract=[1_000_000, 0.02, 0.03, 350, 0]))
        grew = costs("compare", self.before, self.after)
        self.assertEqual(grew.returncode, 1, grew.stdout + grew.stderr)
        self.assertIn("  a/test.swf  extract  bytes 1,200 -> 1,000,000 (x833.33)", grew.stdout)

        with open(os.path.join(self.after, "a/test.swf/run_costs.tsv"), "w") as f:
            f.write(HEADER + "extract\t1200\t0.02\n")
        unread = costs("compare", self.before, self.after)
        self.assertEqual(unread.returncode, 2, unread.stdout)
        self.assertIn("a/test.swf/run_costs.tsv:2: 3 fields, not 6", unread.stderr)


if __name__ == "__main__":
    unittest.main()
