"""Records of a movie written by hand, for the scripts that make test and benchmark movies."""
import struct
import zlib


class Bits:
    """MSB-first bit fields, as the movie's records are packed."""

    def __init__(self):
        self.data = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        # The low `bits` bits of value, whole bytes out as they fill.
        self.value = self.value << bits | (value & ((1 << bits) - 1))
        self.count += bits
        while self.count >= 8:
            self.count -= 8
            self.data.append(self.value >> self.count & 0xFF)
        self.value &= (1 << self.count) - 1

    def signed(self, value, bits):
        self.put(value & ((1 << bits) - 1), bits)

    def done(self):
        """The bytes so far, the last one padded with zero bits."""
        if self.count:
            self.put(0, 8 - self.count)
        return bytes(self.data)


def signed_bits(*values):
    """Bits a signed field needs for every value."""
    return max([1] + [(v if v >= 0 else ~v).bit_length() + 1 for v in values])


def rect(xmin, xmax, ymin, ymax):
    b = Bits()
    n = signed_bits(xmin, xmax, ymin, ymax)
    b.put(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.signed(v, n)
    return b.done()


def tag(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def matrix(x, y, scale=None):
    """A MATRIX that moves by (x, y) twips and scales both ways by `scale` where given."""
    b = Bits()
    if scale is None:
        b.put(0, 1)
    else:
        b.put(1, 1)
        fixed = int(scale * 65536)
        n = signed_bits(fixed)
        b.put(n, 5)
        b.signed(fixed, n)
        b.signed(fixed, n)
    b.put(0, 1)
    n = signed_bits(x, y)
    b.put(n, 5)
    b.signed(x, n)
    b.signed(y, n)
    return b.done()


def place(depth, char_id, x, y, replace=False, scale=None):
    """PlaceObject2 of a character with a matrix; `replace` moves what the depth holds."""
    flags = 0x06 | (0x01 if replace else 0)
    return tag(26, bytes([flags]) + struct.pack("<HH", depth, char_id) + matrix(x, y, scale))


class Reg:
    """A register, as a value pushed."""

    def __init__(self, n):
        self.n = n


class Const:
    """An index into the constant pool, as a value pushed."""

    def __init__(self, n):
        self.n = n


def act(code, body=b""):
    """An action record: its code, and for codes from 0x80 on its length and body."""
    return bytes([code]) if code < 0x80 else struct.pack("<BH", code, len(body)) + body


def push(*values):
    """A Push of strings, null, registers, pool indexes, booleans and 32-bit integers."""
    body = b""
    for v in values:
        if isinstance(v, str):
            body += b"\x00" + v.encode() + b"\x00"
        elif v is None:
            body += b"\x02"
        elif isinstance(v, bool):
            body += b"\x05" + bytes([v])
        elif isinstance(v, Reg):
            body += b"\x04" + bytes([v.n])
        elif isinstance(v, Const):
            body += b"\x08" + bytes([v.n])
        else:
            body += b"\x07" + struct.pack("<i", v)
    return act(0x96, body)


def constant_pool(*strings):
    return act(0x88, struct.pack("<H", len(strings)) + b"".join(s.encode() + b"\x00" for s in strings))


def function(body, params=()):
    """An anonymous DefineFunction with its body after it."""
    head = b"\x00" + struct.pack("<H", len(params)) + b"".join(p.encode() + b"\x00" for p in params)
    return act(0x9B, head + struct.pack("<H", len(body))) + body


def movie_file(version, frames, tags, stage=(16000, 12000), compressed=False):
    """A movie of the given player version: a stage of `stage` twips (800 x 600 pixels
    unless given) at 24 frames a second, then the tags' bytes as given (the end tag among
    them); its body deflated where `compressed`."""
    body = rect(0, stage[0], 0, stage[1]) + struct.pack("<HH", 24 << 8, frames) + b"".join(tags)
    length = struct.pack("<I", 8 + len(body))
    if compressed:
        return b"CWS" + bytes([version]) + length + zlib.compress(body, 9)
    return b"FWS" + bytes([version]) + length + body


def growth_exponent(sizes, values, floor):
    """The slope of log(value) against log(size) by least squares: 1 is linear growth,
    2 quadratic. Values below `floor` count as `floor`."""
    import math
    xs = [math.log(s) for s in sizes]
    ys = [math.log(max(v, floor)) for v in values]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else float("nan")
