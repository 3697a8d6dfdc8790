#pragma once

#include <vector>

namespace mpglib {

// Decodes a whole buffer of MPEG audio frames into 16-bit signed PCM at the stream's
// own rate and channel count, interleaved, in host byte order. False, with `out`
// empty, when the decoder refuses the data, produces nothing from it, or would
// produce more than a sound may hold.
bool decode(const void* data, unsigned long size, std::vector<char>& out);

} // namespace mpglib
