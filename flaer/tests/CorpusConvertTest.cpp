#include "FlaerTestSupport.h"

#include "CompoundFileJudge.h"
#include "TestSupport.h"
#include "convert/Convert.h"
#include "convert/LogStrings.h"
#include "document/Fla.h"
#include "AS2Definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

using flaer_testing::CRecordingInterface;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Every text the engine sends as a message or an error.
const std::set<std::string>& EngineTexts()
{
    static const std::set<std::string> texts = {
        LogStrings::strAskForVersionUpdate, LogStrings::strLineStyleHasDiffCaps, LogStrings::strCantSaveFlp,
        LogStrings::strCantCreateDir, LogStrings::strCantSaveFile, LogStrings::strCantLibrarize,
        LogStrings::strFontNotFound, LogStrings::strFillStyleNotSupported, LogStrings::strEndButton,
        LogStrings::strStartButton, LogStrings::strEndSprite, LogStrings::strStartSprite,
        LogStrings::strFlaTimeLineError, LogStrings::strProcessTimeLineError, LogStrings::strSaveFla,
        LogStrings::strEndProcessing, LogStrings::strStartProcessing, LogStrings::strCantLoadSwf};
    return texts;
}

// The corpus name of a movie: its path below the corpus folder.
std::string CorpusName(const fs::path& movie)
{
    return fs::relative(movie, testing_support::CorpusDir()).string();
}

TEST(CorpusConvertTest, EveryMovieConvertsIntoADocumentTheReadersOpen)
{
    TempDir out;
    std::vector<fs::path> documents;
    std::map<std::string, std::string> sources;
    std::size_t unreadable = 0;
    std::size_t counted = 0;   // movies whose progress the engine counted frame by frame
    for (const fs::path& movie : testing_support::CorpusMovies()) {
        SCOPED_TRACE(CorpusName(movie));
        testing_support::ReadMovie read(testing_support::ReadBytes(movie));
        if (!read.ok) {
            ++unreadable;   // the LZMA-compressed movies, which the object model refuses
            continue;
        }
        const std::string name = std::to_string(documents.size()) + ".fla";
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), name.c_str(), Tavro::Tuning(), &messages))
            << messages.All();
        for (const auto& line : messages.m_Lines) {
            if (line.kind != "warning") {
                EXPECT_TRUE(line.kind == "message" && EngineTexts().count(line.format)) << line.kind << ": " << line.text;
            }
        }
        // Progress stays within 0-100; the engine's own count, when the movie gave it
        // frames to build, ends at 100 before the save, and the end of the save says 100.
        const auto saving = std::find_if(messages.m_Lines.begin(), messages.m_Lines.end(),
                                         [](const auto& line) { return line.format == LogStrings::strSaveFla; });
        ASSERT_NE(saving, messages.m_Lines.end()) << messages.All();
        for (const int percent : messages.m_Percents)
            EXPECT_LE(percent, 100);
        if (saving->percents > 0) {
            EXPECT_EQ(messages.m_Percents[saving->percents - 1], 100);
            ++counted;
        }
        ASSERT_FALSE(messages.m_Percents.empty());
        EXPECT_EQ(messages.m_Percents.back(), 100);
        documents.push_back(out / name);
        sources[documents.back().string()] = CorpusName(movie);
    }
    EXPECT_LE(unreadable, 3u);
    EXPECT_GT(documents.size(), 500u);
    EXPECT_GT(counted, documents.size() * 9 / 10);
    for (const auto& [document, verdict] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(verdict, "") << sources[document];
}

// Damaged movies (bytes of real ones changed at random, uncompressed so that the
// damage reaches the tags) convert without harm whenever they read; under the
// sanitizers this is where the conversion meets hostile input.
TEST(CorpusConvertTest, DamagedMoviesConvertWithoutHarm)
{
    std::mt19937 random(17);
    std::size_t converted = 0;
    const auto movies = testing_support::CorpusMovies();
    for (std::size_t m = 0; m < movies.size(); m += 9) {
        testing_support::ReadMovie original(testing_support::ReadBytes(movies[m]));
        if (!original.ok)
            continue;
        original.swf->m_Header->m_Compressed = false;
        const auto bytes = testing_support::WriteMovie(*original.swf);
        for (int round = 0; round < 8; ++round) {
            auto damaged = bytes;
            for (int k = 0; k < 4 && damaged.size() > 8; ++k)
                damaged[8 + random() % (damaged.size() - 8)] = static_cast<std::uint8_t>(random());
            testing_support::ReadMovie read(damaged);
            if (!read.ok)
                continue;
            SCOPED_TRACE(CorpusName(movies[m]) + ", round " + std::to_string(round));
            std::unique_ptr<Fla::CFla> fla;
            std::unique_ptr<AS2::OopInfo> classes;
            Fla::CStream::Version version{};
            ASSERT_TRUE(Tavro::Convert(read.swf.get(), Tavro::Tuning(), &CNullInterface::Instance(), "d_as", fla, classes,
                                       version));
            CMemoryStream out;
            EXPECT_TRUE(fla->Save(&out, version)) << fla->GetSaveError();
            ++converted;
        }
    }
    EXPECT_GT(converted, 100u);
}

// What a converted movie and the document the authoring tool published it from must
// agree on. Later conversion work adds facts here (and to fla_contents.py).
const char* const kComparedFacts[] = {"stage", "framerate", "background", "frames"};

TEST(CorpusConvertTest, ConvertedMoviesAgreeWithTheToolsOwnDocuments)
{
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const fs::path& fla : testing_support::CorpusFiles("swf-tags", "-MX.fla"))
        pairs.emplace_back(fs::path(fla).replace_extension(".swf"), fla);
    for (const fs::path& fla : testing_support::CorpusFiles("ruffle-avm1", "test.fla"))
        pairs.emplace_back(fla.parent_path() / "test.swf", fla);
    ASSERT_GE(pairs.size(), 48u);

    TempDir out;
    std::size_t matched = 0;
    std::size_t compared = 0;
    for (const auto& [swf, fla] : pairs) {
        SCOPED_TRACE(CorpusName(fla));
        testing_support::ReadMovie read(testing_support::ReadBytes(swf));
        ASSERT_TRUE(read.ok) << read.Reports();
        CRecordingInterface messages;
        ASSERT_TRUE(ConvertSwfToFla(read.swf.get(), out.Path().c_str(), "pair.fla", Tavro::Tuning(), &messages))
            << messages.All();
        const auto ours = flaer_testing::ReadFacts(out / "pair.fla");
        const auto theirs = flaer_testing::ReadFacts(fla);
        std::size_t score = 0;
        std::string differences;
        for (const char* fact : kComparedFacts) {
            const auto mine = ours.find(fact);
            const auto tool = theirs.find(fact);
            if (mine != ours.end() && tool != theirs.end() && mine->second == tool->second)
                ++score;
            else
                differences += std::string(" ") + fact + " (ours " + (mine == ours.end() ? "-" : mine->second) +
                               ", the tool's " + (tool == theirs.end() ? "-" : tool->second) + ")";
            EXPECT_TRUE(mine != ours.end() && tool != theirs.end() && mine->second == tool->second) << fact;
        }
        matched += score;
        compared += std::size(kComparedFacts);
        std::printf("pair %-60s %zu/%zu%s\n", CorpusName(fla).c_str(), score, std::size(kComparedFacts), differences.c_str());
    }
    std::printf("pairs: %zu, facts matched %zu of %zu\n", pairs.size(), matched, compared);
}

} // namespace
