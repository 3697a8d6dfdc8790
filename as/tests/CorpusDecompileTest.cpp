// Every script of the real-world corpus decompiles without a crash or a hang; a
// script that ends in the error comment does so only where a construct that is not
// rebuilt yet stands, and every other script parses as ECMAScript 3 (acorn) once
// the ActionScript-only heads are mapped. The report gives, per corpus folder, the
// scripts ending in the error comment and the share that parses.
#include "inspect/MovieScripts.h"
#include "ASPipeline.h"
#include "ASStringStream.h"
#include "ASTestSupport.h"
#include "movie/SWF.h"
#include "ScriptSyntax.h"
#include "SwfTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The constructs whose rebuilding is not there yet; a script may end in the error
// comment only because of one of them.
const std::set<std::string> kNotBuiltYet = {
    "Loops are not supported yet.",         "for-in loops are not supported yet.",
    "with blocks are not supported yet.",   "tellTarget blocks are not supported yet.",
    "try blocks are not supported yet.",    "ifFrameLoaded blocks are not supported yet.",
};

struct FolderCount {
    std::size_t scripts = 0;
    std::size_t failed = 0;
    std::size_t parsed = 0;
    std::map<std::string, std::size_t> reasons;
};

} // namespace

TEST(CorpusDecompile, EveryScriptDecompilesAndParsesOrNamesAConstructNotBuiltYet)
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
    for (const auto& path : movies) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        const std::string folder =
            std::filesystem::relative(path, testing_support::CorpusDir()).begin()->string();
        for (const MovieScript& script : CollectMovieScripts(*movie.swf)) {
            FolderCount& count = folders[folder];
            ++count.scripts;
            as_test::WarningLog log;
            AS::StringStream out(tuning.look);
            const bool ok =
                AS::MakeActionsAndParse(script.actions, out, tuning, &log, movie.swf->m_Header->m_Version);
            const std::string where = path.string() + ": " + script.place;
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
            ASSERT_GE(log.warnings.size(), 2u) << where;
            EXPECT_EQ(log.warnings.back(), "ActionScript was not decoded.") << where;
            const std::string& reason = log.warnings[log.warnings.size() - 2];
            ++count.reasons[reason];
            EXPECT_EQ(kNotBuiltYet.count(reason), 1u) << where << ": " << reason;
        }
    }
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
        for (const auto& [reason, n] : count.reasons)
            std::printf("    %zu: %s\n", n, reason.c_str());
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
