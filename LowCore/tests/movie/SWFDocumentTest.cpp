#include "LowCore/core/Compression.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace testing_support;

TEST(SWFDocument, SmallestMovieReadsAndWritesBackTheSameBytes)
{
    const Bytes movie = {'F', 'W', 'S', 6, 17, 0, 0, 0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
    ReadMovie read(movie);
    ASSERT_TRUE(read.ok) << read.Reports();
    EXPECT_EQ(read.sink.MaxLevel(), 0) << read.Reports();
    const CSWF& swf = *read.swf;
    EXPECT_FALSE(swf.m_Header->m_Compressed);
    EXPECT_EQ(swf.m_Header->m_Version, 6);
    EXPECT_EQ(swf.m_Header->m_FrameRate, UFixed8::Whole(12));
    ASSERT_EQ(swf.m_Tags->GetSize(), 1);
    EXPECT_EQ(swf.m_Tags->GetItem(0)->GetClassID(), ID_CShowFrameTag);
    ASSERT_NE(swf.m_Tags->GetLastItem(), nullptr);
    EXPECT_EQ(swf.m_Tags->GetLastItem()->GetClassID(), ID_CEndTag);
    bool ok = false;
    EXPECT_EQ(WriteMovie(*read.swf, &ok), movie);
    EXPECT_TRUE(ok);
}

TEST(SWFDocument, FrameCountIsRepairedFromTheShowFrames)
{
    struct Case { std::uint16_t header; int shows; int code; };
    for (const Case c : {Case{3, 2, kFewerFrames}, Case{0, 5, kMoreFrames}}) {
        std::vector<TagRecord> tags(static_cast<size_t>(c.shows), TagRecord{1, {}});
        ReadMovie read(MakeMovie(6, tags, c.header));
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.swf->m_Tags->m_FrameCount, c.shows);
        ASSERT_EQ(read.sink.Count(c.code), 1) << read.Reports();
        const Bytes written = WriteMovie(*read.swf);
        EXPECT_EQ(written[11], c.shows);
        EXPECT_EQ(written[12], 0);
    }
}

TEST(SWFDocument, DefaultDocumentWritesACompressedVersion6File)
{
    CSWF swf(nullptr, kAnyStyle);
    bool ok = false;
    const Bytes written = WriteMovie(swf, &ok);
    ASSERT_TRUE(ok);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{'C', 'W', 'S', 6}));
    // The length is that of the uncompressed file: 8 + rectangle + rate + count + End.
    EXPECT_EQ(written[4], 8 + 1 + 2 + 2 + 2);
    Bytes inflated(7);
    uLongf size = 7;
    ASSERT_EQ(uncompress(inflated.data(), &size, written.data() + 8, static_cast<uLong>(written.size() - 8)), Z_OK);
    EXPECT_EQ(inflated, (Bytes{0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00}));
}

TEST(SWFDocument, UnknownAndUndecodedTagsPassThrough)
{
    const Bytes body = {1, 2, 3, 4, 5};
    const Bytes movie = MakeMovie(6, {{1000, body}, {12, {0x07, 0x00}}, {1, {}}});
    ReadMovie read(movie, false);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.swf->m_Tags->GetSize(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read.swf->m_Tags->GetItem(i)->GetClassID(), ID_CUnKnownTag);
    EXPECT_EQ(read.sink.Count(kUnknownTag), 2);
    read.swf->m_Header->m_Compressed = false;
    EXPECT_EQ(WriteMovie(*read.swf), movie);
    EXPECT_EQ(TagBody(WriteMovie(*read.swf), 1000), body);
}

TEST(SWFDocument, TagHeaderFormsAreKept)
{
    // 62 bytes go short, 63 long, and a short body read in the long form stays long.
    const Bytes movie = MakeMovie(6, {{1000, Bytes(62, 1)}, {1001, Bytes(63, 2)}, {1002, Bytes(3, 3), true}}, 0);
    ReadMovie read(movie);
    ASSERT_TRUE(read.ok);
    read.swf->m_Header->m_Compressed = false;
    EXPECT_EQ(WriteMovie(*read.swf), movie);
    EXPECT_TRUE(read.swf->m_Tags->GetTag(2)->m_IsLong);
}

