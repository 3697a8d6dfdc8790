/*
 * Checks the PNG and JPEG bitmap payloads and the bitmap library item's record. Bitmaps are built
 * in memory or by external tools, encoded into a payload, written at version 4 and parsed back
 * with ReadBitsPayload. Pixel data is compared after inflating it with Python's zlib, against
 * big-endian ARGB bytes made from the source bitmap. The JPEG tests return early when djpeg or
 * ffmpeg is absent.
 */
#include "fla/document/Fla.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/PngMediaBitsData.h"
#include "fla/tests/support/MediaLayout.h"
#include "fla/tests/support/PythonJudges.h"
#include "fla/tests/support/RecordBytes.h"

#include "platform/imaging/Error.h"
#include "platform/imaging/Png.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace fla_testing;
using testing_support::RequireTool;
using testing_support::RunCommand;
using testing_support::TempDir;
using V = Fla::CStream::Version;

namespace {

// What the payload must hold for a bitmap: each pixel's alpha, red, green, blue, the
// alpha 255 when the bitmap has none.
Bytes ArgbBytes(const imaging::Bitmap& bitmap)
{
    Bytes bytes;
    for (std::uint32_t y = 0; y < bitmap.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < bitmap.GetWidth(); ++x) {
            std::uint32_t pixel = bitmap.GetPixel(x, y);
            // At 8 bits per pixel the value is a palette index, so the entry's own alpha and
            // colours replace it.
            if (bitmap.GetBitsPerPixel() == 8) {
                const imaging::PaletteEntry& entry = bitmap.GetPalette()[pixel];
                pixel = std::uint32_t{entry.alpha} << 24 | entry.red << 16 | entry.green << 8 | entry.blue;
            }
            // Opaque bitmaps get alpha 255 whatever their top byte holds, and the opaque case
            // relies on this after clearing that byte.
            if (!bitmap.HasAlpha())
                pixel |= 0xFF000000;
            // Shifts of 24, 16, 8 and 0 emit the high byte first: 0x80FF2010 gives 80 FF 20 10.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
        }
    }
    return bytes;
}

// The same bytes with each colour multiplied by its pixel's alpha, rounded to nearest.
Bytes Multiplied(Bytes argb)
{
    // Byte 0 of each group of four is the alpha and bytes 1 to 3 are the colours. Adding 127
    // before dividing rounds the result: alpha 128 and red 255 give (32640 + 127) / 255 = 128.
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4)
        for (std::size_t c = 1; c < 4; ++c)
            argb[i + c] = static_cast<std::uint8_t>((argb[i + c] * argb[i] + 127) / 255);
    return argb;
}

// Red rises with x and green with y, each scaled to at most 254. With alpha, the top byte is (x +
// y) % 256; without it, that byte holds only noise. The seed makes each bitmap repeatable.
imaging::Bitmap NoisyBitmap(std::uint32_t width, std::uint32_t height, bool alpha, std::uint32_t seed)
{
    imaging::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(width, height, 32, alpha));
    std::mt19937 random(seed);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            // A gradient with noise in its low bits: compressible, but not to nothing.
            bitmap.SetPixel(x, y, (random() & 0x0F0F0F0F) | (x * 255 / width) << 16 | (y * 255 / height) << 8 |
                                      (alpha ? (x + y) % 256 : 0) << 24);
    return bitmap;
}

Bytes Written(const Fla::CObject& payload)
{
    // Every payload check here writes at version 4.
    return RecordBytes(payload, V::Version4);
}

