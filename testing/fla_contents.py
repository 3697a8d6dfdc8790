#!/usr/bin/python3
"""Reads what a document (an FLA compound file) says about its movie, independently of
the program's own writer: python3-olefile opens the compound file strictly, and the
records are found by the fixed byte blocks the format carries around them.

    fla_contents.py FILE.fla

prints one fact a line, "key value...":

    stage WIDTH HEIGHT          stage size in twips
    framerate RATE              frames per second (stored as unsigned 8.16 fixed point)
    background R G B A          background colour
    secondcolour R G B A        the colour after it (the tool keeps its grid colour
                                there)
    frames N                    frames of the main timeline (all scenes)
    layer.I NAME<TAB>D1,D2,...  layer I of the main timeline (in the order the file
                                closes them): its name and the durations of its frames

and, from the timelines read record by record (fla_records.py):

    pages N, symbols N          page and symbol streams
    layers.page.I N             layers of page I (folders and masked layers count,
                                empty folders do not: see emptyfolders)
    layers.symbols N1,N2,...    layers of every symbol, smallest first
    emptyfolders N              folder layers that hold no layer, in all timelines
    shapes E/F/L[l.f.g]... ...  every drawing (frame shapes and shapes as objects): its
                                edges, fill styles and line styles, and the style
                                indexes its edges set (line, fill 0, fill 1), which
                                show on which side of the edges each fill lies
    script.page.I.F TEXT        the scripts starting at frame F of page I, in layer
                                order, joined by " | ", each as its normalised
                                statements (below) joined by a pilcrow
    scripts.symbols F:TEXT|...  the scripts of every symbol by starting frame, sorted
    scripts.instances TEXT|...  the scripts of every movie-clip and button instance
                                (clip events and button handlers), sorted
    texts TEXT{F/S/C,...} | ... every text field: its characters (line breaks as
                                \r and \n) and the distinct font, size in
                                twips and colour r.g.b.a of its runs, sorted
    unread.STREAM REASON        a timeline that could not be read (blanks of the
                                stream name as _), and why
    layerkinds.page.I K,K,...   the kind of every layer of page I that is not a
                                plain one, in the order of layers.page: mask, masked
                                (a layer inside a mask), guide, folder, or "type N"
                                for a type not named here
    layerkinds.symbols K,...    the same over every symbol, sorted
    tweens.page.I L:KIND:A-B... the tweened keyframes of page I: layer L (counted as
                                in layers.page), motion or shape, frames A to B
    tweens.symbols KIND:A-B...  the tweened keyframes of every symbol, sorted
    filters F | F ...           the filters of every instance, sorted: the kind and
                                its values, "key=value" separated by ";"
    blends N,N,...              the blend modes of the instances that set one, sorted
    fillsides S,S,...           on which sides of their edges the drawings hold fills:
                                first, second or both, over every edge that sets a
                                fill, without repeats
    keyframes.page.I A-B,... .. the keyframes of every layer of page I that holds
                                elements, one layer's spans a word, sorted
    keyframes.symbols ... | ... the same for every symbol that has any, sorted
    scriptspans.page.I A-B ...  the spans of the keyframes of page I holding a script
    scriptspans.symbols A-B ... the same over every symbol, sorted
    elements.page.I F:KIND ...  every element of every keyframe of page I by the frame
                                its keyframe starts: drawing (the frame's own or a
                                shape object), graphic, clip, button, text, bitmap,
                                video or compiled, sorted
    elements.symbols ... | ...  the same for every symbol that has any, sorted
    matrices.page.I F:KIND(M)   the matrix of every element of page I but drawings:
                                a, b, c, d and the translation in twips, sorted
    matrices.symbols ... | ...  the same for every symbol that has any, sorted
    edges E E ... | ...         every drawing's edges in whole twips through the
                                matrix of its frame or object (below), sorted
    selectedlayers N,...        how many selected layers the timelines have, without
                                repeats
    keyframeflags XX,...        the packed flag bytes of the keyframes, without repeats
    instancesettings K:T,F ...  the third and first settings of the instances by kind,
                                without repeats
    coloureffects K:M(T) ...    the colour-effect mode and the transform (alpha, red,
                                green, blue: multiplier and addition each; left out
                                when it is the identity) of every instance that has
                                either, sorted

and, from the library entries of "Contents":

    library.kinds K:N ...       the symbols by kind (graphic, button, clip)
    linkage NAME:K/F ...        every linked item: the linkage kind (1 export, 2
                                import) and the packed flags (bit 0 export for
                                ActionScript, bit 1 for runtime sharing, bit 2 in the
                                first frame), sorted
    player N                    the player version of the publish settings

and, from the media items (fla_media.py):

    media.kinds K:N ...         media items by kind (bits, sound, video)
    media.names NAME|...        their names, sorted
    media.sizes S ...           bitmaps' and videos' picture sizes (WxH), sounds' rate,
                                sample size, channels and samples (R/B/C/N), sorted
    media.formats F ...         bitmaps stored lossless or as JPEG, sounds as PCM or MP3
    bitmapfills NAME|...        the bitmaps the drawings fill with, sorted
    sounds.page.I F/S/L,...     the frames of page I that start a sound, with the sync
                                code (0 event, 1 start, 2 stop, 3 stream) and loops
    sounds.symbols F/S/L,...    the same for every symbol, sorted
    videos NAME@F|...           the video instances of every timeline and the frame
                                that starts their keyframe, sorted

A script is normalised for comparison: comments and type annotations (which
compiling drops) and every whitespace character outside string literals are removed,
every string literal is spelled in double quotes, and the script is cut into its
statements, a ";" next to a closing brace taken away and its function definitions
first, as compiling puts them.

An edge is "x,y>x,y" (a curve "x,y>cx,cy>x,y") from its lower end point, in whole
twips: the tool keeps half twips, and fractions in the control points of curves,
which publishing rounds to the whole twips of the movie.

A later fact is added by one reader function below and one entry in FACTS. Exits 1
with a message when the file cannot be read.
"""
import math
import re
import struct
import sys