TEST(SWFDocument, ATagRunningPastTheEndEndsTheList)
{
    Bytes movie = MakeMovie(6, {{1, {}}, {1000, Bytes(10, 9)}});
    movie.resize(movie.size() - 6);   // cut into the second tag's body
    ReadMovie read(movie);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.swf->m_Tags->GetSize(), 1);
    EXPECT_GE(read.sink.Count(kNoData), 1);
}

TEST(SWFDocument, CompressionIsDetectedAndKept)
{
    const Bytes plain = MakeMovie(7, {{1, {}}, {1000, Bytes(200, 7)}});
    const Bytes packed = Compressed(plain);
    ReadMovie read(packed);
    ASSERT_TRUE(read.ok) << read.Reports();
    EXPECT_TRUE(read.swf->m_Header->m_Compressed);
    EXPECT_EQ(read.sink.Reports().size(), 1u) << read.Reports();   // the unknown tag only
    EXPECT_EQ(read.sink.Count(kUnknownTag), 1);
    Bytes written = WriteMovie(*read.swf);
    EXPECT_EQ(written[0], 'C');

    // Marked uncompressed, but the length does not match and the body inflates.
    Bytes mislabelled = packed;
    mislabelled[0] = 'F';
    ReadMovie found(mislabelled);
    ASSERT_TRUE(found.ok) << found.Reports();
    EXPECT_TRUE(found.swf->m_Header->m_Compressed);
    EXPECT_EQ(found.sink.Count(kFoundCompressed), 1);
    EXPECT_EQ(found.swf->m_Tags->GetSize(), 2);
}

// A movie read once gives back the pages the reader has passed, so that its bytes
// and the document are not both held in full; the document holds all it read. The
// bytes of a stream not read once stay as they are. Read in place from the bytes, a
// compressed movie is inflated into the stream's own buffer, and one marked
// uncompressed that inflates is found as when it is copied first.
TEST(SWFDocument, AMovieReadOnceGivesBackTheBytesBehindTheReader)
{
    std::vector<TagRecord> tags;
    for (int i = 0; i < 48; ++i)
        tags.push_back({1000, Bytes(64 * 1024, static_cast<std::uint8_t>(i + 1))});
    tags.push_back({1, {}});
    const Bytes movie = MakeMovie(6, tags);
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once);
        Bytes bytes = movie;
        CSWFStream stream;
        stream.Assign(bytes.data(), static_cast<unsigned long>(bytes.size()));
        stream.SetReadOnce(once);
        CSWF swf(nullptr, kAnyStyle, false);
        ASSERT_TRUE(swf.ReadSWF(&stream));
        ASSERT_EQ(swf.m_Tags->GetSize(), 49);
        EXPECT_EQ(WriteMovie(swf), movie);
        // The first 2 MiB lie wholly behind the reader.
        const auto zeros = std::count(bytes.begin() + 64 * 1024, bytes.begin() + 2 * 1024 * 1024, 0);
        if (once)
            EXPECT_GT(zeros, 1024 * 1024);
        else
            EXPECT_EQ(bytes, movie);
    }
    const Bytes packed = Compressed(MakeMovie(7, {{1, {}}, {1000, Bytes(200, 7)}}));
    Bytes mislabelled = packed;
    mislabelled[0] = 'F';
    for (Bytes bytes : {packed, mislabelled}) {
        SCOPED_TRACE(bytes[0]);
        const Bytes before = bytes;
        CSWFStream stream;
        stream.Assign(bytes.data(), static_cast<unsigned long>(bytes.size()));
        stream.SetReadOnce(true);
        CSWF swf(nullptr, kAnyStyle, false);
        ASSERT_TRUE(swf.ReadSWF(&stream));
        EXPECT_TRUE(swf.m_Header->m_Compressed);
        ASSERT_EQ(swf.m_Tags->GetSize(), 2);
        EXPECT_EQ(TagBody(WriteMovie(swf), 1000), Bytes(200, 7));
        EXPECT_EQ(bytes, before) << "the inflated body went over the bytes it was read from";
    }
}

