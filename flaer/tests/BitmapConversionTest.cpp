#include "flaer/tests/MediaTestSupport.h"

#include "LowCore/media/Bitmaps.h"
#include "LowCore/movie/SWF.h"
#include "fla/document/Fla.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/timeline/Folder.h"
#include "flaer/convert/Convert.h"
#include "platform/imaging/Png.h"
#include "testing/helpers/RasterImage.h"

#include <gtest/gtest.h>

using namespace movie_builder;
using flaer_testing::ConvertMovie;
using flaer_testing::CRecordingInterface;
using flaer_testing::RunJudge;
using testing_support::SourceDir;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name of the library folder an item's entry sits in; empty at the top.
std::string FolderOf(const Fla::CFla& fla, const Fla::CLibEntry& entry)
{
    for (const auto& folder : fla.m_Folders)
        if (&folder->m_Entry == entry.m_Parent)
            return folder->m_Name;
    return {};
}

const fs::path& BitmapJudge()
{
    static const fs::path judge = SourceDir() / "flaer/tests/judges/bitmaps.py";
    return judge;
}

Bytes Jpeg(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed)
{
    return testing_support::Cjpeg(testing_support::TestPicture(width, height, channels, seed));
}

// A PNG file of a small picture with alpha.
Bytes PngPicture()
{
    imaging::Bitmap bitmap;
    bitmap.Create(3, 2, 32, true);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            bitmap.SetPixel(x, y, (0x40u + 0x30 * x) << 24 | (0x20 * y) << 16 | 0x8000 | x * 0x40);
    return imaging::EncodePng(bitmap);
}

// A lossless body whose zlib data is given as it is.
TagRecord RawLossless(std::uint16_t code, std::uint16_t id, int format, std::uint16_t width, std::uint16_t height,
                      const Bytes& zlibData, int colorTableByte = -1)
{
    BitWriter w;
    w.u16(id).u8(static_cast<std::uint8_t>(format)).u16(width).u16(height);
    if (colorTableByte >= 0)
        w.u8(static_cast<std::uint8_t>(colorTableByte));
    return {code, w.bytes(zlibData).done()};
}

} // namespace

// Every kind of bitmap tag and pixel format, judged by PIL (ffmpeg for 15-bit pixels)
// decoding the movie's own data: what the document stores gives the same pictures.
TEST(BitmapConversion, EveryKindOfBitmapKeepsItsPixels)
{
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const Bytes paletteAlpha = {200, 0, 0, 200, 0, 100, 0, 100, 0, 0, 0, 0};
    // 15 bits a pixel, five pixels a row and two bytes of padding after each row.
    Bytes fifteen;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) {
            const unsigned v = ((x * 7) & 31) << 10 | ((y * 16 + x) & 31) << 5 | (31 - x * 3);
            fifteen.push_back(static_cast<std::uint8_t>(v >> 8));
            fifteen.push_back(static_cast<std::uint8_t>(v));
        }
        fifteen.insert(fifteen.end(), {0, 0});
    }
    Bytes alpha(16 * 12);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<std::uint8_t>(i * 37);
    const Bytes movieBytes = movie({
        // Colour-mapped 3 x 2: each row of three indexes is padded to four bytes.
        lossless(1, 1, 3, 3, 2, Join(palette, {0, 1, 2, 9, 2, 1, 0, 9}), 2),
        lossless(2, 2, 3, 3, 2, Join(paletteAlpha, {0, 1, 2, 9, 2, 2, 0, 9}), 2),
        lossless(1, 3, 4, 5, 2, fifteen),
        lossless(1, 4, 5, 2, 2, {0, 1, 2, 3, 0, 250, 128, 0, 0, 9, 9, 9, 0, 255, 255, 255}),
        // Colours multiplied by their alpha, as the format stores them.
        lossless(2, 5, 5, 2, 2, {0x80, 0x40, 0x20, 0x10, 0xFF, 1, 2, 3, 0, 0, 0, 0, 0x33, 0x33, 0x11, 0x00}),
        jpeg2(6, Jpeg(16, 12, 3, 6)),
        jpeg3(7, Jpeg(16, 12, 3, 7), alpha),
        jpeg3(8, Jpeg(16, 12, 1, 8), alpha),
        jpeg2(9, PngPicture()),
        shape3(20, 7),
        place(20, 1),
        show_frame(),
    });
    auto conversion = ConvertMovie(movieBytes);
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    TempDir dir;
    testing_support::WriteBytes(dir / "movie.swf", movieBytes);
    const std::string verdicts = RunJudge(BitmapJudge(), {(dir / "movie.swf").string(), conversion->Document().string()});
    EXPECT_EQ(std::count(verdicts.begin(), verdicts.end(), '\n'), 9) << verdicts;
    const auto facts = flaer_testing::ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.kinds"), "bits:9");
    // JPEGs without alpha data stay JPEG; everything else is stored lossless.
    EXPECT_EQ(facts.at("media.formats"), "jpeg lossless lossless lossless lossless lossless lossless lossless lossless");
    EXPECT_EQ(facts.at("bitmapfills"), "Image 7");
}

