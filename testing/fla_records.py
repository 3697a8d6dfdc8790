#!/usr/bin/python3
"""Reads the timelines of a document (an FLA compound file) record by record, apart
from the program's own writer: the page and symbol streams are archives of tagged
records (a new class is announced by FFFF, a known one by 8000 | index, a known object
by its index, none by 0), and each record is read by its own layout here.

    read_document(path) -> Document
    fla_records.py FILE...      lists every timeline that does not read whole

A record whose layout is not known here stops the reading of that stream: the stream
is then listed in Document.unread with the reason, and its timeline is left out.
"""
import struct

import olefile


class Unreadable(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0
        self.refs = [None]

    def take(self, n):
        if self.at + n > len(self.data):
            raise Unreadable("the stream ends inside a record (at %d, %d more bytes wanted)" % (self.at, n))
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def byte(self):
        return self.take(1)[0]

    def word(self):
        return struct.unpack("<H", self.take(2))[0]

    def sword(self):
        return struct.unpack("<h", self.take(2))[0]

    def long(self):
        return struct.unpack("<I", self.take(4))[0]

    def slong(self):
        return struct.unpack("<i", self.take(4))[0]

    def peek(self, n=1):
        return self.data[self.at:self.at + n]

    def length(self):
        """A text or actions length: a byte, or FF and a word, or FF FFFF and a long."""
        n = self.byte()
        if n == 0xFF:
            n = self.word()
            if n == 0xFFFF:
                n = self.long()
        return n

    def text(self):
        """A Pascal text (Windows-1252), or a wide text (UTF-16) after FF FE FF."""
        if self.peek(3) == b"\xff\xfe\xff":
            self.take(3)
            return self.take(2 * self.length()).decode("utf-16-le", "replace")
        return self.take(self.length()).decode("cp1252", "replace")

    def short_text(self, wide):
        """The text of run attributes: Pascal, or counted UTF-16 without a marker."""
        n = self.byte()
        return self.take(2 * n).decode("utf-16-le", "replace") if wide else self.take(n).decode("cp1252", "replace")

    def tag(self):
        """The next reference word, with the long form behind 7FFF."""
        w = self.word()
        if w == 0x7FFF:
            return self.long()
        return w

    def object(self, readers):
        """A tagged record: None, an object read before, or a new one read by its class."""
        w = self.tag()
        if w == 0:
            return None
        if w == 0xFFFF:
            self.word()                               # schema
            name = self.take(self.word()).decode("latin-1")
            self.refs.append(("class", name))
        elif w & 0x80000000 if w > 0xFFFF else w & 0x8000:
            index = w & (0x7FFFFFFF if w > 0xFFFF else 0x7FFF)
            if index >= len(self.refs) or not isinstance(self.refs[index], tuple):
                raise Unreadable("class reference %d names no class" % index)
            name = self.refs[index][1]
        else:
            if w >= len(self.refs):
                raise Unreadable("object reference %d names no object" % w)
            return self.refs[w]
        if name not in readers:
            raise Unreadable("no layout known for the class %s" % name)
        record = {"class": name}
        self.refs.append(record)
        readers[name](self, record)
        return record


def peg_head(r, record):
    record["peg"] = r.byte()
    r.byte()


def peg_tail(r, version, null_read=False):
    """The peg's tail: a word 0 (already read when it closed a list of records), the
    position, then two bytes from version 3 on."""
    if not null_read and r.word() != 0:
        raise Unreadable("a peg's tail does not open with 0")
    x, y = r.slong(), r.slong()
    if version >= 3:
        r.take(2)
    return x, y


def objects_until_null(r, readers):
    """Tagged records up to the null word that opens the peg's tail."""
    found = []
    while True:
        record = r.object(readers)
        if record is None:
            return found
        found.append(record)


def matrix(r):
    return struct.unpack("<iiiiii", r.take(24))


# Versions of the records, numbered as the save versions: 1 to 4 for authoring
# versions 6 to 9; the authoring tool's later documents count as 5.
PEG_VERSION = {1: 1, 2: 2, 4: 3, 5: 4}


def fill_style(r, version, bitmaps=None):
    """The kind of a fill style; a bitmap fill's media item number goes to `bitmaps`."""
    r.take(4)
    kind = r.word()
    if kind == 0:
        return kind
    r.take(24)
    if kind & 0x10:
        count = r.byte()
        if version >= 3:
            r.take(8)
        r.take(5 * count)
    elif kind & 0x40:
        number = r.word()
        if bitmaps is not None:
            bitmaps.append(number)
    else:
        raise Unreadable("fill style of kind %#x" % kind)
    return kind


def line_style(r, version, bitmaps=None):
    r.take(4)
    width = r.word()
    r.long()
    if version >= 3:
        r.take(6)
        fill_style(r, version, bitmaps)
    return width


def coordinate_pair(r, code):
    """Two coordinates by their size code, in twips: 2 is 32-bit in 1/256 twip, 3 is
    16-bit in half-twips."""
    if code == 0:
        return 0.0, 0.0
    if code == 2:
        return r.slong() / 256.0, r.slong() / 256.0
    if code == 3:
        return r.sword() / 2.0, r.sword() / 2.0
    raise Unreadable("edge coordinates of size code %d" % code)


def edge(r, version):
    """One edge: its style indexes (line, fill 0, fill 1) when it sets them, else None,
    then the pen's move from the end of the edge before, and its control point (None for
    a straight edge) and its end, both from the edge's start, in twips."""
    flag = r.byte()
    styles = None
    if flag & 0x40:
        if flag & 0x80:
            styles = tuple(r.take(3))
        else:
            styles = tuple(w & 0x7FFF for w in struct.unpack("<3H", r.take(6)))
    move = coordinate_pair(r, flag & 3)
    curve = (flag >> 2) & 3
    control = coordinate_pair(r, curve) if curve else None
    end = coordinate_pair(r, (flag >> 4) & 3)
    if version >= 4 and not curve:
        r.byte()
    return styles, move, control, end


def outline(edges):
    """The edges of a drawing in absolute twips: (start, control or None, end) each,
    the pen moving from the origin."""
    x = y = 0.0
    found = []
    for _, move, control, end in edges:
        start = (x + move[0], y + move[1])
        if control is not None:
            control = (start[0] + control[0], start[1] + control[1])
        x, y = start[0] + end[0], start[1] + end[1]
        found.append((start, control, (x, y)))
    return found


def shape(r, version):
    """A drawing: its counts of edges, fill styles and line styles, and the media item
    numbers of its bitmap fills."""
    if r.byte() != 5:
        raise Unreadable("a shape does not open with 5")
    edges = r.long()
    fills = r.word()
    bitmaps = []
    for _ in range(fills):
        fill_style(r, version, bitmaps)
    lines = r.word()
    for _ in range(lines):
        line_style(r, version, bitmaps)
    sides = []
    read = []
    for _ in range(edges):
        read.append(edge(r, version))
        if read[-1][0]:
            sides.append(read[-1][0])
    if r.byte() != 0:
        raise Unreadable("a shape's edges do not end with 0")
    patches = r.long()
    r.take(32 * patches)
    if version >= 4 and patches:
        r.take(22)
    return {"edges": edges, "fills": fills, "lines": lines, "styles": sides, "bitmaps": bitmaps,
            "outline": outline(read)}


FILTER_KINDS = ("drop shadow", "blur", "glow", "bevel", "gradient glow", "convolution", "colour adjustment",
                "gradient bevel")


def colour(r):
    return tuple(r.take(4))


def single(r):
    return struct.unpack("<f", r.take(4))[0]


def filter_record(r):
    """One filter of an instance: its kind and values; the blocks after the kind byte
    open with fixed bytes that name the kind's layout."""
    kind = r.byte()
    if kind >= len(FILTER_KINDS):
        raise Unreadable("a filter of kind %d" % kind)
    record = {"kind": FILTER_KINDS[kind]}
    heads = {0: b"\x04\x01", 1: b"\x03\x04\x01", 2: b"\x03\x04\x01", 3: b"\x03\x04\x01", 4: b"\x01\x04\x01",
             5: b"", 6: b"\x01\x01", 7: b"\x01\x01\x04\x01"}
    if r.take(len(heads[kind])) != heads[kind]:
        raise Unreadable("a %s filter without its opening bytes" % record["kind"])
    if kind == 5:
        return record
    if kind == 6:
        record["enabled"] = r.long()
        record["adjustments"] = tuple(single(r) for _ in range(4))
        return record
    record["enabled"] = r.long()
    record["colour"] = colour(r)
    record["distance"], record["blur x"], record["blur y"], record["angle"] = (single(r) for _ in range(4))
    record["inner"], record["knockout"], record["quality"] = r.long(), r.long(), r.long()
    record["strength"] = r.slong()
    record["hide object"] = r.long()
    if kind == 3:
        record["second colour"] = colour(r)
        record["on top"] = r.long()
    if kind in (4, 7):
        count = r.long()
        r.long()
        record["on top"] = r.long()
        record["gradient"] = tuple((r.long(), colour(r)) for _ in range(count))
    return record


def parameters(r, version):
    """The count, then each component parameter: name, type, values, selected index."""
    result = []
    for _ in range(r.long()):
        r.byte()
        record = {"name": r.text()}
        r.byte()
        record["type"] = r.word()
        count = r.long()
        record["selected"] = r.long()
        r.long()
        values = []
        for _ in range(count):
            values.append(r.text())
            if version >= 3:
                r.word()
        record["values"] = values
        if version == 4:
            r.long()
        r.text()
        r.byte()
        r.take(16)
        if version >= 2:
            r.text()
            record["flags"] = r.long()
        result.append(record)
    return result


def actions(r):
    """The script of a frame or instance: a version byte, a fixed block whose last long
    counts the 32-bit values (breakpoints) that follow it, a long from version 5 on,
    then the text. In the authoring tool's version-6 symbols a mark of 2 in the fixed
    block stands for no script, without even a length."""
    kind = r.byte()
    block = r.take(15)
    breakpoints = struct.unpack_from("<I", block, 11)[0]
    if breakpoints > (len(r.data) - r.at) // 4:
        raise Unreadable("a script with %d breakpoints" % breakpoints)
    r.take(4 * breakpoints)
    if kind >= 5:
        r.long()
    if block[3] == 2:
        return ""
    return r.text()


class Page:
    """Reads one page or symbol stream of a document of `version`."""

    def __init__(self, data, version):
        self.r = Reader(data)
        self.version = version
        self.readers = {
            "CPicPage": self.page,
            "CPicLayer": self.layer,
            "CPicFrame": self.frame,
            "CPicShape": self.pic_shape,
            "CPicSymbol": self.pic_symbol,
            "CPicSprite": self.pic_sprite,
            "CPicButton": self.pic_button,
            "CPicText": self.pic_text,
            "CPicBitmap": self.pic_bitmap,
            "CPicVideoStream": self.pic_video,
            "CPicSwf": self.pic_swf,
            "CPicMorphShape": self.pic_morph_shape,
            "CMorphSegment": self.morph_segment,
            "CMorphCurve": self.morph_curve,
        }

    def read(self):
        if self.r.byte() != 1:
            raise Unreadable("the stream does not open with 1")
        page = self.r.object(self.readers)
        if page is None or page["class"] != "CPicPage":
            raise Unreadable("the stream holds no timeline")
        if self.r.at != len(self.r.data):
            raise Unreadable("%d bytes left after the timeline" % (len(self.r.data) - self.r.at))
        return page

    def tail(self, null_read=False):
        return peg_tail(self.r, self.version, null_read)

    def page(self, r, record):
        peg_head(r, record)
        record["top"] = objects_until_null(r, self.readers)
        self.tail(True)
        # The authoring tool's later versions of this record add a word, then a long.
        kind = r.byte()
        r.word()
        if kind >= 5:
            r.word()
        if kind >= 7:
            r.long()
        if r.word() != 0:
            raise Unreadable("a page with guides")
        r.word()

    def layer(self, r, record):
        peg_head(r, record)
        record["frames"] = objects_until_null(r, self.readers)
        self.tail(True)
        kind = r.byte()
        record["name"] = r.text()
        # Flag bits 0 to 2: the selected layer, then two settings of the layer's look.
        record["flags"] = tuple(r.take(3))
        r.long()
        r.take(4)
        record["flag3"] = r.long()
        r.long()
        record["type"] = r.byte()
        record["parent"] = r.object(self.readers)
        r.byte()
        r.byte()
        if kind >= 13:
            r.byte()   # the authoring tool's later layers end with one more byte

    def frame(self, r, record):
        peg_head(r, record)
        record["placements"] = objects_until_null(r, self.readers)
        self.tail(True)
        r.byte()
        record["matrix"] = matrix(r)
        record["shape"] = shape(r, self.version)
        kind = r.byte()
        record["duration"] = r.word()
        record["tween"] = r.byte()
        record["packed"] = r.byte()
        r.word()
        record["sound"] = r.word()
        # The sound settings: envelope points (none in our documents), loops and sync.
        r.take(8 * r.word())
        record["loops"] = r.word()
        record["sync"] = r.byte()
        if r.take(10) != bytes.fromhex("00000000ffffff3fffff"):
            raise Unreadable("a frame without its fixed block")
        record["label"] = r.text()
        record["script"] = actions(r)
        record["tween options"] = r.long()
        r.take(8)
        # The authoring tool keeps the outlines of a shape tween in an object here;
        # the program writes none.
        record["morph"] = r.object(self.readers)
        r.take(6)
        r.text()
        r.take(12)
        if self.version >= 3:
            r.take(8)
        if kind > 29:
            raise Unreadable("a frame record of version %d" % kind)

    def instance(self, r, record):
        """The part every symbol instance starts with."""
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        # Third and first settings, a byte 1, the colour transform (alpha, red, green,
        # blue: multiplier and addition each), the colour-effect mode, the fourth
        # setting and the colour.
        third, first = struct.unpack("<HH", r.take(4))
        r.byte()
        record["settings"] = (third, first)
        record["transform"] = struct.unpack("<8h", r.take(16))
        record["effect"], record["fourth"] = struct.unpack("<HH", r.take(4))
        record["colour"] = colour(r)
        r.text()
        record["symbol"] = r.long()
        record["filters"] = []
        record["blend"] = 0
        if self.version >= 2:
            r.take(3)
        if self.version >= 3:
            if r.byte():
                record["filters"] = [filter_record(r) for _ in range(r.long())]
            record["blend"] = r.byte()
            r.take(2)

    def pic_symbol(self, r, record):
        self.instance(r, record)

    def pic_sprite(self, r, record):
        self.instance(r, record)
        r.byte()
        record["script"] = actions(r)
        record["name"] = r.text()
        r.byte()
        record["parameters"] = parameters(r, self.version)
        r.take(12)
        if self.version >= 2:
            r.take(5)
            r.text()

    def pic_button(self, r, record):
        self.instance(r, record)
        r.byte()
        record["script"] = actions(r)
        r.byte()
        record["name"] = r.text()
        r.long()

    def pic_shape(self, r, record):
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        record["shape"] = shape(r, self.version)

    def pic_bitmap(self, r, record):
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        record["bitmap"] = r.word()

    def pic_video(self, r, record):
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        r.take(17)
        r.text()
        record["name"] = r.text()
        r.long()
        record["video"] = r.word()

    def pic_swf(self, r, record):
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        r.long()
        record["page"] = r.word()
        actions(r)
        record["name"] = r.text()
        r.byte()
        record["parameters"] = parameters(r, self.version)
        r.take(13)
        r.text()
        if self.version >= 3:
            r.byte()

    def pic_morph_shape(self, r, record):
        """The authoring tool's outlines of a shape tween: two matrices, the segments of
        the outline with their curves, then the styles of both ends."""
        if r.byte() != 2:
            raise Unreadable("shape-tween outlines of an unknown version")
        matrix(r)
        matrix(r)
        r.take(8)
        record["segments"] = [r.object(self.readers) for _ in range(r.word())]
        if r.word() != 0:
            raise Unreadable("shape-tween outlines with hints")
        record["fills"] = [fill_style(r, self.version) for _ in range(r.word())]
        record["lines"] = [line_style(r, self.version) for _ in range(r.word())]

    def morph_segment(self, r, record):
        r.take(32)
        record["curves"] = [r.object(self.readers) for _ in range(r.word())]

    def morph_curve(self, r, record):
        r.take(36)

    def attributes(self, r):
        """The attributes of a text run: font, size (twips), colour (r, g, b, a),
        bold, italic and the paragraph alignment."""
        kind = r.byte()
        wide = kind >= 10
        size = r.word()
        font = r.short_text(wide)
        colour = tuple(r.take(4))
        styles = r.take(8)
        r.take(10)
        r.short_text(wide)
        r.take(3)
        if kind >= 10:
            r.byte()
        r.short_text(wide)
        if kind >= 12:
            r.take(10)
            r.short_text(wide)
        return {"font": font, "size": size, "colour": colour, "bold": styles[2], "italic": styles[3],
                "alignment": styles[7]}

    def pic_text(self, r, record):
        peg_head(r, record)
        self.tail()
        r.byte()
        record["matrix"] = matrix(r)
        r.take(16 + 2)
        r.byte()
        options = r.byte()
        r.byte()
        r.byte()
        r.word()
        record["variable"] = r.text()
        if options & 0x20:
            r.text()
        runs = []
        if options & 0x40:
            runs.append(("", self.attributes(r)))
            r.word()
        else:
            # Runs up to one of no characters.
            count = r.word()
            while count:
                attributes = self.attributes(r)
                runs.append((r.take(2 * count).decode("utf-16-le", "replace") if self.version >= 2
                             else r.take(count).decode("cp1252", "replace"), attributes))
                count = r.word()
        record["runs"] = runs
        record["text"] = "".join(text for text, _ in runs)
        record["name"] = r.text()
        r.long()
        r.long()
        if self.version >= 2:
            r.text()
            r.text()
        if self.version >= 3:
            r.take(3)


CONTENTS_VERSIONS = {0x29: 1, 0x38: 2, 0x3F: 3, 0x43: 4, 0x47: 5}


class Document:
    def __init__(self):
        self.version = 0
        self.pages = {}     # stream name -> timeline record
        self.symbols = {}
        self.unread = {}    # stream name -> reason


def read_document(path):
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    try:
        return read_ole(ole)
    finally:
        ole.close()


def read_ole(ole):
    document = Document()
    head = ole.openstream("Contents").read()[:1]
    document.version = CONTENTS_VERSIONS.get(head[0] if head else 0, 0)
    for entry in ole.listdir():
        name = "/".join(entry)
        if name.startswith("Page ") or name.startswith("P "):
            target = document.pages
        elif name.startswith("Symbol ") or name.startswith("S "):
            target = document.symbols
        else:
            continue
        try:
            target[name] = Page(ole.openstream(name).read(), min(document.version, 4)).read()
        except (Unreadable, struct.error, UnicodeDecodeError) as error:
            document.unread[name] = str(error)
    return document


def layers_of(timeline):
    """Every layer of a timeline, children with their parents, in the order the file
    holds them (children first)."""
    found = []
    seen = set()

    def visit(layer):
        if layer is None or id(layer) in seen:
            return
        seen.add(id(layer))
        visit(layer.get("parent"))
        found.append(layer)

    for layer in timeline["top"]:
        visit(layer)
    # A child names its parent; a parent does not name its children.
    return found


def frames_of(layer):
    """(first frame number, frame record) of every keyframe of a layer."""
    start = 0
    for frame in layer["frames"]:
        yield start, frame
        start += frame["duration"]


def shapes_of(timeline):
    """The drawings of a timeline: frames' own shapes that hold edges, and shapes
    placed as objects."""
    for layer in layers_of(timeline):
        for _, frame in frames_of(layer):
            if frame["shape"]["edges"]:
                yield frame["shape"]
            for placed in frame["placements"]:
                if placed["class"] == "CPicShape" and placed["shape"]["edges"]:
                    yield placed["shape"]


def main(paths):
    """Prints "PATH<TAB>STREAM<TAB>REASON" for every timeline that does not read whole;
    exits 1 when there was one."""
    failed = False
    for path in paths:
        try:
            unread = read_document(path).unread
        except Exception as error:  # a file the compound-file reader refuses
            unread = {"": str(error)}
        for stream, reason in sorted(unread.items()):
            print("%s\t%s\t%s" % (path, stream, reason))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
