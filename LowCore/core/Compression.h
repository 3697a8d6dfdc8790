#pragma once

#include <cstdint>
#include <string>

class CSWFStream;

// How zlib data that did not inflate cleanly is damaged: every byte inflated and only
// the check at its end is missing (or cut short, with the end of the deflate data
// before it) or wrong, or the deflate data itself is damaged, so that what it inflates
// to may end early.
enum class InflateDamage : std::uint8_t { None, CheckMissing, CheckWrong, Data };

// The text of the report on zlib data that lacks only its check.
inline constexpr char kCheckMissingReport[] = "its zlib check is missing; every byte of it inflates";

// Inflates in place the `n` bytes at the stream's position (fewer when fewer remain); a
// view comes to own the result.
// `expected` is the length the data should inflate to: a hint for the first buffer, and
// what data that stops before its end must have given to lack only that end and its
// check; the output may not exceed the cap.
// A damaged body is kept as far as it inflates (0x8003) unless `allowPartial` is
// false, when only a clean inflation counts. The stream's position is left where the
// inflated bytes start. Data that would inflate past the cap fails, with the reason in
// `refusal` when given.
// With `cut` given, `expected` is the length the data states for itself: a length
// above the cap fails before anything is inflated, and inflating stops at that
// length, `cut` telling whether more would have followed.
// `damage` tells how data that inflated with damage is damaged.
bool DeCompress(CSWFStream* s, long n, unsigned long expected, bool allowPartial = true, std::string* refusal = nullptr,
                bool* cut = nullptr, InflateDamage* damage = nullptr);
// Deflates in place, zlib level 9, the `n` bytes at the position.
bool Compress(CSWFStream* s, long n);

// A growable buffer from std::malloc, so that a stream can take it over.
struct InflateBuffer {
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t capacity = 0;

    InflateBuffer() = default;
    InflateBuffer(const InflateBuffer&) = delete;
    InflateBuffer& operator=(const InflateBuffer&) = delete;
    ~InflateBuffer();
    bool Reserve(std::uint64_t n);
    bool Append(const std::uint8_t* p, std::uint64_t n);
    std::uint8_t* Release();
};

// The inflater behind DeCompress: a zlib status, kInflateOverCap, one of the two
// statuses of data whose every byte inflated but whose check is missing or wrong, or
// kInflateEndsEarly for data that stops before its last block ends (whether what came
// out is all its reader needs, the reader knows); the inflated bytes are appended to
// `out`, which may not grow beyond `cap` bytes of output.
inline constexpr int kInflateOverCap = 100;
inline constexpr int kInflateCheckMissing = 101;
inline constexpr int kInflateCheckWrong = 102;
inline constexpr int kInflateEndsEarly = 103;
int my_uncompress(InflateBuffer& out, const std::uint8_t* src, std::uint64_t srcLen,
                  std::uint64_t expected, std::uint64_t cap);
