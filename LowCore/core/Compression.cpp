#include "LowCore/core/Compression.h"

#include "LowCore/core/Limits.h"
#include "LowCore/core/SWFStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <zlib.h>

InflateBuffer::~InflateBuffer()
{
    std::free(data);
}

bool InflateBuffer::Reserve(std::uint64_t n)
{
    if (n <= capacity)
        return true;
    auto* p = static_cast<std::uint8_t*>(std::realloc(data, static_cast<size_t>(n)));
    if (p == nullptr)
        return false;
    data = p;
    capacity = n;
    return true;
}

bool InflateBuffer::Append(const std::uint8_t* p, std::uint64_t n)
{
    if (n == 0)
        return true;
    if (!Reserve(size + n))
        return false;
    std::memcpy(data + size, p, static_cast<size_t>(n));
    size += n;
    return true;
}

std::uint8_t* InflateBuffer::Release()
{
    std::uint8_t* p = data;
    data = nullptr;
    size = capacity = 0;
    return p;
}

namespace {

// The input, handed to zlib in pieces its 32-bit counts can hold.
struct ChunkedInput {
    const std::uint8_t* next;
    std::uint64_t left;

    void Feed(z_stream& z)
    {
        if (z.avail_in != 0 || left == 0)
            return;
        const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(left, 1u << 30));
        z.next_in = const_cast<Bytef*>(next);
        z.avail_in = chunk;
        next += chunk;
        left -= chunk;
    }
    bool Exhausted(const z_stream& z) const { return z.avail_in == 0 && left == 0; }
};

// One call of inflate, and how it ends the data: Z_OK for a whole stream, an error
// status, or nothing while the data goes on. Inflating stops at the end of each block
// (Z_BLOCK), so that the end of the last one is seen: data that stops or fails after
// it lacks only its check, or holds a wrong one, and every byte of it inflated. Data
// that stops before it may still have given every byte its reader needs.
std::optional<int> Step(z_stream& z, const ChunkedInput& input, bool& lastBlockEnded)
{
    const int status = inflate(&z, Z_BLOCK);
    // 64: in the last block; 128: stopped right after a block's end.
    if ((z.data_type & 192) == 192)
        lastBlockEnded = true;
    if (status == Z_STREAM_END)
        return Z_OK;
    if (status == Z_BUF_ERROR && input.Exhausted(z))
        // The input ended before the stream did.
        return lastBlockEnded ? kInflateCheckMissing : kInflateEndsEarly;
    if (status == Z_DATA_ERROR && lastBlockEnded)
        return kInflateCheckWrong;
    if (status != Z_OK && status != Z_BUF_ERROR)
        return status;
    return std::nullopt;
}

// The output is full to the cap: the data is over it only when the stream yields one
// more byte. Its end there means it fits; data that is no deflate stream (even with
// a cap of nothing) is damage, never "too large".
int ProbeBeyondCap(z_stream& z, ChunkedInput& input, bool& lastBlockEnded)
{
    std::uint8_t probe = 0;
    for (;;) {
        input.Feed(z);
        z.next_out = &probe;
        z.avail_out = 1;
        const std::optional<int> end = Step(z, input, lastBlockEnded);
        if (z.avail_out == 0)
            return kInflateOverCap;
        if (end)
            return *end;
    }
}

} // namespace

int my_uncompress(InflateBuffer& out, const std::uint8_t* src, std::uint64_t srcLen,
                  std::uint64_t expected, std::uint64_t cap)
{
    z_stream z{};
    int status = inflateInit(&z);
    if (status != Z_OK)
        return status;
    const std::uint64_t base = out.size;
    // The expected size is a hint only, taken from the input and possibly crafted: the
    // first buffer is no larger than a few times the compressed bytes, and grows in
    // steps as the data needs.
    const std::uint64_t bySource = srcLen > (cap >> 3) ? cap : srcLen << 3;
    const std::uint64_t first = std::min({expected, bySource, cap, std::uint64_t{64} << 20});
    if (!out.Reserve(base + std::min(std::max<std::uint64_t>(first, 4096), cap))) {
        inflateEnd(&z);
        return Z_MEM_ERROR;
    }
    ChunkedInput input{src, srcLen};
    bool lastBlockEnded = false;
    for (;;) {
        input.Feed(z);
        if (out.size == out.capacity) {
            const std::uint64_t produced = out.size - base;
            if (produced >= cap) {
                status = ProbeBeyondCap(z, input, lastBlockEnded);
                break;
            }
            const std::uint64_t grow = std::min<std::uint64_t>(cap - produced, std::max<std::uint64_t>(produced, 4096));
            if (!out.Reserve(out.capacity + grow)) {
                status = Z_MEM_ERROR;
                break;
            }
        }
        z.next_out = out.data + out.size;
        const auto room = static_cast<uInt>(std::min<std::uint64_t>(out.capacity - out.size, 1u << 30));
        z.avail_out = room;
        const std::optional<int> end = Step(z, input, lastBlockEnded);
        out.size += room - z.avail_out;
        if (end) {
            status = *end;
            break;
        }
    }
    inflateEnd(&z);
    return status;
}

