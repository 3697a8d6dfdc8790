#include "vexa/tests/ExtractSupport.h"
#include "vexa/tests/StandaloneJudge.h"

#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using vexa::tree::resource_kind;

// Every resource of every movie of the corpus as a movie of its own and as an FLA
// document, judged as the quick test judges a few movies. Only the LZMA movies, which
// the model refuses, may fail to read; a movie whose own tags the parser cannot read
// (one made to hold a damaged place tag) excuses the same complaint of its resources.
// Every frame's movie shows what the movie shows in that frame, where the parser
// reads the movie's place tags.
TEST(StandaloneCorpus, EveryResourceOfEveryMovie)
{
    std::map<std::string, std::size_t> totals;
    std::size_t index = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        SCOPED_TRACE(path.string());
        const auto bytes = testing_support::ReadBytes(path);
        TempDir dir;
        bool read = true;
        for (int code : {0, 1}) {
            vexa::extractor::format_codes codes;
            codes.fill(code);
            codes[vexa::tree::index_of(resource_kind::scripts)] = vexa::extractor::skip;
            RecordingInterface log;
            if (!Extract(bytes, codes, dir / std::to_string(code), log)) {
                ASSERT_EQ(log.warnings.size(), 1u);
                EXPECT_NE(log.warnings[0].find("LZMA-compressed movies are not supported"), std::string::npos)
                    << log.warnings[0];
                read = false;
                break;
            }
            // What a movie lacks is said, never a failure of the writer: ActionScript 3
            // left out, a device font with no glyphs, a video stream without frames
            // (the one kind of resource that is then not written).
            std::size_t frameless = 0;
            for (const std::string& w : log.warnings)
                if (w.find("the video has no frames") != std::string::npos)
                    ++frameless;
            for (const std::string& w : log.warnings)
                if (w.find("ActionScript 3") == std::string::npos &&
                    w.find("the font has no glyphs to show") == std::string::npos &&
                    w.find("the video has no frames") == std::string::npos &&
                    w.rfind(std::to_string(frameless) + " of ", 0) != 0)
                    ADD_FAILURE() << w;
        }
        if (!read)
            continue;
        EXPECT_EQ(FilesEndingIn(dir / "0", ".swf").size(), FilesEndingIn(dir / "1", ".fla").size());
        std::string excused = JudgeStandalone({path}).at(path.string());
        if (excused.rfind("ok ", 0) == 0)
            excused.clear();
        for (const auto& [group, count] : JudgeExtraction(dir / "0", excused))
            totals[group] += count;
        if (std::filesystem::exists(dir / "0" / "Frames"))
            for (const auto& [file, verdict] : JudgeFrames(path, dir / "0" / "Frames")) {
                if (file == path.string())
                    totals[verdict.rfind("frames=", 0) == 0 ? "timelines judged" : "timelines unread"] += 1;
                else
                    EXPECT_EQ(verdict.rfind("ok depths=", 0), 0u) << file << ": " << verdict;
            }
        totals["fla"] += JudgeExtraction(dir / "1").at("fla");
        ++index;
    }
    for (const auto& [group, count] : totals)
        std::printf("%s: %zu\n", group.c_str(), count);
    EXPECT_GE(index, 500u);
}
