/*
 * Tests the FLA stream writer: number and text encodings, clamping of out-of-range numbers,
 * escaped lengths, the shared class and object index map, count limits, short writes, stream
 * ownership and the container helpers. Each test writes through a CStream wrapped around a
 * CMemoryStream and compares the buffer with hex parsed by Hex. Written sets the version before
 * the callback runs, because several encodings, such as WriteText, change with it. Written also
 * checks that the writer did not fail. CProbe is a small MFC-style object with a one-byte body and
 * a swappable class, used to drive WriteObject and the container writers.
 */
#include "fla/Containers.h"
#include "fla/FlaStream.h"

#include "LowCoreBase/base/Stream.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using FlaStream = Fla::CStream;

namespace {

// Parses spaced hex text two digits at a time, skipping spaces. The loop stops when fewer than two
// characters remain, so a lone trailing digit is ignored. A pair must not straddle a space,
// because each pair is read from where the previous one ended.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// Runs write against a fresh writer at the given version and returns the bytes. If the writer
// fails, the failure message is reported, but the bytes are still returned.
Bytes Written(FlaStream::Version version, const std::function<void(FlaStream&)>& write)
{
    CMemoryStream memory;
    FlaStream out(&memory, false);
    out.SetVersion(version);
    write(out);
    EXPECT_FALSE(out.HasFailed()) << out.GetFailure();
    return memory.m_Buffer;
}

// Text of length ASCII letters, so its byte size is exactly length and its UTF-16 size exactly
// twice that.
std::string Text(std::size_t length)
{
    return std::string(length, 'a');
}

// A record with a class of its own whose body is one byte.
class CProbe : public Fla::CMfcObject {
public:
    // cls defaults to m_Class. Passing m_OtherClass lets a probe present a second class while
    // sharing this C++ type.
    explicit CProbe(std::uint8_t body = 0xAB, const Fla::CMfcClass* cls = &m_Class) : m_Body(body), m_Cls(cls) {}
    // The body is just m_Body, so each object's byte is easy to spot in the expected output.
    void Write(FlaStream& out) const override { out.WriteByte(m_Body); }
    const Fla::CMfcClass& GetClass() const override { return *m_Cls; }
    static const Fla::CMfcClass m_Class;
    static const Fla::CMfcClass m_OtherClass;

private:
    std::uint8_t m_Body;
    const Fla::CMfcClass* m_Cls;
};
// Schema 7 appears as 07 00 after the FF FF tag wherever a CProbe class record is written.
const Fla::CMfcClass CProbe::m_Class{"CProbe", 7};
const Fla::CMfcClass CProbe::m_OtherClass{"COther", 1};

} // namespace

