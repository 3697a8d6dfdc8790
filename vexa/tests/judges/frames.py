#!/usr/bin/python3
"""Judges the frame movies of an extraction against the movie they came from.

    frames.py ORIGINAL.swf FRAMES_FOLDER

walks the original's main timeline with python3-yaswfp and a display list of its own
(a PlaceObject puts a new object at its depth; a PlaceObject2 or PlaceObject3 changes
the object at its depth, or starts one where the depth is empty, and names its
character when it carries one; a RemoveObject or RemoveObject2 empties the depth), and
reads every "Frame N.swf" of the folder the same way. It prints one line per frame
movie: its path, a tab, and "ok depths=N" when the movie places each depth once and
shows what frame N of the original shows (depth, character, matrix, colour
transform, ratio, name, clip depth, for every object whose character the original
defines), else the first difference. A first line "ORIGINAL\\tframes=N" gives the
original's frame count, or "ORIGINAL\\tunread ..." when one of its place tags does
not decode, and then nothing is judged.
"""
import io
import os
import re
import sys
import zlib

import yaswfp.swfparser as swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from swf_definitions import DEFINITIONS, defined_id  # noqa: E402

PLACE_TAGS = ("PlaceObject", "PlaceObject2", "PlaceObject3")
IDENTITY_MATRIX = (65536, 65536, 0, 0, 0, 0)
IDENTITY_CXFORM = (256, 256, 256, 256, 0, 0, 0, 0)


def signed(value, bits):
    # The parser answers None for a field of no bits.
    if not bits:
        return 0
    return value - (1 << bits) if value >> (bits - 1) else value


class Bits:
    """Reads the bit fields of a PlaceObject body, which the parser leaves raw."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def u(self, n):
        value = 0
        for _ in range(n):
            byte = self.data[self.at >> 3] if self.at >> 3 < len(self.data) else 0
            value = value << 1 | (byte >> (7 - (self.at & 7))) & 1
            self.at += 1
        return value

    def s(self, n):
        return signed(self.u(n), n)

    def align(self):
        self.at = (self.at + 7) & ~7

    def left(self):
        return len(self.data) * 8 - self.at


def read_matrix(bits):
    scale_x = scale_y = 65536
    skew0 = skew1 = 0
    if bits.u(1):
        n = bits.u(5)
        scale_x, scale_y = bits.s(n), bits.s(n)
    if bits.u(1):
        n = bits.u(5)
        skew0, skew1 = bits.s(n), bits.s(n)
    n = bits.u(5)
    translate = (bits.s(n), bits.s(n))
    bits.align()
    return (scale_x, scale_y, skew0, skew1) + translate


def read_cxform(bits):
    """A colour transform without alpha, as its alpha stays: multiplier 256, no addition."""
    has_add, has_mult = bits.u(1), bits.u(1)
    n = bits.u(4)
    mult = [bits.s(n) for _ in range(3)] + [256] if has_mult else [256] * 4
    add = [bits.s(n) for _ in range(3)] + [0] if has_add else [0] * 4
    bits.align()
    return tuple(mult + add)


def matrix_of(record):
    scale = (65536, 65536)
    if record.HasScale:
        scale = (signed(record.ScaleX, record.NScaleBits), signed(record.ScaleY, record.NScaleBits))
    skew = (0, 0)
    if record.HasRotate:
        skew = (signed(record.RotateSkew0, record.NRotateBits), signed(record.RotateSkew1, record.NRotateBits))
    translate = (signed(record.TranslateX, record.NTranslateBits), signed(record.TranslateY, record.NTranslateBits))
    return scale + skew + translate


def cxform_of(record):
    n = record.NBits
    mult = [256] * 4
    add = [0] * 4
    if record.HasMultTerms:
        mult = [signed(getattr(record, c + "MultTerm"), n) for c in ("Red", "Green", "Blue", "Alpha")]
    if record.HasAddTerms:
        add = [signed(getattr(record, c + "AddTerm"), n) for c in ("Red", "Green", "Blue", "Alpha")]
    return tuple(mult + add)


def place(display, tag):
    if tag.name == "PlaceObject":
        bits = Bits(tag.raw_payload)
        character, depth = bits.u(8) | bits.u(8) << 8, bits.u(8) | bits.u(8) << 8
        matrix = read_matrix(bits)
        cxform = read_cxform(bits) if bits.left() >= 8 else IDENTITY_CXFORM
        display[depth] = {"character": character, "matrix": matrix, "cxform": cxform,
                          "ratio": None, "name": None, "clip": None}
        return depth
    entry = display.setdefault(tag.Depth, {"character": None, "matrix": IDENTITY_MATRIX,
                                           "cxform": IDENTITY_CXFORM, "ratio": None, "name": None,
                                           "clip": None})
    if tag.PlaceFlagHasCharacter:
        entry["character"] = tag.CharacterId
    if tag.PlaceFlagHasMatrix:
        entry["matrix"] = matrix_of(tag.Matrix)
    if tag.PlaceFlagHasColorTransform:
        entry["cxform"] = cxform_of(tag.ColorTransform)
    if tag.PlaceFlagHasRatio:
        entry["ratio"] = tag.Ratio
    if tag.PlaceFlagHasName:
        entry["name"] = tag.Name
    if tag.PlaceFlagHasClipDepth:
        entry["clip"] = tag.ClipDepth
    return tag.Depth


def unread(tag):
    return type(tag).__name__ in ("FailingObject", "UnknownObject") and tag.name in ("PlaceObject2", "PlaceObject3")


def tags_of(path):
    with open(path, "rb") as f:
        data = f.read()
    body = b"F" + data[1:8] + zlib.decompress(data[8:]) if data[:1] == b"C" else data
    return swfparser.SWFParser(io.BytesIO(body)).tags


def frames_of(tags):
    """The display list at each frame's end, and the characters the movie defines."""
    display, frames, defined = {}, [], set()
    pending = False
    for tag in tags:
        if unread(tag):
            raise ValueError("unread %s" % tag.name)
        if tag.name in DEFINITIONS:
            defined.add(defined_id(tag))
        if tag.name in PLACE_TAGS:
            place(display, tag)
        elif tag.name in ("RemoveObject", "RemoveObject2"):
            display.pop(tag.Depth, None)
        if tag.name == "ShowFrame":
            frames.append({d: dict(e) for d, e in display.items()})
            pending = False
        else:
            pending = True
    if pending:
        frames.append({d: dict(e) for d, e in display.items()})
    return frames, defined