import olefile

import fla_media
import fla_records

# The 28-byte block that follows the stage rectangle in "Contents" in every version.
CONTENTS_ANCHOR = bytes.fromhex("68010000680100006801000068010000")
# Between the stage rectangle and the anchor: word 0, word 360, three bytes, word 141.
STAGE_BEFORE_ANCHOR = 9 + 16
# The 10-byte block after a frame's sound settings.
FRAME_MARKER = bytes.fromhex("00000000ffffff3fffff")
FRAME_VERSIONS = {22, 23, 24, 26, 29}
# A peg that is not placed, as it closes a layer (and frames and pages).
UNPLACED_PEG_TAIL = bytes.fromhex("00000000008000000080")
LAYER_VERSIONS = range(0x0A, 0x10)


def document_of(ole):
    """The timelines of the document, read once for every reader of facts."""
    if not hasattr(ole, "fla_document"):
        ole.fla_document = fla_records.read_ole(ole)
    return ole.fla_document


def read_contents(ole):
    data = ole.openstream("Contents").read()
    at = data.find(CONTENTS_ANCHOR)
    if at < STAGE_BEFORE_ANCHOR:
        raise ValueError("no stage settings found in Contents")
    xmin, xmax, ymin, ymax = struct.unpack_from("<4i", data, at - STAGE_BEFORE_ANCHOR)
    colours = at + 28
    background = data[colours:colours + 4]
    # Unsigned 8.16 fixed point: the fraction word, then the whole byte.
    fraction, whole = struct.unpack_from("<HB", data, colours + 8)
    rate = whole + fraction / 65536.0
    return {
        "stage": "%d %d" % (xmax - xmin, ymax - ymin),
        "framerate": "%.12g" % rate,
        "background": " ".join(str(b) for b in background),
        "secondcolour": " ".join(str(b) for b in data[colours + 4:colours + 8]),
    }


def read_text(data, at):
    """(text, end) of the text at `at` (a Pascal text of Windows-1252, or a wide text
    of UTF-16 after FF FE FF), or None when none fits there."""
    if data[at:at + 3] == b"\xff\xfe\xff":
        if at + 3 >= len(data):
            return None
        count, at = data[at + 3], at + 4
        if count == 0xFF:
            count, at = struct.unpack_from("<H", data, at)[0], at + 2
        raw = data[at:at + 2 * count]
        return (raw.decode("utf-16-le", "replace"), at + 2 * count) if len(raw) == 2 * count else None
    if at >= len(data):
        return None
    raw = data[at + 1:at + 1 + data[at]]
    return (raw.decode("cp1252", "replace"), at + 1 + data[at]) if len(raw) == data[at] else None