TEST(SWFDocument, CopiesOfADocumentAreIndependent)
{
    ReadMovie read(MakeMovie(8, {{1000, {1, 2}}, {1, {}}}));
    ASSERT_TRUE(read.ok);
    auto copy = read.swf->Copy<CSWF>(nullptr, kAnyStyle);
    ASSERT_TRUE(copy);
    const Bytes before = WriteMovie(*copy);
    read.swf.reset();
    EXPECT_EQ(WriteMovie(*copy), before);
    EXPECT_EQ(copy->m_Header->m_Version, 8);
}

// Crafted and damaged input: a clean failure with diagnostics, never a crash or an
// allocation beyond the caps.
TEST(SWFDocumentHostile, DamagedMoviesFailCleanly)
{
    const Bytes good = MakeMovie(6, {{1, {}}, {1000, Bytes(40, 1)}});
    std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"garbage", Bytes(64, 0xA5)},
        {"signature only", {'F', 'W', 'S'}},
        {"header without body", {'F', 'W', 'S', 6, 8, 0, 0, 0}},
        {"header length below 8", {'C', 'W', 'S', 6, 3, 0, 0, 0, 0x78, 0x9C}},
        {"damaged zlib body", {'C', 'W', 'S', 6, 100, 0, 0, 0, 0x78, 0x9C, 0xFF, 0xFF, 0xFF}},
        {"wrong signature", {'X', 'W', 'S', 6, 17, 0, 0, 0}},
    };
    for (size_t cut = 1; cut < good.size(); cut += 3)
        cases.push_back({"truncated at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    for (const auto& [name, bytes] : cases) {
        ReadMovie read(bytes);
        if (read.ok) {
            std::string why;
            EXPECT_TRUE(RoundTripsIdempotently(bytes, why)) << name << ": " << why;
        } else {
            EXPECT_FALSE(read.sink.Reports().empty() && bytes.size() > 8) << name;
        }
    }
}

TEST(SWFDocumentHostile, ABodyThatInflatesBeyondTheCapIsRefused)
{
    // 300 MiB of zeros compress to about 300 KiB; the inflation must stop at the cap.
    const size_t huge = 300u << 20;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    Bytes packed(1 << 20);
    Bytes zeros(1 << 20, 0);
    size_t fed = 0;
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    while (fed < huge) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        fed += zeros.size();
        ASSERT_EQ(deflate(&z, fed < huge ? Z_NO_FLUSH : Z_FINISH), fed < huge ? Z_OK : Z_STREAM_END);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    const auto withLength = [&](std::uint32_t length) {
        Bytes movie = {'C', 'W', 'S', 6};
        for (int shift = 0; shift < 32; shift += 8)
            movie.push_back(static_cast<std::uint8_t>(length >> shift));
        movie.insert(movie.end(), packed.begin(), packed.end());
        return movie;
    };
    // The header's length above the cap: refused before anything is inflated, for
    // its size, which the reason names, not for damage.
    {
        ReadMovie read(withLength(0x7FFFFFFF));
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.sink.Count(kBadCompressed), 1) << read.Reports();
        EXPECT_EQ(DescribeReadFailure(read.sink),
                  "its compressed body is too large: it inflates to more than 256 MiB, the most allowed (code 0x8003)");
        // Too large, not damaged, in the report's own line too.
        EXPECT_EQ(CCollectingSink::Describe(read.sink.Reports().back()),
                  "the compressed body is too large: it inflates to more than 256 MiB, the most allowed "
                  "(code 0x8003, level 3, value 0, in CHeaderItem)");
    }
    // A length within the cap: the body is inflated that far and no further, and the
    // length is reported as not matching what follows.
    for (const std::uint32_t length : {1000u, 1u << 20}) {
        SCOPED_TRACE(length);
        CSWFStream stream;
        const Bytes movie = withLength(length);
        stream.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
        stream.SetPosition(8);
        bool cut = false;
        ASSERT_TRUE(DeCompress(&stream, static_cast<long>(movie.size() - 8), length - 8, true, nullptr, &cut));
        EXPECT_TRUE(cut);
        EXPECT_EQ(stream.GetSize(), length);
        ReadMovie read(movie);
        EXPECT_EQ(read.sink.Count(kBadFileLength), 1) << read.Reports();
        EXPECT_EQ(read.sink.Count(kBadCompressed), 0) << read.Reports();
    }
    // A body that ends right at its stated length is whole, not cut.
    {
        const Bytes plain = {'F', 'W', 'S', 6, 17, 0, 0, 0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
        const Bytes movie = Compressed(plain);
        CSWFStream stream;
        stream.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
        stream.SetPosition(8);
        bool cut = true;
        ASSERT_TRUE(DeCompress(&stream, static_cast<long>(movie.size() - 8), 9, true, nullptr, &cut));
        EXPECT_FALSE(cut);
        EXPECT_EQ(stream.GetSize(), 17u);
    }
}

