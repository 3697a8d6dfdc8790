"""Judges the bitmaps of a converted document against the movie it came from.

Usage: bitmaps.py MOVIE.swf DOCUMENT.fla

Reads the movie's bitmap tags itself and decodes each bitmap's stored data with PIL
(ffmpeg for 15-bit pixels); reads the document's media items apart from the program
(fla_media.py) and decodes the payload of the item "Image N" of each bitmap N. A
JPEG kept as JPEG must decode to the movie's very pixels; a lossless bitmap must give
the movie's pixels exactly, within 1 where its colours were stored multiplied by
their alpha; a PNG picture must give its pixels with the colours multiplied by their
alpha, as the document stores every bitmap (within 1); a JPEG with alpha data must
keep the alpha exactly and its colours close, each clamped to the alpha as the player
shows it. Prints one line per bitmap and exits 1 when one is missing or differs.
"""
import os
import sys

import olefile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', '..', 'testing'))
from fla_media import bits_pixels, media_items  # noqa: E402
from swf_bitmaps import bitmap_tags, expected_jpeg, expected_lossless, jpeg3_alpha, jpeg_data, same  # noqa: E402

# Colours of a JPEG decoded by two decoders may differ by their rounding.
JPEG_TOLERANCE = 3


def straight(pixels):
    """Colours stored multiplied by their alpha, made straight again (rounded)."""
    out = []
    for r, g, b, a in pixels:
        if 0 < a < 255:
            r, g, b = (min(255, (c * 255 + a // 2) // a) for c in (r, g, b))
        out.append((r, g, b, a))
    return out


def multiplied(pixels):
    """Straight colours multiplied by their alpha (rounded), as the document stores them."""
    return [tuple((c * a + 127) // 255 for c in (r, g, b)) + (a,) for r, g, b, a in pixels]


def clamped(pixels):
    """A JPEG's colours as the player shows them under its alpha data: each no higher
    than the alpha, which the colours count as multiplied by."""
    return [tuple(min(c, a) for c in (r, g, b)) + (a,) for r, g, b, a in pixels]


def within_one(ours, theirs):
    return len(ours) == len(theirs) and all(
        a[3] == b[3] and all(abs(x - y) <= 1 for x, y in zip(a[:3], b[:3])) for a, b in zip(ours, theirs))


def close(ours, theirs):
    return len(ours) == len(theirs) and all(
        a[3] == b[3] and all(abs(x - y) <= JPEG_TOLERANCE for x, y in zip(a[:3], b[:3])) for a, b in zip(ours, theirs))


def main():
    movie, document = sys.argv[1], sys.argv[2]
    tables, by_id = bitmap_tags(movie)
    ole = olefile.OleFileIO(document)
    try:
        items = {item.name: item for item in media_items(ole) if item.kind == 'bits'}
    finally:
        ole.close()
    failed = 0
    for ident in sorted(by_id):
        code, body = by_id[ident][-1]
        name = 'Image %d' % ident
        data = jpeg_data(code, body, tables) if code not in (20, 36) else b''
        if data[:4] == b'GIF8':
            verdict = 'OK' if name not in items else 'UNEXPECTED'
            print(verdict, name, '(a GIF picture is left out)')
            failed += verdict != 'OK'
            continue
        item = items.get(name)
        if item is None:
            print('MISSING', name)
            failed += 1
            continue
        width, height, ours = bits_pixels(item.payload)
        if code in (20, 36):
            expected, premultiplied = expected_lossless(code, body)
            good = same(straight(ours) if premultiplied else ours, expected, premultiplied)
        elif data[:4] == b'\x89PNG':
            from PIL import Image
            import io
            expected = list(Image.open(io.BytesIO(data)).convert('RGBA').getdata())
            # The document stores colours multiplied by their alpha, a PNG straight.
            good = within_one(ours, multiplied(expected))
        else:
            expected = expected_jpeg(code, body, data)
            with_alpha = code == 35 and jpeg3_alpha(body)
            if with_alpha:
                expected = clamped(expected)
            good = close(ours, expected) if with_alpha else ours == expected
        print('OK' if good else 'PIXELS DIFFER', name, '%dx%d' % (width, height), item.fields.get('format'))
        failed += not good
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
