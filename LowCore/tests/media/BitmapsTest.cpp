#include "LowCore/core/ObjectFactory.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/tests/support/MediaTestSupport.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace media_test;
using testing_support::MakeMovie;

namespace {

Bytes Deflate(const Bytes& data, int level = 6)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
    out.resize(size);
    return out;
}

Bytes Inflate(const Bytes& data, size_t size)
{
    Bytes out(size);
    uLongf n = size;
    EXPECT_EQ(uncompress(out.data(), &n, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(n);
    return out;
}

// A DefineBitsLossless(2) body around zlib data; the colour-table byte only for format 3.
Bytes LosslessBody(std::uint8_t format, std::uint16_t width, std::uint16_t height, std::uint8_t tableSize,
                   const Bytes& zlib)
{
    Bytes b = {7, 0, format, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
               static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
    if (format == 3)
        b.push_back(tableSize);
    b.insert(b.end(), zlib.begin(), zlib.end());
    return b;
}

CBitsLossLessItem* ItemOf(ReadMovie& movie)
{
    auto* tag = FirstTag<CBitsLossLessTag>(movie);
    return tag ? tag->m_BitsLossLess.get() : nullptr;
}

} // namespace

TEST(Bitmaps, InflatedSizeFollowsTheFormat)
{
    struct Case { unsigned char format; unsigned long w, h; unsigned char table; bool alpha; std::uint64_t size; };
    const Case cases[] = {
        {3, 5, 2, 255, false, 784},
        {3, 5, 2, 255, true, 1040},
        {4, 3, 2, 0, false, 16},
        {4, 3, 2, 0, true, 16},
        // 32-bit rows need no padding, with or without alpha.
        {5, 3, 2, 0, false, 24},
        {5, 3, 2, 0, true, 24},
        {7, 3, 2, 9, true, 6},
        {3, 0, 7, 0, false, 3},
        // Beyond 32 bits: no wrap.
        {5, 65535, 65535, 0, true, 65535ull * 65535 * 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateBitMapSize(c.format, c.w, c.h, c.table, c.alpha), c.size)
            << int(c.format) << " " << c.w << "x" << c.h;
}

// Each header form reads its fields, holds the pixels inflated and writes the body
// back byte for byte; formats 4 and 5 have no colour-table byte.
TEST(Bitmaps, LosslessHeadersReadAndWriteBack)
{
    struct Case { std::uint16_t code; std::uint8_t format; std::uint16_t w, h; std::uint8_t table; };
    const Case cases[] = {{20, 3, 5, 2, 1}, {36, 3, 5, 2, 1}, {20, 4, 3, 2, 0}, {20, 5, 3, 2, 0}, {36, 5, 3, 2, 0}};
    for (const Case& c : cases) {
        const bool alpha = c.code == 36;
        const Bytes pixels(CalculateBitMapSize(c.format, c.w, c.h, c.table, alpha), 0);
        const Bytes body = LosslessBody(c.format, c.w, c.h, c.table, Deflate(pixels));
        auto movie = ReadTag(8, c.code, body);
        CBitsLossLessItem* item = ItemOf(*movie);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(movie->swf->m_Tags->GetTag(0)->GetClassID(), alpha ? ID_CDefineBitsLossLess2Tag : ID_CDefineBitsLossLessTag);
        EXPECT_EQ(item->HasAlpha(), alpha);
        EXPECT_EQ(item->m_Format, c.format);
        EXPECT_EQ(item->m_Width, c.w);
        EXPECT_EQ(item->m_Height, c.h);
        EXPECT_EQ(item->m_ColorTableSize, c.table);
        EXPECT_EQ(item->GetDataState(), BitmapDataState::Usable);
        const CSWFStream* data = item->GetPixelData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetSize(), pixels.size());
        EXPECT_EQ(WrittenBody(*movie, c.code), body);
    }
}

// The body stays as it was read until its pixels are asked for; the pixels that
// ReadPixels and GetRGBA give are inflated apart from the item and let go, so that a
// movie of many bitmaps holds none of them inflated. GetPixelData, whose caller keeps
// the pointer, leaves them in the item. The body is written back as it came throughout.
TEST(Bitmaps, PixelsAreInflatedOnlyWhileTheyAreRead)
{
    const Bytes argb = {0xFF, 1, 2, 3, 0x80, 4, 5, 6, 0x40, 7, 8, 9, 0x20, 10, 11, 12};
    const Bytes zlib = Deflate(argb, 9);
    const Bytes body = LosslessBody(5, 2, 2, 0, zlib);
    auto movie = ReadTag(8, 36, body);
    CBitsLossLessItem* item = ItemOf(*movie);
    ASSERT_NE(item, nullptr);
    const auto heldAsRead = [&] {
        return item->m_Data->m_Compressed && item->m_Data->m_Data->GetSize() == zlib.size();
    };
    EXPECT_TRUE(heldAsRead()) << "inflated by the read";
    std::vector<std::uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(item->GetRGBA(rgba, why)) << why;
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0x40, 10, 11, 12, 0x20}));
    EXPECT_TRUE(heldAsRead()) << "kept inflated after GetRGBA";
    BitmapRepairs repairs;
    ASSERT_TRUE(item->GetRGBA(rgba, why, repairs)) << why;
    EXPECT_TRUE(heldAsRead()) << "kept inflated after the lenient GetRGBA";
    EXPECT_EQ(item->GetDataState(), BitmapDataState::Usable);
    EXPECT_EQ(WrittenBody(*movie, 36), body);
    const CSWFStream* pixels = item->GetPixelData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Bytes(pixels->GetData(), pixels->GetData() + pixels->GetSize()), argb);
    EXPECT_FALSE(item->m_Data->m_Compressed);
    EXPECT_EQ(WrittenBody(*movie, 36), body);
}

