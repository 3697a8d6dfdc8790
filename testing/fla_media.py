#!/usr/bin/python3
"""Reads the media items of a document (an FLA compound file) apart from the program's
own writer: bitmaps, sounds and videos, each a record in "Contents" that names its
own stream "Media N", which holds the payload.

    media_items(ole) -> [MediaItem]
    fla_media.py FILE.fla...    prints one item a line
    fla_media.py --pixels FILE.fla
                                prints each bitmap as "NAME<TAB>WxH<TAB>RRGGBBAA ..."
                                (its pixels as stored)
    fla_media.py --export FILE.fla NAME OUT
                                writes the item NAME as a file the media tools read:
                                a video as FLV (its frames in the order stored, 100 ms
                                apart), an MP3 sound as its MP3 frames, a PCM sound as
                                WAVE

A record is found by its stream's name (after the byte 5 of version 1 or 6 of later
versions); its kind is that of the class the file announced last before it (the
writers keep the items of one kind together); its item name follows the stream name,
and the fields of its kind follow the library entry, which closes with FFFFFFFF and,
after one to six bytes by version, the LONG 1.
"""
import io
import struct
import sys
import zlib

import olefile

KINDS = {b"CMediaBits": "bits", b"CMediaSound": "sound", b"CMediaVideoStream": "video"}
RATES = {0: 0, 1: 11025, 2: 22050, 3: 44100}


class MediaItem:
    def __init__(self, kind, stream, name, number):
        self.kind = kind
        self.stream = stream
        self.name = name
        self.number = number   # 1-based among the items of its kind
        self.fields = {}
        self.payload = b""

    def describe(self):
        return "%s %s #%d [%s] %s" % (self.kind, self.stream, self.number, self.name,
                                  " ".join("%s=%s" % kv for kv in sorted(self.fields.items())))


def read_text(data, at):
    """(text, end) of a Pascal text of Windows-1252, or of a wide text after FF FE FF."""
    if data[at:at + 3] == b"\xff\xfe\xff":
        count, at = data[at + 3], at + 4
        if count == 0xFF:
            count, at = struct.unpack_from("<H", data, at)[0], at + 2
        return data[at:at + 2 * count].decode("utf-16-le", "replace"), at + 2 * count
    count, at = data[at], at + 1
    if count == 0xFF:
        count, at = struct.unpack_from("<H", data, at)[0], at + 2
    return data[at:at + count].decode("cp1252", "replace"), at + count


def class_announcements(data):
    """(position, kind) of every announcement of a media class."""
    found = []
    for name, kind in KINDS.items():
        mark = b"\xff\xff\x01\x00" + struct.pack("<H", len(name)) + name
        at = data.find(mark)
        while at >= 0:
            found.append((at, kind))
            at = data.find(mark, at + 1)
    return sorted(found)


def record_start(data, stream):
    """Where the record of the item whose stream is `stream` starts, and its end of the
    stream name; None when it is not found."""
    for lead, encoded in ((5, stream.encode("ascii")), (6, stream.encode("utf-16-le"))):
        units = len(stream)
        at = data.find(bytes([lead, units]) + encoded)
        if at >= 0:
            return at, at + 2 + len(encoded)
    return None


def kind_fields(data, at, kind):
    """The fields that follow the library entry, from `at`."""
    if kind == "bits":
        _, flags, quality, z, jpeg = struct.unpack_from("<BBBBI", data, at)
        return {"quality": quality, "jpeg": jpeg}
    if kind == "sound":
        _, fmt, _, samples, _, _, size = struct.unpack_from("<BBBIHHI", data, at)
        return {"rate": RATES[(fmt >> 2) & 3], "bits": 16 if fmt & 2 else 8, "channels": 2 if fmt & 1 else 1,
                "encoding": "mp3" if fmt & 0x20 else "pcm", "samples": samples, "mp3bytes": size}
    return {}


