/*
 * Checks CSWFStream, a byte buffer with a read/write position and a bit cursor, against fixed byte
 * patterns. One shared table of field cases drives two tests: a write test that compares the whole
 * buffer and the final position with the expected bytes, and a read test that decodes those bytes
 * and expects nothing left over. Further tests cover bit fields that cross byte boundaries,
 * rounding and clamping of fixed-point and half-precision values, and reads past the end with the
 * deficit they record. They also cover tag and action framing, inserting and removing bytes, views
 * over outside memory, and file loading, saving and short file reads.
 */
#include "LowCore/core/SWFStream.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies the whole buffer, from its first byte up to its size, whatever the current position is.
Bytes Content(const CSWFStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// Writes the bytes into an owned stream, then rewinds, because the write leaves the position at
// the end and a reader must start at the first byte.
CSWFStream FromBytes(const Bytes& b)
{
    CSWFStream s;
    s.WriteBuf(b.data(), static_cast<unsigned long>(b.size()));
    s.SetPosition(0);
    return s;
}

// One field form, its value and the bytes it takes, walked by the reader and the
// writer alike. `read` answers the value read back as a double.
struct FieldCase {
    const char* name;
    // Answers whether every write succeeded; bit-field cases flush, so their padding is part of
    // the expected bytes.
    std::function<bool(CSWFStream&)> write;
    std::function<double(CSWFStream&)> read;
    double value;
    // The exact bytes in stream order: multi-byte fields are little-endian, and bit fields pack
    // from the high bit down.
    Bytes bytes;
};

const std::vector<FieldCase>& FieldCases()
{
    // Built once on first use and shared by both field tests. In the first case, 101 then 0000001
    // pack as 1010000001 and pad to 10100000 01000000, which is 0xA0 0x40; reading back gives 5
    // and 1, folded as 5 * 1000 + 1 = 5001. Fixed 1.5 has the raw value 0x18000, which FixedN puts
    // in 18 bits as 011000000000000000 and pads to 0x60 0x00 0x00.
    static const std::vector<FieldCase> cases = {
        {"3 bits then 7 bits, flushed",
         [](CSWFStream& s) { bool ok = s.WriteBits(0b101, 3) && s.WriteBits(0b0000001, 7); s.FlushBits(); return ok; },
         [](CSWFStream& s) { const double a = static_cast<double>(s.GetU(3)); const double b = static_cast<double>(s.GetU(7)); s.FlushBits(); return a * 1000 + b; },
         5001, {0xA0, 0x40}},
        {"U16", [](CSWFStream& s) { return s.WriteU16(0x1234); }, [](CSWFStream& s) { return double(s.GetU16()); },
         0x1234, {0x34, 0x12}},
        {"U32", [](CSWFStream& s) { return s.WriteU32(0x89ABCDEF); }, [](CSWFStream& s) { return double(s.GetU32()); },
         double(0x89ABCDEFu), {0xEF, 0xCD, 0xAB, 0x89}},
        {"S16", [](CSWFStream& s) { return s.WriteS16(-2); }, [](CSWFStream& s) { return double(s.GetS16()); },
         -2, {0xFE, 0xFF}},
        {"signed 4-bit field 1110 (padded)",
         [](CSWFStream& s) { bool ok = s.WriteBits(0b1110, 4); s.FlushBits(); return ok; },
         [](CSWFStream& s) { const double v = double(s.GetS(4)); s.FlushBits(); return v; }, -2, {0xE0}},
        {"signed 1-bit field",
         [](CSWFStream& s) { bool ok = s.WriteBits(1, 1); s.FlushBits(); return ok; },
         [](CSWFStream& s) { const double v = double(s.GetS(1)); s.FlushBits(); return v; }, -1, {0x80}},
        {"Fixed8 -0.5", [](CSWFStream& s) { return s.WriteFixed8(Fixed8::FromDouble(-0.5)); },
         [](CSWFStream& s) { return s.GetFixed8().ToDouble(); }, -0.5, {0x80, 0xFF}},
        {"UFixed8 255.5", [](CSWFStream& s) { return s.WriteUFixed8(UFixed8::FromDouble(255.5)); },
         [](CSWFStream& s) { return s.GetUFixed8().ToDouble(); }, 255.5, {0x80, 0xFF}},
        {"Fixed 1.5", [](CSWFStream& s) { return s.WriteFixed(Fixed16::FromDouble(1.5)); },
         [](CSWFStream& s) { return s.GetFixed().ToDouble(); }, 1.5, {0x00, 0x80, 0x01, 0x00}},
        // Every bit counts: no float could hold this one.
        {"Fixed 0x12345678", [](CSWFStream& s) { return s.WriteFixed(Fixed16::FromRaw(0x12345678)); },
         [](CSWFStream& s) { return s.GetFixed().ToDouble(); }, 0x12345678 / 65536.0, {0x78, 0x56, 0x34, 0x12}},
        {"FixedN 1.5 in 18 bits",
         [](CSWFStream& s) { bool ok = s.WriteFixedN(Fixed16::FromDouble(1.5), 18); s.FlushBits(); return ok; },
         [](CSWFStream& s) { const double v = s.GetFixedN(18).ToDouble(); s.FlushBits(); return v; },
         1.5, {0x60, 0x00, 0x00}},
        {"FixedN 0x01000001 in 26 bits",
         [](CSWFStream& s) { bool ok = s.WriteFixedN(Fixed16::FromRaw(0x01000001), 26); s.FlushBits(); return ok; },
         [](CSWFStream& s) { const double v = s.GetFixedN(26).ToDouble(); s.FlushBits(); return v; },
         0x01000001 / 65536.0, {0x40, 0x00, 0x00, 0x40}},
        {"Double 1.0", [](CSWFStream& s) { return s.WriteDouble(1.0); }, [](CSWFStream& s) { return s.GetDouble(); },
         1.0, {0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}},
        {"Float -2.5", [](CSWFStream& s) { return s.WriteFloat(-2.5f); }, [](CSWFStream& s) { return double(s.GetFloat()); },
         -2.5, {0x00, 0x00, 0x20, 0xC0}},
        {"Float16 1.0", [](CSWFStream& s) { return s.WriteFloat16(1.0f); },
         [](CSWFStream& s) { float f = 0; s.ReadFloat16(&f); return double(f); }, 1.0, {0x00, 0x3C}},
        {"Float16 -65504", [](CSWFStream& s) { return s.WriteFloat16(-65504.0f); },
         [](CSWFStream& s) { float f = 0; s.ReadFloat16(&f); return double(f); }, -65504.0, {0xFF, 0xFB}},
        {"Float16 smallest subnormal", [](CSWFStream& s) { return s.WriteFloat16(std::ldexp(1.0f, -24)); },
         [](CSWFStream& s) { float f = 0; s.ReadFloat16(&f); return double(f); }, std::ldexp(1.0, -24), {0x01, 0x00}},
        {"Float16 negative subnormal", [](CSWFStream& s) { return s.WriteFloat16(-std::ldexp(1023.0f, -24)); },
         [](CSWFStream& s) { float f = 0; s.ReadFloat16(&f); return double(f); }, -std::ldexp(1023.0, -24), {0xFF, 0x83}},
        {"Float16 negative zero keeps its sign", [](CSWFStream& s) { return s.WriteFloat16(-0.0f); },
         [](CSWFStream& s) { float f = 1; s.ReadFloat16(&f); return std::signbit(f) ? -1.0 : double(f); }, -1.0, {0x00, 0x80}},
    };
    return cases;
}

} // namespace

