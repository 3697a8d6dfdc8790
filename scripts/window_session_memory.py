#!/usr/bin/env python3
"""The resident memory of one window session after each of a run of extractions.

Usage: scripts/window_session_memory.py [--jobs N] [--objects N] [--growth MB] [--platform P] [BUILD_DIR]

Writes the movie of scripts/window_cpu_bench.py (N objects, 20,000 by default), stores
every kind of it as the one to extract (from the console, as `quenby extract --all`
does), and runs N extractions (9 by default) one after another from the Extract panel of
one window session (app/gui/quenby_window_job --jobs N). After each, once the job's
thread has freed what the job left, reads the session's resident set (VmRSS of
/proc/PID/status) and prints it. Exits with status 1 when a job fails, or when the
resident set after the last job exceeds the one after the first by more than --growth
megabytes (16): a long session is to stay at one job's level. The window runs on a
virtual X server (Xvfb) where xvfb-run is found, else on Qt's offscreen platform
(--platform chooses).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from window_cpu_bench import add_window_options, prepare, programs


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for process {pid}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=9)
    parser.add_argument("--growth", type=float, default=16)
    add_window_options(parser)
    args = parser.parse_args()
    quenby, window = programs(args.tree, "window_session_memory")

    with tempfile.TemporaryDirectory(prefix="window_session_memory.") as work:
        movie, env, on_platform = prepare(work, args)
        stored = subprocess.run([quenby, "extract", movie, "--all", "-o", os.path.join(work, "console")], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if stored.returncode != 0:
            sys.exit(f"window_session_memory: the console's extraction failed\n{stored.stderr.decode(errors='replace')}")
        shutil.rmtree(os.path.join(work, "console"), ignore_errors=True)

        argv = on_platform + [window, "--jobs", str(args.jobs), movie, os.path.join(work, "window")]
        # What it says besides goes to a file, which never fills up as a pipe would.
        said = tempfile.TemporaryFile(mode="w+")
        session = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=said,
                                   text=True)
        resident = []
        for line in session.stdout:
            if not line.startswith("ended "):
                continue
            # "ended K, process PID": the session at rest until it is told to go on.
            pid = int(line.split()[-1])
            resident.append(resident_kb(pid) / 1024)
            print(f"after job {len(resident)}: {resident[-1]:7.1f} MB resident", flush=True)
            shutil.rmtree(os.path.join(work, "window", str(len(resident))), ignore_errors=True)
            session.stdin.write("\n")
            session.stdin.flush()
        session.stdin.close()
        failed = session.wait() != 0 or len(resident) != args.jobs
        said.seek(0)
        if failed:
            jobs = "1 job" if len(resident) == 1 else f"{len(resident)} jobs"
            print(f"window_session_memory: the session failed after {jobs}\n{said.read()}",
                  file=sys.stderr)
            return 1
        growth = resident[-1] - resident[0]
        print(f"after the first job {resident[0]:.1f} MB, after the last {resident[-1]:.1f} MB, "
              f"largest {max(resident):.1f} MB ({args.platform}); growth {growth:+.1f} MB (limit {args.growth:.0f} MB)")
        return 0 if growth <= args.growth else 1


if __name__ == "__main__":
    sys.exit(main())
