#pragma once

// Helpers for the tests of the tags (bitmaps, sounds, video, buttons, sprites, the
// display list, filters, control and text tags): one tag read from a small movie and
// written back.

#include "LowCore/movie/SWF.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "testing/helpers/SwfTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace media_test {

using testing_support::Bytes;
using testing_support::ReadMovie;

// A movie of `version` holding one tag record, read with a collecting sink.
inline std::unique_ptr<ReadMovie> ReadTag(std::uint8_t version, std::uint16_t code, const Bytes& body)
{
    return std::make_unique<ReadMovie>(testing_support::MakeMovie(version, {{code, body}}, 0));
}

// The first tag of a movie read by ReadTag, as its class.
template <class T>
T* FirstTag(ReadMovie& movie)
{
    EXPECT_TRUE(movie.ok) << movie.Reports();
    if (movie.swf->m_Tags->GetSize() == 0)
        return nullptr;
    return static_cast<T*>(movie.swf->m_Tags->GetTag(0));
}

// The body of the first tag with `code` once the movie is written again.
inline Bytes WrittenBody(ReadMovie& movie, std::uint16_t code)
{
    bool ok = false;
    const Bytes written = testing_support::WriteMovie(*movie.swf, &ok, &movie.sink);
    EXPECT_TRUE(ok) << movie.Reports();
    return testing_support::TagBody(written, code);
}

// What one object writes into a fresh stream; `ok` gets the write's result.
inline Bytes Written(CSWFObject& object, bool* ok = nullptr)
{
    CSWFStream s;
    const bool written = object.WriteSWF(&s);
    if (ok)
        *ok = written;
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

// Reads one object from `bytes`; the result of its read, and in `rest` the bytes
// it left (negative when it ran short).
inline bool ReadFrom(CSWFObject& object, const Bytes& bytes, long* rest = nullptr)
{
    CSWFStream s;
    s.WriteBuf(bytes.data(), static_cast<unsigned long>(bytes.size()));
    s.SetPosition(0);
    const bool ok = object.ReadSWF(&s);
    if (rest)
        *rest = s.GetDataRest();
    return ok;
}

// A document with a collecting sink, for items made outside a movie.
struct Document {
    CCollectingSink sink;
    CSWF swf{nullptr, 255};
    explicit Document(std::uint8_t version = 8)
    {
        swf.m_Sink = &sink;
        swf.m_Header->m_Version = version;
    }
};

// One entry of a table of tag bodies: read in a movie of `version`, checked field by
// field, then written back (and copied) to `written`, or to the body itself; when
// `described` is given, the describer's text of the tag.
struct TagVector {
    const char* name;
    std::uint8_t version;
    std::uint16_t code;
    Bytes body;
    std::function<void(CTag*)> check;
    Bytes written = {};
    const char* described = nullptr;
};

// The tag reads typed and quietly, keeps no original body, passes its check, and both
// the tag and a copy of it write the expected body and answer the same character id;
// when that body is the one read, the copy and the tag read back from it describe as
// the tag does.
inline void ExpectTagVector(const TagVector& v)
{
    SCOPED_TRACE(v.name);
    auto movie = ReadTag(v.version, v.code, v.body);
    CTag* tag = FirstTag<CTag>(*movie);
    ASSERT_NE(tag, nullptr);
    EXPECT_NE(tag->GetClassID(), ID_CUnKnownTag);
    EXPECT_FALSE(tag->HasOriginalBody()) << movie->Reports();
    EXPECT_EQ(movie->sink.MaxLevel(), 0) << movie->Reports();
    v.check(tag);
    const std::string described = DescribeObject(tag);
    if (v.described) {
        EXPECT_EQ(described, v.described);
    }
    const Bytes& expected = v.written.empty() ? v.body : v.written;
    EXPECT_EQ(WrittenBody(*movie, v.code), expected);
    auto copy = tag->Copy<CTag>(movie->swf.get(), tag->GetItemStyle());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Written(*copy), expected);
    EXPECT_EQ(copy->GetCharacterId(), tag->GetCharacterId());
    // A body the writer puts in its usual form reads back into that form.
    if (!v.written.empty())
        return;
    EXPECT_EQ(DescribeObject(copy.get()), described);
    auto again = ReadTag(v.version, v.code, expected);
    CTag* reread = FirstTag<CTag>(*again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(DescribeObject(reread), described);
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace media_test