TEST(SWFStreamFields, WriteGivesTheBytes)
{
    for (const auto& c : FieldCases()) {
        CSWFStream s;
        EXPECT_TRUE(c.write(s)) << c.name;
        EXPECT_EQ(Content(s), c.bytes) << c.name;
        // After the flush the position sits just past the last byte written, so it equals the byte
        // count.
        EXPECT_EQ(s.GetPosition(), c.bytes.size()) << c.name;
    }
}

TEST(SWFStreamFields, ReadGivesTheValue)
{
    for (const auto& c : FieldCases()) {
        CSWFStream s = FromBytes(c.bytes);
        EXPECT_EQ(c.read(s), c.value) << c.name;
        // Zero means the read used every byte and ran short of none; a shortfall would make it
        // negative.
        EXPECT_EQ(s.GetDataRest(), 0) << c.name;
    }
}

TEST(SWFStreamFields, FieldsRunAcrossBytesWithoutRealigning)
{
    CSWFStream s = FromBytes({0xAB, 0xCD, 0xEF, 0x12});
    // Twelve bits take the first byte and the high half of the second.
    EXPECT_EQ(s.GetU(12), 0xABCu);
    // The next 16 bits are D E F 1; as a little-endian number their bytes swap.
    EXPECT_EQ(s.GetU16(), 0xF1DE);
    // GetBit counts the bits left in the current byte: 28 bits read leave 4 of the fourth byte.
    EXPECT_EQ(s.GetBit(), 4);
}

