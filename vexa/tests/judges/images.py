"""Judges the Images folder of an extraction against the movie it came from.

Usage: images.py MOVIE.swf OUTPUT-FOLDER

Reads the movie's bitmap tags itself, decodes each bitmap's stored data with PIL
(ffmpeg for 15-bit pixels) and compares the pixels with the file the extraction
wrote for it ("Images/Image N" plus " (2)", " (3)" for later definitions of one id
listed first). Prints one line per bitmap and exits 1 when any file is missing or
differs.
"""
import io
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image


def tags(path):
    data = open(path, 'rb').read()
    if data[:3] == b'CWS':
        data = data[:8] + zlib.decompress(data[8:])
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


def expected_lossless(code, body):
    ident, fmt, width, height = struct.unpack_from('<HBHH', body, 0)
    alpha = code == 36
    if fmt == 3:
        entries = body[7] + 1
        raw = zlib.decompress(body[8:])
        size = 4 if alpha else 3
        table = raw[:entries * size]
        stride = (width + 3) & ~3
        rows = b''.join(raw[entries * size + y * stride:entries * size + y * stride + width] for y in range(height))
        image = Image.frombytes('P', (width, height), rows)
        palette = bytearray()
        for i in range(256):
            entry = table[i * size:(i + 1) * size] if i < entries else (b'\0\0\0\0' if alpha else b'\0\0\0')
            palette += entry
        if alpha:
            # A table with alpha holds colour multiplied by it, as 32-bit pixels do.
            palette = Image.frombytes('RGBa', (256, 1), bytes(palette)).convert('RGBA').tobytes()
        image.putpalette(bytes(palette), 'RGBA' if alpha else 'RGB')
        return rgba(image), alpha
    raw = zlib.decompress(body[7:])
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


def main():
    movie, folder = sys.argv[1], sys.argv[2]
    tables = None
    bitmaps = []
    for code, body in tags(movie):
        if code == 8:
            tables = body
        elif code in (6, 20, 21, 35, 36):
            bitmaps.append((code, body))
    by_id = {}
    for entry in bitmaps:
        by_id.setdefault(struct.unpack_from('<H', entry[1], 0)[0], []).append(entry)
    failed = 0
    for ident in sorted(by_id):
        for n, (code, body) in enumerate(reversed(by_id[ident])):
            stem = os.path.join(folder, 'Images', 'Image %d%s' % (ident, '' if n == 0 else ' (%d)' % (n + 1)))
            found = [stem + ext for ext in ('.png', '.jpg', '.gif') if os.path.exists(stem + ext)]
            if len(found) != 1:
                print('MISSING', stem)
                failed += 1
                continue
            ours_file = found[0]
            premultiplied = False
            if code in (20, 36):
                expected, premultiplied = expected_lossless(code, body)
            else:
                if code == 6 and tables:
                    # The tables without their EOI, then the image without its SOI.
                    data = jpeg_stream(tables)[:-2] + jpeg_stream(body[2:])[2:]
                elif code == 35:
                    offset = struct.unpack_from('<I', body, 2)[0]
                    data = body[6:6 + offset]
                else:
                    data = body[2:]
                if data[:4] in (b'\x89PNG', b'GIF8'):
                    if open(ours_file, 'rb').read() != data:
                        print('DIFFERENT', ours_file)
                        failed += 1
                    else:
                        print('OK', ours_file)
                    continue
                picture = Image.open(io.BytesIO(jpeg_stream(data)))
                picture.load()
                expected = rgba(picture)
                if code == 35:
                    alpha = zlib.decompress(body[6 + offset:]) if len(body) > 6 + offset else b''
                    if alpha:
                        # The picture's colour is multiplied by the alpha layer.
                        r, g, b = picture.convert('RGB').split()
                        a = Image.frombytes('L', picture.size, alpha[:picture.size[0] * picture.size[1]])
                        expected = rgba(Image.merge('RGBa', (r, g, b, a)))
                        premultiplied = True
                    elif not ours_file.endswith('.jpg'):
                        print('NOT A JPEG', ours_file)
                        failed += 1
                        continue
            ours = rgba(Image.open(ours_file))
            if same(ours, expected, premultiplied):
                print('OK', ours_file)
            else:
                print('PIXELS DIFFER', ours_file)
                failed += 1
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