// The corpus movies with bitmaps: each bitmap's item holds the movie's pixels.
TEST(BitmapConversion, CorpusBitmapsKeepTheirPixels)
{
    const auto movies = flaer_testing::CorpusMoviesWith({6, 20, 21, 35, 36});
    EXPECT_GE(movies.size(), 10u);
    for (const fs::path& path : movies) {
        SCOPED_TRACE(path.string());
        auto conversion = ConvertMovie(testing_support::ReadBytes(path));
        const std::string verdicts = RunJudge(BitmapJudge(), {path.string(), conversion->Document().string()});
        EXPECT_NE(verdicts.find("OK Image"), std::string::npos) << verdicts;
    }
}

// Damaged bitmaps keep what they hold, with a warning that says what was made up; a
// bitmap with nothing usable is left out with a warning naming it.
TEST(BitmapConversion, DamagedBitmapsAreRepairedOrLeftOutAndSaidSo)
{
    const Bytes argb = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 10, 11, 12};
    struct Case {
        const char* name;
        TagRecord tag;
        std::string warning;           // empty: none
        std::vector<std::string> pixels;   // RRGGBBAA as stored; empty: no item
    };
    const Case cases[] = {
        {"pixel data ends after two pixels",
         lossless(2, 1, 5, 2, 2, Bytes(argb.begin(), argb.begin() + 8)),
         "Bitmap #1: its data ends early; 2 pixels are transparent black.",
         {"010203ff", "040506ff", "00000000", "00000000"}},
        {"pixel data ends before the last pixel",
         lossless(2, 1, 5, 2, 2, Bytes(argb.begin(), argb.begin() + 12)),
         "Bitmap #1: its data ends early; 1 pixel is transparent black.",
         {"010203ff", "040506ff", "070809ff", "00000000"}},
        {"colour index past the table",
         lossless(1, 1, 3, 2, 1, {10, 20, 30, 40, 50, 60, 1, 7, 0, 0}, 1),
         "Bitmap #1: 1 pixel names a colour past its colour table and takes the first colour.",
         {"28323cff", "0a141eff"}},
        {"15-bit pixels with alpha",
         lossless(2, 1, 4, 2, 1, {0x7C, 0, 0, 0x1F}),
         "Bitmap #1 is left out: bitmap format 4 has no form with alpha.",
         {}},
        {"no zlib data",
         RawLossless(20, 1, 5, 2, 2, {1, 2, 3, 4, 5}),
         "Bitmap #1 is left out: the pixel data does not inflate.",
         {}},
        {"two bytes flipped",
         RawLossless(36, 1, 5, 2, 2, zlib_failing_check(argb)),
         "Bitmap #1: its data fails its zlib check; its pixels are kept as they inflate, and some may be wrong.",
         {"010203ff", "fbfa06ff", "070809ff", "0a0b0cff"}},
        {"no zlib check",
         RawLossless(36, 1, 5, 2, 2, zlib_without_check(argb)),
         "Bitmap #1: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.",
         {"010203ff", "040506ff", "070809ff", "0a0b0cff"}},
        {"a GIF picture",
         jpeg2(1, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}),
         "Bitmap #1 is left out: a GIF picture has no form in a document.",
         {}},
        {"alpha data ends early",
         jpeg3(1, Jpeg(4, 2, 3, 1), {255, 255, 255}),
         "Bitmap #1: its alpha data ends early; 5 pixels are transparent.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto conversion = ConvertMovie(movie({c.tag, show_frame()}));
        const auto warnings = conversion->Warnings();
        EXPECT_EQ(warnings, (c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning}));
        const auto stored = flaer_testing::StoredBitmaps(conversion->Document());
        if (c.name == std::string("alpha data ends early")) {
            ASSERT_EQ(stored.count("Image 1"), 1u);
            const auto& pixels = stored.at("Image 1").pixels;
            ASSERT_EQ(pixels.size(), 8u);
            EXPECT_EQ(pixels[2].substr(6), "ff");
            EXPECT_EQ(pixels[3].substr(6), "00");
            continue;
        }
        if (c.pixels.empty()) {
            EXPECT_TRUE(stored.empty());
            continue;
        }
        ASSERT_EQ(stored.count("Image 1"), 1u);
        EXPECT_EQ(stored.at("Image 1").pixels, c.pixels);
    }
}

