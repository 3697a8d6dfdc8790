/*
 * Tests that CanonizeJpeg turns stored JPEG bytes into one stream running from SOI to EOI, and
 * that it leaves PNG and GIF data as they are. The stored bytes can be a lone stream, a stream
 * with a leading EOI SOI, or movie tables plus an image. Small segments are built with Seg and
 * framed with Jpeg, then passed through Canonize, which wraps them in a single item; the
 * two-argument CanonizeJpeg takes a tables item and an image item. The last two tests use ffmpeg
 * and djpeg as outside references and fail if those tools are not available.
 */
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "LowCore/tests/support/MediaTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using namespace media_test;
using testing_support::RequireTool;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

const Bytes kSOI = {0xFF, 0xD8};
const Bytes kEOI = {0xFF, 0xD9};

// A marker segment: FF, the marker, the big-endian length (itself included), payload.
Bytes Seg(std::uint8_t marker, const Bytes& payload)
{
    // The length counts its own two bytes but not the FF and the marker, so a 4-byte payload gives
    // 6, written as 00 06.
    const std::size_t length = payload.size() + 2;
    Bytes s = {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

const Bytes kDQT = Seg(0xDB, {0x00, 1, 2, 3});
const Bytes kDHT = Seg(0xC4, {0x00, 4, 5});
const Bytes kSOF0 = Seg(0xC0, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
const Bytes kSOS = Seg(0xDA, {1, 1, 0, 0, 0x3F, 0});
// Entropy-coded data with a stuffed FF 00 and a restart marker.
const Bytes kScan = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};
const Bytes kAPP0 = Seg(0xE0, {'J', 'F', 'I', 'F', 0});
const Bytes kAPP0b = Seg(0xE0, {'J', 'F', 'X', 'X', 0});
const Bytes kCOM = Seg(0xFE, {'h', 'i'});

// Runs the one-item form of CanonizeJpeg on a throwaway item loaded with exactly these bytes.
std::vector<unsigned char> Canonize(const Bytes& data)
{
    CJPEGDataWithTableItem item(nullptr, kAnyStyle);
    item.SetBytes(data.data(), static_cast<unsigned long>(data.size()));
    return CanonizeJpeg(&item);
}

// Frames the segments in one SOI ... EOI so expected outputs read as the canonical form:
// Jpeg({kDQT}) is FF D8, the DQT segment, then FF D9.
Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    Bytes all = kSOI;
    for (const Bytes& s : segments)
        all.insert(all.end(), s.begin(), s.end());
    all.insert(all.end(), kEOI.begin(), kEOI.end());
    return all;
}

} // namespace

