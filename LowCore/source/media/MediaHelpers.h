#pragma once

#include "movie/DumpItems.h"
#include "movie/ModelSupport.h"
#include "core/SWFStream.h"

#include <cstdint>
#include <memory>

// Small pieces shared by the bitmap, sound, button, display-list, filter and control
// tag classes.
namespace media_helpers {

using Model::Clean;
using Model::CopyOrNull;
using Model::ReadFlag;
using Model::ReadRest;

// A flag byte is written as set only when it holds exactly 1.
inline unsigned long Bit(std::uint8_t flag) { return flag == 1 ? 1u : 0u; }

// Writes an unsigned bit field (most significant bit first, so not for little-endian
// integers); a value that does not fit fails the write (0x8019 from `owner`) instead
// of being cut.
inline bool WriteField(const CSWFObject* owner, CSWFStream* s, std::uint64_t value, unsigned char bits)
{
    return Model::WriteUnsigned(owner, s, value, bits, "value");
}

} // namespace media_helpers
