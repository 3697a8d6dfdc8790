"""Checks hex dumps of scripts against the bytes of the movies they came from.

The movie is read here on its own, from its bytes: tags, sprites, buttons and the clip
actions of placements are walked without the object model, and every action list is
cut into its records. Each record gives the line a hex dump must show for it:

    07                  an action without operands: its code
    96 04 00 00 61 00   code, the two length bytes as stored, then the payload

Input on stdin, for every movie:

    MOVIE <path>
    SCRIPT                  one per script of the movie, in any order
    <its hex lines>

Every script found here must be given exactly once, with exactly the lines of its
records (scripts compare as a multiset: equal scripts may come in any order).
Prints one line per movie that disagrees and a last line
"checked <movies> movies, <scripts> scripts, <lines> lines"; exits 1 on any
disagreement."""

import struct
import sys
import zlib

MAX_NESTING = 64


class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos
        self.bit = 0  # bits already used of data[pos]

    def align(self):
        if self.bit:
            self.bit = 0
            self.pos += 1

    def number(self, form):
        self.align()
        size = struct.calcsize(form)
        if self.pos + size > len(self.data):
            raise EOFError
        v = struct.unpack_from(form, self.data, self.pos)[0]
        self.pos += size
        return v

    def u8(self):
        return self.number('<B')

    def u16(self):
        return self.number('<H')

    def u32(self):
        return self.number('<I')

    def skip(self, n):
        self.align()
        if self.pos + n > len(self.data):
            raise EOFError
        self.pos += n

    def string(self):
        self.align()
        end = self.data.find(b'\0', self.pos)
        if end < 0:
            raise EOFError
        self.pos = end + 1

    def ubits(self, n):
        v = 0
        for _ in range(n):
            if self.pos >= len(self.data):
                raise EOFError
            v = (v << 1) | ((self.data[self.pos] >> (7 - self.bit)) & 1)
            self.bit += 1
            if self.bit == 8:
                self.bit = 0
                self.pos += 1
        return v

    def matrix(self):
        self.align()
        if self.ubits(1):
            n = self.ubits(5)
            self.ubits(2 * n)
        if self.ubits(1):
            n = self.ubits(5)
            self.ubits(2 * n)
        n = self.ubits(5)
        self.ubits(2 * n)
        self.align()

    def cxform(self, alpha):
        self.align()
        has_add = self.ubits(1)
        has_mult = self.ubits(1)
        n = self.ubits(4)
        channels = 4 if alpha else 3
        self.ubits(n * channels * (has_add + has_mult))
        self.align()

    def filters(self):
        for _ in range(self.u8()):
            kind = self.u8()
            fixed = {0: 23, 1: 9, 2: 15, 3: 27, 6: 80}
            if kind in fixed:
                self.skip(fixed[kind])
            elif kind in (4, 7):
                colors = self.u8()
                self.skip(5 * colors + 19)
            elif kind == 5:
                x = self.u8()
                y = self.u8()
                self.skip(8 + 4 * x * y + 5)
            else:
                raise EOFError


def records(data):
    """The hex lines of an action list: its records up to the End action, or up to
    the first record that does not fit in the data."""
    lines = []
    pos = 0
    while pos < len(data):
        code = data[pos]
        if code == 0:
            break
        if code < 0x80:
            lines.append('%02X' % code)
            pos += 1
            continue
        if pos + 3 > len(data):
            break
        length = data[pos + 1] | (data[pos + 2] << 8)
        if pos + 3 + length > len(data):
            break
        lines.append(' '.join('%02X' % b for b in data[pos:pos + 3 + length]))
        pos += 3 + length
    return lines


def button_scripts(body, version):
    r = Reader(body, 2)
    while True:
        flags = r.u8()
        if flags == 0:
            break
        r.skip(4)
        r.matrix()
    return [records(body[r.pos:])]


def button2_scripts(body):
    offset = struct.unpack_from('<H', body, 3)[0] if len(body) >= 5 else 0
    if offset == 0:
        return []
    pos = 3 + offset
    scripts = []
    while pos + 4 <= len(body):
        size = struct.unpack_from('<H', body, pos)[0]
        end = pos + size if size else len(body)
        scripts.append(records(body[pos + 4:min(end, len(body))]))
        if size == 0:
            break
        pos += size
    return scripts


