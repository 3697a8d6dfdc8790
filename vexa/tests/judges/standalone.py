#!/usr/bin/python3
"""Judges stand-alone movies with python3-yaswfp, a SWF parser of its own.

    standalone.py FILE.swf...

prints one line per movie: its path, a tab, and either "ok" followed by what it found
(frames=N bounds=WxH places=N defines=N unread=N, the sprites and buttons
it could not decode) or the first problem. A movie is good when
- the header's length is the length of the file (of its inflated body, compressed);
- the tags read up to an End tag that closes the file exactly;
- the header's frame count is the number of ShowFrame tags;
- every character placed (by a PlaceObject tag, a sprite or a button record) is
  defined by a tag before the one that places it, and none is defined twice;
- it is marked ActionScript 3 (in its FileAttributes) only when it holds ActionScript 3
  code (a DoABC tag): a player shows nothing of what a movie so marked places.
"""
import io
import os
import sys
import zlib

import yaswfp.swfparser as swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from swf_definitions import DEFINITIONS, defined_id  # noqa: E402


def u16(payload, at=0):
    return payload[at] | payload[at + 1] << 8


def placed_ids(tag):
    if tag.name in ("PlaceObject2", "PlaceObject3"):
        return [tag.CharacterId] if getattr(tag, "PlaceFlagHasCharacter", 0) else []
    if tag.name == "PlaceObject":
        return [u16(tag.raw_payload)]
    if tag.name == "DefineButton2":
        return [record.CharacterId for record in tag.Characters]
    return []


def walk(tags, defined, counts):
    for tag in tags:
        # The parser leaves some tags it cannot decode as raw bytes (it does so with
        # the corpus movies themselves): a place tag must decode; a sprite or button it
        # cannot decode is counted as unread, and what it places goes unchecked.
        unread = type(tag).__name__ in ("FailingObject", "UnknownObject")
        if "Object(" in tag.name or (unread and tag.name in ("PlaceObject2", "PlaceObject3")):
            raise ValueError("tag %s does not read" % tag.name)
        if unread and tag.name in ("DefineSprite", "DefineButton2"):
            counts["unread"] += 1
            tag.ControlTags = []
            tag.Characters = []
        for ident in placed_ids(tag):
            if ident not in defined:
                raise ValueError("%s places %d before its definition" % (tag.name, ident))
            counts["places"] += 1
        if tag.name == "DefineSprite":
            walk(tag.ControlTags, defined, counts)
        if tag.name in DEFINITIONS:
            ident = defined_id(tag)
            if ident is None:
                raise ValueError("%s holds no character id" % tag.name)
            if ident in defined:
                raise ValueError("%s defines %d again" % (tag.name, ident))
            defined.add(ident)
            counts["defines"] += 1


def stage(body):
    """The frame rectangle's width and height, read as signed numbers."""
    bits = int.from_bytes(body[8:8 + 17].ljust(17, b"\0"), "big")
    total = 17 * 8
    width = bits >> (total - 5)
    values = []
    for k in range(4):
        v = (bits >> (total - 5 - width * (k + 1))) & ((1 << width) - 1)
        values.append(v - (1 << width) if width and v >> (width - 1) else v)
    return values[1] - values[0], values[3] - values[2]


def judge(path):
    with open(path, "rb") as f:
        data = f.read()
    body = data
    if data[:1] == b"C":
        body = b"F" + data[1:8] + zlib.decompress(data[8:])
    elif data[:1] != b"F":
        raise ValueError("not a zlib or uncompressed movie")
    if u16(data, 4) | u16(data, 6) << 16 != len(body):
        raise ValueError("header length %d, movie %d bytes" % (u16(data, 4) | u16(data, 6) << 16, len(body)))
    parser = swfparser.SWFParser(io.BytesIO(body))
    if parser._src.tell() != len(body) or body[-2:] != b"\0\0":
        raise ValueError("the tags do not end with an End tag at the end of the file")
    shows = sum(1 for tag in parser.tags if tag.name == "ShowFrame")
    if parser.header.FrameCount != shows:
        raise ValueError("frame count %d, %d ShowFrame tags" % (parser.header.FrameCount, shows))
    marked = any(tag.name == "FileAttributes" and tag.ActionScript3 for tag in parser.tags)
    if marked and not any(tag.name in ("DoABC", "UnspecifiedObject(tag=72)") for tag in parser.tags):
        raise ValueError("it is marked ActionScript 3 without ActionScript 3 code")
    counts = {"places": 0, "defines": 0, "unread": 0}
    walk(parser.tags, set(), counts)
    width, height = stage(body)
    return "frames=%d bounds=%dx%d places=%d defines=%d unread=%d" % (
        shows, width, height, counts["places"], counts["defines"], counts["unread"])


def main():
    for path in sys.argv[1:]:
        try:
            print("%s\tok %s" % (path, judge(path)))
        except Exception as error:  # the parser raises many kinds on a bad movie
            print("%s\t%s" % (path, error or type(error).__name__))
    return 0


if __name__ == "__main__":
    sys.exit(main())
