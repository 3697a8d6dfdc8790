#!/usr/bin/python3
"""Lists, as python3-yaswfp reads a movie, which characters its tags define and place.

    swf_characters.py FILE.swf

prints one line per tag of the main timeline and of every sprite, in order:

    define ID NAME      a definition tag and the id it defines
    place ID NAME       a placement that names its character
    export ID NAME      a character exported under a name
    import ID NAME      a character imported under a name
    tag NAME            any other tag

Lines of tags inside a sprite start with "  ". Exits 1 with a message when the movie
cannot be read.
"""
import os
import sys

import yaswfp.swfparser as swfparser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from swf_definitions import DEFINITIONS, defined_id  # noqa: E402


def placed_id(tag):
    if tag.name in ("PlaceObject2", "PlaceObject3"):
        return tag.CharacterId if getattr(tag, "PlaceFlagHasCharacter", 0) else None
    if tag.name == "PlaceObject":
        payload = getattr(tag, "raw_payload", b"")
        return payload[0] | payload[1] << 8 if len(payload) >= 2 else None
    return None


def assets(tag):
    """The (id, name) pairs of an ExportAssets or ImportAssets tag, from its body."""
    payload = getattr(tag, "raw_payload", b"")
    at = 0
    if tag.name.startswith("ImportAssets"):
        at = payload.index(b"\0") + 1
        if tag.name == "ImportAssets2":
            at += 2
    count = payload[at] | payload[at + 1] << 8
    at += 2
    out = []
    for _ in range(count):
        ident = payload[at] | payload[at + 1] << 8
        end = payload.index(b"\0", at + 2)
        out.append((ident, payload[at + 2:end].decode("utf-8", "replace")))
        at = end + 1
    return out


def walk(tags, indent, out):
    for tag in tags:
        if tag.name in DEFINITIONS:
            out.append("%sdefine %s %s" % (indent, defined_id(tag), tag.name))
        elif tag.name in ("ExportAssets", "ImportAssets", "ImportAssets2"):
            kind = "export" if tag.name == "ExportAssets" else "import"
            out.extend("%s%s %d %s" % (indent, kind, ident, name) for ident, name in assets(tag))
        elif placed_id(tag) is not None:
            out.append("%splace %s %s" % (indent, placed_id(tag), tag.name))
        else:
            out.append("%stag %s" % (indent, tag.name))
        if tag.name == "DefineSprite":
            walk(tag.ControlTags, indent + "  ", out)


def main():
    try:
        swf = swfparser.parsefile(sys.argv[1])
    except Exception as error:  # the parser raises many kinds on a bad movie
        print("cannot read %s: %s" % (sys.argv[1], error), file=sys.stderr)
        return 1
    out = []
    walk(swf.tags, "", out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
