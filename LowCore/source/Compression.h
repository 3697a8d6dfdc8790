#pragma once

#include <cstdint>
#include <vector>

class CSWFStream;

// Inflates in place the `n` bytes at the stream's position (fewer when fewer remain).
// `expected` is only a hint for the first buffer; the output may not exceed the cap.
// A damaged body is kept as far as it inflates (0x8003) unless `allowPartial` is
// false, when only a clean inflation counts. The stream's position is left where the
// inflated bytes start.
bool DeCompress(CSWFStream* s, long n, unsigned long expected, bool allowPartial = true);
// Deflates in place, zlib level 9, the `n` bytes at the position.
bool Compress(CSWFStream* s, long n);

// The inflater behind DeCompress: a zlib status, the output in `out`.
int my_uncompress(std::vector<std::uint8_t>& out, const std::uint8_t* src, std::uint64_t srcLen,
                  std::uint64_t expected, std::uint64_t cap);