std::string OverCapReason(std::uint64_t cap)
{
    return "it inflates to more than " + std::to_string(cap >> 20) + " MiB, the most allowed";
}

bool DeCompress(CSWFStream* s, long n, unsigned long expected, bool allowPartial, std::string* refusal, bool* cut,
                InflateDamage* damage)
{
    if (damage)
        *damage = InflateDamage::None;
    // A view comes to own the new buffer; the bytes it viewed are left as they are.
    if (s == nullptr || n < 0)
        return false;
    const std::uint64_t position = s->GetPosition();
    const std::uint64_t rest = s->GetSize() - position;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), rest);
    if (count == 0)
        return true;
    // The stream is rebuilt in a new buffer: the bytes before, the inflated bytes, the
    // bytes after. Only the compressed input and the new buffer are alive at once.
    InflateBuffer out;
    const std::uint8_t* data = s->GetData();
    if (!out.Append(data, position))
        return false;
    if (cut) {
        *cut = false;
        // A length stated above the cap is refused before a byte is inflated.
        if (expected > Limits::kMaxInflated) {
            if (refusal)
                *refusal = OverCapReason(Limits::kMaxInflated);
            return false;
        }
    }
    const int status = my_uncompress(out, data + position, count, expected, cut ? expected : Limits::kMaxInflated);
    if (status == kInflateOverCap && cut) {
        *cut = true;
    } else if (status == kInflateOverCap) {
        // Not damage: data this large is refused, and the caller can say so.
        if (refusal)
            *refusal = OverCapReason(Limits::kMaxInflated);
        return false;
    } else if (status != Z_OK) {
        if (out.size == position || status == Z_MEM_ERROR || !allowPartial)
            return false;
        // Data that stops once it has given every byte expected lacks no more than the
        // end of its last block and its check: a player uses every byte of it.
        const bool allOut = status == kInflateEndsEarly && out.size - position >= expected;
        const InflateDamage kind = status == kInflateCheckMissing || allOut ? InflateDamage::CheckMissing
                                   : status == kInflateCheckWrong           ? InflateDamage::CheckWrong
                                                                            : InflateDamage::Data;
        if (damage)
            *damage = kind;
        // A check that is only missing loses nothing: the slighter report.
        if (s->m_Sink && kind == InflateDamage::CheckMissing)
            s->m_Sink->SendCode(s, kBadCompressed, 0, 2, "%s", kCheckMissingReport);
        else if (s->m_Sink)
            s->m_Sink->SendCode(s, kBadCompressed, 0, 3, nullptr);
    }
    if (!out.Append(data + position + count, rest - count))
        return false;
    const std::uint64_t size = out.size, capacity = out.capacity;
    s->Adopt(out.Release(), size, capacity, position);
    return true;
}

bool Compress(CSWFStream* s, long n)
{
    if (s == nullptr || n < 0 || s->IsView())
        return false;
    const std::uint64_t position = s->GetPosition();
    const std::uint64_t rest = s->GetSize() - position;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), rest);
    if (count == 0)
        return true;
    // Deflated into a new buffer that grows as needed, so that a large movie is not
    // held three times over while it is compressed.
    InflateBuffer out;
    const std::uint8_t* data = s->GetData();
    if (!out.Append(data, position) || !out.Reserve(position + count / 4 + 4096))
        return false;
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return false;
    ChunkedInput input{data + position, count};
    int status = Z_OK;
    while (status == Z_OK) {
        input.Feed(z);
        if (out.size == out.capacity && !out.Reserve(out.capacity + out.capacity / 2 + 4096)) {
            status = Z_MEM_ERROR;
            break;
        }
        z.next_out = out.data + out.size;
        const auto room = static_cast<uInt>(std::min<std::uint64_t>(out.capacity - out.size, 1u << 30));
        z.avail_out = room;
        status = deflate(&z, input.left == 0 ? Z_FINISH : Z_NO_FLUSH);
        out.size += room - z.avail_out;
        if (status == Z_BUF_ERROR)
            status = Z_OK;   // no progress possible until there is more room
    }
    deflateEnd(&z);
    if (status != Z_STREAM_END || !out.Append(data + position + count, rest - count))
        return false;
    const std::uint64_t size = out.size, capacity = out.capacity;
    s->Adopt(out.Release(), size, capacity, position);
    return true;
}