TEST(Bitmaps, LosslessTagsKeepTheirStyleWhateverTheyAreMadeWith)
{
    Document doc;
    for (unsigned char style : {std::uint8_t{1}, std::uint8_t{3}, kAnyStyle}) {
        EXPECT_EQ(NewInstance(ID_CDefineBitsLossLess2Tag, &doc.swf, style)->GetItemStyle(), 3);
        EXPECT_EQ(NewInstance(ID_CDefineBitsLossLessTag, &doc.swf, style)->GetItemStyle(), 1);
    }
    CDefineBitsLossLess2Tag tag(&doc.swf, 1);
    tag.SetItemStyle(kAnyStyle);
    EXPECT_EQ(tag.GetItemStyle(), 3);
}

// New pixels are compressed at level 9 on writing and read back the same.
TEST(Bitmaps, ChangedPixelsAreRecompressed)
{
    const Bytes old(16, 0x11);
    auto movie = ReadTag(8, 36, LosslessBody(5, 2, 2, 0, Deflate(old, 1)));
    CBitsLossLessItem* item = ItemOf(*movie);
    ASSERT_NE(item, nullptr);
    const Bytes fresh = {0xFF, 1, 2, 3, 0x80, 4, 5, 6, 0x40, 7, 8, 9, 0x00, 10, 11, 12};
    CZDumpItem data(movie->swf.get(), kAnyStyle);
    data.SetBytes(fresh.data(), static_cast<unsigned long>(fresh.size()));
    item->SetData(&data);
    const Bytes body = WrittenBody(*movie, 36);
    ASSERT_GT(body.size(), 9u);
    const Bytes zlib(body.begin() + 7, body.end());
    EXPECT_EQ(zlib[0], 0x78);
    EXPECT_EQ(zlib[1], 0xDA) << "level 9";
    EXPECT_EQ(Inflate(zlib, fresh.size()), fresh);

    std::vector<std::uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(item->GetRGBA(rgba, why)) << why;
    EXPECT_EQ(rgba, (Bytes{1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0x40, 10, 11, 12, 0x00}));
}