TEST(FlaStream, NumberAndTextForms)
{
    using V = FlaStream::Version;
    struct Case {
        const char* what;
        V version;
        std::function<void(FlaStream&)> write;
        const char* bytes;
    };
    // Fixed-point forms scale by a power of two and are written little-endian: 16.16 1.0 is
    // 0x00010000, and 8.8 -0.5 is 0xFF80 (80 FF). 8.16 writes a zero byte and then the 8.8 value,
    // so 12.5 is 00 80 0C. Above 255.99609375 it gives FF FF FF, and negatives give zeros. Scaled
    // twips -10 is -2560, or 00 F6 FF FF.
    const Case cases[] = {
        {"word", V::Version1, [](FlaStream& o) { o.WriteWord(0x1234); }, "34 12"},
        {"long", V::Version1, [](FlaStream& o) { o.WriteLong(0x12345678); }, "78 56 34 12"},
        {"float", V::Version1, [](FlaStream& o) { o.WriteDoubleFloat(1.5); }, "00 00 C0 3F"},
        {"16.16 one", V::Version1, [](FlaStream& o) { o.WriteDouble16_16(1.0); }, "00 00 01 00"},
        {"16.16 minus one", V::Version1, [](FlaStream& o) { o.WriteDouble16_16(-1.0); }, "00 00 FF FF"},
        {"8.8 half", V::Version1, [](FlaStream& o) { o.WriteDouble8_8(0.5); }, "80 00"},
        {"8.8 minus half", V::Version1, [](FlaStream& o) { o.WriteDouble8_8(-0.5); }, "80 FF"},
        {"8.16 whole", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(12.0); }, "00 00 0C"},
        {"8.16 half", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(12.5); }, "00 80 0C"},
        {"8.16 quarter", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(12.25); }, "00 40 0C"},
        {"8.16 largest 8.8", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(255.99609375); }, "00 FF FF"},
        {"8.16 smallest 8.8", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(1.0 / 256); }, "00 01 00"},
        {"8.16 too large", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(300.0); }, "FF FF FF"},
        {"8.16 negative", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(-3.5); }, "00 00 00"},
        {"8.16 zero", V::Version1, [](FlaStream& o) { o.WriteDouble8_16(0.0); }, "00 00 00"},
        {"scaled twips", V::Version1, [](FlaStream& o) { o.WriteScaledTwips(-10); }, "00 F6 FF FF"},
        {"bytes", V::Version1, [](FlaStream& o) { o.WriteString("ab"); }, "61 62"},
        {"pascal", V::Version1, [](FlaStream& o) { o.WritePascalString("ab"); }, "02 61 62"},
        {"empty pascal", V::Version1, [](FlaStream& o) { o.WritePascalString(""); }, "00"},
        {"pascal in Windows-1252", V::Version1, [](FlaStream& o) { o.WritePascalString("\xC3\xA9\xE2\x82\xAC"); },
         "02 E9 80"},
        {"pascal, what 1252 lacks", V::Version1, [](FlaStream& o) { o.WritePascalString("\xE6\x97\xA5"); }, "01 3F"},
        {"wide pascal", V::Version2, [](FlaStream& o) { o.WriteWidePascalString("ab"); }, "FF FE FF 02 61 00 62 00"},
        {"empty wide pascal", V::Version2, [](FlaStream& o) { o.WriteWidePascalString(""); }, "FF FE FF 00"},
        {"wide pascal from wide text", V::Version2, [](FlaStream& o) { o.WriteWidePascalString(L"\u0101"); },
         "FF FE FF 01 01 01"},
        {"wide pascal holds UTF-16", V::Version2,
         [](FlaStream& o) { o.WriteWidePascalString("\xC3\xA9\xF0\x9F\x98\x80"); }, "FF FE FF 03 E9 00 3D D8 00 DE"},
        {"wide resource", V::Version2, [](FlaStream& o) { o.WriteWideResourceString(L"Page 0"); },
         "06 50 00 61 00 67 00 65 00 20 00 30 00"},
        {"utf-16 with length", V::Version2, [](FlaStream& o) { o.WriteUtf16String("ab"); }, "02 61 00 62 00"},
        {"utf-16 without length", V::Version2, [](FlaStream& o) { o.WriteWideString("ab"); }, "61 00 62 00"},
        {"actions", V::Version1, [](FlaStream& o) { o.WriteActionsString("ab"); }, "02 61 62"},
        {"wide actions", V::Version2, [](FlaStream& o) { o.WriteWideActionsString("ab"); }, "FF FE FF 02 61 00 62 00"},
        {"text in version 1", V::Version1, [](FlaStream& o) { o.WriteText("ab"); }, "02 61 62"},
        {"text in version 3", V::Version3, [](FlaStream& o) { o.WriteText("ab"); }, "FF FE FF 02 61 00 62 00"},
    };
    // In the text cases, Pascal strings convert UTF-8 to Windows-1252, and a character the code
    // page lacks becomes 3F. Wide forms start with FF FE FF and a length in UTF-16 units, so the
    // four-byte UTF-8 character counts as two units.
    for (const Case& c : cases)
        EXPECT_EQ(testing_support::HexBytes(Written(c.version, c.write)), testing_support::HexBytes(Hex(c.bytes)))
            << c.what;
}

TEST(FlaStream, LongTextsTakeTheEscapedLengths)
{
    // A byte up to 254; FF and a word below FFFE (which announces a wide text); FF FFFF
    // and a long beyond.
    struct Case {
        std::size_t length;
        const char* head;
    };
    // 70000 is 0x11170, so after FF FFFF its long is 70 11 01 00. 65534 and 65535 already take the
    // long form.
    const Case cases[] = {{254, "FE"},
                          {255, "FF FF 00"},
                          {65533, "FF FD FF"},
                          {65534, "FF FF FF FE FF 00 00"},
                          {65535, "FF FF FF FF FF 00 00"},
                          {70000, "FF FF FF 70 11 01 00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes head = Hex(c.head);
        for (bool wide : {false, true}) {
            const Bytes bytes = Written(wide ? FlaStream::Version2 : FlaStream::Version1, [&](FlaStream& o) {
                if (wide)
                    o.WriteWideActionsString(Text(c.length));
                else
                    o.WriteActionsString(Text(c.length));
            });
            // Wide forms put the FF FE FF marker before the escaped length. Their body doubles in
            // size because each letter takes two UTF-16 bytes.
            Bytes expected = wide ? Hex("FF FE FF") : Bytes();
            expected.insert(expected.end(), head.begin(), head.end());
            // ASSERT ends the test before the slice below could read past a short buffer.
            ASSERT_GE(bytes.size(), expected.size());
            EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(expected.size())), expected);
            EXPECT_EQ(bytes.size(), expected.size() + c.length * (wide ? 2 : 1));
        }
    }
    // The same escapes for every text form with a length.
    EXPECT_EQ(Written(FlaStream::Version1, [](FlaStream& o) { o.WritePascalString(Text(300)); })[0], 0xFF);
    // A 300-letter UTF-16 text also starts with FF.
    EXPECT_EQ(Written(FlaStream::Version2, [](FlaStream& o) { o.WriteUtf16String(Text(300)); })[0], 0xFF);
}

