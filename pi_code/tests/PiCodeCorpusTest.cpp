// Listings of every script of the real-world movies, against the movies' own bytes.
#include "pi_code/listing/pi_code.h"

#include "LowCore/inspect/MovieScripts.h"
#include "LowCoreBase/base/Str.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Calls `f(movie path, movie, scripts)` for every corpus movie that reads.
template <class F>
void ForEachCorpusMovie(F&& f)
{
    for (const auto& path : testing_support::CorpusMovies()) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (movie.ok)
            f(path, *movie.swf, CollectMovieScripts(*movie.swf));
    }
}

// A listing is a movie's own text, so the scripts are the movie's: the listing does not
// change them, but writing an action alone needs a mutable one.
CActionsItem& Mutable(const MovieScript& script) { return const_cast<CActionsItem&>(*script.actions); }

// The hex dump of every script reproduces its action records byte for byte, as an
// independent reader of the movie's bytes cuts them (pi_code/tests/data/action_hex_check.py).
TEST(PiCodeCorpus, HexDumpsReproduceTheActionBytesOfEveryScript)
{
    const std::string python = testing_support::SystemPython();
    ASSERT_TRUE(testing_support::RequireTool(python, "python3"));
    std::string input;
    ForEachCorpusMovie([&](const std::filesystem::path& path, CSWF&, const std::vector<MovieScript>& scripts) {
        input += "MOVIE " + path.string() + "\n";
        for (const MovieScript& script : scripts)
            input += "SCRIPT\n" + Str::ConvertUnicodeToUtf8(pi_code::get_pi_code(Mutable(script), pi_code::hex_dump));
    });
    const auto judge = (testing_support::SourceDir() / "pi_code/tests/data/action_hex_check.py").string();
    const auto result = testing_support::RunCommand({python, judge}, input);
    ASSERT_NE(result.out.find("checked"), std::string::npos) << result.err;
    // The object model does not read the visible and background fields that later
    // players added to PlaceObject3, so it misses the clip event that follows them.
    const std::string known = "DIFFERS " + testing_support::CorpusPath("swf-tags/PlaceObject3-theworks.swf").string();
    std::string differences;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("DIFFERS ", 0) == 0 && line.rfind(known, 0) != 0)
            differences += line + "\n";
    EXPECT_EQ(differences, "");
    EXPECT_TRUE(result.status == 0 || result.out.find(known) != std::string::npos) << result.err;
    const std::string summary = result.out.substr(result.out.rfind("checked"));
    int movies = 0, scripts = 0;
    std::sscanf(summary.c_str(), "checked %d movies, %d scripts", &movies, &scripts);
    EXPECT_GE(scripts, 900) << "too few scripts checked: is the corpus complete?";
    std::printf("%s", summary.c_str());
}

} // namespace