TEST(JpegCanon, StreamsAreRebuiltIntoOneCanonicalStream)
{
    const Bytes wellFormed = Jpeg({kAPP0, kDQT, kDHT, kSOF0, kSOS, kScan});
    struct Case { const char* name; Bytes input; Bytes output; };
    // Each case pairs an input with the exact canonical bytes. Empty input still gets SOI and EOI.
    // A leading EOI SOI, and the EOI SOI between a tables stream and an image stream, are removed
    // so the segments join. Each APP0 moves to the front with the later one first, while COM and
    // the rest keep their order. Junk before the first marker and a lone trailing byte are
    // dropped, and loose bytes stay with the segment before them. A length running past the data
    // ends the stream there, and scan data with no EOI is kept and gains one.
    const Case cases[] = {
        {"empty data", {}, Concat({kSOI, kEOI})},
        {"well formed stays", wellFormed, wellFormed},
        {"leading EOI SOI", Concat({{0xFF, 0xD9, 0xFF, 0xD8}, wellFormed}), wellFormed},
        {"tables then image", Concat({kSOI, kDQT, kDHT, kEOI, kSOI, kSOF0, kSOS, kScan, kEOI}),
         Jpeg({kDQT, kDHT, kSOF0, kSOS, kScan})},
        {"APP0 comes first", Jpeg({kDQT, kAPP0, kSOF0}), Jpeg({kAPP0, kDQT, kSOF0})},
        {"later APP0 first", Jpeg({kAPP0, kDQT, kAPP0b, kSOF0}), Jpeg({kAPP0b, kAPP0, kDQT, kSOF0})},
        {"junk before the first marker", Concat({{0x00, 0x13, 0xFF, 0xFF, 0x7F}, Jpeg({kDQT})}), Jpeg({kDQT})},
        {"comment stays in place", Jpeg({kDQT, kCOM, kSOF0}), Jpeg({kDQT, kCOM, kSOF0})},
        {"bytes between segments stay with the one before",
         Concat({kSOI, kDQT, {0x01, 0x02}, kSOF0, kEOI}), Jpeg({Concat({kDQT, {0x01, 0x02}}), kSOF0})},
        {"length past the data ends the segments", Concat({kSOI, kDQT, {0xFF, 0xC4, 0x00, 0x40, 1, 2}}), Jpeg({kDQT})},
        {"scan data without EOI is kept", Concat({kSOI, kDQT, kSOS, kScan}), Jpeg({kDQT, kSOS, kScan})},
        {"single byte at the end dropped", Concat({kSOI, kDQT, {0x42}}), Jpeg({kDQT})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Canonize(c.input), c.output) << c.name;
}

TEST(JpegCanon, PngAndGifDataAreLeftAlone)
{
    // Only the full PNG signature and the two GIF signatures are detected as other formats. notPng
    // holds just six bytes of the PNG signature, and kDQT has no SOI, yet both count as JPEG.
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const Bytes gif87 = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0};
    const Bytes gif89 = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    const Bytes notPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A};
    struct Case { Bytes data; EmbeddedImageFormat format; };
    for (const Case& c : {Case{png, EmbeddedImageFormat::Png}, Case{gif87, EmbeddedImageFormat::Gif},
                          Case{gif89, EmbeddedImageFormat::Gif}, Case{notPng, EmbeddedImageFormat::Jpeg},
                          Case{kDQT, EmbeddedImageFormat::Jpeg}}) {
        CJPEGDataWithTableItem item(nullptr, kAnyStyle);
        item.SetBytes(c.data.data(), static_cast<unsigned long>(c.data.size()));
        EXPECT_EQ(GetEmbeddedImageFormat(&item), c.format);
        const auto canonical = CanonizeJpeg(&item);
        // For JPEG only the leading SOI is checked, since the bare DQT segment gains one; PNG and
        // GIF must come back byte for byte.
        if (c.format == EmbeddedImageFormat::Jpeg)
            EXPECT_EQ(Bytes(canonical.begin(), canonical.begin() + 2), kSOI);
        else
            EXPECT_EQ(canonical, c.data);
        // The item keeps its bytes; its stream is left at the end.
        EXPECT_EQ(Bytes(item.m_Data->GetData(), item.m_Data->GetData() + item.m_Data->GetSize()), c.data);
        EXPECT_EQ(item.m_Data->GetPosition(), item.m_Data->GetSize());
    }
    // The tables of a movie are not put in front of a PNG.
    CJPEGDataItem tables(nullptr, kAnyStyle);
    tables.SetBytes(Jpeg({kDQT}).data(), static_cast<unsigned long>(Jpeg({kDQT}).size()));
    CJPEGDataItem image(nullptr, kAnyStyle);
    image.SetBytes(png.data(), static_cast<unsigned long>(png.size()));
    EXPECT_EQ(CanonizeJpeg(&tables, &image), png);
}

TEST(JpegCanon, MovieTablesMergeWithTheImage)
{
    const Bytes tablesBytes = Concat({kSOI, kDQT, kDHT, kEOI});
    const Bytes imageBytes = Concat({kSOI, kSOF0, kSOS, kScan, kEOI});
    CJPEGDataItem tables(nullptr, kAnyStyle);
    tables.SetBytes(tablesBytes.data(), static_cast<unsigned long>(tablesBytes.size()));
    CJPEGDataItem image(nullptr, kAnyStyle);
    image.SetBytes(imageBytes.data(), static_cast<unsigned long>(imageBytes.size()));
    // The tables stream's EOI and the image's SOI are dropped so the two join into one stream;
    // with a null tables item the image alone is rebuilt.
    EXPECT_EQ(CanonizeJpeg(&tables, &image), Jpeg({kDQT, kDHT, kSOF0, kSOS, kScan}));
    EXPECT_EQ(CanonizeJpeg(nullptr, &image), Jpeg({kSOF0, kSOS, kScan}));
}