// Each of the eight calls is out of range and is counted once, and none of them fails the writer.
// 1e12 in 16.16 becomes 7FFFFFFF, and NaN gives zero bytes. 1 << 24 twips overflows 32 bits once
// scaled by 256. 1e300 as a float becomes FF FF 7F 7F, the largest finite single.
TEST(FlaStream, OutOfRangeNumbersAreClampedAndCounted)
{
    CMemoryStream memory;
    FlaStream out(&memory, false);
    out.WriteDouble16_16(1e12);
    out.WriteDouble16_16(std::nan(""));
    out.WriteDouble8_8(-1e12);
    out.WriteScaledTwips(std::int64_t{1} << 24);
    out.WriteScaledTwips(-(std::int64_t{1} << 24));
    out.WriteDoubleFloat(1e300);
    out.WriteDouble8_16(std::nan(""));
    out.WriteDouble8_16(256.0);
    EXPECT_EQ(out.GetClampedCount(), 8u);
    EXPECT_EQ(testing_support::HexBytes(memory.m_Buffer),
              testing_support::HexBytes(
                  Hex("FF FF FF 7F 00 00 00 00 00 00 FF FF FF 7F 00 00 00 80 FF FF 7F 7F 00 00 00 FF FF FF")));
    EXPECT_FALSE(out.HasFailed());
}

// Classes and objects take indexes from one counter. A new class takes 1 and its object 2, and a
// repeated object writes only its index word, 02 00. A new object of a known class writes 01 80
// (class index 1 with the top bit) and then its body, and null writes 00 00.
TEST(FlaStream, ClassesAndObjectsShareOneIndexMap)
{
    const CProbe first(0x11);
    const CProbe second(0x22);
    const Bytes bytes = Written(FlaStream::Version1, [&](FlaStream& o) {
        o.WriteObject(&first);    // new class 1, object 2
        o.WriteObject(&first);    // known object
        o.WriteObject(&second);   // known class, object 3
        o.WriteObject(nullptr);
        // ResetMap clears the indexes, so the class record is written out in full again.
        o.ResetMap();
        o.WriteObject(&second);   // indices start again
    });
    EXPECT_EQ(testing_support::HexBytes(bytes),
              testing_support::HexBytes(Hex("FF FF 07 00 06 00 43 50 72 6F 62 65 11"
                                            "02 00"
                                            "01 80 22"
                                            "00 00"
                                            "FF FF 07 00 06 00 43 50 72 6F 62 65 22")));
}

// From index 0x7FFF on, the word FF 7F escapes to a long. A class reference in long form keeps its
// flag as the long's top bit, so class 0x8002 is written 02 80 00 80.
TEST(FlaStream, IndicesFrom7FFFTakeTheLongForm)
{
    // Class 1, objects 2 ... 0x8001; then a second class and two of its objects.
    std::vector<CProbe> objects(0x8000, CProbe(0));
    const CProbe other1(1, &CProbe::m_OtherClass);
    const CProbe other2(2, &CProbe::m_OtherClass);
    CMemoryStream memory;
    FlaStream out(&memory, false);
    for (const CProbe& object : objects)
        out.WriteObject(&object);
    // start marks the writer's position, so only the bytes after the 0x8000 setup writes are
    // compared.
    const long start = out.Seek(0, ::CStream::Current);
    out.WriteObject(&objects[0x7FFC]);   // index 0x7FFE: short
    out.WriteObject(&objects[0x7FFD]);   // index 0x7FFF: long
    out.WriteObject(&other1);            // new class 0x8002, object 0x8003
    out.WriteObject(&other2);            // class reference 0x8002: long
    out.WriteObject(&other2);            // object 0x8004
    EXPECT_FALSE(out.HasFailed());
    const Bytes tail(memory.m_Buffer.begin() + start, memory.m_Buffer.end());
    EXPECT_EQ(testing_support::HexBytes(tail),
              testing_support::HexBytes(Hex("FE 7F"
                                            "FF 7F FF 7F 00 00"
                                            "FF FF 01 00 06 00 43 4F 74 68 65 72 01"
                                            "FF 7F 02 80 00 80 02"
                                            "FF 7F 04 80 00 00")));
}

