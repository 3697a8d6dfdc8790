/*
 * Picks the singular or plural words by whether a count is exactly one, and puts the decimal count
 * before them.
 */
#include "LowCoreBase/base/Counted.h"

namespace Str {

const char* Agreeing(std::uint64_t count, const char* one, const char* many)
{
    // Zero takes the plural: Agreeing(0, "byte", "bytes") gives "bytes".
    return count == 1 ? one : many;
}

std::string Counted(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + Agreeing(count, one, many);
}

} // namespace Str