namespace {

// A job's interface that the user cancels after it has been asked `calls` times
// whether to stop.
class CancelledAfter : public CNullInterface {
public:
    explicit CancelledAfter(int calls) : m_Left(calls) {}
    void StopIfCancelled() override
    {
        ++asked;
        if (m_Left-- <= 0)
            throw stop_exception();
    }
    int asked = 0;

private:
    int m_Left;
};

} // namespace

// A job cancelled while its movie is read stops the reading at the next item, deep
// lists included, instead of reading the whole movie first.
TEST(SWFDocument, AReadStopsAtTheNextItemOnceTheJobIsCancelled)
{
    std::vector<TagRecord> frames(5000, TagRecord{1, {}});
    const Bytes movie = MakeMovie(8, frames, 5000);
    {
        CancelledAfter never(1 << 30);
        CStoppableSink sink(never);
        CSWF swf(nullptr, kAnyStyle, true);
        ASSERT_EQ(LoadMovie(swf, movie.data(), movie.size(), &sink), LoadResult::Loaded);
        EXPECT_GE(never.asked, 5000);
    }
    CancelledAfter soon(10);
    CStoppableSink sink(soon);
    CSWF swf(nullptr, kAnyStyle, true);
    EXPECT_THROW(LoadMovie(swf, movie.data(), movie.size(), &sink), stop_exception);
    EXPECT_EQ(soon.asked, 11);
}

// The header's length is the movie's own claim: a tiny crafted file that claims 4 GiB
// makes the inflater set aside no more than its data can fill, compressed or not. A
// compressed movie that claims more than may be inflated is refused; a plain one is
// read as far as it goes.
TEST(SWFDocumentHostile, TheHeaderLengthSetsAsideNoMoreThanTheDataCanFill)
{
    Bytes plain = {'F', 'W', 'S', 6, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
    const Bytes packed = Compressed(plain);
    ASSERT_LT(packed.size(), 40u);
    for (const Bytes& movie : {packed, plain}) {
        SCOPED_TRACE(movie[0] == 'C' ? "compressed" : "plain with a wrong length");
        ReadMovie read(movie);
        EXPECT_EQ(read.ok, movie[0] != 'C') << read.Reports();
        EXPECT_EQ(read.sink.Count(movie[0] == 'C' ? kBadCompressed : kBadFileLength), 1) << read.Reports();
        InflateBuffer out;
        const int status = my_uncompress(out, movie.data() + 8, movie.size() - 8, 0xFFFFFFF7u, Limits::kMaxInflated);
        EXPECT_EQ(status == Z_OK, movie[0] == 'C');
        EXPECT_LE(out.capacity, 64u << 10);
    }
}

TEST(SWFDocument, LoadMovieReadsTheSameDocumentFromAFileAsFromItsBytes)
{
    const auto path = CorpusDir() / "swf-tags" / "DefineShape3.swf";
    const Bytes bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty());
    CCollectingSink fileSink;
    CSWF fromFile(nullptr, kAnyStyle);
    ASSERT_EQ(LoadMovie(fromFile, path.string().c_str(), &fileSink), LoadResult::Loaded);
    EXPECT_EQ(fromFile.m_Sink, &fileSink);
    CCollectingSink bytesSink;
    CSWF fromBytes(nullptr, kAnyStyle);
    ASSERT_EQ(LoadMovie(fromBytes, bytes.data(), bytes.size(), &bytesSink), LoadResult::Loaded);
    EXPECT_GT(fromBytes.m_Tags->GetSize(), 1);
    EXPECT_EQ(DescribeObject(&fromFile), DescribeObject(&fromBytes));
    EXPECT_EQ(WriteMovie(fromFile), WriteMovie(fromBytes));
}

