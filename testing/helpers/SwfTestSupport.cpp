/*
 * Reads, writes and hand-builds SWF movies for tests. ReadMovie loads bytes into a CSWF through
 * LoadMovie and keeps the reports in its sink. WriteMovie serializes a document back into bytes,
 * and RoundTripsIdempotently chains these as read, write, read, write. MakeMovie, Compressed,
 * CompressedWithTail and WithEndAfter build or alter raw movie bytes without the object model.
 * TagBody walks top-level tag records by hand once the movie has loaded.
 */
#include "testing/helpers/SwfTestSupport.h"

#include "testing/helpers/TestSupport.h"

#include <zlib.h>

namespace testing_support {

ReadMovie::ReadMovie(const Bytes& bytes, bool decodeActions)
    : swf(std::make_unique<CSWF>(nullptr, kAnyStyle, decodeActions))
{
    // Only LoadResult::Loaded sets ok; any other result leaves it false, with the reasons in sink.
    ok = LoadMovie(*swf, bytes.data(), bytes.size(), &sink) == LoadResult::Loaded;
}

std::string ReadMovie::Reports() const
{
    std::string s;
    for (const auto& r : sink.Reports())
        s += CCollectingSink::Describe(r) + "\n";
    return s;
}

Bytes WriteMovie(CSWF& swf, bool* ok, CCollectingSink* sink)
{
    CSWFStream out;
    // With the caller's sink, write reports land beside the read reports, so Reports() shows both.
    out.m_Sink = sink;
    const bool written = swf.WriteSWF(&out);
    if (ok)
        *ok = written;
    // The stream's bytes are returned whether or not the write succeeded.
    return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

bool RoundTripsIdempotently(const Bytes& movie, std::string& why, Bytes* firstWrite)
{
    ReadMovie first(movie);
    if (!first.ok) {
        why = "the movie does not read:\n" + first.Reports();
        return false;
    }
    bool ok = false;
    const Bytes once = WriteMovie(*first.swf, &ok, &first.sink);
    if (!ok) {
        why = "the first write failed:\n" + first.Reports();
        return false;
    }
    if (firstWrite)
        *firstWrite = once;
    ReadMovie second(once);
    if (!second.ok) {
        why = "the written movie does not read:\n" + second.Reports();
        return false;
    }
    const Bytes twice = WriteMovie(*second.swf, &ok, &second.sink);
    if (!ok) {
        why = "the second write failed:\n" + second.Reports();
        return false;
    }
    // The second write is compared to the first, not to the input, so a first write that reshapes
    // the movie passes; only a change after that fails.
    if (once != twice) {
        size_t at = 0;
        // Stops at the first differing byte or at the shorter length: 100 and 104 bytes equal over
        // the first 100 report byte 100.
        while (at < once.size() && at < twice.size() && once[at] == twice[at])
            ++at;
        why = "the second write differs from the first at byte " + std::to_string(at) + " (sizes "
            + std::to_string(once.size()) + " and " + std::to_string(twice.size()) + ")";
        return false;
    }
    return true;
}

Bytes MakeMovie(std::uint8_t version, const std::vector<TagRecord>& tags, std::uint16_t frameCount)
{
    // A 0-width rectangle (one byte), rate 12, the frame count.
    Bytes m = {'F', 'W', 'S', version, 0, 0, 0, 0, 0x00, 0x00, 0x0C,
               static_cast<std::uint8_t>(frameCount), static_cast<std::uint8_t>(frameCount >> 8)};
    // Appends the low 16 bits of v, low byte first.
    auto put16 = [&m](std::uint32_t v) { m.push_back(static_cast<std::uint8_t>(v)); m.push_back(static_cast<std::uint8_t>(v >> 8)); };
    for (const auto& t : tags) {
        // A short header keeps the length in its low 6 bits, and 0x3F there means a 32-bit length
        // follows. Code 9 with 3 bytes gives 9<<6|3 = 0x0243, written 43 02.
        if (t.forceLong || t.body.size() > 62) {
            put16(static_cast<std::uint32_t>(t.code << 6) | 0x3F);
            put16(static_cast<std::uint32_t>(t.body.size()));
            put16(static_cast<std::uint32_t>(t.body.size() >> 16));
        } else {
            put16(static_cast<std::uint32_t>(t.code << 6) | static_cast<std::uint32_t>(t.body.size()));
        }
        m.insert(m.end(), t.body.begin(), t.body.end());
    }
    put16(0);
    // The header's length counts the whole file, header included, and goes into bytes 4 to 7 low
    // byte first.
    const auto length = static_cast<std::uint32_t>(m.size());
    for (int i = 0; i < 4; ++i)
        m[static_cast<size_t>(4 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return m;
}

// The body is compressed straight into place after the header. Inserting it after a
// copy of the header instead draws a false -Warray-bounds from g++ 12 inside
// std::vector, about elements past the header's end that the insertion would move:
// there are none.
Bytes Compressed(const Bytes& plainMovie)
{
    // The first 8 bytes (signature, version, length) stay plain, and the length keeps the
    // uncompressed size; only the rest is deflated.
    const auto plainSize = static_cast<uLong>(plainMovie.size() - 8);
    uLongf size = compressBound(plainSize);
    Bytes m(plainMovie.begin(), plainMovie.begin() + 8);
    m.resize(8 + size);
    m[0] = 'C';
    compress2(m.data() + 8, &size, plainMovie.data() + 8, plainSize, 6);
    m.resize(8 + size);
    return m;
}

Bytes CompressedWithTail(const Bytes& plainMovie, std::size_t extra)
{
    Bytes longer = plainMovie;
    // The zero bytes are deflated with the body, while the copied header length still counts only
    // the original.
    longer.resize(longer.size() + extra);
    return Compressed(longer);
}

Bytes WithEndAfter(const Bytes& movie, int tags)
{
    if (movie.size() < 9 || movie[0] != 'F')
        return {};
    // The rectangle's first 5 bits give a field width n, and four n-bit fields follow. For
    // MakeMovie's empty rectangle, n is 0, so this is 5 bits, one byte.
    const std::size_t rectBits = 5 + 4 * static_cast<std::size_t>(movie[8] >> 3);
    // Skips the 8-byte head, the rectangle and 4 bytes of rate and frame count; for MakeMovie
    // output this is byte 13.
    std::size_t at = 8 + (rectBits + 7) / 8 + 4;
    for (int i = 0; i < tags && at + 2 <= movie.size(); ++i) {
        std::uint32_t length = movie[at] & 0x3F;
        at += 2;
        if (length == 0x3F && at + 4 <= movie.size()) {
            length = movie[at] | (movie[at + 1] << 8) | (movie[at + 2] << 16) | (std::uint32_t{movie[at + 3]} << 24);
            at += 4;
        }
        at += length;
    }
    // Too few tags or a cut list leave at past the end, and the result is empty.
    if (at + 2 > movie.size())
        return {};
    Bytes cut = movie;
    cut[at] = cut[at + 1] = 0;
    return cut;
}

Bytes TagBody(const Bytes& movie, std::uint16_t code)
{
    ReadMovie read(movie);
    if (!read.ok)
        return {};
    CSWFStream s;
    s.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
    s.SetPosition(0);
    CHeaderItem header(nullptr, kAnyStyle);
    if (!header.ReadSWF(&s))
        return {};
    s.GetU16();
    CSWFStream body;
    std::uint16_t c = 0;
    bool isLong = false;
    while (s.GetNexTag(&c, &isLong, &body)) {
        // The first matching record wins. Code 0 ends the walk, so sprites' inner tags are never
        // searched; no match gives an empty result.
        if (c == code)
            return Bytes(body.GetData(), body.GetData() + body.GetSize());
        if (c == 0)
            break;
    }
    return {};
}

std::vector<std::filesystem::path> CorpusMovies()
{
    std::vector<std::filesystem::path> all;
    for (const char* folder : {"swf-tags", "avm1-samples", "ruffle-avm1"}) {
        auto files = CorpusFiles(folder, ".swf");
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

} // namespace testing_support
