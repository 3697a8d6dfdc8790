#include "ExtractSupport.h"
#include "ImageJudge.h"
#include "TextJudge.h"

#include "SwfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using vexa::tree::resource_kind;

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
            // Only the LZMA movies, which the model refuses, may fail to read.
            if (!ok) {
                ASSERT_EQ(log.warnings.size(), 1u);
                EXPECT_NE(log.warnings[0].find("0x8006"), std::string::npos) << log.warnings[0];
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
