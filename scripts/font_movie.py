#!/usr/bin/python3
"""Writes a movie heavy with fonts, the way published games carry them: FONTS
DefineFont2 fonts of GLYPHS glyphs each (outlines of curves, wide codes, a layout with
advances, bounds and kerning pairs), and for every font a static text drawn with a run
of its glyphs and an edit text that uses it, shown on the stage over a few frames.

    font_movie.py [--fonts N] [--glyphs N] [--edges N] OUT.swf

Defaults: 40 fonts of 600 glyphs of 12 edges, about 1.6 MB of font tags. The glyphs
differ from font to font and from glyph to glyph, so that nothing is shared between
them by accident.
"""
import argparse
import struct
import sys

from swf_bits import Bits, place, rect, signed_bits, tag


def glyph(font, index, edges):
    """A closed outline of curves around the em square's middle, one fill, no line."""
    b = Bits()
    b.put(1, 4)   # fill bits
    b.put(0, 4)   # line bits
    # Style change: move to, fill style 1.
    start_x, start_y = 100 + (index * 7 + font * 13) % 200, -700 - (index * 3 + font) % 100
    n = signed_bits(start_x, start_y)
    b.put(0, 1)
    b.put(0b00101, 5)   # new styles 0, line 0, fill 1 1, fill 0 0, move 1
    b.put(n, 5)
    b.signed(start_x, n)
    b.signed(start_y, n)
    b.put(1, 1)         # fill style 1
    # Curves out and back: half the edges go one way, the other half return.
    half = edges // 2
    deltas = []
    for e in range(half):
        cx, cy = 20 + (e * 11 + index + font) % 40, -10 - (e * 5 + index) % 30
        ax, ay = 25 + (e * 7 + font) % 30, 5 + (e * 3 + index) % 20
        deltas.append((cx, cy, ax, ay))
    for cx, cy, ax, ay in list(deltas):
        deltas.append((-cx, -cy, -ax, -ay))
    for cx, cy, ax, ay in deltas:
        n = max(2, signed_bits(cx, cy, ax, ay))
        b.put(1, 1)   # edge
        b.put(0, 1)   # curved
        b.put(n - 2, 4)
        for v in (cx, cy, ax, ay):
            b.signed(v, n)
    b.put(0, 6)       # end of shape
    return b.done()


def define_font2(font_id, font, glyphs, edges):
    shapes = [glyph(font, i, edges) for i in range(glyphs)]
    name = ("Game Font %d" % font).encode()
    flags = 0x80 | 0x08 | 0x04   # layout, wide offsets, wide codes
    body = struct.pack("<HBB", font_id, flags, 1) + bytes([len(name)]) + name + struct.pack("<H", glyphs)
    table = 4 * (glyphs + 1)
    offsets, at = [], table
    for s in shapes:
        offsets.append(at)
        at += len(s)
    body += b"".join(struct.pack("<I", o) for o in offsets) + struct.pack("<I", at)
    body += b"".join(shapes)
    body += b"".join(struct.pack("<H", 0x21 + i) for i in range(glyphs))
    body += struct.pack("<hhh", 900, 200, 40)
    body += b"".join(struct.pack("<h", 500 + (i % 300)) for i in range(glyphs))
    body += b"".join(rect(0, 500 + (i % 300), -800, 200) for i in range(glyphs))
    kerning = [(0x21 + i, 0x22 + i, -(i % 40)) for i in range(0, glyphs - 1, 3)]
    body += struct.pack("<H", len(kerning))
    body += b"".join(struct.pack("<HHh", a, c, k) for a, c, k in kerning)
    return tag(48, body)


def define_text(text_id, font_id, font, glyphs):
    """A static text of one record: 40 glyphs of the font from the font's own place."""
    count = 40
    indexes = [(font * 17 + i * 29) % glyphs for i in range(count)]
    gbits = max(1, (glyphs - 1).bit_length())
    abits = signed_bits(800)
    body = struct.pack("<H", text_id) + rect(0, 16000, -400, 200)
    b = Bits()
    b.put(0, 1)   # matrix: no scale
    b.put(0, 1)   # no rotation
    b.put(0, 5)   # translation bits 0
    body += b.done() + bytes([gbits, abits])
    # Text record: font, colour, x offset, height.
    body += bytes([0x80 | 0x08 | 0x04 | 0x01]) + struct.pack("<H", font_id)
    body += bytes([0, 0, 0]) + struct.pack("<hH", 300, 240)
    body += bytes([count])
    g = Bits()
    for i in indexes:
        g.put(i, gbits)
        g.signed(400, abits)
    body += g.done() + b"\x00"
    return tag(11, body)


def define_edit_text(text_id, font_id, font):
    text = ("Score %d" % font).encode() + b"\x00"
    # Has text, colour and font; uses the font's outlines.
    body = struct.pack("<H", text_id) + rect(0, 4000, 0, 600) + bytes([0x80 | 0x04 | 0x01, 0x01])
    body += struct.pack("<HH", font_id, 240) + bytes([0, 0, 0, 255])
    body += b"score%d\x00" % font + text
    return tag(37, body)


def movie(fonts, glyphs, edges):
    tags = [tag(9, bytes([255, 255, 255]))]
    for f in range(fonts):
        font_id = 1 + 3 * f
        tags.append(define_font2(font_id, f, glyphs, edges))
        tags.append(define_text(font_id + 1, font_id, f, glyphs))
        tags.append(define_edit_text(font_id + 2, font_id, f))
    # Four frames, each showing a quarter of the texts.
    per_frame = (fonts + 3) // 4
    depth = 1
    for frame in range(4):
        for f in range(frame * per_frame, min(fonts, (frame + 1) * per_frame)):
            font_id = 1 + 3 * f
            tags.append(place(depth, font_id + 1, 200, 400 + 500 * (f % per_frame)))
            tags.append(place(depth + 1, font_id + 2, 9000, 400 + 500 * (f % per_frame)))
            depth += 2
        tags.append(tag(1, b""))
    tags.append(tag(0, b""))
    body = rect(0, 16000, 0, 12000) + struct.pack("<HH", 24 << 8, 4) + b"".join(tags)
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(body)) + body


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--fonts", type=int, default=40)
    parser.add_argument("--glyphs", type=int, default=600)
    parser.add_argument("--edges", type=int, default=12)
    parser.add_argument("out")
    args = parser.parse_args(argv)
    if not (1 <= args.fonts <= 10000 and 1 <= args.glyphs <= 65535 and 2 <= args.edges <= 1000):
        parser.error("fonts 1-10000, glyphs 1-65535, edges 2-1000")
    data = movie(args.fonts, args.glyphs, args.edges)
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
