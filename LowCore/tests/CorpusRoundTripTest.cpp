#include "SwfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// LZMA-compressed movies ("ZWS") belong to player versions beyond the authoring
// versions this suite handles; they must fail cleanly instead.
bool IsLzma(const Bytes& movie) { return movie.size() >= 3 && movie[0] == 'Z' && movie[1] == 'W' && movie[2] == 'S'; }

} // namespace

TEST(Corpus, EveryMovieRoundTripsIdempotently)
{
    const auto movies = CorpusMovies();
    ASSERT_GT(movies.size(), 500u) << "the corpus is missing: " << CorpusDir();
    int roundTripped = 0, lzma = 0;
    for (const auto& path : movies) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie)) {
            ReadMovie read(movie);
            EXPECT_FALSE(read.ok) << path;
            EXPECT_EQ(read.sink.Count(kBadSignature), 1) << path;
            ++lzma;
            continue;
        }
        std::string why;
        EXPECT_TRUE(RoundTripsIdempotently(movie, why)) << path << ": " << why;
        ++roundTripped;
    }
    std::printf("%d movies round-tripped, %d LZMA movies refused\n", roundTripped, lzma);
}

// The independent parser sees the same movie in what we wrote, apart from the file
// length in the header.
TEST(Corpus, IndependentParserAgreesAfterARoundTrip)
{
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    TempDir dir;
    int compared = 0;
    const auto movies = CorpusMovies();
    for (size_t i = 0; i < movies.size(); i += 7) {
        const Bytes movie = ReadBytes(movies[i]);
        if (IsLzma(movie))
            continue;
        Bytes written;
        std::string why;
        ASSERT_TRUE(RoundTripsIdempotently(movie, why, &written)) << movies[i] << ": " << why;
        const auto out = dir / "out.swf";
        WriteBytes(out, written);
        auto strip = [](std::string s) {
            const auto at = s.find("FileLength=");
            if (at != std::string::npos)
                s.erase(at, s.find(',', at) - at);
            return s;
        };
        const auto before = RunCommand({"swfparser", "-e", movies[i].string()});
        const auto after = RunCommand({"swfparser", "-e", out.string()});
        if (before.status != 0)
            continue;   // the judge cannot read the original either
        EXPECT_EQ(after.status, 0) << movies[i] << after.err;
        EXPECT_EQ(strip(before.out), strip(after.out)) << movies[i];
        ++compared;
    }
    EXPECT_GT(compared, 50);
    std::printf("%d movies compared with the independent parser\n", compared);
}

// A movie made by an independent encoder whose header claims 0 frames over 5
// ShowFrame tags: the frame count is repaired and the movie still decodes the same.
TEST(Corpus, EncoderMadeMovieWithWrongFrameCountIsRepaired)
{
    ASSERT_TRUE(RequireTool("ffmpeg", "ffmpeg"));
    TempDir dir;
    const auto in = dir / "t.swf";
    const auto r = RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=64x48:r=5", "-t", "1",
                               "-c:v", "mjpeg", in.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes movie = ReadBytes(in);
    ReadMovie read(movie);
    ASSERT_TRUE(read.ok) << read.Reports();
    EXPECT_EQ(read.swf->m_Tags->m_FrameCount, read.swf->m_Tags->CountShowFrames());
    EXPECT_GT(read.swf->m_Tags->m_FrameCount, 0);
    Bytes written;
    std::string why;
    ASSERT_TRUE(RoundTripsIdempotently(movie, why, &written)) << why;
    EXPECT_EQ(written[17] | (written[18] << 8), read.swf->m_Tags->m_FrameCount);
}
