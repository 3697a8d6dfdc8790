#!/usr/bin/env python3
"""The tree's layout, kept by two checks and one tool.

  style.py sort-includes [--check] [--root DIR] [FILE...]
      Sorts the includes of every C++ source within their groups (a group is a run of
      #include lines with no other line between them), in place; with --check it
      changes nothing and lists each group out of order instead. Without FILEs: every
      source of the tree.
  style.py changed-lines [--fix] [--base REV] [--root DIR]
      Lists every line a change touched (against REV, by default where the branch left
      main) that clang-format, with the tree's .clang-format, would lay out otherwise;
      with --fix it lays them out so instead. Sources a change adds count as touched
      throughout. Only changed lines are held to the format: the tree as a whole
      predates it.

Exit status: 0 when all is in order, 1 when something is not (each place is listed as
FILE:LINE: what), 2 on wrong use, 77 when the check cannot run here (no clang-format, no
git checkout), with a line saying why.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^#include\s+([<"][^>"]+[>"])')
SKIPPED = 77


def counted(count, one, many):
    """A count and the words that follow it, agreeing with it in number."""
    return f"{count} {one if count == 1 else many}"


def run_git(root, *args):
    return subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)


def is_checkout(root):
    return shutil.which("git") is not None and run_git(root, "rev-parse", "--is-inside-work-tree").returncode == 0


def tree_sources(root):
    """Every C++ source of the tree: what git tracks or would track, else every file below."""
    if is_checkout(root):
        listed = run_git(root, "ls-files", "--cached", "--others", "--exclude-standard").stdout.split("\n")
        return sorted(p for p in set(listed) if p.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, p)))
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if not d.startswith(".") and d != "build"]
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files if f.endswith(SOURCE_SUFFIXES)]
    return sorted(found)


def include_key(line):
    # The included name with its delimiters, compared byte by byte: quoted includes come
    # before bracketed ones, capitals before small letters.
    return INCLUDE.match(line).group(1)


def include_groups(lines):
    """(first index, last index + 1) of every run of two or more include lines."""
    groups, start = [], None
    for i, line in enumerate(lines + [""]):
        if INCLUDE.match(line):
            if start is None:
                start = i
        elif start is not None:
            if i - start > 1:
                groups.append((start, i))
            start = None
    return groups


def sort_includes(lines):
    """The lines with every include group sorted, and the first line of each group that was not."""
    lines = list(lines)
    unsorted = []
    for start, end in include_groups(lines):
        group = lines[start:end]
        ordered = sorted(group, key=include_key)
        if ordered != group:
            unsorted.append(start)
            lines[start:end] = ordered
    return lines, unsorted


def command_sort_includes(args):
    root = os.path.abspath(args.root)
    paths = args.files or tree_sources(root)
    faults = changed = 0
    for path in paths:
        full = path if os.path.isabs(path) else os.path.join(root, path)
        with open(full, encoding="utf-8", newline="") as f:
            text = f.read()
        lines = text.split("\n")
        ordered, unsorted = sort_includes(lines)
        for start in unsorted:
            faults += 1
            if args.check:
                print(f"{path}:{start + 1}: includes not sorted within their group")
        if unsorted and not args.check:
            with open(full, "w", encoding="utf-8", newline="") as f:
                f.write("\n".join(ordered))
            changed += 1
            print(f"sorted {path}")
    if args.check:
        print(f"{faults} include groups out of order in {len(paths)} sources" if faults
              else f"the includes of {len(paths)} sources are sorted within their groups")
        return 1 if faults else 0
    print(f"{changed} of {len(paths)} sources had their includes sorted")
    return 0


def default_base(root):
    for branch in ("main", "origin/main"):
        found = run_git(root, "merge-base", "HEAD", branch)
        if found.returncode == 0:
            return found.stdout.strip(), f"where HEAD left {branch}"
    return "HEAD", "HEAD (no main branch here)"


def changed_ranges(root, base):
    """Per changed source, the (first, last) line ranges the change wrote, against `base`."""
    diff = run_git(root, "diff", "-U0", "--no-color", "--no-ext-diff", "--diff-filter=AMR", base, "--", "*.cpp", "*.h")
    if diff.returncode != 0:
        raise RuntimeError(diff.stderr.strip() or f"git diff against {base} failed")
    ranges, path = {}, None
    for line in diff.stdout.split("\n"):
        if line.startswith("+++ "):
            path = line[6:] if line.startswith("+++ b/") else None
        elif line.startswith("@@") and path:
            hunk = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            first, count = int(hunk.group(1)), int(hunk.group(2) or "1")
            if count:
                ranges.setdefault(path, []).append((first, first + count - 1))
    added = run_git(root, "ls-files", "--others", "--exclude-standard").stdout.split("\n")
    for path in added:
        if path.endswith(SOURCE_SUFFIXES):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                ranges[path] = [(1, max(1, sum(1 for _ in f)))]
    return ranges


def command_changed_lines(args):
    root = os.path.abspath(args.root)
    formatter = os.environ.get("QUENBY_CLANG_FORMAT") or shutil.which("clang-format")
    if not formatter:
        print("skipped: clang-format is not installed, so changed lines cannot be checked "
              "(scripts/setup.sh installs it)")
        return SKIPPED
    if not is_checkout(root):
        print(f"skipped: {root} is no git checkout, so no line is known to be changed")
        return SKIPPED
    base, said = (args.base, args.base) if args.base else default_base(root)
    try:
        ranges = changed_ranges(root, base)
    except RuntimeError as error:
        print(f"cannot tell the changed lines: {error}")
        return 1
    faults = 0
    for path, spans in sorted(ranges.items()):
        limits = [f"--lines={a}:{b}" for a, b in spans]
        if args.fix:
            subprocess.run([formatter, "--style=file", "-i", *limits, path], cwd=root, check=True)
        result = subprocess.run([formatter, "--style=file", "--dry-run", "--Werror", *limits, path],
                                cwd=root, capture_output=True, text=True)
        lines = sorted({int(m.group(1)) for m in re.finditer(r"^[^\n]*?:(\d+):\d+: (?:error|warning)",
                                                             result.stderr, re.M)})
        if result.returncode != 0 and not lines:
            print(f"{path}: clang-format failed: {result.stderr.strip()}")
            faults += 1
        for line in lines:
            print(f"{path}:{line}: laid out otherwise than .clang-format says "
                  f"(clang-format -i --lines={line}:{line} {path})")
            faults += 1
    touched = sum(b - a + 1 for spans in ranges.values() for a, b in spans)
    if faults:
        print(f"{counted(faults, 'changed line is', 'changed lines are')} not formatted, "
              f"of {counted(touched, 'line', 'lines')} changed since {said}")
        return 1
    print(f"the {counted(touched, 'line', 'lines')} changed since {said} in "
          f"{counted(len(ranges), 'source', 'sources')} {'is' if touched == 1 else 'are'} formatted")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the tree (default: the one holding this script)")
    commands = parser.add_subparsers(dest="command", required=True)
    sorter = commands.add_parser("sort-includes", help="sort includes within their groups")
    sorter.add_argument("--check", action="store_true", help="list the groups out of order, change nothing")
    sorter.add_argument("files", nargs="*", help="sources (default: every source of the tree)")
    changed = commands.add_parser("changed-lines", help="check the format of the lines a change touched")
    changed.add_argument("--base", help="the revision to compare with (default: where HEAD left main)")
    changed.add_argument("--fix", action="store_true", help="lay the changed lines out as the format says")
    args = parser.parse_args()
    return command_sort_includes(args) if args.command == "sort-includes" else command_changed_lines(args)


if __name__ == "__main__":
    sys.exit(main())