TEST(SWFDocument, LoadMovieTellsAFileItCannotReadFromBytesThatAreNoMovie)
{
    TempDir dir;
    CSWF missing(nullptr, kAnyStyle);
    EXPECT_EQ(LoadMovie(missing, (dir / "absent.swf").string().c_str(), nullptr), LoadResult::Unreadable);

    const Bytes notAMovie = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    CCollectingSink sink;
    CSWF gif(nullptr, kAnyStyle);
    EXPECT_EQ(LoadMovie(gif, notAMovie.data(), notAMovie.size(), &sink), LoadResult::NotAMovie);
    ASSERT_EQ(sink.Count(kBadSignature), 1) << CCollectingSink::Describe(sink.Reports().front());
    // A user reads the words first; the numbers follow for a report.
    const std::string said = CCollectingSink::Describe(sink.Reports().front());
    EXPECT_EQ(said.rfind("the file does not start with a SWF signature: 71 (code 0x8006, level ", 0), 0u) << said;

    CSWF empty(nullptr, kAnyStyle);
    EXPECT_EQ(LoadMovie(empty, nullptr, 0, nullptr), LoadResult::NotAMovie);

    // LZMA-compressed movies are told apart from what is no movie at all.
    const Bytes lzma = ReadBytes(CorpusDir() / "swf-tags" / "lzma.swf");
    CSWF packed(nullptr, kAnyStyle);
    EXPECT_EQ(LoadMovie(packed, lzma.data(), lzma.size(), nullptr), LoadResult::LzmaCompressed);
    const Bytes truncated = {'Z', 'W', 'S'};
    EXPECT_EQ(LoadMovie(packed, truncated.data(), truncated.size(), nullptr), LoadResult::LzmaCompressed);
    const Bytes zlib = {'Z', 'W', 'T', 6};
    EXPECT_EQ(LoadMovie(packed, zlib.data(), zlib.size(), nullptr), LoadResult::NotAMovie);
}

