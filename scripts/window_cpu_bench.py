#!/usr/bin/env python3
"""The CPU time of one extraction from the window against the same from the console.

Usage: scripts/window_cpu_bench.py [--runs N] [--objects N] [--limit RATIO] [--platform P] [BUILD_DIR]

Writes a movie of N objects (20,000 by default: shapes, sprites that place them,
bitmaps and edit texts, each an object of its own for the extraction) and extracts
every kind of it, each in the format `quenby extract --all` takes, N times (3 by
default) from the console (app/quenby) and from the Extract panel of the window
(app/gui/quenby_window_job, which starts the job as a user would and quits when it
has ended), the two taking turns so that a busy machine weighs on both alike. The
console's CPU time is the user and system time the kernel counted for its process; the
window's is the time its process took from the press of Start until the job's thread
had freed what the job left, as the window reports it: the window program's own
start-up, which no job repeats, is not the job's (the console's start-up, a few
hundredths of a second, stays in its figure). Prints the median of each and their
ratio, and exits with status 1 when the ratio is above --limit (1.25), or when a run
fails. The window runs on a virtual X server (Xvfb) where xvfb-run is found, else on
Qt's offscreen platform (--platform chooses).
"""

import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

from swf_bits import Bits, rect, signed_bits, tag


def rectangle_shape(width, height):
    """What follows the id of a DefineShape: a filled and outlined rectangle."""
    b = Bits()
    b.put(1, 4)  # fill index bits
    b.put(1, 4)  # line index bits
    b.put(0, 1)
    b.put(0b01101, 5)  # line style, fill style 1, move to
    b.put(1, 5)
    b.signed(0, 1)
    b.signed(0, 1)
    b.put(1, 1)
    b.put(1, 1)
    for dx, dy in ((width, 0), (0, height), (-width, 0), (0, -height)):
        n = max(2, signed_bits(dx, dy))
        b.put(1, 1)  # edge
        b.put(1, 1)  # straight
        b.put(n - 2, 4)
        b.put(1, 1)  # general line
        b.signed(dx, n)
        b.signed(dy, n)
    b.put(0, 6)  # end of shape
    styles = bytes([1, 0x00, 0xD0, 0x30, 0x30, 1]) + struct.pack("<H", 20) + bytes([0, 0, 0])
    return rect(-10, width + 10, -10, height + 10) + styles + b.done()


def place(character, depth, x, y):
    b = Bits()
    b.put(0, 2)  # neither scale nor rotation
    n = signed_bits(x, y)
    b.put(n, 5)
    b.signed(x, n)
    b.signed(y, n)
    return tag(26, bytes([0x06]) + struct.pack("<HH", depth, character) + b.done())


def movie_of(objects):
    """A movie of `objects` objects: 70% shapes, 20% sprites, 5% bitmaps, 5% texts."""
    sprites = objects // 5
    bitmaps = objects // 20
    texts = objects // 20
    shapes = objects - sprites - bitmaps - texts
    body = bytearray(tag(9, bytes([0xF0, 0xF0, 0xE0])))
    shape = rectangle_shape(400, 300)
    for i in range(shapes):
        body += tag(2, struct.pack("<H", 1 + i) + shape)
    next_id = 1 + shapes
    for i in range(sprites):
        inner = place(1 + i % shapes, 1, 0, 0) + tag(1, b"") + tag(0, b"")
        body += tag(39, struct.pack("<HH", next_id, 1) + inner)
        next_id += 1
    pixels = zlib.compress(bytes([255, 40, 120, 200]) * 16)
    for i in range(bitmaps):
        body += tag(20, struct.pack("<HBHH", next_id, 5, 4, 4) + pixels)
        next_id += 1
    for i in range(texts):
        text = b"v%d\0Text number %d\0" % (i, i)
        body += tag(37, struct.pack("<H", next_id) + rect(0, 2000, 0, 400) + bytes([0x88, 0x00]) + text)
        next_id += 1
    for depth in range(1, 9):
        body += place(depth, depth, depth * 300, depth * 200)
    body += tag(1, b"") + tag(0, b"")
    header = rect(0, 11000, 0, 8000) + struct.pack("<HH", 12 << 8, 1)
    length = 8 + len(header) + len(body)
    return b"FWS" + bytes([6]) + struct.pack("<I", length) + header + bytes(body)