def clip_scripts(body, code, version):
    r = Reader(body)
    flags = r.u8()
    flags2 = r.u8() if code == 70 else 0
    r.u16()
    if flags2 & 0x08:
        r.string()
    if flags & 0x02:
        r.u16()
    if flags & 0x04:
        r.matrix()
    if flags & 0x08:
        r.cxform(True)
    if flags & 0x10:
        r.u16()
    if flags & 0x20:
        r.string()
    if flags & 0x40:
        r.u16()
    if code == 70:
        if flags2 & 0x01:
            r.filters()
        if flags2 & 0x02:
            r.u8()
        if flags2 & 0x04:
            r.u8()
        if flags2 & 0x20:
            r.u8()
        if flags2 & 0x40:
            r.skip(4)
    if not flags & 0x80:
        return []
    wide = version >= 6
    r.u16()
    r.u32() if wide else r.u16()
    scripts = []
    while True:
        # Players take a list cut short before its closing zero as ended.
        if r.pos + (4 if wide else 2) > len(body):
            break
        events = r.u32() if wide else r.u16()
        if events == 0:
            break
        size = r.u32()
        start = r.pos
        if wide and events & 0x00020000:
            r.u8()
        end = start + size
        if end > len(body):
            break  # a record running past its tag is no record
        scripts.append(records(body[r.pos:min(end, len(body))]))
        r.pos = end
    return scripts


def tag_scripts(data, pos, end, version, depth, out):
    while pos + 2 <= end:
        head = struct.unpack_from('<H', data, pos)[0]
        pos += 2
        code, length = head >> 6, head & 0x3F
        if length == 0x3F:
            if pos + 4 > end:
                return
            length = struct.unpack_from('<I', data, pos)[0]
            pos += 4
        body = data[pos:min(pos + length, end)]
        pos += length
        if code == 0:
            return
        try:
            if code == 12:
                out.append(records(body))
            elif code == 59:
                out.append(records(body[2:]))
            elif code == 7:
                out.extend(button_scripts(body, version))
            elif code == 34:
                out.extend(button2_scripts(body))
            elif code in (26, 70):
                out.extend(clip_scripts(body, code, version))
            elif code == 39 and depth < MAX_NESTING:
                tag_scripts(body, 4, len(body), version, depth + 1, out)
        except EOFError:
            out.append(['UNREADABLE tag %d' % code])


def movie_scripts(path):
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 8 or data[:3] not in (b'FWS', b'CWS'):
        return None
    version = data[3]
    body = data[8:]
    if data[:3] == b'CWS':
        body = zlib.decompressobj().decompress(body)
    nbits = body[0] >> 3
    pos = (5 + 4 * nbits + 7) // 8 + 4
    out = []
    tag_scripts(body, pos, len(body), version, 0, out)
    return out


def main():
    given = {}
    order = []
    current = None
    for line in sys.stdin.read().split('\n'):
        if line.startswith('MOVIE '):
            current = line[6:]
            given[current] = []
            order.append(current)
        elif line == 'SCRIPT':
            given[current].append([])
        elif line:
            given[current][-1].append(line)
    failures = 0
    scripts = 0
    lines = 0
    for path in order:
        expected = movie_scripts(path)
        if expected is None:
            continue
        want = sorted('\n'.join(s) for s in expected)
        got = sorted('\n'.join(s) for s in given[path])
        scripts += len(want)
        lines += sum(len(s) for s in expected)
        if want != got:
            failures += 1
            missing = [s for s in want if s not in got]
            extra = [s for s in got if s not in want]
            print('DIFFERS %s: %d scripts read here, %d given; first missing: %r; first extra: %r' % (
                path, len(want), len(got), missing[0][:200] if missing else None, extra[0][:200] if extra else None))
    print('checked %d movies, %d scripts, %d lines' % (len(order), scripts, lines))
    sys.exit(1 if failures else 0)


main()