def judge_frame(path, expected):
    display, placed = {}, {}
    for tag in tags_of(path):
        if unread(tag):
            raise ValueError("%s does not read" % tag.name)
        if tag.name in PLACE_TAGS:
            depth = place(display, tag)
            placed[depth] = placed.get(depth, 0) + 1
        elif tag.name in ("RemoveObject", "RemoveObject2"):
            raise ValueError("it removes depth %d" % tag.Depth)
    for depth, count in sorted(placed.items()):
        if count != 1:
            raise ValueError("depth %d is placed %d times" % (depth, count))
    for depth in sorted(set(display) | set(expected)):
        if display.get(depth) != expected.get(depth):
            raise ValueError("depth %d shows %s, the original %s" % (depth, display.get(depth), expected.get(depth)))
    return "depths=%d" % len(display)


def main():
    original, folder = sys.argv[1], sys.argv[2]
    try:
        frames, defined = frames_of(tags_of(original))
    except Exception as error:  # the parser raises many kinds on a tag it cannot read
        print("%s\tunread %s" % (original, error or type(error).__name__))
        return 0
    print("%s\tframes=%d" % (original, len(frames)))
    for name in sorted(os.listdir(folder)):
        match = re.fullmatch(r"Frame (\d+)\.swf", name)
        if not match:
            continue
        path = os.path.join(folder, name)
        number = int(match.group(1))
        try:
            if number >= len(frames):
                raise ValueError("the original has %d frames" % len(frames))
            expected = {d: e for d, e in frames[number].items() if e["character"] in defined}
            print("%s\tok %s" % (path, judge_frame(path, expected)))
        except Exception as error:
            print("%s\t%s" % (path, error or type(error).__name__))
    return 0


if __name__ == "__main__":
    sys.exit(main())
