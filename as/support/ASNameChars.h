#pragma once

#include <cstdint>

namespace AS {

// What a character beyond ASCII may be in a name that source writes bare: one that
// starts a name, one that may only follow the first, or none. ECMAScript names are made
// of the Unicode identifier characters, and a reader of its third edition takes those
// of the Basic Multilingual Plane only.
enum class NameChar : std::uint8_t { None, Follows, Starts };
NameChar NameCharOf(char32_t c);

} // namespace AS
