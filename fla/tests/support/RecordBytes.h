#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fla_testing {

using Bytes = std::vector<std::uint8_t>;

// "FF 00 1a" and the like; spaces are ignored.
Bytes Hex(const std::string& text);
std::string HexText(const Bytes& bytes);

// The bytes one record writes at a save version, with a fresh reference map.
Bytes RecordBytes(const Fla::CObject& record, Fla::CStream::Version version);
// The same through the tagged form.
Bytes TaggedBytes(const Fla::CMfcObject& record, Fla::CStream::Version version);

// Joins pieces of expected bytes.
Bytes Join(std::initializer_list<Bytes> pieces);

// Where `needle` first occurs in `haystack`, or npos.
std::size_t Find(const Bytes& haystack, const Bytes& needle, std::size_t from = 0);

} // namespace fla_testing
