#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace mpglib {

// Decodes as below, handing the PCM to `take` a piece at a time as it is made, so that
// a long sound is never held whole. False when the decoder refuses the data, produces
// nothing from it, would produce more than a sound may hold, or `take` answers false;
// the pieces handed over until then stand.
bool decode(const void* data, unsigned long size, const std::function<bool(const char*, std::size_t)>& take);

// Decodes a whole buffer of MPEG audio frames into 16-bit signed PCM at the stream's
// own rate and channel count, interleaved, in host byte order. False, with `out`
// empty, when the decoder refuses the data, produces nothing from it, or would
// produce more than a sound may hold.
bool decode(const void* data, unsigned long size, std::vector<char>& out);

} // namespace mpglib