// A JPEG written by an independent encoder is canonical already; stored the way a
// movie stores it (tables and image apart, with the leading EOI SOI) it comes back
// the same.
TEST(JpegCanon, EncoderJpegSurvivesTheMovieForms)
{
    // The test fails here, rather than being skipped, when RequireTool reports that ffmpeg is
    // unavailable.
    ASSERT_TRUE(RequireTool("ffmpeg", "ffmpeg"));
    TempDir dir;
    const auto jpg = dir / "a.jpg";
    // One bit-exact 32x24 frame of the lavfi test source gives a small, real JPEG that canonising
    // must leave unchanged.
    const auto r = RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=32x24", "-frames:v", "1",
                               "-flags", "+bitexact", jpg.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes original = testing_support::ReadBytes(jpg);
    // Guards against an empty or truncated output passing the identity checks trivially.
    ASSERT_GT(original.size(), 100u);
    EXPECT_EQ(Canonize(original), original);
    // The EOI SOI prefix, stored this way by a movie, must be undone exactly.
    EXPECT_EQ(Canonize(Concat({{0xFF, 0xD9, 0xFF, 0xD8}, original})), original);
}

// Every JPEG of the corpus and of an encoder-made movie canonises to a stream the
// independent decoder reads without complaint.
TEST(JpegCanon, RealJpegsDecodeAfterCanonising)
{
    ASSERT_TRUE(RequireTool("djpeg", "libjpeg-turbo-progs"));
    ASSERT_TRUE(RequireTool("ffmpeg", "ffmpeg"));
    TempDir dir;
    const auto made = dir / "j.swf";
    // A movie made with MJPEG video adds JPEG images that do not depend on the corpus.
    const auto r = RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=64x48:r=12:d=1", "-c:v",
                               "mjpeg", made.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto movies = testing_support::CorpusMovies();
    movies.push_back(made);
    int decoded = 0, others = 0;
    for (const auto& path : movies) {
        const Bytes bytes = testing_support::ReadBytes(path);
        // Files under three bytes, and files whose first byte is 'Z', are skipped without reading.
        if (bytes.size() < 3 || bytes[0] == 'Z')
            continue;
        ReadMovie movie(bytes);
        // The last tables tag seen is used for every later DefineBits image in the same movie. It
        // starts as null, which the two-argument CanonizeJpeg takes as having no tables.
        CJPEGDataItem* tables = nullptr;
        for (int i = 0; i < movie.swf->m_Tags->GetSize(); ++i) {
            CTag* tag = movie.swf->m_Tags->GetTag(i);
            std::vector<unsigned char> jpeg;
            switch (tag->GetClassID()) {
            case ID_CJPEGTablesTag:
                tables = static_cast<CJPEGTablesTag*>(tag)->m_JPEGData.get();
                continue;
            case ID_CDefineBitsTag:
                jpeg = CanonizeJpeg(tables, static_cast<CDefineBitsTag*>(tag)->m_JPEGData.get());
                break;
            case ID_CDefineBitsJPEG2Tag:
            case ID_CDefineBitsJPEG3Tag: {
                CJPEGDataItem* data = tag->GetClassID() == ID_CDefineBitsJPEG2Tag
                    ? static_cast<CDefineBitsJPEG2Tag*>(tag)->m_JPEGData.get()
                    : static_cast<CDefineBitsJPEG3Tag*>(tag)->m_JPEGData.get();
                // JPEG2 and JPEG3 data can hold PNG or GIF; those images are counted but not
                // decoded.
                if (GetEmbeddedImageFormat(data) != EmbeddedImageFormat::Jpeg) {
                    ++others;
                    continue;
                }
                jpeg = CanonizeJpeg(data);
                break;
            }
            default:
                continue;
            }
            // Each image overwrites the same file before djpeg runs, and djpeg must both exit with
            // 0 and write nothing to stderr, so warnings count as failures too.
            const auto file = dir / "x.jpg";
            testing_support::WriteBytes(file, Bytes(jpeg.begin(), jpeg.end()));
            const auto d = RunCommand({"djpeg", "-outfile", (dir / "x.ppm").string(), file.string()});
            EXPECT_EQ(d.status, 0) << path << " tag " << i << ": " << d.err;
            EXPECT_EQ(d.err, "") << path << " tag " << i;
            ++decoded;
        }
    }
    // At least 15 decoded images are required so the test cannot pass on an empty loop.
    EXPECT_GE(decoded, 15);
    std::printf("%d JPEG images decoded after canonising, %d PNG or GIF images left alone\n", decoded, others);
}