def layer_ends(data):
    """(position, name) of every layer record's close: its peg tail, its version
    byte, its name, three flag bytes of 0 or 1 and the word FFFFFFFF."""
    ends = []
    at = data.find(UNPLACED_PEG_TAIL)
    while at >= 0:
        for extra in (0, 2):
            version_at = at + len(UNPLACED_PEG_TAIL) + extra
            if version_at >= len(data) or data[version_at] not in LAYER_VERSIONS:
                continue
            name = read_text(data, version_at + 1)
            if name is None:
                continue
            flags = data[name[1]:name[1] + 3]
            if len(flags) == 3 and all(b in (0, 1) for b in flags) and data[name[1] + 3:name[1] + 7] == b"\xff" * 4:
                ends.append((at, name[0]))
                break
        at = data.find(UNPLACED_PEG_TAIL, at + 1)
    return ends


def timeline_layers(data):
    """(name, [durations]) of every layer of one timeline stream, a frame belonging
    to the first layer that closes after it."""
    ends = layer_ends(data)
    layers = [(name, []) for _, name in ends]
    at = data.find(FRAME_MARKER)
    while at >= 0:
        if at >= 14 and data[at - 14] in FRAME_VERSIONS:
            index = sum(1 for end, _ in ends if end < at)
            if index < len(layers):
                layers[index][1].append(struct.unpack_from("<H", data, at - 13)[0])
        at = data.find(FRAME_MARKER, at + 1)
    return layers


def read_main_timeline(ole):
    pages = sorted("/".join(entry) for entry in ole.listdir()
                   if entry[0].startswith("Page ") or entry[0].startswith("P "))
    if not pages:
        raise ValueError("no page stream")
    facts = {}
    frames = 0
    for page in pages:
        layers = timeline_layers(ole.openstream(page).read())
        frames += max([sum(durations) for _, durations in layers], default=0)
        for name, durations in layers:
            facts["layer.%d" % len([k for k in facts if k.startswith("layer.")])] = \
                name + "\t" + ",".join(str(d) for d in durations)
    facts["frames"] = str(frames)
    return facts


# Type annotations, which compiling drops: after the name of a variable, and after the
# parameters and the parameter list of a function.
TYPE = r"\s*:\s*[A-Za-z_$][\w$.]*"
VARIABLE_TYPE = re.compile(r"(\bvar\s+[A-Za-z_$][\w$]*)" + TYPE)
FUNCTION_TYPES = re.compile(r"(\bfunction\b\s*[\w$]*\s*)\(([^()]*)\)(?:" + TYPE + ")?")
PARAMETER_TYPE = re.compile(r"([\w$])" + TYPE)
# Statements that hold a block and end with it.
BLOCK_STATEMENTS = ("if(", "for(", "while(", "function", "switch(", "with(", "try{", "do{", "tellTarget(", "on(",
                    "onClipEvent(", "{", "#initclip", "ifFrameLoaded(")
# What may follow the block of a statement and still belong to it.
CONTINUATIONS = ("else", "catch", "finally", "while(")
# Joins the statements of a script in its fact.
STATEMENT_MARK = "\u00b6"


def code_parts(text):
    """(is_code, part) of a script: string literals and comments apart from the code."""
    parts = []
    start = i = 0
    while i < len(text):
        c = text[i]
        end = None
        if c in "\"'":
            end = i + 1
            while end < len(text) and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, len(text))
        elif text.startswith("//", i):
            end = i
            while end < len(text) and text[end] not in "\r\n":
                end += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
        if end is None:
            i += 1
            continue
        if i > start:
            parts.append((True, text[start:i]))
        parts.append((False, text[i:end]))
        start = i = end
    if start < len(text):
        parts.append((True, text[start:]))
    return parts


ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "b": "\b", "f": "\f", "v": "\v", "0": "\0"}


def string_value(literal):
    """The characters of a string literal in single or double quotes."""
    body = literal[1:-1] if len(literal) >= 2 and literal[-1] == literal[0] else literal[1:]
    value = []
    i = 0
    while i < len(body):
        c = body[i]
        i += 1
        if c != "\\" or i >= len(body):
            value.append(c)
            continue
        c = body[i]
        i += 1
        digits = {"x": 2, "u": 4}.get(c, 0)
        if digits and all(d in "0123456789abcdefABCDEF" for d in body[i:i + digits]) and len(body) >= i + digits:
            value.append(chr(int(body[i:i + digits], 16)))
            i += digits
        else:
            value.append(ESCAPES.get(c, c))
    return "".join(value)


