#pragma once

#include "LowCore/core/Describe.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Helpers for the tests of shapes, styles, morphs, fonts and texts.
namespace vector_test {

using Bytes = std::vector<std::uint8_t>;

// A document with a collecting receiver, so that objects made under it report.
struct Doc {
    CCollectingSink sink;
    CSWF swf{nullptr, kAnyStyle, true};
    explicit Doc(std::uint8_t version = 8)
    {
        swf.m_Sink = &sink;
        swf.m_Header->m_Version = version;
    }
    CSWFObject* Parent() { return &swf; }
    // Reports of `code` at `level`.
    int Count(int code, int level) const
    {
        int n = 0;
        for (const auto& r : sink.Reports())
            n += r.code == code && r.level == level;
        return n;
    }
    bool HasText(const std::string& text) const
    {
        for (const auto& r : sink.Reports())
            if (r.text == text)
                return true;
        return false;
    }
};

inline Bytes Content(const CSWFStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// Writes an object into a fresh stream; `ok` tells whether the write succeeded.
inline Bytes Write(CSWFObject& object, bool* ok = nullptr)
{
    CSWFStream s;
    const bool written = object.WriteSWF(&s);
    if (ok)
        *ok = written;
    return Content(s);
}

struct ReadResult {
    bool ok = false;
    unsigned long position = 0;   // where the reader stopped
};

// Reads an object from `bytes`, as a tag body is read (a view of the bytes).
inline ReadResult Read(CSWFObject& object, const Bytes& bytes)
{
    CSWFStream s;
    s.Assign(bytes.data(), static_cast<unsigned long>(bytes.size()));
    ReadResult r;
    r.ok = object.ReadSWF(&s);
    r.position = s.GetPosition();
    return r;
}

// The object's fields as the dump shows them: equal dumps mean equal models.
inline std::string Dump(const CSWFObject& object) { return DescribeObject(&object); }

// One record vector: how to build the object, and its bytes. The write test builds
// the object and compares the bytes; the read test reads the bytes into a fresh
// object and compares its dump with the built one's.
template <class T>
struct RecordVector {
    const char* name;
    unsigned char style;
    std::function<void(T&)> build;
    Bytes bytes;
};

// Walks a table of vectors both ways; `make` creates a fresh object of the style.
template <class T, class Make>
void CheckBothWays(const std::vector<RecordVector<T>>& table, Make make)
{
    for (const auto& v : table) {
        SCOPED_TRACE(v.name);
        Doc doc;
        auto built = make(doc.Parent(), v.style);
        v.build(*built);
        bool ok = false;
        EXPECT_EQ(testing_support::HexBytes(Write(*built, &ok)), testing_support::HexBytes(v.bytes));
        EXPECT_TRUE(ok);
        auto read = make(doc.Parent(), v.style);
        const ReadResult r = Read(*read, v.bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.position, v.bytes.size());
        EXPECT_EQ(Dump(*read), Dump(*built));
    }
}

} // namespace vector_test
