/*
 * Tests Exif reading against TIFF blocks that TiffBuilder builds in memory, in both byte orders.
 * It also checks that damaged blocks are refused or partly kept, and that the JPEG decoder hands
 * on an APP1 Exif block. TiffBuilder writes every number through U16 and U32, which apply the
 * chosen byte order, and Entry lays out one 12-byte directory entry. ShortValue reads a short back
 * from a tag's raw value bytes in the block's own order.
 */
#include "platform/imaging/Exif.h"
#include "platform/imaging/Jpeg.h"

#include "testing/helpers/RasterImage.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A small TIFF structure: a main directory with Make (ASCII, stored outside the
// entry), Orientation (short, inline) and the Exif pointer; the Exif directory with
// ExifVersion (4 undefined bytes).
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : m_Big(bigEndian) {}

    std::vector<std::uint8_t> Build(const std::string& make, std::uint32_t exifOffsetOverride = 0)
    {
        // Each Build starts over, so one builder can make several blocks.
        m_Out.clear();
        m_Out.push_back(m_Big ? 'M' : 'I');
        m_Out.push_back(m_Big ? 'M' : 'I');
        // The magic number 42 and the main directory's offset of 8 follow the two byte-order
        // letters.
        U16(42);
        U32(8);
        // Main directory at 8: 3 entries, then the next-directory link.
        const std::uint32_t makeAt = 8 + 2 + 3 * 12 + 4;
        const std::uint32_t exifAt = makeAt + static_cast<std::uint32_t>(make.size()) + 1;
        U16(3);
        Entry(0x010F, 2, static_cast<std::uint32_t>(make.size() + 1), makeAt);
        Entry(0x0112, 3, 1, 0);
        // Orientation 6 fits in the entry's value field, so it is stored there instead of an
        // offset.
        Inline16(6);
        // A non-zero override replaces the Exif directory's offset; the damage test points it back
        // at 8.
        Entry(0x8769, 4, 1, exifOffsetOverride ? exifOffsetOverride : exifAt);
        U32(0);
        m_Out.insert(m_Out.end(), make.begin(), make.end());
        m_Out.push_back(0);
        // The Exif directory holds one entry, whose four undefined bytes fit in its value field.
        U16(1);
        Entry(0x9000, 7, 4, 0);
        // The four value bytes Entry wrote are replaced by the text 0230, stored as is because
        // undefined bytes have no byte order.
        m_Out.resize(m_Out.size() - 4);
        m_Out.insert(m_Out.end(), {'0', '2', '3', '0'});
        U32(0);
        return m_Out;
    }

private:
    void U16(std::uint32_t v)
    {
        if (m_Big)
            m_Out.insert(m_Out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            m_Out.insert(m_Out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    void U32(std::uint32_t v)
    {
        if (m_Big) {
            U16(v >> 16);
            U16(v & 0xFFFF);
        } else {
            U16(v & 0xFFFF);
            U16(v >> 16);
        }
    }
    void Entry(std::uint16_t id, std::uint16_t type, std::uint32_t count, std::uint32_t value)
    {
        U16(id);
        U16(type);
        U32(count);
        U32(value);
    }
    // Rewrites the value field of the entry just written with a left-aligned short.
    void Inline16(std::uint16_t v)
    {
        // Drops the four value bytes Entry wrote. The short goes in the first two bytes of the
        // field, in the block's order, and zero fills the rest.
        m_Out.resize(m_Out.size() - 4);
        U16(v);
        U16(0);
    }

    bool m_Big;
    std::vector<std::uint8_t> m_Out;
};

std::uint16_t ShortValue(const imaging::Exif& exif, const imaging::Exif::Tag& tag)
{
    // The short sits in the tag's first two bytes, most significant byte first only in big-endian
    // blocks.
    return exif.IsBigEndian() ? std::uint16_t(tag.value[0] << 8 | tag.value[1])
                              : std::uint16_t(tag.value[1] << 8 | tag.value[0]);
}

} // namespace

TEST(Exif, ReadsTheMainAndExifDirectoriesInBothByteOrders)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const auto tiff = TiffBuilder(big).Build("Quenby Camera");
        imaging::Exif exif;
        ASSERT_TRUE(exif.Load(tiff.data(), tiff.size()));
        EXPECT_EQ(exif.IsBigEndian(), big);
        EXPECT_EQ(exif.GetRawData(), tiff);
        EXPECT_EQ(exif.GetString(0x010F), "Quenby Camera");
        const auto* orientation = exif.FindTag(0x0112);
        ASSERT_NE(orientation, nullptr);
        EXPECT_EQ(ShortValue(exif, *orientation), 6);
        const auto* version = exif.FindTag(0x9000);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(std::string(version->value.begin(), version->value.end()), "0230");
        // Make, Orientation and the Exif pointer from the main directory, plus ExifVersion, make
        // four tags.
        EXPECT_EQ(exif.GetTags().size(), 4u);
    }
}