def string_literal(value):
    """One spelling of a string: in double quotes, escaping what must be escaped."""
    out = []
    for c in value:
        if c in "\\\"":
            out.append("\\" + c)
        elif c in "\n\r\t":
            out.append({"\n": "\\n", "\r": "\\r", "\t": "\\t"}[c])
        elif ord(c) < 0x20:
            out.append("\\x%02x" % ord(c))
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def normalise_script(text):
    """The script without comments, type annotations and whitespace outside string
    literals, and every string literal spelled one way."""
    out = []
    for is_code, part in code_parts(text):
        if not is_code:
            if not part.startswith("/"):
                out.append(string_literal(string_value(part)))
            continue
        part = VARIABLE_TYPE.sub(lambda m: m.group(1), part)
        part = FUNCTION_TYPES.sub(lambda m: m.group(1) + "(" + PARAMETER_TYPE.sub(r"\1", m.group(2)) + ")", part)
        out.append("".join(c for c in part if not c.isspace()))
    return "".join(out)


def split_statements(text):
    """The top-level statements of a normalised script, each closed by ";" unless it
    ends with its block."""
    statements = []
    current = []
    depth = 0
    quote = None
    i = 0
    while i < len(text):
        c = text[i]
        current.append(c)
        i += 1
        if quote:
            if c == "\\" and i < len(text):
                current.append(text[i])
                i += 1
            elif c == quote:
                quote = None
            continue
        if c in "\"'":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == "}":
            depth -= 1
            statement = "".join(current)
            if depth == 0 and statement.startswith(BLOCK_STATEMENTS) and not text.startswith(CONTINUATIONS, i):
                statements.append(statement)
                current = []
        elif c == ";" and depth == 0:
            statements.append("".join(current))
            current = []
    if current:
        statements.append("".join(current) + ";")
    return statements


def closed_blocks(statement):
    """A statement with every ";" next to a closing brace taken away outside string
    literals: an expression statement may end with a function literal, with or without
    its ";"."""
    out = []
    quote = None
    escaped = False
    for i, c in enumerate(statement):
        if quote:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == ";" and ((i + 1 < len(statement) and statement[i + 1] == "}") or (out and out[-1] == "}")):
            continue
        out.append(c)
    return "".join(out)


def script_statements(text):
    """The statements of a script, the function definitions first as compiling puts
    them."""
    # An empty statement does nothing.
    statements = [closed_blocks(s) for s in split_statements(normalise_script(text)) if s != ";"]
    return [s for s in statements if s.startswith("function")] + [s for s in statements if not s.startswith("function")]


def scripts_by_frame(timeline):
    """Normalised scripts of a timeline by the frame they start at, in layer order."""
    found = {}
    for layer in fla_records.layers_of(timeline):
        for start, frame in fla_records.frames_of(layer):
            statements = script_statements(frame["script"])
            # A script of comments alone is nothing once compiled.
            if statements:
                found.setdefault(start, []).append(STATEMENT_MARK.join(statements))
    return found


def instance_scripts(timeline):
    """Normalised scripts of the movie-clip and button instances of a timeline."""
    for layer in fla_records.layers_of(timeline):
        for _, frame in fla_records.frames_of(layer):
            for placed in frame["placements"]:
                if (placed.get("script") or "").strip():
                    yield STATEMENT_MARK.join(script_statements(placed["script"]))


# Type 1 is the guide layer, which neither the conversion nor the corpus documents have.
LAYER_KINDS = {0: "normal", 1: "guide", 3: "folder", 4: "mask"}
TWEEN_KINDS = {1: "motion", 2: "shape"}
FILL_SIDES = {(True, False): "first", (False, True): "second", (True, True): "both"}


def layer_kind(layer):
    parent = layer.get("parent")
    if layer["type"] == 0 and parent is not None and parent["type"] == 4:
        return "masked"
    return LAYER_KINDS.get(layer["type"], "type %d" % layer["type"])


def tweens(layer):
    """KIND:A-B of every tweened keyframe of a layer."""
    for start, frame in fla_records.frames_of(layer):
        kind = frame["tween"] & 0x0F
        if kind:
            yield "%s:%d-%d" % (TWEEN_KINDS.get(kind, "type %d" % kind), start, start + frame["duration"] - 1)


