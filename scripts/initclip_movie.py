#!/usr/bin/python3
"""Writes a movie of many init clips that all declare one name: CLIPS sprites of one
empty frame, each with an init-clip script that sets _global.NAME to a function, spread
evenly over FRAMES frames that show nothing. Every init clip reaches every other by
that name, so that the movies of its frames and sprites carry many of them.

    initclip_movie.py [--clips N] [--frames N] [--name NAME] OUT.swf

Defaults: 4,000 init clips over 1,000 frames, all declaring "a" (about 170 KB, not
compressed). The same options give the same bytes.
"""
import argparse
import struct
import sys

from swf_bits import act, function, movie_file, push, tag

FIRST_SPRITE = 1


def init_clip(sprite_id, name):
    """_global.NAME = function () {};"""
    actions = push("_global") + act(0x1C) + push(name) + function(b"") + act(0x4F) + b"\x00"
    return tag(59, struct.pack("<H", sprite_id) + actions)


def movie(clips, frames, name):
    tags = [tag(9, bytes([0xFF, 0xFF, 0xFF]))]
    for f in range(frames):
        for k in range(clips * f // frames, clips * (f + 1) // frames):
            sprite_id = FIRST_SPRITE + k
            tags.append(tag(39, struct.pack("<HH", sprite_id, 1) + tag(1, b"") + tag(0, b"")))
            tags.append(init_clip(sprite_id, name))
        tags.append(tag(1, b""))
    tags.append(tag(0, b""))
    return movie_file(8, frames, tags)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--clips", type=int, default=4000)
    parser.add_argument("--frames", type=int, default=1000)
    parser.add_argument("--name", default="a")
    parser.add_argument("out")
    args = parser.parse_args(argv)
    if not (1 <= args.clips <= 65000 and 1 <= args.frames <= 16000 and args.name and "\0" not in args.name):
        parser.error("clips 1-65000, frames 1-16000, a name without NUL")
    with open(args.out, "wb") as f:
        f.write(movie(args.clips, args.frames, args.name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