// Pixels come out as R, G, B, A for every format.
TEST(Bitmaps, PixelsExpandForEveryFormat)
{
    struct Case { std::uint16_t code; std::uint8_t format; std::uint8_t table; Bytes data; Bytes rgba; };
    const Case cases[] = {
        // Two RGB entries, then a 2x1 row padded to 4 bytes.
        {20, 3, 1, {10, 20, 30, 40, 50, 60, 1, 0, 0, 0}, {40, 50, 60, 255, 10, 20, 30, 255}},
        // RGBA entries in DefineBitsLossless2.
        {36, 3, 1, {10, 20, 30, 128, 40, 50, 60, 0, 0, 1, 0, 0}, {10, 20, 30, 128, 40, 50, 60, 0}},
        // 15-bit pixels, big-endian within their two bytes: pure red, pure blue.
        {20, 4, 0, {0x7C, 0x00, 0x00, 0x1F}, {255, 0, 0, 255, 0, 0, 255, 255}},
        // 32-bit pixels: a reserved or alpha byte, then R, G, B.
        {20, 5, 0, {0, 1, 2, 3, 9, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {36, 5, 0, {7, 1, 2, 3, 9, 4, 5, 6}, {1, 2, 3, 7, 4, 5, 6, 9}},
    };
    for (const Case& c : cases) {
        auto movie = ReadTag(8, c.code, LosslessBody(c.format, 2, 1, c.table, Deflate(c.data)));
        CBitsLossLessItem* item = ItemOf(*movie);
        ASSERT_NE(item, nullptr);
        std::vector<std::uint8_t> rgba;
        std::string why;
        ASSERT_TRUE(item->GetRGBA(rgba, why)) << why;
        EXPECT_EQ(rgba, c.rgba) << "format " << int(c.format) << " tag " << c.code;
    }
}

// Crafted bitmaps read without harm: the body is flagged, kept as it came and
// written back unchanged, and asking for its pixels gives a reason, not a read past
// the buffer.
TEST(Bitmaps, HostileLosslessBodiesAreFlaggedAndKept)
{
    const Bytes full(CalculateBitMapSize(5, 8, 8, 0, false), 0x55);
    Bytes truncatedZlib = Deflate(full);
    truncatedZlib.resize(truncatedZlib.size() / 2);
    // Stored blocks take any bytes: two flipped in the middle inflate, and only the
    // checksum at the end tells.
    Bytes flippedZlib = Deflate(full, 0);
    flippedZlib[flippedZlib.size() / 2] ^= 0xFF;
    flippedZlib[flippedZlib.size() / 2 + 1] ^= 0xFF;
    struct Case { const char* name; std::uint8_t format; std::uint16_t w, h; Bytes zlib; BitmapDataState state; };
    const Case cases[] = {
        {"65535x65535", 5, 65535, 65535, Deflate(Bytes(64, 0)), BitmapDataState::TooLarge},
        {"short zlib data", 5, 8, 8, Deflate(Bytes(100, 0x55)), BitmapDataState::WrongLength},
        {"zlib stream cut off", 5, 8, 8, truncatedZlib, BitmapDataState::WrongLength},
        {"not zlib at all", 3, 8, 8, Bytes{1, 2, 3, 4, 5}, BitmapDataState::NotInflated},
        {"no data", 4, 8, 8, Bytes{}, BitmapDataState::WrongLength},
        {"two bytes flipped", 5, 8, 8, flippedZlib, BitmapDataState::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = LosslessBody(c.format, c.w, c.h, 0, c.zlib);
        auto movie = ReadTag(8, 20, body);
        CBitsLossLessItem* item = ItemOf(*movie);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetDataState(), c.state);
        std::string why;
        EXPECT_EQ(item->GetPixelData(&why), nullptr);
        EXPECT_EQ(why, DescribeBitmapDataState(c.state));
        std::vector<std::uint8_t> rgba;
        EXPECT_FALSE(item->GetRGBA(rgba, why));
        EXPECT_TRUE(rgba.empty());
        EXPECT_GT(movie->sink.MaxLevel(), 0) << "no diagnostic";
        EXPECT_EQ(WrittenBody(*movie, 20), body);
        // A copy keeps the verdict.
        auto copy = item->Copy<CBitsLossLessItem>(movie->swf.get(), 1);
        EXPECT_EQ(copy->GetPixelData(), nullptr);
    }
}

// A body whose every pixel inflates, though zlib's check at its end is missing (or
// cut short, with the end of its last block or the whole of an empty one), is as a
// player draws it: its pixels are given, its state says the check is missing, the
// damage is reported once however often the pixels are read, and the body is written
// back and copied as it came.
TEST(Bitmaps, ABodyWithoutItsCheckGivesItsPixelsUnchecked)
{
    // Two colours, then a 2 x 2 picture of them in rows padded to 4 bytes.
    const Bytes mapped = {10, 20, 30, 40, 50, 60, 1, 0, 0, 0, 0, 1, 0, 0};
    const Bytes argb = {0xFF, 1, 2, 3, 0x80, 4, 5, 6, 0x40, 7, 8, 9, 0x20, 10, 11, 12};
    const auto without = [](Bytes zlib, std::size_t checkBytes) {
        zlib.resize(zlib.size() - checkBytes);
        return zlib;
    };
    struct Case {
        const char* name;
        std::uint16_t code;
        std::uint8_t format, table;
        Bytes zlib;
        Bytes rgba;
    };
    const Case cases[] = {
        {"colour-mapped, no check",
         20,
         3,
         1,
         without(Deflate(mapped), 4),
         {40, 50, 60, 255, 10, 20, 30, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
        {"32-bit, no check",
         36,
         5,
         0,
         without(Deflate(argb), 4),
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0x40, 10, 11, 12, 0x20}},
        {"32-bit, a check cut short",
         36,
         5,
         0,
         without(Deflate(argb, 0), 2),
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0x40, 10, 11, 12, 0x20}},
        {"32-bit, no check and no end code of its last block",
         36,
         5,
         0,
         without(Deflate(argb), 5),
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0x40, 10, 11, 12, 0x20}},
        {"colour-mapped, no check and no empty last block",
         20,
         3,
         1,
         movie_builder::zlib_without_end(mapped, 6),
         {40, 50, 60, 255, 10, 20, 30, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = LosslessBody(c.format, 2, 2, c.table, c.zlib);
        auto movie = ReadTag(8, c.code, body);
        CBitsLossLessItem* item = ItemOf(*movie);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetDataState(), BitmapDataState::CheckMissing);
        EXPECT_STREQ(DescribeBitmapDataState(item->GetDataState()), "the pixel data lacks its zlib check");
        std::vector<std::uint8_t> rgba;
        std::string why;
        for (int reading = 0; reading < 2; ++reading) {
            ASSERT_TRUE(item->GetRGBA(rgba, why)) << why;
            EXPECT_EQ(rgba, c.rgba);
        }
        // The item's report and the inflater's, once.
        EXPECT_EQ(movie->sink.Count(kBadCompressed), 2) << movie->Reports();
        EXPECT_EQ(movie->sink.MaxLevel(), 2) << movie->Reports();
        EXPECT_EQ(CCollectingSink::Describe(movie->sink.Reports().back()),
                  "the compressed body is damaged: its zlib check is missing; every byte of it inflates (code 0x8003, "
                  "level 2, value 0, in CBitsLossLessItem)");
        EXPECT_EQ(WrittenBody(*movie, c.code), body);
        auto copy = item->Copy<CBitsLossLessItem>(movie->swf.get(), item->GetItemStyle());
        ASSERT_TRUE(copy->GetRGBA(rgba, why)) << why;
        EXPECT_EQ(rgba, c.rgba);
        EXPECT_NE(item->GetPixelData(), nullptr);
    }
}

TEST(Bitmaps, ColourIndexPastTheTableIsRefused)
{
    // Two entries (table size 1); the second pixel uses index 5.
    const Bytes data = {1, 2, 3, 4, 5, 6, 0, 5, 0, 0};
    auto movie = ReadTag(8, 20, LosslessBody(3, 2, 1, 1, Deflate(data)));
    CBitsLossLessItem* item = ItemOf(*movie);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetDataState(), BitmapDataState::Usable);
    std::vector<std::uint8_t> rgba;
    std::string why;
    EXPECT_FALSE(item->GetRGBA(rgba, why));
    EXPECT_NE(why.find("colour index"), std::string::npos) << why;
    EXPECT_TRUE(rgba.empty());
}

// The lenient reading takes what a damaged body still holds: the pixels it has, then
// transparent black, and entry 0 for an index past the table; each repair is counted.
TEST(Bitmaps, TheLenientReadingKeepsWhatADamagedBodyHolds)
{
    const Bytes argb = {0xFF, 1, 2, 3, 0x80, 4, 5, 6, 0x40, 7, 8, 9, 0x20, 10, 11, 12};
    // Stored blocks (level 0) inflate byte for byte: after the cut, the 2-byte zlib
    // header and the 5-byte block header, 126 bytes make 31 whole pixels.
    Bytes cutZlib = Deflate(Bytes(64 * 4, 0x77), 0);
    cutZlib.resize(133);
    // Whole, but the first pixel's green and blue bytes flipped: only the checksum tells.
    Bytes flippedZlib = Deflate(argb, 0);
    flippedZlib[9] ^= 0xFF;
    flippedZlib[10] ^= 0xFF;
    Bytes uncheckedZlib = Deflate(argb);
    uncheckedZlib.resize(uncheckedZlib.size() - 4);
    struct Case {
        const char* name;
        std::uint16_t code;
        std::uint8_t format, table;
        std::uint16_t width, height;
        Bytes zlib;
        std::uint64_t missing, badIndexes;
        Bytes firstPixels;   // R, G, B, A of the first pixels
        Bytes lastPixel;
        bool damaged = false;
        bool checkMissing = false;
    };
    const Case cases[] = {
        {"whole body", 36, 5, 0, 2, 2, Deflate(argb), 0, 0, {1, 2, 3, 0xFF}, {10, 11, 12, 0x20}},
        {"two of four pixels",
         36,
         5,
         0,
         2,
         2,
         Deflate(Bytes(argb.begin(), argb.begin() + 9)),
         2,
         0,
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80},
         {0, 0, 0, 0}},
        {"zlib stream cut off", 20, 5, 0, 8, 8, cutZlib, 64 - 31, 0, {0x77, 0x77, 0x77, 0xFF}, {0, 0, 0, 0}},
        {"index past the table",
         20,
         3,
         1,
         2,
         1,
         Deflate({1, 2, 3, 4, 5, 6, 1, 5, 0, 0}),
         0,
         1,
         {4, 5, 6, 255},
         {1, 2, 3, 255}},
        {"rows missing", 20, 3, 0, 1, 2, Deflate({9, 8, 7, 0}), 1, 0, {9, 8, 7, 255}, {0, 0, 0, 0}},
        {"two bytes flipped", 36, 5, 0, 2, 2, flippedZlib, 0, 0, {1, 0xFD, 0xFC, 0xFF}, {10, 11, 12, 0x20}, true},
        {"no check", 36, 5, 0, 2, 2, uncheckedZlib, 0, 0, {1, 2, 3, 0xFF}, {10, 11, 12, 0x20}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = ReadTag(8, c.code, LosslessBody(c.format, c.width, c.height, c.table, c.zlib));
        CBitsLossLessItem* item = ItemOf(*movie);
        ASSERT_NE(item, nullptr);
        std::vector<std::uint8_t> rgba;
        std::string why;
        BitmapRepairs repairs;
        ASSERT_TRUE(item->GetRGBA(rgba, why, repairs)) << why;
        ASSERT_EQ(rgba.size(), std::size_t{c.width} * c.height * 4);
        EXPECT_EQ(repairs.missingPixels, c.missing);
        EXPECT_EQ(repairs.badIndexes, c.badIndexes);
        EXPECT_EQ(repairs.damaged, c.damaged);
        EXPECT_EQ(repairs.checkMissing, c.checkMissing);
        EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + static_cast<long>(c.firstPixels.size())), c.firstPixels);
        EXPECT_EQ(Bytes(rgba.end() - 4, rgba.end()), c.lastPixel);
        // The item itself is left as it was read.
        EXPECT_EQ(WrittenBody(*movie, c.code), LosslessBody(c.format, c.width, c.height, c.table, c.zlib));
    }
    // Nothing at all to read is still a refusal.
    auto movie = ReadTag(8, 20, LosslessBody(5, 8, 8, 0, Bytes{1, 2, 3, 4, 5}));
    std::vector<std::uint8_t> rgba;
    std::string why;
    BitmapRepairs repairs;
    EXPECT_FALSE(ItemOf(*movie)->GetRGBA(rgba, why, repairs));
    EXPECT_EQ(why, DescribeBitmapDataState(BitmapDataState::NotInflated));
}