def shown_value(value):
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, tuple):
        return "(" + ",".join(shown_value(v) for v in value) + ")"
    return str(value)


def filter_text(record):
    return record["kind"] + "(" + ";".join("%s=%s" % (key, shown_value(value))
                                           for key, value in record.items() if key != "kind") + ")"


def instances(timeline):
    for layer in fla_records.layers_of(timeline):
        for _, frame in fla_records.frames_of(layer):
            for placed in frame["placements"]:
                if "filters" in placed:
                    yield placed


def text_fields(timeline):
    """The text fields of a timeline, each as one line of the texts fact."""
    for layer in fla_records.layers_of(timeline):
        for _, frame in fla_records.frames_of(layer):
            for placed in frame["placements"]:
                if placed["class"] != "CPicText":
                    continue
                formats = []
                for _, attributes in placed["runs"]:
                    shown = "%s/%d/%s" % (attributes["font"], attributes["size"],
                                          ".".join(str(c) for c in attributes["colour"]))
                    if shown not in formats:
                        formats.append(shown)
                text = placed["text"].replace("\r", "\\r").replace("\n", "\\n")
                yield "%s{%s}" % (text, ",".join(formats))


def stream_number(name):
    digits = name.split(" ")[1] if " " in name else ""
    return int(digits) if digits.isdigit() else 0


def read_timelines(ole):
    document = document_of(ole)
    facts = {"pages": str(len(document.pages) + sum(1 for n in document.unread if n.startswith("P"))),
             "symbols": str(len(document.symbols) + sum(1 for n in document.unread if n.startswith("S")))}
    for name, reason in document.unread.items():
        facts["unread." + name.replace(" ", "_")] = reason
    for index, name in enumerate(sorted(document.pages, key=stream_number)):
        timeline = document.pages[name]
        layers = counted_layers(timeline)
        facts["layers.page.%d" % index] = str(len(layers))
        facts["layerkinds.page.%d" % index] = ",".join(kind for kind in map(layer_kind, layers) if kind != "normal")
        facts["tweens.page.%d" % index] = " ".join("%d:%s" % (number, tween) for number, layer in enumerate(layers)
                                                   for tween in tweens(layer))
        for start, texts in scripts_by_frame(timeline).items():
            facts["script.page.%d.%d" % (index, start)] = " | ".join(texts)
    symbols = list(document.symbols.values())
    facts["layers.symbols"] = ",".join(str(n) for n in sorted(len(counted_layers(t)) for t in symbols))
    kinds = (layer_kind(layer) for t in symbols for layer in counted_layers(t))
    facts["layerkinds.symbols"] = ",".join(sorted(kind for kind in kinds if kind != "normal"))
    facts["tweens.symbols"] = " ".join(sorted(tween for t in symbols for layer in fla_records.layers_of(t)
                                              for tween in tweens(layer)))
    timelines = list(document.pages.values()) + symbols
    placed = [p for t in timelines for p in instances(t)]
    facts["filters"] = " | ".join(sorted(filter_text(f) for p in placed for f in p["filters"]))
    facts["blends"] = ",".join(sorted(str(p["blend"]) for p in placed if p["blend"]))
    facts["scripts.symbols"] = "|".join(sorted("%d:%s" % (start, text) for t in symbols
                                               for start, texts in scripts_by_frame(t).items() for text in texts))
    facts["scripts.instances"] = "|".join(sorted(text for t in list(document.pages.values()) + symbols
                                                 for text in instance_scripts(t)))
    shapes = sorted("%d/%d/%d%s" % (s["edges"], s["fills"], s["lines"],
                                    "".join("[%d.%d.%d]" % styles for styles in sorted(set(s["styles"]))))
                    for t in list(document.pages.values()) + symbols for s in fla_records.shapes_of(t))
    facts["shapes"] = " ".join(shapes)
    facts["fillsides"] = ",".join(sorted({FILL_SIDES[(fill0 != 0, fill1 != 0)]
                                          for t in list(document.pages.values()) + symbols
                                          for s in fla_records.shapes_of(t)
                                          for _, fill0, fill1 in s["styles"] if fill0 or fill1}))
    facts["texts"] = " | ".join(sorted(field for t in list(document.pages.values()) + symbols
                                       for field in text_fields(t)))
    return facts

