// Every script of the real-world corpus decompiles without a crash or a hang, and
// every script of a movie that a player ran (its folder holds the player's log)
// decompiles without the error comment, but for the few whose bytecode has no form in
// source. Every decoded script parses as ECMAScript 3 (acorn) once the
// ActionScript-only heads are mapped. The report gives, per corpus folder, the
// scripts ending in the error comment and the share that parses.
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/movie/SWF.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Scripts of movies that ran whose bytecode no source can give: the place, and why.
const std::map<std::string, std::string> kWithoutSource = {};

struct FolderCount {
    std::size_t scripts = 0;
    std::size_t failed = 0;
    std::size_t parsed = 0;
};

// Whether a player ran the movie: its folder holds the log of what it printed.
bool PlayerRan(const std::filesystem::path& movie)
{
    const auto folder = movie.parent_path();
    return std::filesystem::exists(folder / "output.txt") || std::filesystem::exists(folder / "main.log");
}

} // namespace

TEST(CorpusDecompile, EveryScriptOfAMovieThatRanDecompilesAndParses)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const auto movies = testing_support::CorpusMovies();
    ASSERT_GT(movies.size(), 400u) << "the corpus is missing: " << testing_support::CorpusDir();
    const std::string comment = std::string(AS::kErrorComment) + "\n";
    const AS::Tuning tuning;
    std::map<std::string, FolderCount> folders;
    std::vector<std::string> texts;
    std::vector<std::string> places;
    std::vector<std::string> owners;
    std::set<std::string> failedWithoutSource;
    for (const auto& path : movies) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        const std::string relative = std::filesystem::relative(path, testing_support::CorpusDir()).string();
        const std::string folder = std::filesystem::path(relative).begin()->string();
        const bool ran = PlayerRan(path);
        for (const MovieScript& script : CollectMovieScripts(*movie.swf)) {
            FolderCount& count = folders[folder];
            ++count.scripts;
            as_test::WarningLog log;
            AS::StringStream out(tuning.look);
            const bool ok =
                AS::MakeActionsAndParse(script.actions, out, tuning, &log, movie.swf->m_Header->m_Version);
            const std::string where = relative + ": " + script.place;
            if (ok) {
                EXPECT_EQ(out.str().find(AS::kErrorComment), std::string::npos) << where;
                EXPECT_EQ(log.Count("ActionScript was not decoded."), 0) << where;
                texts.push_back(testing_support::MapActionScriptHeads(out.str()));
                places.push_back(where);
                owners.push_back(folder);
                continue;
            }
            ++count.failed;
            EXPECT_EQ(out.str(), comment) << where;
            ASSERT_FALSE(log.warnings.empty()) << where;
            EXPECT_EQ(log.warnings.back(), "ActionScript was not decoded.") << where;
            if (!ran)
                continue;
            if (kWithoutSource.count(where) != 0)
                failedWithoutSource.insert(where);
            else
                ADD_FAILURE() << where << ": ends in the error comment, though a player ran it";
        }
    }
    // A script listed as having no source that decodes now leaves the list.
    for (const auto& [where, why] : kWithoutSource)
        EXPECT_EQ(failedWithoutSource.count(where), 1u) << where << " (" << why << ") decodes now";
    const std::vector<std::string> errors = testing_support::AcornErrors(texts);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (errors[i].empty())
            ++folders[owners[i]].parsed;
        else
            ADD_FAILURE() << places[i] << ": acorn: " << errors[i] << "\n" << texts[i];
    }
    std::size_t scripts = 0;
    for (const auto& [folder, count] : folders) {
        scripts += count.scripts;
        const std::size_t decoded = count.scripts - count.failed;
        std::printf("%s: %zu scripts, %zu ending in the error comment, %zu of %zu decoded parse with acorn (%.1f%%)\n",
                    folder.c_str(), count.scripts, count.failed, count.parsed, decoded,
                    decoded > 0 ? 100.0 * static_cast<double>(count.parsed) / static_cast<double>(decoded) : 100.0);
    }
    EXPECT_GT(scripts, 900u);
}

// The same scripts as the maintainer tool prints them, with their handler heads,
// every movie of the corpus in one call: each decoded script parses once the heads
// are mapped.
TEST(CorpusDecompile, SwftoolPrintsTheCorpusInOneCallAndEveryScriptWithItsHeadParses)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::filesystem::path tool = std::filesystem::path(QUENBY_BINARY_DIR) / "tools" / "swftool";
    std::vector<std::string> command = {tool.string(), "decompile"};
    for (const auto& path : testing_support::CorpusMovies()) {
        if (testing_support::ReadMovie(testing_support::ReadBytes(path), false).ok)
            command.push_back(path.string());
    }
    const auto result = testing_support::RunCommand(command);
    ASSERT_EQ(result.status, 0) << result.err;
    // Movies under "//// PATH", scripts under "// PLACE".
    std::vector<std::string> scripts;
    std::vector<std::string> places;
    std::size_t movies = 0;
    std::string movie;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("//// ", 0) == 0) {
            movie = line.substr(5);
            EXPECT_EQ(movie, command[2 + movies]);
            ++movies;
        } else if (line.rfind("// ", 0) == 0) {
            scripts.emplace_back();
            places.push_back(movie + ": " + line.substr(3));
        } else if (!scripts.empty()) {
            scripts.back() += line + "\n";
        }
    }
    EXPECT_EQ(movies, command.size() - 2);
    std::vector<std::string> decoded;
    std::vector<std::string> where;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].find(AS::kErrorComment) != std::string::npos)
            continue;
        decoded.push_back(testing_support::MapActionScriptHeads(scripts[i]));
        where.push_back(places[i]);
    }
    const std::vector<std::string> errors = testing_support::AcornErrors(decoded);
    std::size_t parsed = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (errors[i].empty())
            ++parsed;
        else
            ADD_FAILURE() << where[i] << ": acorn: " << errors[i] << "\n" << decoded[i];
    }
    std::printf("swftool decompile: %zu movies, %zu scripts, %zu without the error comment, %zu of them parse\n",
                movies, scripts.size(), decoded.size(), parsed);
}