// The JPEG data stays as stored; DefineBitsJPEG3 keeps its alpha bytes compressed
// and writes them back unchanged.
// One table of bodies, read and checked field by field, then written back, copied and
// described.
TEST(Bitmaps, BodiesReadAndWriteBack)
{
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x03, 0x01, 0xFF, 0xD9};
    const Bytes alpha = Deflate(Bytes(12, 0x80));
    const Bytes jpeg3 = Concat({{9, 0, static_cast<std::uint8_t>(jpeg.size()), 0, 0, 0}, jpeg, alpha});
    const auto jpegOf = [](CTag* t, CJPEGDataItem* data, int classId) -> Bytes {
        EXPECT_EQ(t->GetClassID(), classId);
        if (data == nullptr) {
            ADD_FAILURE() << "no JPEG data";
            return {};
        }
        EXPECT_EQ(data->GetClassID(), classId == ID_CDefineBitsTag || classId == ID_CJPEGTablesTag
                                          ? ID_CJPEGDataItem
                                          : ID_CJPEGDataWithTableItem);
        return Bytes(data->m_Data->GetData(), data->m_Data->GetData() + data->m_Data->GetSize());
    };
    const Bytes palette = LosslessBody(3, 5, 2, 1, Deflate(Bytes(CalculateBitMapSize(3, 5, 2, 1, false), 0)));
    const Bytes argb = LosslessBody(5, 3, 2, 0, Deflate(Bytes(CalculateBitMapSize(5, 3, 2, 0, true), 0)));
    const TagVector vectors[] = {
        {"DefineBits: the id, then JPEG bytes without tables",
         8,
         6,
         Concat({{9, 0}, jpeg}),
         [&](CTag* t) {
             auto* tag = static_cast<CDefineBitsTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 9);
             EXPECT_EQ(tag->GetCharacterId(), 9u);
             EXPECT_EQ(jpegOf(t, tag->m_JPEGData.get(), ID_CDefineBitsTag), jpeg);
         },
         {},
         "object = CDefineBitsTag\n  code = 6\n  character id = 9\n  jpeg data = CJPEGDataItem\n"
         "    data = 9 bytes: FF D8 FF DB 00 03 01 FF D9\n"},
        {"JPEGTables: the whole body is the tables",
         8,
         8,
         jpeg,
         [&](CTag* t) {
             EXPECT_EQ(jpegOf(t, static_cast<CJPEGTablesTag*>(t)->m_JPEGData.get(), ID_CJPEGTablesTag), jpeg);
             EXPECT_EQ(t->GetCharacterIdField(), nullptr);
         },
         {},
         "object = CJPEGTablesTag\n  code = 8\n  jpeg data = CJPEGDataItem\n"
         "    data = 9 bytes: FF D8 FF DB 00 03 01 FF D9\n"},
        {"DefineBitsJPEG2: the id, then JPEG bytes with their tables",
         8,
         21,
         Concat({{9, 0}, jpeg}),
         [&](CTag* t) {
             auto* tag = static_cast<CDefineBitsJPEG2Tag*>(t);
             EXPECT_EQ(tag->GetCharacterId(), 9u);
             EXPECT_EQ(jpegOf(t, tag->m_JPEGData.get(), ID_CDefineBitsJPEG2Tag), jpeg);
         },
         {}},
        {"DefineBitsJPEG3: the JPEG up to its offset, the alpha left compressed",
         8,
         35,
         jpeg3,
         [&](CTag* t) {
             auto* tag = static_cast<CDefineBitsJPEG3Tag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 9);
             EXPECT_EQ(jpegOf(t, tag->m_JPEGData.get(), ID_CDefineBitsJPEG3Tag), jpeg);
             EXPECT_TRUE(tag->m_BitMapAlphaData->m_Compressed);
             EXPECT_EQ(tag->m_BitMapAlphaData->m_UncompressedSize, -1);
         },
         {}},
        {"DefineBitsLossless with a colour table",
         8,
         20,
         palette,
         [](CTag* t) {
             auto* tag = static_cast<CBitsLossLessTag*>(t);
             EXPECT_EQ(t->GetClassID(), ID_CDefineBitsLossLessTag);
             EXPECT_EQ(tag->GetCharacterId(), 7u);
             EXPECT_FALSE(tag->m_BitsLossLess->HasAlpha());
             EXPECT_EQ(tag->m_BitsLossLess->m_ColorTableSize, 1);
         },
         {}},
        {"DefineBitsLossless2 of 32-bit pixels",
         8,
         36,
         argb,
         [](CTag* t) {
             auto* tag = static_cast<CBitsLossLessTag*>(t);
             EXPECT_EQ(t->GetClassID(), ID_CDefineBitsLossLess2Tag);
             EXPECT_EQ(tag->GetCharacterId(), 7u);
             EXPECT_TRUE(tag->m_BitsLossLess->HasAlpha());
             EXPECT_EQ(tag->m_BitsLossLess->m_Width, 3);
         },
         {}},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}

