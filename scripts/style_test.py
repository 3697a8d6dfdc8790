#!/usr/bin/env python3
"""Shows that scripts/style.py catches what it is there to catch, on small trees made here."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
STYLE = os.path.join(HERE, "style.py")
TREE_FORMAT = os.path.join(HERE, "..", ".clang-format")

UNSORTED = """#include "b/Second.h"
#include "a/First.h"

#include <vector>
#include <memory>
int x;
#include <string>
#include <map>
"""
SORTED = """#include "a/First.h"
#include "b/Second.h"

#include <memory>
#include <vector>
int x;
#include <map>
#include <string>
"""


def style(root, *args, env=None):
    return subprocess.run([sys.executable, STYLE, "--root", root, *args], capture_output=True, text=True, env=env)


def git(root, *args):
    subprocess.run(["git", "-C", root, *args], check=True, capture_output=True)


class Tree(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


class SortIncludes(Tree):
    def test_every_group_out_of_order_is_named_and_sorted_alone(self):
        self.write("src/Unsorted.cpp", UNSORTED)
        self.write("src/Sorted.h", SORTED)
        checked = style(self.root, "sort-includes", "--check")
        self.assertEqual(checked.returncode, 1, checked.stdout)
        self.assertIn("src/Unsorted.cpp:1: includes not sorted", checked.stdout)
        self.assertIn("src/Unsorted.cpp:4: includes not sorted", checked.stdout)
        self.assertIn("src/Unsorted.cpp:7: includes not sorted", checked.stdout)
        self.assertNotIn("Sorted.h", checked.stdout)

        self.assertEqual(style(self.root, "sort-includes").returncode, 0)
        with open(os.path.join(self.root, "src/Unsorted.cpp")) as f:
            self.assertEqual(f.read(), SORTED)
        self.assertEqual(style(self.root, "sort-includes", "--check").returncode, 0)

    def test_quoted_includes_come_first_and_capitals_before_small_letters(self):
        self.write("x.cpp", '#include <a.h>\n#include "z/Z.h"\n#include "z/a.h"\n#include "Z/b.h"\n')
        style(self.root, "sort-includes")
        with open(os.path.join(self.root, "x.cpp")) as f:
            self.assertEqual(f.read(), '#include "Z/b.h"\n#include "z/Z.h"\n#include "z/a.h"\n#include <a.h>\n')


@unittest.skipUnless(shutil.which("clang-format") and shutil.which("git"), "clang-format or git is not installed")
class ChangedLines(Tree):
    GOOD = "int f(int a)\n{\n    return a;\n}\n"

    def setUp(self):
        super().setUp()
        shutil.copy(TREE_FORMAT, os.path.join(self.root, ".clang-format"))
        git(self.root, "init", "-q", "-b", "main")
        git(self.root, "config", "user.email", "t@example.invalid")
        git(self.root, "config", "user.name", "t")
        # A line that predates the format, which no change has touched.
        self.write("old.cpp", "int  old( int a ){return a;}\n\n" + self.GOOD)
        git(self.root, "add", "-A")
        git(self.root, "commit", "-q", "-m", "start")
        git(self.root, "checkout", "-q", "-b", "work")

    def test_only_the_changed_lines_are_held_to_the_format(self):
        self.assertEqual(style(self.root, "changed-lines").returncode, 0)
        self.write("old.cpp", "int  old( int a ){return a;}\n\nint f(int a)\n{\n    return a+1;\n}\n")
        checked = style(self.root, "changed-lines")
        self.assertEqual(checked.returncode, 1, checked.stdout)
        self.assertIn("old.cpp:5: laid out otherwise", checked.stdout)
        self.assertNotIn("old.cpp:1:", checked.stdout)

        self.write("old.cpp", "int  old( int a ){return a;}\n\nint f(int a)\n{\n    return a + 1;\n}\n")
        self.assertEqual(style(self.root, "changed-lines").returncode, 0)

    def test_committed_and_new_sources_count_from_where_the_branch_left_main(self):
        self.write("more.cpp", "int g(int b) {return b;}\n")
        git(self.root, "add", "more.cpp")
        git(self.root, "commit", "-q", "-m", "more")
        self.write("new.h", "int  h();\n")
        checked = style(self.root, "changed-lines")
        self.assertEqual(checked.returncode, 1, checked.stdout)
        self.assertIn("more.cpp:1: laid out otherwise", checked.stdout)
        self.assertIn("new.h:1: laid out otherwise", checked.stdout)

        style(self.root, "changed-lines", "--fix")
        self.assertEqual(style(self.root, "changed-lines").returncode, 0)
        with open(os.path.join(self.root, "old.cpp")) as f:
            self.assertTrue(f.read().startswith("int  old( int a ){return a;}"), "an untouched line was formatted")


class Skipping(Tree):
    def test_without_clang_format_the_check_says_so_and_is_skipped(self):
        env = dict(os.environ, PATH=self.root, QUENBY_CLANG_FORMAT="")
        checked = style(self.root, "changed-lines", env=env)
        self.assertEqual(checked.returncode, 77)
        self.assertIn("clang-format is not installed", checked.stdout)


if __name__ == "__main__":
    unittest.main()
