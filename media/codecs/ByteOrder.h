/*
 * Reads and writes unsigned integers at byte pointers in a fixed byte order, assembling or
 * splitting them with shifts, so the host's own order never matters.
 */
#pragma once

#include <cstdint>

// Fixed byte orders of the media file formats, whatever the host's.
namespace Media::bytes {

inline std::uint16_t GetU16LE(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t GetU32LE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint32_t GetU24BE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}
// Builds on the 24-bit read: bytes 01 02 03 04 give 0x010203 << 8 | 0x04 = 0x01020304.
inline std::uint32_t GetU32BE(const std::uint8_t* p) { return GetU24BE(p) << 8 | p[3]; }

inline void PutU16LE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void PutU32LE(std::uint8_t* p, std::uint32_t v)
{
    // Low half first, then the high half two bytes on, which together make little-endian order.
    PutU16LE(p, v);
    PutU16LE(p + 2, v >> 16);
}

} // namespace Media::bytes