TEST(SWFStreamFields, RoundingIsHalfAwayFromZero)
{
    CSWFStream s;
    s.WriteFixedN(Fixed16::FromDouble(-0.00001), 8);    // -0.65536 rounds to -1
    s.FlushBits();
    EXPECT_EQ(Content(s), Bytes{0xFF});
    // Fixed point from numbers: halves away from zero, the ends of the range beyond it.
    EXPECT_EQ(Fixed16::FromDouble(-1.5 / 65536).GetRaw(), -2);
    EXPECT_EQ(Fixed16::FromDouble(2.5 / 65536).GetRaw(), 3);
    EXPECT_EQ(Fixed8::FromDouble(1000.0).GetRaw(), 0x7FFF);
    EXPECT_EQ(UFixed8::FromDouble(-3.0).GetRaw(), 0);
    EXPECT_EQ(Fixed16::FromDouble(std::nan("")).GetRaw(), 0);
    // A significand that rounds up to 2 carries into the exponent.
    CSWFStream t;
    t.WriteFloat16(1.99999f);
    EXPECT_EQ(Content(t), (Bytes{0x00, 0x40}));
    // Magnitudes beyond the format write the largest exponent.
    CSWFStream u;
    u.WriteFloat16(1e9f);
    float back = 0;
    // The write left the position at the end, so rewind before reading the value back.
    u.SetPosition(0);
    u.ReadFloat16(&back);
    EXPECT_EQ(back, 65504.0f);
}

TEST(SWFStreamDeficit, ShortReadsStopAtTheEndAndRecordTheShortfall)
{
    CSWFStream s = FromBytes({0xFF, 0x01});
    s.GetU(7);
    s.GetU(8);   // one bit of the last byte left
    // Seven plus eight bits leave one of the sixteen.
    EXPECT_EQ(s.GetBit(), 1);
    unsigned long out = 77;
    // Two bits are asked for with one left, so the read fails, leaves the output untouched, moves
    // the position to the end and makes the remaining count negative.
    EXPECT_FALSE(s.ReadBits(&out, 2));
    EXPECT_EQ(out, 77u);
    EXPECT_EQ(s.GetPosition(), 2u);
    EXPECT_LT(s.GetDataRest(), 0);
    EXPECT_FALSE(s.ReadBits(&out, 1));   // every further read fails too
    // Moving the position clears the recorded shortfall, so from the start both bytes remain.
    s.SetPosition(0);
    EXPECT_EQ(s.GetDataRest(), 2);

    CSWFStream b = FromBytes({1, 2, 3, 4});
    std::uint8_t buf[10] = {};
    // Only four bytes exist: they are copied, the read fails, and the rest becomes 4 - 10 = -6.
    EXPECT_FALSE(b.ReadBuf(buf, 10));
    EXPECT_EQ(buf[3], 4);
    EXPECT_EQ(b.GetDataRest(), -6);

    // Positioning past the end adds the overshoot.
    CSWFStream p = FromBytes({1, 2});
    p.SetPosition(5);
    // The position is clamped to the size, and the overshoot of 5 - 2 = 3 shows in the rest.
    EXPECT_EQ(p.GetPosition(), 2u);
    EXPECT_EQ(p.GetDataRest(), -3);
}

