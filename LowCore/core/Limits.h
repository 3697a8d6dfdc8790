#pragma once

#include <cstdint>

// Caps that keep a crafted movie from exhausting the machine. Going over one fails
// the item concerned with a diagnostic; the job goes on.
namespace Limits {
// Inflated data per movie or per compressed item.
constexpr std::uint64_t kMaxInflated = 256ull * 1024 * 1024;
// Pixels of one bitmap.
constexpr std::uint64_t kMaxBitmapPixels = 1ull << 26;
// Nested sprites and buttons.
constexpr int kMaxNesting = 64;
} // namespace Limits
