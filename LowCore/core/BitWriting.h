#pragma once

#include "LowCore/core/SWFStream.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Bit fields and tag records written by hand, as the movie generators and tests build them
// without the model.
namespace BitWriting {

// The fewest bits that hold `v` as a signed field.
inline unsigned char SignedBits(long v)
{
    unsigned char n = 1;
    while (v < -(1L << (n - 1)) || v >= (1L << (n - 1)))
        ++n;
    return n;
}

inline void WriteSigned(CSWFStream& s, long v, unsigned char n)
{
    s.WriteBits(static_cast<unsigned long>(v) & ((1UL << n) - 1), n);
}

// A RECT in the fewest bits that hold its four values, padded to the byte.
inline void WriteRect(CSWFStream& s, long xmin, long xmax, long ymin, long ymax)
{
    unsigned char n = 1;
    for (long v : {xmin, xmax, ymin, ymax})
        n = std::max(n, SignedBits(v));
    s.WriteBits(n, 5);
    for (long v : {xmin, xmax, ymin, ymax})
        WriteSigned(s, v, n);
    s.FlushBits();
}

// The RECT around `points` and the origin, `margin` wider on every side.
inline void WriteBoundsOf(CSWFStream& s, const std::vector<std::pair<long, long>>& points, long margin)
{
    long xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (auto [x, y] : points) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    WriteRect(s, xmin - margin, xmax + margin, ymin - margin, ymax + margin);
}

// A tag record: its code and length (the long form from 63 bytes on), then its body.
inline void WriteTagRecord(CSWFStream& s, std::uint16_t code, const std::uint8_t* body, std::uint32_t size)
{
    if (size < 63) {
        s.WriteU16(static_cast<std::uint16_t>(code << 6 | size));
    } else {
        s.WriteU16(static_cast<std::uint16_t>(code << 6 | 63));
        s.WriteU32(size);
    }
    if (size)
        s.WriteBuf(body, size);
}

} // namespace BitWriting
