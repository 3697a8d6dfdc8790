/*
 * Gives the current time in whole seconds, unless SOURCE_DATE_EPOCH holds a whole non-negative
 * number, which is returned instead.
 */
#include "platform/Clock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

std::int64_t NowSeconds()
{
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
        std::int64_t value = 0;
        const char* end = fixed + std::strlen(fixed);
        const auto r = std::from_chars(fixed, end, value);
        // A sign, trailing text or a value too large for 64 bits fails here and falls back to the
        // clock; "12a" stops before 'a'.
        if (r.ec == std::errc() && r.ptr == end && value >= 0)
            return value;
    }
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace platform
