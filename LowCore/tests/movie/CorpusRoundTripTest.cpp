#include "LowCore/core/Describe.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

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

// What the independent parser prints, without what a writer may legitimately choose:
// the file length, bit widths (recomputed from the values), a zero-width field
// (printed as None) against an explicit 0, and an identity scale or zero rotation
// written out against one left out.
std::string Normalised(const std::string& judged)
{
    std::string out;
    size_t pos = 0;
    while (pos < judged.size()) {
        size_t eol = judged.find('\n', pos);
        if (eol == std::string::npos)
            eol = judged.size();
        std::string line = judged.substr(pos, eol - pos);
        pos = eol + 1;
        const size_t key = line.find_first_not_of(' ');
        const std::string field = key == std::string::npos ? "" : line.substr(key, line.find(':', key) - key);
        const bool width = field.size() > 4 && field.compare(field.size() - 4, 4, "Bits") == 0
                           && (field[0] == 'N' || field == "MoveBits");
        if (width || field == "HasScale" || field == "HasRotate")
            continue;
        for (size_t at; (at = line.find("None")) != std::string::npos;)
            line.replace(at, 4, "0");
        if ((field == "ScaleX" || field == "ScaleY") && line.substr(line.find(':') + 1) == " 65536")
            continue;
        if ((field == "RotateSkew0" || field == "RotateSkew1") && line.substr(line.find(':') + 1) == " 0")
            continue;
        const size_t length = line.find("FileLength=");
        if (length != std::string::npos)
            line.erase(length, line.find(',', length) - length);
        out += line + '\n';
    }
    return out;
}

// The independent parser sees the same movie in what we wrote, for every `step`th
// movie of the corpus. Movies in which it cannot read every object of the original are
// left out: it cannot judge them.
void ExpectTheIndependentParserAgrees(std::size_t step, int atLeast)
{
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    TempDir dir;
    int compared = 0, unjudged = 0;
    const auto movies = CorpusMovies();
    for (size_t i = 0; i < movies.size(); i += step) {
        const Bytes movie = ReadBytes(movies[i]);
        if (IsLzma(movie))
            continue;
        const auto before = RunCommand({"swfparser", "-e", movies[i].string()});
        if (before.status != 0 || before.out.find("FailingObject") != std::string::npos) {
            ++unjudged;
            continue;
        }
        Bytes written;
        std::string why;
        ASSERT_TRUE(RoundTripsIdempotently(movie, why, &written)) << movies[i] << ": " << why;
        const auto out = dir / "out.swf";
        WriteBytes(out, written);
        const auto after = RunCommand({"swfparser", "-e", out.string()});
        EXPECT_EQ(after.status, 0) << movies[i] << after.err;
        EXPECT_EQ(Normalised(before.out), Normalised(after.out)) << movies[i];
        ++compared;
    }
    EXPECT_GE(compared, atLeast);
    std::printf("%d movies compared with the independent parser, %d it cannot read whole\n", compared, unjudged);
}

// A sample of the corpus, every kind of folder in it; the long suite takes a third.
TEST(Corpus, IndependentParserAgreesAfterARoundTrip) { ExpectTheIndependentParserAgrees(23, 10); }

TEST(CorpusLong, IndependentParserAgreesAfterARoundTripOnEveryThirdMovie) { ExpectTheIndependentParserAgrees(3, 100); }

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

// A description without the header's file length, which only records what the file
// said (a writer recomputes it from the lengths and bit widths it chooses).
std::string WithoutFileLength(const std::string& description)
{
    const size_t at = description.find("file length = ");
    if (at == std::string::npos)
        return description;
    return description.substr(0, description.rfind('\n', at) + 1) + description.substr(description.find('\n', at) + 1);
}

// Every field of every movie reads back as it was read: the model holds what the
// file holds, and writes it so. (A second round trip matching the first cannot see a
// value the first write already changed.)
TEST(Corpus, DescribeIsTheSameAfterARoundTrip)
{
    const auto movies = CorpusMovies();
    ASSERT_GT(movies.size(), 500u) << "the corpus is missing: " << CorpusDir();
    int compared = 0;
    for (const auto& path : movies) {
        const Bytes movie = ReadBytes(path);
        if (IsLzma(movie))
            continue;
        ReadMovie read(movie);
        ASSERT_TRUE(read.ok) << path << "\n" << read.Reports();
        const std::string before = WithoutFileLength(DescribeObject(read.swf.get()));
        bool written = false;
        const Bytes again = WriteMovie(*read.swf, &written);
        ASSERT_TRUE(written) << path;
        ReadMovie reread(again);
        ASSERT_TRUE(reread.ok) << path << "\n" << reread.Reports();
        const std::string after = WithoutFileLength(DescribeObject(reread.swf.get()));
        if (before != after) {
            size_t at = 0;
            while (at < before.size() && at < after.size() && before[at] == after[at])
                ++at;
            const size_t line = before.rfind('\n', at) + 1;
            ADD_FAILURE() << path << ": the description differs from\n  read:    " << before.substr(line, before.find('\n', at) - line)
                          << "\n  written: " << after.substr(line, after.find('\n', at) - line);
        }
        ++compared;
    }
    std::printf("%d movies describe the same after a round trip\n", compared);
}