TEST(Exif, DamagedBlocksAreRefusedOrTrimmed)
{
    auto tiff = TiffBuilder(false).Build("Maker");
    imaging::Exif exif;
    // Not a TIFF byte order, the wrong magic number, a directory past the end.
    auto badOrder = tiff;
    badOrder[0] = 'X';
    EXPECT_FALSE(exif.Load(badOrder.data(), badOrder.size()));
    EXPECT_TRUE(exif.IsEmpty());
    auto badMagic = tiff;
    badMagic[2] = 43;
    EXPECT_FALSE(exif.Load(badMagic.data(), badMagic.size()));
    auto badDirectory = tiff;
    // Byte 4 is the low byte of the little-endian directory offset. Changing 8 to 0xF0 (240)
    // points past the 74-byte block.
    badDirectory[4] = 0xF0;
    EXPECT_FALSE(exif.Load(badDirectory.data(), badDirectory.size()));
    // Seven bytes cannot hold the eight-byte header.
    EXPECT_FALSE(exif.Load(tiff.data(), 7));
    EXPECT_TRUE(exif.GetTags().empty());

    // A value stored past the end is left out; the rest stays.
    auto farValue = tiff;
    // Byte 18 is the low byte of the first entry's value field: 8 header bytes, 2 count bytes,
    // then 8 bytes of tag, type and count. 0xF0 moves Make's text from 50 to 240, past the end.
    farValue[10 + 8] = 0xF0;   // Make's value offset
    ASSERT_TRUE(exif.Load(farValue.data(), farValue.size()));
    EXPECT_EQ(exif.FindTag(0x010F), nullptr);
    EXPECT_NE(exif.FindTag(0x0112), nullptr);

    // An Exif pointer back to the main directory is followed once, not forever.
    const auto loop = TiffBuilder(false).Build("Maker", 8);
    ASSERT_TRUE(exif.Load(loop.data(), loop.size()));
    // The main directory's three tags are read twice, once directly and once through the pointer,
    // which gives six.
    EXPECT_EQ(exif.GetTags().size(), 6u);
}

TEST(Exif, TheJpegDecoderHandsOverTheApp1Block)
{
    if (!RequireTool("cjpeg", "libjpeg-turbo-progs"))
        return;
    std::vector<std::uint8_t> jpeg = Cjpeg(TestPicture(9, 9, 3));

    const auto tiff = TiffBuilder(true).Build("Quenby Camera");
    // The APP1 marker, a two-byte length filled in below, then "Exif" and two zero bytes before
    // the TIFF block.
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // The segment length counts its own two bytes and everything after them, so it is the size
    // minus the two marker bytes.
    const std::size_t length = app1.size() - 2;
    app1[2] = static_cast<std::uint8_t>(length >> 8);
    app1[3] = static_cast<std::uint8_t>(length);
    // Inserted right after the two-byte start-of-image marker.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());

    imaging::JpegDecoder decoder;
    decoder.Open(jpeg.data(), jpeg.size());
    EXPECT_EQ(decoder.GetExifData().GetString(0x010F), "Quenby Camera");
    EXPECT_EQ(decoder.GetExifData().GetRawData(), tiff);
    imaging::Bitmap b;
    decoder.MakeBmp(b);
    EXPECT_EQ(b.GetWidth(), 9u);
}