namespace {

Bytes WithLength(Bytes movie, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        movie[static_cast<size_t>(4 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return movie;
}

} // namespace

// A player sets aside the length the header gives and reads no further: a length that
// leaves nothing after the first eight bytes is refused for that reason, compressed or
// not, and never read as an empty body or as a compressed one.
TEST(SWFDocumentHostile, EveryHeaderLengthIsReadOrRefusedForItsRealReason)
{
    const Bytes plain = MakeMovie(6, {{1, {}}, {1, {}}, {1, {}}}, 3);
    const auto whole = static_cast<std::uint32_t>(plain.size());
    struct Case {
        std::uint32_t length;
        bool compressed;
        std::string reason;   // empty: the movie reads
    };
    const Case cases[] = {
        {0, false, "the header gives a file length of 0, shorter than the header itself (code 0x8005)"},
        {5, false, "the header gives a file length of 5, shorter than the header itself (code 0x8005)"},
        {8, false, "the header gives a file length of 8, no longer than the header itself (code 0x8005)"},
        {9, false, ""},
        {whole, false, ""},
        {0, true, "the header gives a file length of 0, shorter than the header itself (code 0x8005)"},
        {5, true, "the header gives a file length of 5, shorter than the header itself (code 0x8005)"},
        {8, true, "the header gives a file length of 8, no longer than the header itself (code 0x8005)"},
        {9, true, "nothing follows its header: the header gives a file length of 9, which cuts the body off there "
                  "(code 0x800D)"},
        {whole, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.compressed ? " compressed" : " plain"));
        const Bytes movie = WithLength(c.compressed ? Compressed(plain) : plain, c.length);
        ReadMovie read(movie);
        EXPECT_EQ(read.ok, c.reason.empty()) << read.Reports();
        if (!c.reason.empty()) {
            EXPECT_EQ(DescribeReadFailure(read.sink), c.reason) << read.Reports();
        }
        // A plain body is never taken for a compressed one.
        EXPECT_EQ(read.sink.Count(kFoundCompressed), 0) << read.Reports();
        if (read.ok) {
            EXPECT_EQ(read.swf->m_Tags->m_FrameCount, 3);
            EXPECT_EQ(read.sink.Count(kBadFileLength), c.length == whole ? 0 : 1) << read.Reports();
        }
    }
}

// The reason is the cause, not what the cause left behind: a file of its header alone
// has nothing after the header, and a compressed body damaged early is damaged, though
// what little inflated leaves the header without its end. A body that lacks only its
// check lost nothing: what it holds is the cause.
TEST(SWFDocumentHostile, NothingAfterTheHeaderAndADamagedBodyAreSaidSo)
{
    const Bytes headerOnly = {'F', 'W', 'S', 6, 100, 0, 0, 0};
    Bytes compressedHeaderOnly = headerOnly;
    compressedHeaderOnly[0] = 'C';
    // The frame rectangle and rate, and not one byte more, without the check.
    Bytes uncheckedRectOnly = Compressed({'F', 'W', 'S', 6, 11, 0, 0, 0, 0x00, 0x00, 0x0C});
    uncheckedRectOnly.resize(uncheckedRectOnly.size() - 4);
    // Movies of the corpus, their deflate data damaged at byte 20 of the file: the
    // first inflates a few bytes before the damage, the second none.
    const auto damagedAt20 = [](const char* movie) {
        Bytes bytes = ReadBytes(CorpusDir() / movie);
        if (bytes.size() > 20 && bytes[0] == 'C')
            bytes[20] ^= 0xFF;
        return bytes;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"nothing follows its header (code 0x800D)", headerOnly},
        {"nothing follows its header (code 0x800D)", compressedHeaderOnly},
        {"nothing follows its header (code 0x800D)", uncheckedRectOnly},
        {"its compressed body is damaged (code 0x8003)", damagedAt20("ruffle-avm1/edittext_place_caret/test.swf")},
        {"its compressed body is damaged (code 0x8003)", damagedAt20("swf-tags/SimpleRedBackground.swf")},
    };
    for (const auto& [reason, bytes] : cases) {
        SCOPED_TRACE(reason);
        ReadMovie read(bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(DescribeReadFailure(read.sink), reason) << read.Reports();
        EXPECT_EQ(read.sink.Count(kFoundCompressed), 0) << read.Reports();
    }
}

// A compressed body whose every byte inflates, though its check is missing or wrong,
// gives the whole movie; the header tells how the body is damaged, and the report
// says so, in words that set a missing check apart. A body cut inside its last block,
// once every byte the header announces is out, lacks no more than its check.
TEST(SWFDocumentHostile, ABodyThatFailsOnlyItsCheckGivesTheWholeMovie)
{
    const Bytes plain = MakeMovie(6, {{1, {}}, {1, {}}}, 2);
    const Bytes whole = Compressed(plain);
    Bytes noCheck = whole;
    noCheck.resize(noCheck.size() - 4);
    Bytes wrongCheck = whole;
    wrongCheck.back() ^= 0xFF;
    // The check and the last byte of the deflate data lost: the movie's bytes are all
    // out, but the block that holds them does not end.
    Bytes lastByteLost = whole;
    lastByteLost.resize(lastByteLost.size() - 5);
    struct Case {
        const char* name;
        Bytes movie;
        InflateDamage damage;
        std::string report; // the line of the compressed body's report; empty: none
    };
    const Case cases[] = {
        {"whole", whole, InflateDamage::None, ""},
        {"no check", noCheck, InflateDamage::CheckMissing,
         "the compressed body is damaged: its zlib check is missing; every byte of it inflates (code 0x8003, level 2, "
         "value 0, in CSWFStream)"},
        {"a wrong check", wrongCheck, InflateDamage::CheckWrong,
         "the compressed body is damaged (code 0x8003, level 3, value 0, in CSWFStream)"},
        {"its last block's end cut off", lastByteLost, InflateDamage::CheckMissing,
         "the compressed body is damaged: its zlib check is missing; every byte of it inflates (code 0x8003, level 2, "
         "value 0, in CSWFStream)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadMovie read(c.movie);
        ASSERT_TRUE(read.ok) << read.Reports();
        EXPECT_EQ(read.swf->m_Header->m_BodyDamage, c.damage);
        EXPECT_EQ(read.swf->m_Tags->CountShowFrames(), 2);
        std::string report;
        for (const SWFReport& r : read.sink.Reports())
            if (r.code == kBadCompressed)
                report = CCollectingSink::Describe(r);
        EXPECT_EQ(report, c.report) << read.Reports();
    }
}

// How inflating up to a cap ends: data that goes on past it is over the cap, but data
// that is no deflate stream is damage, even with a cap of nothing; data whose every
// byte inflates and whose check alone is missing (or cut short) or wrong says so, also
// when it fills the cap exactly; data cut before its last block ends says it ends early,
// however much of it came out.
TEST(SWFDocumentHostile, TheInflaterTellsHowTheDataEnds)
{
    const Bytes twelve(12, 7);
    uLongf size = compressBound(12);
    Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, twelve.data(), 12, 9), Z_OK);
    packed.resize(size);
    const Bytes notDeflate = {0x46, 0x57, 0x53, 0x06, 0x11, 0x00};
    const auto cut = [&packed](std::size_t bytes) {
        return Bytes(packed.begin(), packed.end() - static_cast<long>(bytes));
    };
    Bytes wrongCheck = packed;
    wrongCheck.back() ^= 0xFF;
    struct Case {
        const char* name;
        Bytes data;
        std::uint64_t cap;
        int status;
        std::uint64_t inflated;
    };
    const Case cases[] = {
        {"a stream that fits", packed, 12, Z_OK, 12},
        {"a stream one byte over", packed, 11, kInflateOverCap, 11},
        {"a stream over a cap of nothing", packed, 0, kInflateOverCap, 0},
        {"no stream, a cap of nothing", notDeflate, 0, Z_DATA_ERROR, 0},
        {"no stream, a cap of one", notDeflate, 1, Z_DATA_ERROR, 0},
        {"no check, filling the cap", cut(4), 12, kInflateCheckMissing, 12},
        {"no check, below the cap", cut(4), 100, kInflateCheckMissing, 12},
        {"half a check", cut(2), 100, kInflateCheckMissing, 12},
        {"a wrong check, filling the cap", wrongCheck, 12, kInflateCheckWrong, 12},
        {"a wrong check, below the cap", wrongCheck, 100, kInflateCheckWrong, 12},
        // Every byte is out, but the block that holds them does not end.
        {"its last block's end cut off", cut(5), 100, kInflateEndsEarly, 12},
        {"cut inside its data", Bytes(packed.begin(), packed.begin() + 4), 100, kInflateEndsEarly, 1},
    };
    for (const Case& c : cases) {
        InflateBuffer out;
        EXPECT_EQ(my_uncompress(out, c.data.data(), c.data.size(), c.cap, c.cap), c.status) << c.name;
        EXPECT_EQ(out.size, c.inflated) << c.name;
    }
}

