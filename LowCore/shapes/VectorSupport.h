#pragma once

#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/SWFStream.h"

#include <cstdint>
#include <memory>

// Small helpers shared by the shape, style, font and text records.
namespace Vector {

// The larger absolute value, in 64 bits (so the most negative 32-bit value is safe).
inline std::int64_t MaxAbs(std::int64_t a, std::int64_t b)
{
    const std::int64_t x = a < 0 ? -a : a;
    const std::int64_t y = b < 0 ? -b : b;
    return x > y ? x : y;
}

// A list read that loses nothing: the list read succeeded, none of its items failed
// and the stream did not run short.
inline bool ListReadClean(const CSWFItems& list, bool result, const CSWFStream* s)
{
    return result && !list.ItemReadFailed() && Model::Clean(s);
}

// Makes a record of the other line style form from `record`, or null when that form
// cannot hold it.
using RecordConverter = SWFItemPtr (*)(const CSWFItem& record, CSWFObject* parent, unsigned char style);

// Replaces every record of `list` whose class is not `wanted` by its conversion,
// where there is one.
void ConvertRecords(CSWFItems& list, int wanted, RecordConverter convert);

// True when every record of `list` is of class `wanted`; otherwise reports 0x8019
// from the list, because such a record would be written in a form its reader does
// not expect.
bool AllRecordsOfClass(const CSWFItems& list, int wanted);

} // namespace Vector