def empty_folder(layer, layers):
    return layer["type"] == 3 and not any(other.get("parent") is layer for other in layers)


def counted_layers(timeline):
    """The layers of a timeline but its empty folders."""
    layers = fla_records.layers_of(timeline)
    return [layer for layer in layers if not empty_folder(layer, layers)]


PLACED_KINDS = {"CPicShape": "drawing", "CPicSymbol": "graphic", "CPicSprite": "clip", "CPicButton": "button",
                "CPicText": "text", "CPicBitmap": "bitmap", "CPicVideoStream": "video", "CPicSwf": "compiled"}


def elements(frame):
    """The kinds of the elements of a keyframe: its own drawing, then its objects."""
    found = ["drawing"] if frame["shape"]["edges"] else []
    return found + [PLACED_KINDS.get(p["class"], p["class"]) for p in frame["placements"]]


def span(start, frame):
    return "%d-%d" % (start, start + frame["duration"] - 1)


def keyframes(timeline):
    """The keyframes of every layer that holds elements, each layer's as "A-B,..."."""
    found = []
    for layer in fla_records.layers_of(timeline):
        frames = list(fla_records.frames_of(layer))
        if any(elements(frame) for _, frame in frames):
            found.append(",".join(span(start, frame) for start, frame in frames))
    return found


def script_spans(timeline):
    return [span(start, frame) for layer in fla_records.layers_of(timeline)
            for start, frame in fla_records.frames_of(layer) if normalise_script(frame["script"])]


def frame_elements(timeline):
    return ["%d:%s" % (start, kind) for layer in fla_records.layers_of(timeline)
            for start, frame in fla_records.frames_of(layer) for kind in elements(frame)]


def number(value):
    return "%g" % round(value, 4)


def shown_matrix(m):
    return "(%s,%s,%s,%s,%d,%d)" % (number(m[0] / 65536.0), number(m[1] / 65536.0), number(m[2] / 65536.0),
                                     number(m[3] / 65536.0), m[4], m[5])


def frame_matrices(timeline):
    return ["%d:%s%s" % (start, PLACED_KINDS.get(p["class"], p["class"]), shown_matrix(p["matrix"]))
            for layer in fla_records.layers_of(timeline) for start, frame in fla_records.frames_of(layer)
            for p in frame["placements"] if p["class"] != "CPicShape"]


def transformed(m, point):
    """A point of a drawing through the matrix of its frame or object, in twips."""
    x, y = point
    return (m[0] / 65536.0 * x + m[2] / 65536.0 * y + m[4], m[1] / 65536.0 * x + m[3] / 65536.0 * y + m[5])


def shown_drawing(m, shape):
    """The edges of a drawing in absolute whole twips, "x,y>x,y" (a curve "x,y>cx,cy>x,y"),
    each from its lower end point and sorted: which way an edge runs is said by its fill
    sides. The tool keeps half twips, and fractions in the control points of curves,
    which publishing rounds to the whole twips of the movie."""
    shown = []
    for start, control, end in shape["outline"]:
        points = [transformed(m, start)] + ([transformed(m, control)] if control else []) + [transformed(m, end)]
        points = [(math.floor(x + 0.5), math.floor(y + 0.5)) for x, y in points]
        if points[-1] < points[0]:
            points.reverse()
        shown.append(">".join("%d,%d" % point for point in points))
    return " ".join(sorted(shown))


def drawings(timeline):
    for layer in fla_records.layers_of(timeline):
        for _, frame in fla_records.frames_of(layer):
            if frame["shape"]["edges"]:
                yield shown_drawing(frame["matrix"], frame["shape"])
            for placed in frame["placements"]:
                if placed["class"] == "CPicShape" and placed["shape"]["edges"]:
                    yield shown_drawing(placed["matrix"], placed["shape"])


IDENTITY = (256, 0, 256, 0, 256, 0, 256, 0)