def payload_fields(item):
    """Picture size of a bitmap or video, from its payload."""
    p = item.payload
    if item.kind == "bits":
        if p[:2] == b"\x03\x05":
            width, height = struct.unpack_from("<HH", p, 4)
            return {"format": "lossless", "size": "%dx%d" % (width, height)}
        if p[:2] == b"\xff\xd8" and len(p) >= 16:
            _, width, _, height = struct.unpack_from("<4I", p, len(p) - 16)
            return {"format": "jpeg", "size": "%dx%d" % (width // 20, height // 20)}
    if item.kind == "video" and len(p) >= 45:
        width, height, duration = struct.unpack_from("<IId", p, 29)
        return {"codec": p[1], "size": "%dx%d" % (width, height), "duration": "%g" % duration}
    if item.kind == "sound":
        return {"bytes": len(p)}
    return {}


def media_items(ole):
    data = ole.openstream("Contents").read()
    announced = class_announcements(data)
    items = []
    streams = sorted(("/".join(e) for e in ole.listdir() if e[0].startswith("Media ")),
                     key=lambda n: int(n.split(" ")[1]) if n.split(" ")[1].isdigit() else 0)
    for stream in streams:
        found = record_start(data, stream)
        if found is None:
            continue
        start, at = found
        kinds = [kind for position, kind in announced if position < start]
        name, at = read_text(data, at)
        item = MediaItem(kinds[-1] if kinds else "unknown", stream, name, struct.unpack_from("<H", data, at)[0])
        item.payload = ole.openstream(stream).read()
        close = data.find(b"\xff\xff\xff\xff", at)
        for skip in (0, 1, 6):
            tail = close + 4 + skip
            if close >= 0 and data[tail:tail + 4] == b"\x01\x00\x00\x00":
                item.fields.update(kind_fields(data, tail + 4, item.kind))
                break
        item.fields.update(payload_fields(item))
        items.append(item)
    return items


def bits_pixels(payload):
    """(width, height, [(r, g, b, a)]) of a bitmap payload as stored: the compressed
    pixels' bytes A, R, G, B, or a JPEG decoded by PIL; (0, 0, []) for JPEG bytes PIL
    cannot read."""
    if payload[:2] == b"\x03\x05":
        width, height = struct.unpack_from("<HH", payload, 4)
        at = 26
        packed = bytearray()
        while True:
            (length,) = struct.unpack_from("<H", payload, at)
            at += 2
            if length == 0:
                break
            packed += payload[at:at + length]
            at += length
        raw = zlib.decompress(bytes(packed))
        pixels = [(raw[i + 1], raw[i + 2], raw[i + 3], raw[i]) for i in range(0, width * height * 4, 4)]
        return width, height, pixels
    from PIL import Image, UnidentifiedImageError
    try:
        picture = Image.open(io.BytesIO(payload[:-16]))
        picture.load()
    except (UnidentifiedImageError, OSError):
        return 0, 0, []
    return picture.size[0], picture.size[1], list(picture.convert("RGBA").getdata())


def video_flv(payload):
    """An FLV file of a video payload's frames: the codec byte, then after the fixed
    blocks and the picture size the frame index (offset, length, 1, 5 for a key frame
    or 4) and the frames' data."""
    codec = payload[1]
    at = 2 + 27 + 4 + 4 + 8 + 31
    index = []
    # A video without frames: the end of the index, the data size 0 and the closing
    # blocks (9 bytes, 21 after VP6) are all that follow.
    empty = len(payload) - at in (1 + 4 + 9, 1 + 4 + 9 + 12)
    while not empty:
        offset, length, _, key = struct.unpack_from("<IIII", payload, at)
        index.append((offset, length, key == 5))
        at += 16
        if payload[at] == 0:
            at += 1
            break
        at += 1
    if empty:
        at += 1
    (size,) = struct.unpack_from("<I", payload, at)
    data = payload[at + 4:at + 4 + size]
    out = bytearray(b"FLV\x01\x01\x00\x00\x00\x09\x00\x00\x00\x00")
    for n, (offset, length, key) in enumerate(index):
        body = bytes([(1 if key else 2) << 4 | codec]) + data[offset:offset + length]
        stamp = n * 100
        out += bytes([9]) + len(body).to_bytes(3, "big") + (stamp & 0xFFFFFF).to_bytes(3, "big") + bytes([stamp >> 24])
        out += b"\x00\x00\x00" + body + (len(body) + 11).to_bytes(4, "big")
    return bytes(out)


def sound_file(item):
    """The MP3 frames of an MP3 sound, or a WAVE file of a PCM sound."""
    f = item.fields
    if f.get("encoding") == "mp3":
        return item.payload[:f["mp3bytes"]]
    channels, bits, rate = f["channels"], f["bits"], f["rate"] or 5512
    align = channels * bits // 8
    head = b"RIFF" + struct.pack("<I", 36 + len(item.payload)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, rate, rate * align, align, bits) + b"data" + struct.pack("<I", len(item.payload))
    return head + item.payload


def export(path, name, out):
    ole = olefile.OleFileIO(path)
    try:
        for item in media_items(ole):
            if item.name == name:
                with open(out, "wb") as f:
                    f.write(video_flv(item.payload) if item.kind == "video" else sound_file(item))
                return 0
    finally:
        ole.close()
    sys.stderr.write("no media item named %s\n" % name)
    return 1


def main(args):
    if args[:1] == ["--export"]:
        return export(*args[1:4])
    pixels = args[:1] == ["--pixels"]
    for path in args[1:] if pixels else args:
        ole = olefile.OleFileIO(path)
        try:
            for item in media_items(ole):
                if not pixels:
                    print("%s\t%s" % (path, item.describe()))
                elif item.kind == "bits":
                    width, height, values = bits_pixels(item.payload)
                    print("%s\t%dx%d\t%s" % (item.name, width, height,
                                              " ".join("%02x%02x%02x%02x" % p for p in values)))
        finally:
            ole.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
