#pragma once

#include <cstdint>

namespace platform {

// Seconds since 1970 for every timestamp the program writes into its outputs.
// SOURCE_DATE_EPOCH, when set to a whole number, fixes it so that the same input
// gives the same bytes.
std::int64_t NowSeconds();

} // namespace platform
