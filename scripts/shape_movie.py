#!/usr/bin/python3
"""Writes a movie heavy with shapes, the way published games carry their art: SHAPES
DefineShape3 drawings of EDGES edges of lines and curves (two fills and an outline,
the fill changing half way round), every LARGE_EVERY-th a large one of LARGE_EDGES
edges (a background), shown over many frames. Half of the shapes are the frames of
sprites (each sprite shows one drawing a frame for SPRITE_FRAMES frames and is placed
on the main timeline); the others are placed on the main timeline itself, a few at a
time, each staying on the stage for HOLD frames, every eighth of them scaled.

    shape_movie.py [--shapes N] [--edges N] [--large-every N] [--large-edges N]
                   [--sprite-frames N] [--hold N] [--version N] OUT.swf

Defaults: 11,000 shapes of 40 edges, every 50th of 2,000, sprites of 20 frames, each
shape of the main timeline held for 12 frames, in a movie of player version 12 (the
tags are read alike from version 6 on, and the version sets the version of the
document a conversion writes); about 3.7 MB. The drawings differ from shape to shape,
so that nothing is shared between them by accident.
"""
import argparse
import struct
import sys

from swf_bits import Bits, movie_file, place, rect, signed_bits, tag

PER_FRAME = 8      # shapes placed on the main timeline at once
SPRITE_DEPTH = 20  # the main timeline's depths of sprites start here


def rgba(seed):
    return bytes([(seed * 37) % 256, (seed * 91) % 256, (seed * 53) % 256, 255])


def outline(index, edges):
    """The edges of a closed star-like path around the origin: straight and curved
    edges in turn, coming back to where it started. The deltas of each half are the
    other half's negated, so that it closes exactly."""
    half = max(1, edges // 2)
    deltas = []
    for e in range(half):
        if e % 2 == 0:
            deltas.append(("line", 30 + (e * 13 + index * 7) % 90, -(10 + (e * 5 + index) % 60)))
        else:
            deltas.append(("curve", 20 + (e * 11 + index) % 50, 15 + (e * 3 + index * 5) % 40,
                           25 + (e * 7 + index) % 45, -(5 + (e * 9 + index) % 35)))
    return deltas + [tuple([d[0]] + [-v for v in d[1:]]) for d in deltas]


def define_shape3(shape_id, index, edges):
    path = outline(index, edges)
    # Bounds: the pen's extent, with room for the outline's width.
    x = y = 0
    xs, ys = [0], [0]
    start_x, start_y = -400 - index % 300, 200 + index % 250
    for d in path:
        if d[0] == "line":
            x, y = x + d[1], y + d[2]
        else:
            xs.append(x + d[1])
            ys.append(y + d[2])
            x, y = x + d[1] + d[3], y + d[2] + d[4]
        xs.append(x)
        ys.append(y)
    bounds = rect(start_x + min(xs) - 40, start_x + max(xs) + 40, start_y + min(ys) - 40, start_y + max(ys) + 40)
    body = struct.pack("<H", shape_id) + bounds
    # Two solid fills and one line.
    body += bytes([2]) + b"\x00" + rgba(index) + b"\x00" + rgba(index + 101)
    body += bytes([1]) + struct.pack("<H", 20 + index % 40) + rgba(index + 7)
    b = Bits()
    b.put(2, 4)   # fill bits
    b.put(1, 4)   # line bits
    n = signed_bits(start_x, start_y)
    b.put(0, 1)
    b.put(0b01101, 5)   # line, fill 1, move
    b.put(n, 5)
    b.signed(start_x, n)
    b.signed(start_y, n)
    b.put(1, 2)         # fill style 1
    b.put(1, 1)         # line style 1
    for e, d in enumerate(path):
        if e == len(path) // 2:
            b.put(0, 1)
            b.put(0b00100, 5)   # fill style 1 changes
            b.put(2, 2)
        values = d[1:]
        n = max(2, signed_bits(*values))
        b.put(1, 1)
        if d[0] == "line":
            b.put(1, 1)
            b.put(n - 2, 4)
            b.put(1, 1)   # general line
            b.signed(values[0], n)
            b.signed(values[1], n)
        else:
            b.put(0, 1)
            b.put(n - 2, 4)
            for v in values:
                b.signed(v, n)
    b.put(0, 6)
    return tag(32, body + b.done())


def movie(shapes, edges, large_every, large_edges, sprite_frames, hold, version):
    tags = [tag(69, struct.pack("<I", 0))] if version >= 8 else []
    tags.append(tag(9, bytes([255, 255, 255])))
    next_id = 1

    def shape(index):
        nonlocal next_id
        large = large_every > 0 and index % large_every == large_every - 1
        tags.append(define_shape3(next_id, index, large_edges if large else edges))
        next_id += 1
        return next_id - 1

    # Sprites: each shows one drawing a frame.
    sprite_shapes = shapes // 2
    sprites = []
    index = 0
    while index < sprite_shapes:
        count = min(sprite_frames, sprite_shapes - index)
        ids = [shape(index + k) for k in range(count)]
        index += count
        inner = []
        for k, shape_id in enumerate(ids):
            inner.append(place(1, shape_id, 0, 0, replace=k > 0))
            inner.append(tag(1, b""))
        inner.append(tag(0, b""))
        tags.append(tag(39, struct.pack("<HH", next_id, count) + b"".join(inner)))
        sprites.append(next_id)
        next_id += 1
    # The main timeline: shapes a few at a time, each held, the sprites beside them.
    frames = 0
    sprite = 0
    while index < shapes:
        count = min(PER_FRAME, shapes - index)
        ids = [shape(index + k) for k in range(count)]
        for k, shape_id in enumerate(ids):
            scale = 0.75 if (index + k) % 8 == 7 else None
            tags.append(place(1 + k, shape_id, 1500 + 1400 * (k % 4), 2500 + 3000 * (k // 4),
                              replace=frames > 0, scale=scale))
        index += count
        if sprite < len(sprites):
            tags.append(place(SPRITE_DEPTH, sprites[sprite], 8000, 6000, replace=sprite > 0))
            sprite += 1
        for _ in range(hold):
            tags.append(tag(1, b""))
            frames += 1
    while sprite < len(sprites):
        tags.append(place(SPRITE_DEPTH, sprites[sprite], 8000, 6000, replace=sprite > 0))
        sprite += 1
        tags.append(tag(1, b""))
        frames += 1
    tags.append(tag(0, b""))
    if frames > 0xFFFF:
        raise ValueError("more than 65,535 frames")
    return movie_file(version, frames, tags)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--shapes", type=int, default=11000)
    parser.add_argument("--edges", type=int, default=40)
    parser.add_argument("--large-every", type=int, default=50)
    parser.add_argument("--large-edges", type=int, default=2000)
    parser.add_argument("--sprite-frames", type=int, default=20)
    parser.add_argument("--hold", type=int, default=12)
    parser.add_argument("--version", type=int, default=12)
    parser.add_argument("out")
    args = parser.parse_args(argv)
    if not (2 <= args.shapes <= 60000 and 2 <= args.edges <= 10000 and 0 <= args.large_every
            and 2 <= args.large_edges <= 10000 and 1 <= args.sprite_frames <= 1000 and 1 <= args.hold <= 1000
            and 6 <= args.version <= 255):
        parser.error("shapes 2-60000, edges and large edges 2-10000, sprite frames and hold 1-1000, version 6-255")
    try:
        data = movie(args.shapes, args.edges, args.large_every, args.large_edges, args.sprite_frames, args.hold,
                     args.version)
    except ValueError as e:
        parser.error(str(e))
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