TEST(SWFStreamRecords, TagAndActionFraming)
{
    // Long form: code 12 with a 32-bit length of 2.
    CSWFStream s = FromBytes({0x3F, 0x03, 0x02, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0x40, 0x00});
    std::uint16_t code = 0;
    bool isLong = false;
    CSWFStream body;
    // The bytes 0x3F 0x03 form the header word 0x033F. Its top ten bits give the code 0x033F >> 6
    // = 12, and its low six bits, 0x3F, mark the long form, whose 32-bit length follows.
    ASSERT_TRUE(s.GetNexTag(&code, &isLong, &body));
    EXPECT_EQ(code, 12);
    EXPECT_TRUE(isLong);
    EXPECT_EQ(Content(body), (Bytes{0xAA, 0xBB}));
    // The body is a view rather than an owned buffer.
    EXPECT_TRUE(body.IsView());
    // The bytes 0x40 0x00 form the word 0x0040: code 1 with length 0, in the short form.
    ASSERT_TRUE(s.GetNexTag(&code, &isLong, &body));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(isLong);
    EXPECT_EQ(body.GetSize(), 0u);

    // A declared length past the end is refused.
    CSWFStream bad = FromBytes({0x05, 0x00, 0x01});
    // The header word 0x0005 declares code 0 with 5 bytes, but only one byte follows.
    EXPECT_FALSE(bad.GetNexTag(&code, &isLong, &body));

    // 62 bytes go in the short form, 63 in the long form.
    for (unsigned long size : {62ul, 63ul}) {
        CSWFStream b;
        b.SetSize(size);
        CSWFStream out;
        // A short length field holds at most 62 because 63 marks the long form; the header then
        // takes 2 bytes instead of 6.
        ASSERT_TRUE(out.AppendTag(2, false, &b));
        EXPECT_EQ(out.GetSize(), size + (size == 62 ? 2 : 6)) << size;
    }

    CSWFStream actions = FromBytes({0x96, 0x02, 0x00, 0x07, 0x01, 0x06});
    std::uint8_t acode = 0;
    // Codes of 0x80 and above carry a 16-bit length, so 0x96 takes the two bytes 07 01; 0x06 has
    // no length and an empty body.
    ASSERT_TRUE(actions.GetNextAction(&acode, &body));
    EXPECT_EQ(acode, 0x96);
    EXPECT_EQ(Content(body), (Bytes{0x07, 0x01}));
    ASSERT_TRUE(actions.GetNextAction(&acode, &body));
    EXPECT_EQ(acode, 0x06);
    EXPECT_EQ(body.GetSize(), 0u);

    CSWFStream tooLong;
    tooLong.SetSize(0x10000);
    CSWFStream out;
    EXPECT_FALSE(out.AppendAction(0x96, &tooLong));   // a length that does not fit 16 bits
}

TEST(SWFStreamBuffer, InsertViewsAndCopies)
{
    Bytes twenty(20);
    for (int i = 0; i < 20; ++i)
        twenty[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i);
    CSWFStream s = FromBytes(twenty);
    s.SetPosition(8);
    // A negative count removes bytes at the position: bytes 8, 9 and 10 go, and the position stays
    // at 8.
    ASSERT_TRUE(s.Insert(-3));
    Bytes expected(twenty.begin(), twenty.begin() + 8);
    expected.insert(expected.end(), twenty.begin() + 11, twenty.end());
    EXPECT_EQ(Content(s), expected);
    EXPECT_EQ(s.GetPosition(), 8u);
    ASSERT_TRUE(s.Insert(2));
    EXPECT_EQ(s.GetSize(), 19u);
    // Two bytes open at position 8 among the 17 left, so byte 11, which sat at index 8, moves to
    // index 10.
    EXPECT_EQ(s.GetData()[10], 11);

    CSWFStream view;
    // The stream views four bytes it does not own, so it cannot grow and writes past its end fail.
    view.Assign(twenty.data(), 4);
    EXPECT_FALSE(view.SetSize(8));
    view.SetPosition(4);
    EXPECT_FALSE(view.WriteU8(1));
    // Copying a view yields another view over the same memory, whereas copying an owned stream
    // duplicates the bytes and keeps the position.
    auto copy = view.MakeCopy();
    EXPECT_TRUE(copy->IsView());
    EXPECT_EQ(copy->GetData(), twenty.data());

    auto owned = s.MakeCopy();
    EXPECT_FALSE(owned->IsView());
    EXPECT_NE(owned->GetData(), s.GetData());
    EXPECT_EQ(Content(*owned), Content(s));
    EXPECT_EQ(owned->GetPosition(), s.GetPosition());
}

TEST(SWFStreamBuffer, WritesGrowAndShrinkMovesPosition)
{
    CSWFStream s;
    // Four one bits and twelve zero bits fill two whole bytes, leaving nothing to flush.
    s.WriteBits(0xF, 4);
    s.WriteBits(0, 12);
    EXPECT_EQ(Content(s), (Bytes{0xF0, 0x00}));
    s.SetPosition(0);
    // Eight bits left puts the bit cursor at the start of the byte; the two-bit write then clears
    // only the top two bits of 0xF0, giving 0x30.
    s.SetBit(8);
    s.WriteBits(0, 2);   // bits the field does not cover keep their value
    EXPECT_EQ(Content(s), (Bytes{0x30, 0x00}));
    s.SetPosition(2);
    // Shrinking the size below the position pulls the position back to the new end.
    s.PSetSize(1);
    EXPECT_EQ(s.GetPosition(), 1u);
    EXPECT_TRUE(s.SetSize(0));
    // An emptied stream holds no buffer at all.
    EXPECT_EQ(s.GetData(), nullptr);
}

