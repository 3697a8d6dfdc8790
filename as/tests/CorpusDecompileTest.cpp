// Every script of the real-world corpus decompiles without a crash or a hang, and
// every script that ends in the error comment says why.
#include "inspect/MovieScripts.h"
#include "ASPipeline.h"
#include "ASStringStream.h"
#include "ASTestSupport.h"
#include "movie/SWF.h"
#include "SwfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST(CorpusDecompile, EveryScriptDecompilesOrSaysWhyNot)
{
    const auto movies = testing_support::CorpusMovies();
    ASSERT_GT(movies.size(), 400u) << "the corpus is missing: " << testing_support::CorpusDir();
    const std::string comment = std::string(AS::kErrorComment) + "\n";
    const AS::Tuning tuning;
    std::size_t scripts = 0;
    std::size_t failed = 0;
    for (const auto& path : movies) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        for (const MovieScript& script : CollectMovieScripts(*movie.swf)) {
            ++scripts;
            as_test::WarningLog log;
            AS::StringStream out(tuning.look);
            const bool ok =
                AS::MakeActionsAndParse(script.actions, out, tuning, &log, movie.swf->m_Header->m_Version);
            const std::string where = path.string() + ": " + script.place;
            if (ok) {
                EXPECT_EQ(out.str().find(AS::kErrorComment), std::string::npos) << where;
                EXPECT_EQ(log.Count("ActionScript was not decoded."), 0) << where;
                continue;
            }
            ++failed;
            EXPECT_EQ(out.str(), comment) << where;
            ASSERT_GE(log.warnings.size(), 2u) << where;
            EXPECT_EQ(log.warnings.back(), "ActionScript was not decoded.") << where;
            // Until the control-flow parsers are built, their hand-offs are the only
            // reason a corpus script fails.
            EXPECT_TRUE(EndsWith(log.warnings[log.warnings.size() - 2], "not supported yet.")) << where;
        }
    }
    std::printf("corpus scripts: %zu, ending in the error comment: %zu\n", scripts, failed);
    EXPECT_GT(scripts, 900u);
}