// The payload's layout as the reader finds it, checked against the bitmap's size.
BitsPayload CheckedLayout(const Fla::CPngMediaBitsData& payload, std::uint32_t width, std::uint32_t height)
{
    // Bounds are in twips, 20 per pixel, and rows hold 4 bytes per pixel: a 21 x 9 picture expects
    // bounds of 420 by 180 and 84 row bytes.
    const BitsPayload read = ReadBitsPayload(Written(payload));
    EXPECT_EQ(read.rowBytes, width * 4);
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    EXPECT_EQ(read.bounds[0], 0u);
    EXPECT_EQ(read.bounds[1], width * 20);
    EXPECT_EQ(read.bounds[2], 0u);
    EXPECT_EQ(read.bounds[3], height * 20);
    EXPECT_EQ(read.flags, 0x0101);
    EXPECT_EQ(read.after, 0u);
    EXPECT_EQ(read.compressed, payload.GetBits());
    // Every chunk but the last must be exactly kChunkSize; the last may be shorter but not longer.
    for (std::size_t i = 0; i + 1 < read.chunks.size(); ++i)
        EXPECT_EQ(read.chunks[i], Fla::CPngMediaBitsData::kChunkSize) << "chunk " << i;
    EXPECT_LE(read.chunks.back(), Fla::CPngMediaBitsData::kChunkSize);
    return read;
}

} // namespace

TEST(PngBitsPayload, ANewPayloadHoldsThePlaceholderCompressedAtLevelOne)
{
    // A default-built payload already holds compressed bits, those of the picture that
    // MakePlaceholderBitmap returns.
    const Fla::CPngMediaBitsData payload;
    const Bytes placeholder = ArgbBytes(Fla::MakePlaceholderBitmap());
    // 196 bytes is 7 x 7 pixels at 4 bytes each.
    ASSERT_EQ(placeholder.size(), 196u);
    // Corners and centre of the picture: near-white corners, the red cross in the middle.
    EXPECT_EQ(HexText(Bytes(placeholder.begin(), placeholder.begin() + 4)), "FF FF FE EE");
    EXPECT_EQ(HexText(Bytes(placeholder.end() - 4, placeholder.end())), "FF FF F7 FF");
    EXPECT_EQ(HexText(Bytes(placeholder.begin() + 96, placeholder.begin() + 100)), "FF C6 04 00");

    const Bytes bits = payload.GetBits();
    EXPECT_EQ(bits.size(), 119u);
    // Equality with Python's output pins down the exact deflate stream, not only what it inflates
    // to.
    EXPECT_EQ(bits, PythonCompress(placeholder, 1)) << "zlib's level 1, as Python's zlib makes it";
    EXPECT_EQ(PythonInflate(bits), placeholder);
    // The written record is a fixed head, then the compressed bits, then two zero bytes.
    EXPECT_EQ(HexText(Written(payload)),
              HexText(Join({Hex("03 05 1C00 0700 0700 00000000 8C000000 00000000 8C000000 0101 7700"), bits, Hex("0000")})));
}

TEST(PngBitsPayload, PixelsArePackedAsBigEndianArgbAndCutIntoChunks)
{
    struct Case {
        const char* name;
        imaging::Bitmap bitmap;
    };
    imaging::Bitmap opaque = NoisyBitmap(97, 31, false, 2);
    // Unused bytes that are not 255 must not make an opaque picture transparent.
    for (std::uint32_t x = 0; x < 97; ++x)
        opaque.SetPixel(x, 0, opaque.GetPixel(x, 0) & 0x00FFFFFF);
    imaging::Bitmap paletted;
    // Four palette entries that differ in their first field; each pixel picks one of them by (x +
    // y) % 4.
    ASSERT_TRUE(paletted.Create(13, 5, 8));
    for (std::size_t i = 0; i < 4; ++i)
        paletted.SetPaletteEntry(i, imaging::PaletteEntry{static_cast<std::uint8_t>(60 * i), 200, 7, 255});
    for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < 13; ++x)
            paletted.SetPixel(x, y, (x + y) % 4);
    // The 300 x 200 case inflates to 240000 bytes and must span more than two chunks; the 1 x 1
    // case is the smallest picture.
    for (const Case& c : {Case{"noisy with alpha, several chunks", NoisyBitmap(300, 200, true, 1)},
                          Case{"opaque", std::move(opaque)}, Case{"paletted", std::move(paletted)},
                          Case{"one pixel", NoisyBitmap(1, 1, true, 3)}}) {
        SCOPED_TRACE(c.name);
        Fla::CPngMediaBitsData payload;
        ASSERT_TRUE(payload.EncodeImage(c.bitmap));
        EXPECT_EQ(payload.GetWidth(), c.bitmap.GetWidth());
        EXPECT_EQ(payload.GetHeight(), c.bitmap.GetHeight());
        const BitsPayload read = CheckedLayout(payload, c.bitmap.GetWidth(), c.bitmap.GetHeight());
        // 0x78 is the zlib header byte for deflate with a 32K window; the byte after it carries
        // the level.
        EXPECT_EQ(read.compressed[0], 0x78);
        EXPECT_EQ(read.compressed[1], 0xDA) << "level 9";
        EXPECT_EQ(PythonInflate(read.compressed), ArgbBytes(c.bitmap));
        if (c.bitmap.GetWidth() == 300) {
            EXPECT_GT(read.chunks.size(), 2u);
        }
    }
}