// A sprite whose tags end with its body, without an End tag, plays as it is: it reads,
// with a note naming it, and is written back byte for byte rather than gaining a tag.
TEST(SWFDocument, ASpriteThatOnlyLacksItsEndTagReadsWithANote)
{
    const Bytes withoutEnd = {5, 0, 1, 0, 0x40, 0x00};
    const Bytes withEnd = {5, 0, 1, 0, 0x40, 0x00, 0x00, 0x00};
    for (const Bytes& body : {withoutEnd, withEnd}) {
        const bool lacking = body.size() == withoutEnd.size();
        SCOPED_TRACE(lacking ? "without End" : "with End");
        const Bytes movie = MakeMovie(6, {{39, body}, {1, {}}});
        ReadMovie read(movie);
        ASSERT_TRUE(read.ok) << read.Reports();
        EXPECT_EQ(read.sink.Count(kItemReadFailed), 0) << read.Reports();
        EXPECT_EQ(read.sink.MaxLevel(), lacking ? 1 : 0) << read.Reports();
        ASSERT_EQ(read.sink.Count(kListStopped), lacking ? 1 : 0) << read.Reports();
        if (lacking) {
            EXPECT_EQ(CCollectingSink::Describe(read.sink.Reports().front()),
                      "a list stops before its end: sprite 5 ends without an End tag; its bytes are kept as they came "
                      "(code 0x8008, level 1, value 0, in CDefineSpriteTag)");
        }
        const auto* sprite = static_cast<const CDefineSpriteTag*>(read.swf->m_Tags->GetTag(0));
        ASSERT_EQ(sprite->GetClassID(), ID_CDefineSpriteTag);
        EXPECT_EQ(sprite->m_Tags->CountShowFrames(), 1);
        read.swf->m_Header->m_Compressed = false;
        EXPECT_EQ(WriteMovie(*read.swf), movie);
    }
}