// The reader of the pixels knows the picture's size and inflates the alpha itself.
TEST(Bitmaps, Jpeg3AlphaIsInflatedByTheReaderOfThePixels)
{
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    auto movie = ReadTag(
        8, 35, Concat({{9, 0, static_cast<std::uint8_t>(jpeg.size()), 0, 0, 0}, jpeg, Deflate(Bytes(12, 0x80))}));
    auto* tag = FirstTag<CDefineBitsJPEG3Tag>(*movie);
    ASSERT_NE(tag, nullptr);
    tag->m_BitMapAlphaData->m_UncompressedSize = 12;
    const CSWFStream* inflated = tag->m_BitMapAlphaData->GetData();
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(Bytes(inflated->GetData(), inflated->GetData() + inflated->GetSize()), Bytes(12, 0x80));
}

TEST(Bitmaps, Jpeg3WhoseAlphaOffsetRunsPastTheBodyIsKeptAsItCame)
{
    const Bytes body = {9, 0, 0x40, 0, 0, 0, 0xFF, 0xD8, 0xFF, 0xD9};
    auto movie = ReadTag(8, 35, body);
    CTag* tag = FirstTag<CTag>(*movie);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetClassID(), ID_CDefineBitsJPEG3Tag);
    EXPECT_TRUE(tag->HasOriginalBody());
    EXPECT_EQ(movie->sink.Count(kItemReadFailed), 1) << movie->Reports();
    EXPECT_EQ(WrittenBody(*movie, 35), body);
}

// Every lossless bitmap of the corpus gives its pixels.
TEST(Bitmaps, CorpusLosslessBitmapsExpand)
{
    int expanded = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        const Bytes bytes = testing_support::ReadBytes(path);
        if (bytes.size() < 3 || bytes[0] == 'Z')
            continue;
        ReadMovie movie(bytes);
        for (int i = 0; i < movie.swf->m_Tags->GetSize(); ++i) {
            CTag* tag = movie.swf->m_Tags->GetTag(i);
            if (tag->GetClassID() != ID_CDefineBitsLossLessTag && tag->GetClassID() != ID_CDefineBitsLossLess2Tag)
                continue;
            CBitsLossLessItem* item = static_cast<CBitsLossLessTag*>(tag)->m_BitsLossLess.get();
            std::vector<std::uint8_t> rgba;
            std::string why;
            EXPECT_TRUE(item->GetRGBA(rgba, why)) << path << ": " << why;
            EXPECT_EQ(rgba.size(), std::size_t{item->m_Width} * item->m_Height * 4);
            ++expanded;
        }
    }
    EXPECT_GE(expanded, 5);
}