def read_details(ole):
    """Keyframes, elements, matrices, drawings and the settings of layers, keyframes
    and instances, from the timelines read record by record."""
    document = document_of(ole)
    facts = {}
    pages = [document.pages[name] for name in sorted(document.pages, key=stream_number)]
    symbols = list(document.symbols.values())
    for index, timeline in enumerate(pages):
        facts["keyframes.page.%d" % index] = " ".join(sorted(keyframes(timeline)))
        facts["scriptspans.page.%d" % index] = " ".join(sorted(script_spans(timeline)))
        facts["elements.page.%d" % index] = " ".join(sorted(frame_elements(timeline)))
        facts["matrices.page.%d" % index] = " ".join(sorted(frame_matrices(timeline)))
    # Each symbol's own list, the symbols without one left out.
    for key, per_symbol in (("keyframes", keyframes), ("elements", frame_elements), ("matrices", frame_matrices)):
        facts[key + ".symbols"] = " | ".join(sorted(filter(None, (" ".join(sorted(per_symbol(t))) for t in symbols))))
    facts["scriptspans.symbols"] = " ".join(sorted(s for t in symbols for s in script_spans(t)))
    timelines = pages + symbols
    facts["selectedlayers"] = ",".join(sorted({str(sum(1 for layer in fla_records.layers_of(t) if layer["flags"][0]))
                                               for t in timelines}))
    facts["emptyfolders"] = str(sum(1 for t in timelines for layer in fla_records.layers_of(t)
                                    if empty_folder(layer, fla_records.layers_of(t))))
    facts["edges"] = " | ".join(sorted(drawing for t in timelines for drawing in drawings(t)))
    frames = [frame for t in timelines for layer in fla_records.layers_of(t) for _, frame in fla_records.frames_of(layer)]
    facts["keyframeflags"] = ",".join(sorted({"%02x" % frame["packed"] for frame in frames}))
    placed = [p for frame in frames for p in frame["placements"] if "settings" in p]
    facts["instancesettings"] = " ".join(sorted({"%s:%d,%d" % ((PLACED_KINDS[p["class"]],) + p["settings"])
                                                 for p in placed}))
    facts["coloureffects"] = " ".join(sorted("%s:%d%s" % (PLACED_KINDS[p["class"]], p["effect"],
                                                           "" if p["transform"] == IDENTITY else
                                                           "(" + ",".join(map(str, p["transform"])) + ")")
                                             for p in placed if p["effect"] or p["transform"] != IDENTITY))
    return facts


# A library entry opens with the long 5 (version 1) or 6, the long 1, the parent's
# timestamp and id, the long 1, its own timestamp and id, a flag long (0 or 1), a
# version byte (3, 5 or 7) and the linkage kind (0 none, 1 export, 2 import).
LIBRARY_ENTRY = re.compile(rb"[\x05\x06]\x00\x00\x00\x01\x00\x00\x00.{8}\x01\x00\x00\x00.{8}[\x00\x01]\x00\x00\x00"
                           rb"[\x03\x05\x07][\x00\x01\x02]\x00\x00\x00", re.S)
DOCUMENT_PAGE = b"\xff\xff\x01\x00\x0d\x00CDocumentPage"
STREAM_NAME = re.compile(r"(Page|Symbol|P|S) \d+( \d+)?")
SYMBOL_KINDS = {0: "graphic", 1: "button", 2: "clip"}


def linkages(data, wide):
    """(kind, packed flags, identifier) of every library entry that has a linkage: the
    packed byte holds bit 0 export for ActionScript, bit 1 export for runtime sharing
    and bit 2 export in the first frame."""
    found = []
    for match in LIBRARY_ENTRY.finditer(data):
        at = match.end()
        kind = data[at - 4]
        identifier, at = read_text(data, at)
        for _ in range(2 if wide else 1):
            if read_text(data, at) is None:
                break
            at = read_text(data, at)[1]
        if kind and at < len(data):
            found.append((kind, data[at], identifier))
    return found


def symbol_kinds(data, wide):
    """The kind of every symbol entry in "Contents": the first entry follows the class
    name, the others the class reference 8001 and the same version byte."""
    at = data.find(DOCUMENT_PAGE)
    if at < 0:
        return []
    first = at + len(DOCUMENT_PAGE)
    starts = [first] + [m.start() + 2 for m in re.finditer(re.escape(b"\x01\x80" + data[first:first + 1]), data)]
    kinds = []
    for at in starts:
        units = data[at + 1] if at + 1 < len(data) else 0
        raw = data[at + 2:at + 2 + (2 * units if wide else units)]
        stream = raw.decode("utf-16-le" if wide else "cp1252", "replace")
        if not STREAM_NAME.fullmatch(stream):
            continue
        name = read_text(data, at + 2 + len(raw))
        if name is None or name[1] + 5 > len(data):
            continue
        if stream.startswith("S"):
            kinds.append(SYMBOL_KINDS.get(data[name[1] + 4], "kind %d" % data[name[1] + 4]))
    return kinds


