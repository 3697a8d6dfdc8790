#include "media/codecs/Mp3Decoder.h"

#include "media/codecs/Limits.h"

#include <mpg123.h>

#include <algorithm>
#include <memory>

namespace mpglib {

namespace {

constexpr std::size_t kChunk = 65536;
constexpr unsigned long kFeed = 65536;

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

Handle OpenDecoder()
{
    // A no-op since mpg123 1.27 (its set-up happens at load), kept for older builds.
    mpg123_init();
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every frame is decoded as it stands: no gapless trimming of encoder delay.
    mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    // Signed 16-bit output at the stream's own rate and channel count.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK)
        return nullptr;
    return handle;
}

} // namespace

bool decode(const void* data, unsigned long size, const std::function<bool(const char*, std::size_t)>& take)
{
    if (data == nullptr || size == 0)
        return false;
    Handle handle = OpenDecoder();
    if (!handle)
        return false;
    const auto* input = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> piece(kChunk);
    std::size_t total = 0;
    // The decoder copies what it is fed: a piece at a time keeps that copy small.
    unsigned long fed = 0;
    const unsigned char* next = nullptr;
    std::size_t nextSize = 0;
    for (;;) {
        if (total + kChunk > Media::kMaxPcmBytes)
            return false;
        std::size_t done = 0;
        const int result = mpg123_decode(handle.get(), next, nextSize, piece.data(), kChunk, &done);
        next = nullptr;
        nextSize = 0;
        total += done;
        if (done > 0 && !take(reinterpret_cast<const char*>(piece.data()), done))
            return false;
        if (result == MPG123_NEED_MORE && fed < size) {
            next = input + fed;
            nextSize = std::min<unsigned long>(kFeed, size - fed);
            fed += nextSize;
            continue;
        }
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return false;
    }
    return total > 0;
}

bool decode(const void* data, unsigned long size, std::vector<char>& out)
{
    out.clear();
    const bool decoded = decode(data, size, [&out](const char* piece, std::size_t bytes) {
        out.insert(out.end(), piece, piece + bytes);
        return true;
    });
    if (!decoded)
        out.clear();
    return decoded;
}

} // namespace mpglib
