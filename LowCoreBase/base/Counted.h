#pragma once

#include <cstdint>
#include <string>

// Counts in messages, with the words that follow them agreeing in number.
namespace Str {

// Counted(1, "byte is", "bytes are") gives "1 byte is", Counted(3, ...) "3 bytes are".
std::string Counted(std::uint64_t count, const char* one, const char* many);
// The words alone, for those that the count's words do not reach ("1 byte its header
// announces is missing").
const char* Agreeing(std::uint64_t count, const char* one, const char* many);

} // namespace Str