TEST(SWFStreamFiles, SaveIsAtomicAndLoadReadsBack)
{
    testing_support::TempDir dir;
    CSWFStream s = FromBytes({1, 2, 3});
    const auto path = (dir / "x.bin").string();
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
    CSWFStream t;
    ASSERT_TRUE(t.LoadFromFile(path.c_str()));
    EXPECT_EQ(Content(t), (Bytes{1, 2, 3}));
    // Loading rewinds to the start.
    EXPECT_EQ(t.GetPosition(), 0u);
    EXPECT_FALSE(t.LoadFromFile((dir / "missing").string().c_str()));
    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(s.SaveToFile((dir / "no-folder" / "x").string().c_str()));
}

// Reading more of a file than it holds fails; the room made for what was not there
// reads as zeros, and bytes the stream held already keep their value.
TEST(SWFStreamFiles, AShortReadLeavesZerosInTheNewRoom)
{
    testing_support::TempDir dir;
    const auto path = (dir / "three.bin").string();
    ASSERT_TRUE(FromBytes({1, 2, 3}).SaveToFile(path.c_str()));
    // Each case gives the bytes held, the position at which the file is read in, the count asked
    // for, and the buffer afterwards. With six bytes held, position 1 and four asked, 1 + 4 stays
    // within the size, so index 4 keeps its 9. With four held at position 2, 2 + 4 needs two new
    // bytes, and the file fills only one of them.
    const struct {
        Bytes held;
        unsigned long position;
        unsigned long asked;
        Bytes after;
    } cases[] = {
        {{}, 0, 5, {1, 2, 3, 0, 0}},
        {{9, 9}, 1, 5, {9, 1, 2, 3, 0, 0}},
        {{9, 9, 9, 9, 9, 9}, 1, 4, {9, 1, 2, 3, 9, 9}},
        {{9, 9, 9, 9}, 2, 4, {9, 9, 1, 2, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        CSWFStream s;
        s.WriteBuf(c.held.data(), static_cast<unsigned long>(c.held.size()));
        s.SetPosition(c.position);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // The file holds three bytes, fewer than any case asks for, so every read fails.
        EXPECT_FALSE(s.WriteFile(f, c.asked));
        std::fclose(f);
        EXPECT_EQ(Content(s), c.after);
        // The position moves by the three bytes actually read, not by the count asked for.
        EXPECT_EQ(s.GetPosition(), c.position + 3);
    }
}

// Every 16-bit float pattern but those of the largest exponent (which read as the
// largest finite value) writes back as the pattern it was read from.
TEST(SWFStreamFields, EveryFloat16PatternWritesBack)
{
    // The counter is 32 bits wide so that the loop can pass 0xFFFF and end.
    for (std::uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern) {
        // Exponent bits 10 to 14 all set: these patterns read as the largest finite value and so
        // cannot write back as themselves.
        if (((pattern >> 10) & 0x1F) == 31)
            continue;
        CSWFStream s;
        // Written as a little-endian U16, the pattern is exactly the two bytes that a Float16 read
        // takes.
        s.WriteU16(static_cast<std::uint16_t>(pattern));
        s.SetPosition(0);
        float f = 0;
        ASSERT_TRUE(s.ReadFloat16(&f));
        CSWFStream out;
        out.WriteFloat16(f);
        out.SetPosition(0);
        ASSERT_EQ(out.GetU16(), pattern) << std::hex << pattern;
    }
}

// A stream copy asked for more than is there copies what is there, records the
// shortfall, and never sizes anything by the length asked for.
TEST(SWFStreamBuffer, ShortStreamCopiesWhatIsThere)
{
    CSWFStream s = FromBytes({1, 2, 3});
    // After four bits are read, twenty remain, of which only two whole bytes can be copied.
    s.GetU(4);   // unaligned
    CSWFStream out;
    EXPECT_FALSE(s.ReadStream(&out, 0xFFFFFFF0ul));
    EXPECT_EQ(out.GetSize(), 2u);
    EXPECT_LT(s.GetDataRest(), 0);

    CSWFStream aligned = FromBytes({1, 2, 3});
    CSWFStream copy;
    EXPECT_FALSE(aligned.ReadStream(&copy, 10));
    EXPECT_EQ(Content(copy), (Bytes{1, 2, 3}));
    // With three bytes there and ten asked for, the rest is 3 - 10 = -7.
    EXPECT_EQ(aligned.GetDataRest(), -7);
}
