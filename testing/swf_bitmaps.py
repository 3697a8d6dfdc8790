"""Reads the bitmaps of a movie the way the judges of the extraction and of the
conversion need them: the tags (plain or zlib-compressed movies), the JPEG data of
each kind of JPEG tag, and the pixels that PIL (ffmpeg for 15-bit pixels) decodes from
the stored data.
"""
import io
import struct
import subprocess
import zlib

from PIL import Image


def tags(path):
    data = open(path, 'rb').read()
    if data[:3] == b'CWS':
        data = data[:8] + inflated(data[8:])
    elif data[:3] != b'FWS':
        raise ValueError('not a SWF movie')
    nbits = data[8] >> 3
    pos = 8 + (5 + 4 * nbits + 7) // 8 + 4
    while pos + 2 <= len(data):
        head = struct.unpack_from('<H', data, pos)[0]
        pos += 2
        code, length = head >> 6, head & 63
        if length == 63:
            length = struct.unpack_from('<I', data, pos)[0]
            pos += 4
        yield code, data[pos:pos + length]
        pos += length
        if code == 0:
            break


def jpeg_stream(data):
    """A JPEG stream that PIL reads: the movie's EOI SOI pair at the start goes."""
    if data[:4] == b'\xff\xd9\xff\xd8':
        data = data[4:]
    return data


def rgba(image):
    return list(image.convert('RGBA').getdata())


def inflated(data):
    """The bytes zlib data inflates to: a body that lacks only its end (the check, or
    the end of its last block with it) gives every byte, as players use it."""
    return zlib.decompressobj().decompress(data)


def expected_lossless(code, body):
    ident, fmt, width, height = struct.unpack_from('<HBHH', body, 0)
    alpha = code == 36
    if fmt == 3:
        entries = body[7] + 1
        raw = inflated(body[8:])
        size = 4 if alpha else 3
        table = raw[:entries * size]
        stride = (width + 3) & ~3
        rows = b''.join(raw[entries * size + y * stride:entries * size + y * stride + width] for y in range(height))
        image = Image.frombytes('P', (width, height), rows)
        palette = bytearray()
        for i in range(256):
            entry = table[i * size:(i + 1) * size] if i < entries else (b'\0\0\0\0' if alpha else b'\0\0\0')
            palette += entry if alpha else entry
        image.putpalette(bytes(palette), 'RGBA' if alpha else 'RGB')
        return rgba(image), False
    raw = inflated(body[7:])
    if fmt == 4:
        stride = (width * 2 + 3) & ~3
        rows = b''.join(raw[y * stride:y * stride + width * 2] for y in range(height))
        rgb = subprocess.run(['ffmpeg', '-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'rgb555be',
                              '-s', '%dx%d' % (width, height), '-i', '-', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
                             input=rows, capture_output=True, check=True).stdout
        return rgba(Image.frombytes('RGB', (width, height), rgb)), False
    if alpha:
        return rgba(Image.frombytes('RGBa', (width, height), raw[:width * height * 4], 'raw', 'aRGB')), True
    return rgba(Image.frombytes('RGB', (width, height), raw[:width * height * 4], 'raw', 'XRGB')), False


def same(ours, theirs, premultiplied):
    if len(ours) != len(theirs):
        return False
    for a, b in zip(ours, theirs):
        if a[3] != b[3]:
            return False
        if a[3] == 0 and premultiplied:
            continue
        # Straightening premultiplied colour may round where PIL truncates.
        tolerance = 1 if premultiplied and a[3] != 255 else 0
        if any(abs(x - y) > tolerance for x, y in zip(a[:3], b[:3])):
            return False
    return True


def jpeg_data(code, body, tables):
    """The JPEG (or PNG or GIF) bytes of a DefineBits (with the movie's tables),
    DefineBitsJPEG2 or DefineBitsJPEG3 body."""
    if code == 6 and tables:
        # The tables without their EOI, then the image without its SOI.
        return jpeg_stream(tables)[:-2] + jpeg_stream(body[2:])[2:]
    if code == 35:
        offset = struct.unpack_from('<I', body, 2)[0]
        return body[6:6 + offset]
    return body[2:]


def jpeg3_alpha(body):
    """The inflated alpha data of a DefineBitsJPEG3 body (empty when it has none), as far
    as it inflates."""
    offset = struct.unpack_from('<I', body, 2)[0]
    return inflated(body[6 + offset:]) if len(body) > 6 + offset else b''


def expected_jpeg(code, body, data):
    """The pixels PIL decodes from JPEG data, with the alpha data of a DefineBitsJPEG3
    that covers the picture: players show one whose alpha data ends early opaque."""
    picture = Image.open(io.BytesIO(jpeg_stream(data)))
    picture.load()
    if code == 35:
        alpha = jpeg3_alpha(body)
        if alpha and len(alpha) >= picture.size[0] * picture.size[1]:
            picture = picture.convert('RGB')
            picture.putalpha(Image.frombytes('L', picture.size, alpha[:picture.size[0] * picture.size[1]]))
    return rgba(picture)


def bitmap_tags(movie):
    """(tables, {id: [(code, body), ...]}): the JPEGTables body and the bitmap tags of
    a movie by character id, in file order."""
    tables = None
    by_id = {}
    for code, body in tags(movie):
        if code == 8:
            tables = body
        elif code in (6, 20, 21, 35, 36):
            by_id.setdefault(struct.unpack_from('<H', body, 0)[0], []).append((code, body))
    return tables, by_id