// JPEG data that does not read is kept as stored, said so; a DefineBits in a movie
// without JPEGTables, and a DefineBitsJPEG3 without alpha data, are plain JPEGs.
TEST(BitmapConversion, JpegsWithoutTablesOrAlphaStayJpeg)
{
    const Bytes whole = Jpeg(8, 8, 3, 3);
    auto conversion = ConvertMovie(movie({define_bits(1, whole), jpeg3(2, whole, {}), jpeg2(3, {1, 2, 3}), show_frame()}));
    const auto warnings = conversion->Warnings();
    ASSERT_EQ(warnings.size(), 1u) << conversion->messages.All();
    EXPECT_EQ(warnings[0].rfind("Bitmap #3 is kept as it is stored: its JPEG data does not read (", 0), 0u) << warnings[0];
    const auto facts = flaer_testing::ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.formats"), "jpeg jpeg jpeg");
    EXPECT_EQ(facts.at("media.names"), "Image 1|Image 2|Image 3");
    const auto stored = flaer_testing::StoredBitmaps(conversion->Document());
    EXPECT_EQ(stored.at("Image 1").size, "8x8");
    EXPECT_EQ(stored.at("Image 1").pixels, stored.at("Image 2").pixels);
}

// The converter's build keeps a JPEG's APP0 segments where the movie has them; the
// main program's puts them first. Both keep every byte of the picture.
TEST(BitmapConversion, JpegsTakeTheFormOfTheEnginesBuild)
{
    const Bytes whole = Jpeg(8, 8, 3, 3);
    // cjpeg writes SOI, APP0, then the tables: the APP0 segment moves behind the first table.
    ASSERT_EQ(Bytes(whole.begin(), whole.begin() + 4), (Bytes{0xFF, 0xD8, 0xFF, 0xE0}));
    const std::size_t app0End = 4 + (std::size_t{whole[4]} << 8 | whole[5]);
    ASSERT_EQ(whole[app0End + 1], 0xDB);
    const std::size_t dqtEnd = app0End + 2 + (std::size_t{whole[app0End + 2]} << 8 | whole[app0End + 3]);
    Bytes late(whole.begin(), whole.begin() + 2);
    late.insert(late.end(), whole.begin() + static_cast<std::ptrdiff_t>(app0End),
                whole.begin() + static_cast<std::ptrdiff_t>(dqtEnd));
    late.insert(late.end(), whole.begin() + 2, whole.begin() + static_cast<std::ptrdiff_t>(app0End));
    late.insert(late.end(), whole.begin() + static_cast<std::ptrdiff_t>(dqtEnd), whole.end());
    const Bytes movieBytes = movie({jpeg2(1, late), define_bits(2, late), show_frame()});
    for (const EngineProfile profile : {EngineProfile::Main, EngineProfile::Converter}) {
        SCOPED_TRACE(profile == EngineProfile::Main ? "main" : "converter");
        Tavro::Tuning tuning;
        tuning.profile = profile;
        const auto fla = flaer_testing::ConvertInMemory(movieBytes, tuning);
        ASSERT_TRUE(fla);
        ASSERT_EQ(fla->m_Bits.GetSize(), 2u);
        for (const auto& item : fla->m_Bits) {
            const auto* payload = dynamic_cast<const Fla::CJpegMediaBitsData*>(item->m_Resource.m_Object);
            ASSERT_TRUE(payload) << item->m_Name;
            EXPECT_EQ(payload->GetJpeg(), profile == EngineProfile::Main ? whole : late) << item->m_Name;
        }
    }
}

// DefineBits data too short to hold its own markers, with and without the movie's
// tables: the conversion keeps what there is as a JPEG item and says it does not read.
TEST(BitmapConversion, DefineBitsShorterThanItsMarkersIsKeptAndSaidSo)
{
    const Bytes whole = Jpeg(8, 8, 3, 3);
    // The opening bytes of a real JPEG stand in for the movie's tables.
    const Bytes tables(whole.begin(), whole.begin() + 20);
    for (const bool withTables : {false, true}) {
        for (const Bytes& data : {Bytes{}, Bytes{0xFF}, Bytes{0xFF, 0xD8}}) {
            SCOPED_TRACE(std::to_string(data.size()) + (withTables ? " bytes after tables" : " bytes"));
            std::vector<TagRecord> tags = {define_bits(1, data), show_frame()};
            if (withTables)
                tags.insert(tags.begin(), jpeg_tables(tables));
            auto conversion = ConvertMovie(movie(tags));
            const auto warnings = conversion->Warnings();
            ASSERT_EQ(warnings.size(), 1u) << conversion->messages.All();
            EXPECT_EQ(warnings[0].rfind("Bitmap #1 is kept as it is stored: its JPEG data does not read (", 0), 0u)
                << warnings[0];
            EXPECT_EQ(flaer_testing::ReadFacts(conversion->Document()).at("media.formats"), "jpeg");
        }
    }
}

