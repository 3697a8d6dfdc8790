/*
 * Reads, writes, copies and describes the stroke fields that the plain and morph LINESTYLE2
 * classes share, so both keep one bit layout. Read and Write walk the same order: start cap, join,
 * fill flag, three flags, five reserved bits, no-close and end cap. A Fixed8 miter limit follows
 * only when the join style is 2.
 */
#pragma once

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/shapes/VectorSupport.h"

#include <cstdint>

// The stroke fields that LINESTYLE2 and its morph form share, between the widths and
// the paint: caps, join, the flags, the reserved bits and the miter limit. `Line` is
// CLineStyle2Item or CMorphLineStyle2Item.
namespace Stroke {

// Reads the fields in stream order; the caller reads the width or widths before this and the paint
// after it.
template <class Line>
void Read(Line& line, CSWFStream* s)
{
    line.m_StartCapStyle = static_cast<std::uint8_t>(s->GetU(2));
    line.m_JoinStyle = static_cast<std::uint8_t>(s->GetU(2));
    // The fill flag goes through SetHasFillFlag rather than a plain store, so the line's colour or
    // fill slot is ready before its caller reads the paint that follows.
    line.SetHasFillFlag(s->GetU(1) == 1);
    line.m_NoHScaleFlag = Model::ReadFlag(s);
    line.m_NoVScaleFlag = Model::ReadFlag(s);
    line.m_PixelHintingFlag = Model::ReadFlag(s);
    unsigned long reserved = 0;
    CheckReserved(&line, s, 5, &reserved, 0);
    line.m_Reserved = static_cast<std::uint8_t>(reserved);
    line.m_NoClose = Model::ReadFlag(s);
    line.m_EndCapStyle = static_cast<std::uint8_t>(s->GetU(2));
    // Join style 2 is the only one that carries a miter limit; for any other join the field keeps
    // whatever value it already held.
    if (line.m_JoinStyle == 2)
        line.m_MiterLimitFactor = s->GetFixed8();
}

template <class Line>
bool Write(const Line& line, CSWFStream* s)
{
    using Model::WriteFlag;
    using Model::WriteUnsigned;
    // The && chain stops at the first failing field and leaves the later bits unwritten; the order
    // must match Read bit for bit.
    const bool ok = WriteUnsigned(&line, s, line.m_StartCapStyle, 2, "start cap style")
        && WriteUnsigned(&line, s, line.m_JoinStyle, 2, "join style") && WriteFlag(s, line.m_HasFillFlag)
        && WriteFlag(s, line.m_NoHScaleFlag) && WriteFlag(s, line.m_NoVScaleFlag)
        && WriteFlag(s, line.m_PixelHintingFlag) && WriteUnsigned(&line, s, line.m_Reserved, 5, "reserved bits")
        && WriteFlag(s, line.m_NoClose) && WriteUnsigned(&line, s, line.m_EndCapStyle, 2, "end cap style");
    // With a join other than 2 no miter limit is written, which matches what Read expects.
    return ok && (line.m_JoinStyle != 2 || s->WriteFixed8(line.m_MiterLimitFactor));
}

// Copies every stroke field but the fill flag and the reserved bits, which the two
// forms copy differently.
template <class Line>
void Copy(const Line& from, Line& to)
{
    to.m_StartCapStyle = from.m_StartCapStyle;
    to.m_JoinStyle = from.m_JoinStyle;
    to.m_NoHScaleFlag = from.m_NoHScaleFlag;
    to.m_NoVScaleFlag = from.m_NoVScaleFlag;
    to.m_PixelHintingFlag = from.m_PixelHintingFlag;
    to.m_NoClose = from.m_NoClose;
    to.m_EndCapStyle = from.m_EndCapStyle;
    // The miter limit is copied even when the join style leaves it unused, so switching the join
    // back to 2 later keeps the old limit.
    to.m_MiterLimitFactor = from.m_MiterLimitFactor;
}

template <class Line>
void Describe(const Line& line, CObjectDescriber& d)
{
    d.Field("start cap style", static_cast<std::int64_t>(line.m_StartCapStyle));
    d.Field("join style", static_cast<std::int64_t>(line.m_JoinStyle));
    d.Field("has fill", static_cast<std::int64_t>(line.m_HasFillFlag));
    d.Field("no h scale", static_cast<std::int64_t>(line.m_NoHScaleFlag));
    d.Field("no v scale", static_cast<std::int64_t>(line.m_NoVScaleFlag));
    d.Field("pixel hinting", static_cast<std::int64_t>(line.m_PixelHintingFlag));
    // Reserved bits are listed only when some are set.
    if (line.m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(line.m_Reserved));
    d.Field("no close", static_cast<std::int64_t>(line.m_NoClose));
    d.Field("end cap style", static_cast<std::int64_t>(line.m_EndCapStyle));
    // The miter limit is listed only where Read would have read one.
    if (line.m_JoinStyle == 2)
        d.Field("miter limit factor", line.m_MiterLimitFactor);
}

} // namespace Stroke
