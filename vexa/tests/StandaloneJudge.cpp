/*
 * Runs the Python judges of vexa/tests/judges and the ffprobe and ffmpeg tools over extracted
 * files, turning their output into one verdict per path. JudgeExtraction ties these together: it
 * collects the movies below a folder and gets a verdict for each from standalone.py. It adds
 * checks by group folder, decodes media movies in ffmpeg, and then hands the FLA documents to the
 * compound-file judge. Its answer counts the movies that passed in each group.
 */
#include "vexa/tests/StandaloneJudge.h"

#include "testing/helpers/CompoundFileJudge.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using testing_support::RunCommand;

namespace {

// Runs a judge of judges/ over `args`; its verdicts by the path each line names, with
// `expected` answered as not judged until the judge names it.
std::map<std::string, std::string> RunVerdicts(const std::string& judge, const std::vector<std::string>& args,
                                               const std::vector<std::string>& expected)
{
    const auto script = testing_support::SourceDir() / "vexa" / "tests" / "judges" / judge;
    std::vector<std::string> argv = {testing_support::SystemPython(), script.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = RunCommand(argv);
    std::map<std::string, std::string> verdicts;
    // Each expected path is filled in first with the judge's stderr, so a judge that crashes or is
    // missing still gives a verdict for every path; any line it prints later overwrites that
    // entry.
    for (const auto& path : expected)
        verdicts[path] = judge + " did not answer (python3-yaswfp must be installed): " + run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        // Lines without a tab are ignored; everything after the first tab is the verdict, further
        // tabs included.
        if (tab != std::string::npos)
            verdicts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return verdicts;
}

} // namespace

std::map<std::string, std::string> JudgeStandalone(const std::vector<std::filesystem::path>& movies)
{
    if (movies.empty())
        return {};
    std::vector<std::string> paths;
    for (const auto& movie : movies)
        paths.push_back(movie.string());
    return RunVerdicts("standalone.py", paths, paths);
}

std::map<std::string, std::string> JudgeFrames(const std::filesystem::path& original,
                                               const std::filesystem::path& folder)
{
    return RunVerdicts("frames.py", {original.string(), folder.string()}, {original.string()});
}

long long VerdictField(const std::string& verdict, const std::string& key)
{
    // The key is searched with a space before it, so a key at the very start of a verdict is not
    // found (callers prepend " " for that). For " ok frames=10 bounds=5x5" and key "frames", at +
    // 6 + 2 skips the space, the key and '=', and stoll reads 10.
    const auto at = verdict.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::stoll(verdict.substr(at + key.size() + 2));
}

std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder, const std::string& suffix)
{
    std::vector<std::filesystem::path> out;
    // A missing folder answers an empty list instead of letting the directory iterator throw.
    if (!std::filesystem::exists(folder))
        return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().string().ends_with(suffix))
            out.push_back(entry.path());
    // Sorted so the order does not depend on how the file system lists entries.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

// The group folder a file of an extraction lies in (the first of its folders that
// is one).
std::string GroupOf(const std::filesystem::path& folder, const std::filesystem::path& file)
{
    static const std::set<std::string> groups = {"Images", "Shapes", "Moprhs", "Fonts",   "Texts",  "Sounds",
                                                 "Videos", "Buttons", "Sprites", "Frames", "Scripts"};
    // The parts are walked from the extraction folder down, so the group nearest that folder wins;
    // a file in no group folder answers an empty name.
    for (const auto& part : std::filesystem::relative(file, folder))
        if (groups.count(part.string()))
            return part.string();
    return {};
}

// ffmpeg decodes every stream ffprobe finds; a movie in which it finds none is not
// one it reads.
void ExpectDecodes(const std::filesystem::path& movie)
{
    const auto probe = RunCommand({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                   movie.string()});
    // A failed probe or a movie with no streams skips decoding and adds no failure.
    if (probe.status != 0 || probe.out.empty())
        return;
    const auto decode = RunCommand({"ffmpeg", "-v", "error", "-nostdin", "-i", movie.string(), "-f", "null", "-"});
    EXPECT_EQ(decode.status, 0) << movie << ": " << decode.err;
    // Passing needs both a zero exit status and no error output at all.
    EXPECT_EQ(decode.err, "") << movie;
}

} // namespace

std::map<std::string, std::size_t> JudgeExtraction(const std::filesystem::path& folder, const std::string& excused)
{
    std::map<std::string, std::size_t> passed;
    const auto movies = FilesEndingIn(folder, ".swf");
    for (const auto& [file, verdict] : JudgeStandalone(movies)) {
        SCOPED_TRACE(file);
        const std::string group = GroupOf(folder, file);
        // A verdict not starting with "ok " fails unless it equals `excused` exactly; in both
        // cases the movie is not counted.
        if (verdict.rfind("ok ", 0) != 0) {
            if (verdict != excused)
                ADD_FAILURE() << verdict;
            continue;
        }
        if (group == "Shapes" || group == "Sprites") {
            // The bounds read as "WxH": `by` takes the 'x', so "bounds=550x400" gives a width of
            // 550 and a height of 400.
            std::istringstream size(verdict.substr(verdict.find("bounds=") + 7));
            long long width = 0, height = 0;
            char by = 0;
            size >> width >> by >> height;
            EXPECT_GT(width, 0) << verdict;
            EXPECT_GT(height, 0) << verdict;
        }
        if (group == "Moprhs") {
            EXPECT_EQ(VerdictField(verdict, "frames"), 257) << verdict;
        }
        if (group == "Images" || group == "Sounds" || group == "Videos")
            ExpectDecodes(file);
        // Movies outside any group folder are counted under the empty name.
        ++passed[group];
    }
    const auto documents = FilesEndingIn(folder, ".fla");
    for (const auto& [file, problem] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(problem, "") << file;
    // "fla" counts every document found, whether or not the compound-file judge raised a problem
    // with it.
    passed["fla"] = documents.size();
    return passed;
}
