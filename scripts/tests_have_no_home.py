#!/usr/bin/env python3
"""Shows that no test of a build tree runs with the user's home.

  tests_have_no_home.py CTEST TREE

Every test CTest would run in TREE (those of the GoogleTest programs, found as CTest finds
them, and the scripts) must set HOME and each XDG base folder below /dev/null first, as
cmake/QuenbyTestHome.cmake has them do; each test that does not is named. The run, itself
such a test, checks that its own folders lie below a file, where nothing can be made, not
even by root. Exit status 0 when all is in order, 1 otherwise."""

import json
import os
import subprocess
import sys

VARIABLES = ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME")


def without_home(modifications):
    """True when the modifications set every variable below /dev/null before anything else."""
    first = {}
    for modification in modifications:
        name, _, rest = modification.partition("=")
        first.setdefault(name, rest)
    return all(first.get(v, "").startswith("set:/dev/null/") for v in VARIABLES)


def usable_home():
    """Why this run's own home could take a file, or None when every folder of it lies below
    a file, where nothing can be made or read. Only looked at: this may run with a real home."""
    for variable in VARIABLES:
        folder = os.environ.get(variable, "")
        try:
            os.stat(folder)
        except NotADirectoryError:
            continue
        except OSError as e:
            return f"${variable} is {folder!r}: {e.strerror}, not below a file"
        return f"${variable} is {folder!r}, which is there"
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ctest, tree = sys.argv[1:]
    shown = subprocess.run([ctest, "--test-dir", tree, "--show-only=json-v1"], capture_output=True, text=True)
    if shown.returncode != 0:
        sys.exit(f"ctest could not list the tests of {tree}:\n{shown.stderr}")
    tests = json.loads(shown.stdout)["tests"]
    with_home = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if not without_home(properties.get("ENVIRONMENT_MODIFICATION", [])):
            with_home.append(test["name"])
    status = 0
    for name in with_home:
        print(f"{name}: runs with the user's home (HOME and the XDG folders are not set below /dev/null)")
        status = 1
    why = usable_home()
    if why:
        print(f"this run has a home of its own: {why}")
        status = 1
    if status == 0:
        print(f"none of the {len(tests)} tests runs with the user's home")
    return status


if __name__ == "__main__":
    sys.exit(main())
