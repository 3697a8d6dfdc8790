"""Judges the Images folder of an extraction against the movie it came from.

Usage: images.py MOVIE.swf OUTPUT-FOLDER

Reads the movie's bitmap tags itself, decodes each bitmap's stored data with PIL
(ffmpeg for 15-bit pixels) and compares the pixels with the file the extraction
wrote for it ("Images/Image N" plus " (2)", " (3)" for later definitions of one id
listed first). Prints one line per bitmap and exits 1 when any file is missing or
differs.
"""
import os
import struct
import sys

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'testing'))
from swf_bitmaps import bitmap_tags, expected_jpeg, expected_lossless, jpeg3_alpha, jpeg_data, rgba, same  # noqa: E402


def straightened(pixels, size):
    """Colour stored multiplied by its alpha, as the extraction writes it: straight."""
    image = Image.new('RGBa', size)
    image.putdata(pixels)
    return rgba(image)


def main():
    movie, folder = sys.argv[1], sys.argv[2]
    tables, by_id = bitmap_tags(movie)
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
                if code == 36 and body[2] == 3:
                    # A colour table with alpha holds colour multiplied by it, as 32-bit pixels do.
                    expected = straightened(expected, struct.unpack_from('<HH', body, 3))
                    premultiplied = True
            else:
                data = jpeg_data(code, body, tables)
                if data[:4] in (b'\x89PNG', b'GIF8'):
                    if open(ours_file, 'rb').read() != data:
                        print('DIFFERENT', ours_file)
                        failed += 1
                    else:
                        print('OK', ours_file)
                    continue
                expected = expected_jpeg(code, body, data)
                if code == 35 and jpeg3_alpha(body):
                    # The picture's colour is multiplied by the alpha layer.
                    expected = straightened(expected, Image.open(ours_file).size)
                    premultiplied = True
                elif code == 35 and not ours_file.endswith('.jpg'):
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