// A count too large for its field fails the writer with a message and writes no bytes. The largest
// value of each field still fits, as the second half shows.
TEST(FlaStream, WhatNoFormHoldsFailsTheWriter)
{
    struct Case {
        const char* what;
        std::function<void(FlaStream&)> write;
    };
    const Case cases[] = {
        {"a byte count", [](FlaStream& o) { o.WriteCountByte(256); }},
        {"a word count", [](FlaStream& o) { o.WriteCountWord(65536); }},
        {"a long count", [](FlaStream& o) { o.WriteCountLong(std::size_t{1} << 32); }},
    };
    for (const Case& c : cases) {
        CMemoryStream memory;
        FlaStream out(&memory, false);
        c.write(out);
        EXPECT_TRUE(out.HasFailed()) << c.what;
        EXPECT_FALSE(out.GetFailure().empty());
        EXPECT_TRUE(memory.m_Buffer.empty()) << c.what << " was written anyway";
    }
    CMemoryStream memory;
    FlaStream out(&memory, false);
    out.WriteCountByte(255);
    out.WriteCountWord(65535);
    out.WriteCountLong(0xFFFFFFFFu);
    EXPECT_FALSE(out.HasFailed());
    EXPECT_EQ(testing_support::HexBytes(memory.m_Buffer), testing_support::HexBytes(Hex("FF FF FF FF FF FF FF")));
}

namespace {

class CShortStream : public CMemoryStream {
public:
    // Accepts at most one byte per call, so any multi-byte write comes up short. The destructor
    // count shows whether the writer freed the stream.
    long Write(const void* buffer, long count) override { return CMemoryStream::Write(buffer, count > 1 ? 1 : count); }
    ~CShortStream() override { ++s_Destroyed; }
    static int s_Destroyed;
};
int CShortStream::s_Destroyed = 0;

} // namespace

TEST(FlaStream, ShortWritesFailTheWriterAndOwnedStreamsAreFreed)
{
    auto* inner = new CShortStream;
    {
        // true hands ownership to the writer, which deletes inner when this scope ends.
        FlaStream out(inner, true);
        out.WriteByte(1);
        EXPECT_FALSE(out.HasFailed());
        // Only the word's first byte is stored, so the writer fails with 2 bytes in the stream.
        out.WriteWord(2);
        EXPECT_TRUE(out.HasFailed());
        EXPECT_EQ(out.GetSize(), 2);
    }
    EXPECT_EQ(CShortStream::s_Destroyed, 1);
    CShortStream kept;
    {
        // false leaves ownership with the caller, so the destructor count stays at 1.
        FlaStream out(&kept, false);
    }
    EXPECT_EQ(CShortStream::s_Destroyed, 1);
}

// The free Write writes the elements with no count, while the WordLen and LongLen variants prefix
// a two- or four-byte count. The plain list writes each body bare. The tagged list goes through
// the object map, so its repeated element becomes the index 02 00.
TEST(FlaStream, ContainerWriters)
{
    const std::vector<CProbe> probes{CProbe(1), CProbe(2)};
    Fla::CMfcList tagged;
    // Both entries point at the same probe to show how a repeat is written. const_cast is needed
    // because the lists hold non-const pointers.
    tagged.m_Elements = {const_cast<CProbe*>(&probes[0]), const_cast<CProbe*>(&probes[0])};
    Fla::CList<Fla::CMfcObject> plain;
    plain.m_Elements = tagged.m_Elements;
    const Bytes bytes = Written(FlaStream::Version1, [&](FlaStream& o) {
        Fla::Write(probes, o);
        Fla::WriteWithWordLen(probes, o);
        Fla::WriteWithLongLen(probes, o);
        plain.Write(o);
        tagged.Write(o);
    });
    EXPECT_EQ(testing_support::HexBytes(bytes),
              testing_support::HexBytes(Hex("01 02  02 00 01 02  02 00 00 00 01 02  01 01"
                                            "FF FF 07 00 06 00 43 50 72 6F 62 65 01 02 00")));
}