def player_version(data, wide):
    """The publish setting "Vector::Version" of the property table."""
    key = "Vector::Version"
    if wide:
        mark = b"\xff\xfe\xff" + bytes([len(key)]) + key.encode("utf-16-le")
    else:
        mark = bytes([len(key)]) + key.encode("ascii")
    at = data.find(mark)
    if at < 0:
        return None
    value = read_text(data, at + len(mark))
    return value[0] if value else None


def read_library(ole):
    data = ole.openstream("Contents").read()
    wide = data[:1] != b"\x29"
    facts = {}
    kinds = {}
    for kind in symbol_kinds(data, wide):
        kinds[kind] = kinds.get(kind, 0) + 1
    facts["library.kinds"] = " ".join("%s:%d" % kv for kv in sorted(kinds.items()))
    facts["linkage"] = " ".join(sorted("%s:%d/%d" % (identifier, kind, packed)
                                       for kind, packed, identifier in linkages(data, wide)))
    player = player_version(data, wide)
    if player is not None:
        facts["player"] = player
    return facts



def read_media(ole):
    items = fla_media.media_items(ole)
    facts = {}
    if not items:
        return facts
    kinds = {}
    for item in items:
        kinds[item.kind] = kinds.get(item.kind, 0) + 1
    facts["media.kinds"] = " ".join("%s:%d" % kv for kv in sorted(kinds.items()))
    facts["media.names"] = "|".join(sorted(item.name for item in items))
    sizes = []
    for item in items:
        f = item.fields
        if item.kind == "sound":
            sizes.append("%s/%s/%s/%s" % (f.get("rate"), f.get("bits"), f.get("channels"), f.get("samples")))
        else:
            sizes.append(f.get("size", "?"))
    facts["media.sizes"] = " ".join(sorted(sizes))
    facts["media.formats"] = " ".join(sorted(item.fields.get("format", item.fields.get("encoding", item.kind))
                                             for item in items))
    bits = {item.number: item.name for item in items if item.kind == "bits"}
    sounds = {item.number for item in items if item.kind == "sound"}
    document = document_of(ole)
    timelines = list(document.pages.values()) + list(document.symbols.values())
    fills = set()
    for timeline in timelines:
        for layer in fla_records.layers_of(timeline):
            for _, frame in fla_records.frames_of(layer):
                shapes = [frame["shape"]] + [p["shape"] for p in frame["placements"] if p["class"] == "CPicShape"]
                fills.update(bits.get(n, "#%d" % n) for shape in shapes for n in shape["bitmaps"] if n)
    if fills:
        facts["bitmapfills"] = "|".join(sorted(fills))

    def sound_frames(timeline):
        return [(start, frame["sync"], frame["loops"]) for layer in fla_records.layers_of(timeline)
                for start, frame in fla_records.frames_of(layer) if frame["sound"] in sounds]

    for index, name in enumerate(sorted(document.pages, key=stream_number)):
        frames = sound_frames(document.pages[name])
        if frames:
            facts["sounds.page.%d" % index] = ",".join("%d/%d/%d" % f for f in sorted(frames))
    frames = sorted(f for t in document.symbols.values() for f in sound_frames(t))
    if frames:
        facts["sounds.symbols"] = ",".join("%d/%d/%d" % f for f in frames)
    videos = {item.number: item.name for item in items if item.kind == "video"}
    placed = sorted("%s@%d" % (videos.get(p["video"], "#%d" % p["video"]), start) for t in timelines
                    for layer in fla_records.layers_of(t) for start, frame in fla_records.frames_of(layer)
                    for p in frame["placements"] if p["class"] == "CPicVideoStream")
    if placed:
        facts["videos"] = "|".join(placed)
    return facts


FACTS = [read_contents, read_main_timeline, read_timelines, read_details, read_library, read_media]


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: fla_contents.py FILE.fla\n")
        return 2
    try:
        ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
        facts = {}
        for reader in FACTS:
            facts.update(reader(ole))
    except Exception as error:  # every failure of a judge is reported the same way
        sys.stderr.write("fla_contents.py: %s: %s\n" % (sys.argv[1], error))
        return 1
    for key, value in facts.items():
        print(key, value)
    return 0


if __name__ == "__main__":
    sys.exit(main())
