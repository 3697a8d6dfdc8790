"""Records of a movie written by hand, for the scripts that make test and benchmark movies."""
import struct


class Bits:
    """MSB-first bit fields, as the movie's records are packed."""

    def __init__(self):
        self.data = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, bits):
        for i in range(bits - 1, -1, -1):
            self.value = self.value << 1 | (value >> i & 1)
            self.count += 1
            if self.count == 8:
                self.data.append(self.value)
                self.value = self.count = 0

    def signed(self, value, bits):
        self.put(value & ((1 << bits) - 1), bits)

    def done(self):
        """The bytes so far, the last one padded with zero bits."""
        if self.count:
            self.put(0, 8 - self.count)
        return bytes(self.data)


def signed_bits(*values):
    """Bits a signed field needs for every value."""
    n = 1
    while any(v < -(1 << (n - 1)) or v >= 1 << (n - 1) for v in values):
        n += 1
    return n


def rect(xmin, xmax, ymin, ymax):
    b = Bits()
    n = signed_bits(xmin, xmax, ymin, ymax)
    b.put(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.signed(v, n)
    return b.done()


def translation(x, y):
    """A MATRIX that moves by x, y twips and neither scales nor rotates."""
    b = Bits()
    b.put(0, 1)
    b.put(0, 1)
    n = signed_bits(x, y)
    b.put(n, 5)
    b.signed(x, n)
    b.signed(y, n)
    return b.done()


def place(depth, char_id, x, y):
    """PlaceObject2 of a character at a depth, moved by x, y."""
    return tag(26, bytes([0x06]) + struct.pack("<HH", depth, char_id) + translation(x, y))


def tag(code, body):
    if len(body) < 63:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 63, len(body)) + body


def growth_exponent(sizes, values, floor):
    """The slope of log(value) against log(size) by least squares: 1 is linear growth,
    2 quadratic. Values below `floor` count as `floor`."""
    import math
    xs = [math.log(s) for s in sizes]
    ys = [math.log(max(v, floor)) for v in values]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else float("nan")
