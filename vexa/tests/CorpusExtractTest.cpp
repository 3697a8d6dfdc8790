#include "testing/helpers/MediaJudge.h"
#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/ImageJudge.h"
#include "vexa/tests/TextJudge.h"

#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

using testing_support::TempDir;
using vexa::tree::resource_kind;

// Movies damaged at random places: every one reads or is refused, and whatever of it
// reads is written or reported, without a crash (the sanitizer build watches memory).
TEST(CorpusExtraction, DamagedMoviesAreWrittenOrReported)
{
    TempDir dir;
    std::uint32_t seed = 20;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const char* const movies[] = {"swf-tags/DefineBitsLossless.swf", "swf-tags/DefineBitsJpeg3.swf",
                                  "swf-tags/DefineBits-JpegTables-MX.swf", "swf-tags/DefineText2-MX.swf",
                                  "ruffle-avm1/netstream_play_flv_screen/test.swf", "ruffle-avm1/click_block/test.swf"};
    for (const char* name : movies) {
        const auto original = testing_support::ReadBytes(testing_support::CorpusPath(name));
        // The uncompressed movies are damaged in their tags; compressed ones would
        // mostly stop at their zlib check.
        for (int round = 0; round < 40 && original.size() > 32; ++round) {
            auto bytes = original;
            for (int k = 0; k < 1 + round % 4; ++k)
                bytes[21 + next() % (bytes.size() - 21)] ^= static_cast<std::uint8_t>(1 + next() % 255);
            RecordingInterface log;
            const auto out = dir / (std::to_string(round) + name);
            const bool ok = Extract(bytes, Codes({{resource_kind::images, 2}, {resource_kind::texts, 3}}), out, log);
            if (!ok) {
                EXPECT_FALSE(log.warnings.empty()) << name << " round " << round;
            }
        }
    }
}

// Every movie of the corpus, its images and its texts in each text format, judged by
// readers of our own choosing: pngcheck, jpeginfo, PIL and ffmpeg for the pictures,
// html.parser and unrtf for the texts.
TEST(CorpusExtraction, ImagesAndTextsOfEveryMovie)
{
    TempDir dir;
    std::size_t movies = 0;
    std::size_t withImages = 0;
    std::size_t images = 0;
    const char* const formats[] = {"txt", "html", "rtf"};
    for (const auto& path : testing_support::CorpusMovies()) {
        SCOPED_TRACE(path.string());
        const auto bytes = testing_support::ReadBytes(path);
        const std::string id = std::to_string(movies++);
        for (int code = 2; code <= 4; ++code) {
            RecordingInterface log;
            const auto out = dir / formats[code - 2] / id;
            const bool ok = Extract(bytes, Codes({{resource_kind::images, 2}, {resource_kind::texts, code}}), out, log);
            // Only the LZMA movies, which the model refuses, may fail to read, and say so.
            if (!ok) {
                ASSERT_EQ(log.warnings.size(), 1u);
                EXPECT_NE(log.warnings[0].find("LZMA-compressed movies are not supported"), std::string::npos)
                    << log.warnings[0];
                break;
            }
            for (const std::string& w : log.warnings)
                ADD_FAILURE() << w;
        }
        const auto pictures = dir / "txt" / id;
        if (std::filesystem::exists(pictures / "Images")) {
            ++withImages;
            images += FilesBelow(pictures / "Images").size();
            JudgeImages(path, pictures);
        }
    }
    EXPECT_GE(withImages, 10u);
    EXPECT_GE(images, 10u);

    const auto texts = JudgeTexts(dir / "txt");
    const auto pages = JudgeTexts(dir / "html");
    const auto rtf = JudgeTexts(dir / "rtf");
    EXPECT_GE(texts.size(), 100u);
    EXPECT_EQ(pages.size(), texts.size());
    EXPECT_EQ(rtf.size(), texts.size());
    for (const auto& [stem, shown] : texts) {
        SCOPED_TRACE(stem);
        const auto page = pages.find(stem);
        const auto read = rtf.find(stem);
        ASSERT_TRUE(page != pages.end() && read != rtf.end());
        EXPECT_EQ(WithoutSpaces(page->second), WithoutSpaces(shown));
        EXPECT_EQ(WithoutSpaces(read->second), WithoutSpaces(shown));
    }
}

// The sounds and videos of every movie of the corpus, judged by soxi and ffprobe
// (WAV), mpg123 (MP3), flvmeta and ffmpeg (FLV). Only streams whose frames the movie
// never shows may stay unwritten.
TEST(CorpusExtraction, SoundsAndVideoOfEveryMovie)
{
    TempDir dir;
    std::size_t movies = 0;
    std::map<std::string, std::size_t> written;
    for (const auto& path : testing_support::CorpusMovies()) {
        SCOPED_TRACE(path.string());
        const auto out = dir / std::to_string(movies++);
        RecordingInterface log;
        if (!Extract(testing_support::ReadBytes(path), Codes({{resource_kind::sounds, 2}, {resource_kind::video, 4}}),
                     out, log))
            continue;   // the LZMA movies, and movies whose only streams show no frames
        for (const std::string& w : log.warnings)
            if (w.find("the video has no frames") == std::string::npos && !w.ends_with(" not written."))
                ADD_FAILURE() << w;
        if (!std::filesystem::exists(out))
            continue;
        for (const std::string& f : FilesBelow(out)) {
            const auto file = out / f;
            const std::string extension = file.extension().string();
            ++written[extension];
            if (extension == ".wav")
                media_judge::ExpectGoodWave(file);
            else if (extension == ".mp3")
                media_judge::ExpectGoodMp3(file);
            else if (extension == ".flv")
                media_judge::ExpectGoodFlv(file);
            else
                ADD_FAILURE() << "unexpected file " << f;
        }
    }
    EXPECT_GE(written[".wav"], 3u);
    EXPECT_GE(written[".mp3"], 2u);
    EXPECT_GE(written[".flv"], 1u);
}