def run(argv, env):
    """The CPU time of a run (its process and those it waited for) and what it printed,
    or None when it failed."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if process.returncode != 0:
            print(f"window_cpu_bench: failed: {' '.join(argv)}\n{err.read().decode(errors='replace')}",
                  file=sys.stderr)
            return None
        return usage.ru_utime + usage.ru_stime, out.read().decode(errors="replace")


def job_seconds(printed):
    """The CPU time of the job that the window reports, or None."""
    found = re.search(r"^CPU of the job: ([0-9.]+) s$", printed, re.M)
    return float(found.group(1)) if found else None


def add_window_options(parser):
    """The options of every measure of the window: the movie's size, the platform, the build."""
    parser.add_argument("--objects", type=int, default=20000)
    parser.add_argument("--platform", choices=["xcb", "offscreen"],
                        default="xcb" if shutil.which("xvfb-run") else "offscreen")
    parser.add_argument("tree", nargs="?", default="build")


def programs(tree, script):
    """The console program and the window's job driver of the build tree; exits when one is missing."""
    quenby = os.path.join(tree, "app", "quenby")
    window = os.path.join(tree, "app", "gui", "quenby_window_job")
    for program in (quenby, window):
        if not os.access(program, os.X_OK):
            sys.exit(f"{script}: no {program} (cmake --build {tree} --target quenby quenby_window_job)")
    return quenby, window


def prepare(work, args):
    """Writes the movie into `work` and answers it, the environment of the runs (their
    settings in `work`) and what runs the window on the platform chosen."""
    movie = os.path.join(work, "objects.swf")
    with open(movie, "wb") as f:
        f.write(movie_of(args.objects))
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
               XDG_STATE_HOME=f"{work}/state", XDG_CACHE_HOME=f"{work}/cache")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env["QT_QPA_PLATFORM"] = args.platform
    on_platform = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"] if args.platform == "xcb" else []
    return movie, env, on_platform


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=float, default=1.25)
    add_window_options(parser)
    args = parser.parse_args()
    quenby, window = programs(args.tree, "window_cpu_bench")

    with tempfile.TemporaryDirectory(prefix="window_cpu_bench.") as work:
        movie, env, on_platform = prepare(work, args)
        window_argv = on_platform + [window]
        times = {"console": [], "window": []}
        whole_window = []
        # The first console run stores the kinds of --all, which the panel then shows.
        for n in range(args.runs):
            for name, argv in (("console", [quenby, "extract", movie, "--all", "-o"]), ("window", window_argv + [movie])):
                out = os.path.join(work, f"{name}{n}")
                ran = run(argv + [out], env)
                if ran is None:
                    return 1
                seconds, printed = ran
                files = sum(len(names) for _, _, names in os.walk(out))
                shutil.rmtree(out, ignore_errors=True)
                note = ""
                if name == "window":
                    whole_window.append(seconds)
                    note = f" (the whole run {seconds:.2f} s)"
                    seconds = job_seconds(printed)
                    if seconds is None:
                        print(f"window_cpu_bench: the window gave no CPU time of its job\n{printed}", file=sys.stderr)
                        return 1
                times[name].append(seconds)
                print(f"{name:8} run {n + 1}: {seconds:7.2f} s CPU{note}, {files} files", flush=True)
        console = statistics.median(times["console"])
        window_cpu = statistics.median(times["window"])
        ratio = window_cpu / console
        print(f"median CPU: console {console:.2f} s, window's job {window_cpu:.2f} s ({args.platform}; the whole "
              f"window run {statistics.median(whole_window):.2f} s); ratio {ratio:.2f} (limit {args.limit:.2f})")
        return 0 if ratio <= args.limit else 1

if __name__ == "__main__":
    sys.exit(main())