TEST(PngBitsPayload, PicturesTheRecordCannotDescribeAreRefusedNotCut)
{
    struct Case {
        std::uint32_t width, height;
        bool accepted;
    };
    // 16383 x 4 = 65532 row bytes still fit in 16 bits, while 16384 x 4 = 65536 do not; heights
    // stop at 65535 in the same way.
    for (const Case& c : {Case{16383, 1, true}, Case{16384, 1, false}, Case{1, 65535, true}, Case{1, 65536, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        imaging::Bitmap bitmap;
        ASSERT_TRUE(bitmap.Create(c.width, c.height, 32));
        Fla::CPngMediaBitsData payload;
        // A real picture goes in first, so a refusal can be seen to replace it rather than leave
        // it in place.
        ASSERT_TRUE(payload.EncodeImage(NoisyBitmap(3, 2, false, 4)));
        if (c.accepted) {
            EXPECT_TRUE(payload.EncodeImage(bitmap));
            CheckedLayout(payload, c.width, c.height);
        } else {
            EXPECT_THROW(payload.EncodeImage(bitmap), Fla::MediaError);
            EXPECT_EQ(payload.GetWidth(), 7) << "the placeholder takes the picture's place";
            EXPECT_EQ(payload.GetBits(), Fla::CPngMediaBitsData().GetBits());
        }
    }
    Fla::CPngMediaBitsData payload;
    // An empty bitmap, which has no size, is refused as well.
    EXPECT_THROW(payload.EncodeImage(imaging::Bitmap()), Fla::MediaError);
}

TEST(PngBitsPayload, PngFilesAreDecodedThenPacked)
{
    const imaging::Bitmap picture = NoisyBitmap(21, 9, true, 5);
    // The PNG is made from a known bitmap, so the expected pixels can be computed from that
    // bitmap.
    const Bytes png = imaging::EncodePng(picture);
    CMemoryStream stream;
    stream.Write(png.data(), static_cast<long>(png.size()));
    stream.Seek(0, CStream::Begin);
    Fla::CPngMediaBitsData payload;
    ASSERT_TRUE(payload.EncodeImage(stream));
    // A PNG file holds its colours straight; the payload, as the movie's own 32-bit
    // bitmaps, multiplied by their alpha.
    const Bytes multiplied = Multiplied(ArgbBytes(picture));
    // The picture's alpha varies, so premultiplying must change some bytes; otherwise the check
    // below could not tell straight colours from multiplied ones.
    ASSERT_NE(multiplied, ArgbBytes(picture));
    EXPECT_EQ(PythonInflate(CheckedLayout(payload, 21, 9).compressed), multiplied);

    CMemoryStream garbage;
    garbage.Write("not a png", 9);
    garbage.Seek(0, CStream::Begin);
    // A stream that is not a PNG throws the imaging library's own error rather than MediaError,
    // and the payload is still reset.
    EXPECT_THROW(payload.EncodeImage(garbage), imaging::Error);
    EXPECT_EQ(payload.GetBits(), Fla::CPngMediaBitsData().GetBits()) << "back to the placeholder";
}

TEST(JpegBitsPayload, AnEmptyPayloadWritesTheBuiltInBaselinePicture)
{
    if (!RequireTool("djpeg", "libjpeg-turbo-progs"))
        return;
    const Bytes& builtIn = Fla::CJpegMediaBitsData::GetBuiltInJpeg();
    TempDir dir;
    testing_support::WriteBytes(dir / "built-in.jpg", builtIn);
    const auto decoded = RunCommand({"djpeg", "-pnm", (dir / "built-in.jpg").string()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out.substr(0, 11), "P6\n7 7\n255\n") << "7 x 7, three colour components";
    // FF C0 starts a baseline frame header and FF C2 a progressive one, so the built-in picture
    // must hold the first and not the second.
    EXPECT_NE(Find(builtIn, Hex("FFC0")), std::string::npos) << "baseline";
    EXPECT_EQ(Find(builtIn, Hex("FFC2")), std::string::npos);

    Fla::CJpegMediaBitsData payload;
    // An empty payload writes the built-in JPEG followed by four longs of bounds.
    EXPECT_EQ(Written(payload), Join({builtIn, Hex("00000000 8C000000 00000000 8C000000")}));
    // Adoption puts the picture into the payload, so the item names its real size.
    Fla::CFla document;
    auto* adopted = document.m_Bits.Fabricate<Fla::CJpegMediaBitsData>();
    ASSERT_NE(adopted, nullptr);
    // Fabricate builds the payload inside the document's bits factory; Adopt returns the library
    // item made for it.
    Fla::CMediaBits* item = document.m_Bits.Adopt(adopted);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_JpegDataSize, builtIn.size());
    EXPECT_EQ(adopted->GetJpeg(), builtIn);
    EXPECT_EQ(item->m_Name, "jpeg bits 0");
}

TEST(JpegBitsPayload, BoundsComeFromTheJpegHeaderAndBadBytesAreKept)
{
    if (!RequireTool("ffmpeg", "ffmpeg"))
        return;
    TempDir dir;
    // ffmpeg's lavfi test source makes a real 33 x 17 JPEG, and the payload takes its bounds from
    // that JPEG's header.
    const auto made = RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=33x17", "-frames:v", "1",
                                  (dir / "picture.jpg").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const Bytes jpeg = testing_support::ReadBytes(dir / "picture.jpg");
    Fla::CJpegMediaBitsData payload;
    payload.CopyFromMemory(jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    EXPECT_EQ(Written(payload), Join({jpeg, Hex("00000000 94020000 00000000 54010000")})) << "660 x 340 twips";

    // These bytes have a start marker but no frame header; they are written as given, with all
    // bounds zero.
    const Bytes broken = Hex("FFD8 0102 0304");
    payload.CopyFromMemory(broken.data(), static_cast<unsigned long>(broken.size()));
    EXPECT_EQ(Written(payload), Join({broken, Hex("00000000 00000000 00000000 00000000")}));
}

TEST(BitsItem, RecordFollowsTheLibraryItemRecord)
{
    Fla::CFla document;
    auto* png = document.m_Bits.Fabricate<Fla::CPngMediaBitsData>();
    Fla::CMediaBits* item = document.m_Bits.Adopt(png);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_Name, "png bits 0");
    EXPECT_EQ(item->m_JpegDataSize, 0u);
    item->m_Name = "Image 7";
    // Renumerate gives the item the stream name and number that are read back below.
    document.Renumerate();
    for (V version : {V::Version1, V::Version2, V::Version3, V::Version4}) {
        SCOPED_TRACE(version);
        const Bytes record = TaggedBytes(*item, version);
        const MediaEntries entries = ReadMediaEntries(Join({record, Hex("0000 0200")}), version);
        ASSERT_EQ(entries.records.size(), 1u);
        const MediaRecord& read = entries.records[0];
        EXPECT_EQ(read.schema, 1);
        EXPECT_EQ(read.Text("stream"), "Media 1");
        EXPECT_EQ(read.Text("name"), "Image 7");
        EXPECT_EQ(read.Value("number"), 1u);
        EXPECT_EQ(read.Value("mark"), 0x3FD9D4B6u);
        // Every version ends the record with the same 8 bytes.
        EXPECT_EQ(HexText(Bytes(record.end() - 8, record.end())), "03 00 32 00 00 00 00 00");
    }
}