// A bitmap used by fills of several shapes and never placed is one item, made once,
// in the options' library folder and carrying its export name; a bitmap nothing uses
// comes with the library.
TEST(BitmapConversion, ABitmapIsOneItemHoweverOftenItIsUsed)
{
    const Bytes pixels = {0, 1, 2, 3, 0, 4, 5, 6};
    const TagRecord exports = {56, BitWriter().u16(1).u16(1).str("brick").done()};
    const Bytes movieBytes = movie({lossless(1, 1, 5, 2, 1, pixels), lossless(1, 5, 5, 2, 1, pixels), exports,
                                    shape3(2, 1), shape3(3, 1), place(2, 1), place(3, 2), show_frame()});
    auto conversion = ConvertMovie(movieBytes);
    const auto facts = flaer_testing::ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.names"), "Image 1|Image 5");
    EXPECT_EQ(facts.at("bitmapfills"), "Image 1");

    for (const bool folder : {true, false}) {
        Tavro::Tuning tuning;
        tuning.image.createFolderForImageInLib = folder;
        tuning.image.folderNameForImageInLib = "Pictures";
        const auto fla = flaer_testing::ConvertInMemory(movieBytes, tuning);
        ASSERT_TRUE(fla);
        ASSERT_EQ(fla->m_Bits.GetSize(), 2u);
        for (const auto& item : fla->m_Bits)
            EXPECT_EQ(FolderOf(*fla, item->m_Entry), folder ? "Pictures" : "");
        EXPECT_EQ((*fla->m_Bits.begin())->m_Entry.m_Linkage, "brick");
    }
}

// A movie read for one conversion alone lets go of each bitmap's bytes once the
// document holds the bitmap, and the document is the same as from a movie that keeps
// them: lossless and JPEG bitmaps, with and without alpha, one filling two shapes.
TEST(BitmapConversion, AMovieReadForOneConversionLetsGoOfTheBitmapsItHasConverted)
{
    Bytes alpha(16 * 12);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<std::uint8_t>(i * 29);
    const Bytes movieBytes = movie({
        lossless(1, 1, 5, 2, 2, {0, 1, 2, 3, 0, 250, 128, 0, 0, 9, 9, 9, 0, 255, 255, 255}),
        lossless(2, 2, 5, 2, 2, {0x80, 0x40, 0x20, 0x10, 0xFF, 1, 2, 3, 0, 0, 0, 0, 0x33, 0x33, 0x11, 0x00}),
        jpeg2(3, Jpeg(16, 12, 3, 3)),
        jpeg3(4, Jpeg(16, 12, 3, 4), alpha),
        shape3(20, 4),
        shape3(21, 4),
        shape3(22, 1),
        place(20, 1),
        place(21, 2),
        place(22, 3),
        show_frame(),
    });
    setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
    Bytes documents[2];
    std::size_t bytesLeft[2] = {};
    for (const bool oneUse : {false, true}) {
        SCOPED_TRACE(oneUse);
        testing_support::ReadMovie read(movieBytes);
        ASSERT_TRUE(read.ok) << read.Reports();
        read.swf->m_OneUse = oneUse;
        TempDir dir;
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), dir.Path().c_str(), "movie.fla", Tavro::Tuning(), &messages))
            << messages.All();
        EXPECT_TRUE(messages.Texts("warning").empty()) << messages.All();
        documents[oneUse] = testing_support::ReadBytes(dir / "movie.fla");
        for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
            CTag* tag = read.swf->m_Tags->GetTag(i);
            if (auto* bits = dynamic_cast<CBitsLossLessTag*>(tag))
                bytesLeft[oneUse] += bits->m_BitsLossLess->m_Data->m_Data->GetSize();
            else if (auto* jpeg2 = dynamic_cast<CDefineBitsJPEG2Tag*>(tag))
                bytesLeft[oneUse] += jpeg2->m_JPEGData->m_Data->GetSize();
            else if (auto* jpeg3 = dynamic_cast<CDefineBitsJPEG3Tag*>(tag))
                bytesLeft[oneUse] += jpeg3->m_JPEGData->m_Data->GetSize() + jpeg3->m_BitMapAlphaData->m_Data->GetSize();
        }
    }
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_GT(bytesLeft[false], 600u);
    EXPECT_EQ(bytesLeft[true], 0u);
    EXPECT_EQ(documents[true], documents[false]);
}
