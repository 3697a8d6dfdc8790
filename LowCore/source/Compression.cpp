/*
 * Inflates or deflates a run of bytes inside a CSWFStream, in place. my_uncompress drives zlib
 * over an output vector that grows as needed, up to a cap. DeCompress and Compress first clamp the
 * run to the bytes left after the position. They then build the new bytes, call Insert with the
 * difference between the new and old sizes, write the result from the run's start and rewind to
 * that start.
 */
#include "Compression.h"

#include "Limits.h"
#include "SWFStream.h"

#include <algorithm>
#include <zlib.h>

int my_uncompress(std::vector<std::uint8_t>& out, const std::uint8_t* src, std::uint64_t srcLen,
                  std::uint64_t expected, std::uint64_t cap)
{
    out.clear();
    z_stream z{};
    int status = inflateInit(&z);
    if (status != Z_OK)
        return status;
    // The expected size is a hint only: the buffer grows in chunks as the data needs.
    out.resize(static_cast<size_t>(std::clamp<std::uint64_t>(expected, 4096, std::min<std::uint64_t>(cap, 64u << 20))));
    std::uint64_t inLeft = srcLen;
    const std::uint8_t* in = src;
    size_t produced = 0;
    for (;;) {
        // zlib counts input in uInt, so the source is fed in slices of at most 1 GiB, and a new
        // slice only once the last one is used up.
        if (z.avail_in == 0 && inLeft > 0) {
            const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(inLeft, 1u << 30));
            z.next_in = const_cast<Bytef*>(in);
            z.avail_in = chunk;
            in += chunk;
            inLeft -= chunk;
        }
        // A full buffer doubles, but never past `cap`; reaching the cap ends with Z_MEM_ERROR,
        // which DeCompress refuses even when partial output is allowed.
        if (produced == out.size()) {
            if (out.size() >= cap) {
                status = Z_MEM_ERROR;
                break;
            }
            out.resize(static_cast<size_t>(std::min<std::uint64_t>(cap, out.size() * 2)));
        }
        z.next_out = out.data() + produced;
        const auto room = static_cast<uInt>(std::min<std::uint64_t>(out.size() - produced, 1u << 30));
        z.avail_out = room;
        status = inflate(&z, Z_NO_FLUSH);
        // The bytes inflate wrote this round are those it took from `room`.
        produced += room - z.avail_out;
        if (status == Z_STREAM_END) {
            status = Z_OK;
            break;
        }
        // Z_BUF_ERROR with input still waiting only means no progress this round, so the loop goes
        // on.
        if (status == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) {
            // The input ended before the stream did.
            status = Z_DATA_ERROR;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
    }
    inflateEnd(&z);
    // The output is trimmed to what was produced, so a failed inflation still hands back the bytes
    // that came out before the failure.
    out.resize(produced);
    return status;
}

bool DeCompress(CSWFStream* s, long n, unsigned long expected, bool allowPartial)
{
    if (s == nullptr || n < 0)
        return false;
    const std::uint64_t rest = s->GetSize() - s->GetPosition();
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), rest);
    if (count == 0)
        return true;
    std::vector<std::uint8_t> out;
    const int status = my_uncompress(out, s->GetData() + s->GetPosition(), count, expected, Limits::kMaxInflated);
    if (status != Z_OK) {
        // Without any output, over the cap, or without `allowPartial`, a failure leaves the stream
        // untouched; otherwise the partial output is kept and kBadCompressed is sent.
        if (out.empty() || status == Z_MEM_ERROR || !allowPartial)
            return false;
        if (s->m_Sink)
            s->m_Sink->SendCode(s, kBadCompressed, 0, 3, nullptr);
    }
    const unsigned long start = s->GetPosition();
    // The size change passed to Insert: 100 compressed bytes that inflate to 400 give 300.
    const long growth = static_cast<long>(out.size()) - static_cast<long>(count);
    if (!s->Insert(growth))
        return false;
    const bool ok = s->WriteBuf(out.data(), static_cast<unsigned long>(out.size()));
    s->SetPosition(start);
    return ok;
}

bool Compress(CSWFStream* s, long n)
{
    if (s == nullptr || n < 0)
        return false;
    const std::uint64_t rest = s->GetSize() - s->GetPosition();
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), rest);
    if (count == 0)
        return true;
    // compressBound gives zlib's worst-case size, so compress2 cannot run out of room; it then
    // sets outLen to the length it actually wrote.
    uLongf outLen = compressBound(static_cast<uLong>(count));
    std::vector<std::uint8_t> out(outLen);
    if (compress2(out.data(), &outLen, s->GetData() + s->GetPosition(), static_cast<uLong>(count), 9) != Z_OK)
        return false;
    const unsigned long start = s->GetPosition();
    if (!s->Insert(static_cast<long>(outLen) - static_cast<long>(count)))
        return false;
    const bool ok = s->WriteBuf(out.data(), outLen);
    s->SetPosition(start);
    return ok;
}
