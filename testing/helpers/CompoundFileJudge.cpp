/*
 * Judges compound files by three independent readers: a strict olefile script reads every stream
 * whole and lists its names, then olecfinfo and gsf list must each show exactly that set of
 * streams. The script runs once over all files. Each verdict starts as a failure and is cleared
 * only by an OK line, so a file the script never answers for stays failed. Only then are the two
 * tools asked, per file, stopping at the first that disagrees. An empty verdict means all three
 * agree; empty input, or either tool refused by RequireTool, gives an empty map.
 */
#include "testing/helpers/CompoundFileJudge.h"

#include "testing/helpers/TestSupport.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace testing_support {

namespace {

// Per file: "OK<TAB>stream<TAB>stream..." or "ERROR<TAB>why"; every stream is read whole.
const char* const kStrictScript = R"PY(
import sys, olefile
for name in sys.argv[1:]:
    try:
        ole = olefile.OleFileIO(name, raise_defects=olefile.DEFECT_INCORRECT)
        if ole.parsing_issues:
            raise ValueError("parsing issues: %r" % (ole.parsing_issues,))
        streams = []
        for path in ole.listdir():
            data = ole.openstream(path).read()
            if len(data) != ole.get_size(path):
                raise ValueError("size mismatch in " + "/".join(path))
            streams.append("/".join(path))
        print(name + "\tOK\t" + "\t".join(sorted(streams)))
    except Exception as error:
        print(name + "\tERROR\t" + str(error).replace("\n", " "))
)PY";

// getline drops a trailing empty field, so an OK line for a file with no streams, "x.doc\tOK\t",
// splits into just two parts and yields an empty stream set below.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// gsf list shows a stream as "f", its size right-aligned, a blank and its name.
std::set<std::string> GsfStreams(const std::string& listing)
{
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("f ", 0) != 0)
            continue;
        // The name is everything after the first blank following the size. For example, "f
        // 1234 WordDocument" gives "WordDocument", and a name may itself hold blanks.
        const std::size_t digits = line.find_first_of("0123456789");
        const std::size_t blank = line.find(' ', digits);
        // The root entry is left out so that the set can equal the script's stream list.
        if (blank != std::string::npos && line.substr(blank + 1) != "*root*")
            names.insert(line.substr(blank + 1));
    }
    return names;
}

// olecfinfo shows a stream indented, as its name and " (N bytes)".
std::set<std::string> OlecfinfoStreams(const std::string& listing)
{
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // rfind takes the last " (", so "  My (x) (12 bytes)" yields "My (x)".
        const std::size_t size = line.rfind(" (");
        if (line.rfind("  ", 0) == 0 && size != std::string::npos && line.find(" bytes)", size) != std::string::npos)
            names.insert(line.substr(2, size - 2));
    }
    return names;
}

} // namespace

std::map<std::string, std::string> JudgeCompoundFiles(const std::vector<std::filesystem::path>& files)
{
    std::map<std::string, std::string> verdicts;
    if (files.empty() || !RequireTool("olecfinfo", "libolecf-utils") || !RequireTool("gsf", "libgsf-bin"))
        return verdicts;
    std::vector<std::string> argv = {SystemPython(), "-c", kStrictScript};
    for (const auto& file : files)
        argv.push_back(file.string());
    const CommandResult strict = RunCommand(argv);
    std::map<std::string, std::set<std::string>> streams;
    for (const auto& file : files)
        verdicts[file.string()] = "python3-olefile did not answer (is it installed for " + SystemPython() + "?): " + strict.err;
    std::istringstream lines(strict.out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto parts = Split(line, '\t');
        if (parts.size() < 2)
            continue;
        if (parts[1] == "OK") {
            verdicts[parts[0]].clear();
            streams[parts[0]] = std::set<std::string>(parts.begin() + 2, parts.end());
        } else {
            verdicts[parts[0]] = "olefile: " + (parts.size() > 2 ? parts[2] : std::string());
        }
    }
    for (const auto& file : files) {
        std::string& verdict = verdicts[file.string()];
        if (!verdict.empty())
            continue;
        const std::set<std::string>& expected = streams[file.string()];
        const CommandResult olecf = RunCommand({"olecfinfo", "-a", file.string()});
        // Any stderr output fails the file even when the exit status is zero.
        if (olecf.status != 0 || !olecf.err.empty() || OlecfinfoStreams(olecf.out) != expected) {
            verdict = "olecfinfo disagrees: " + olecf.err + olecf.out;
            continue;
        }
        const CommandResult gsf = RunCommand({"gsf", "list", file.string()});
        if (gsf.status != 0 || !gsf.err.empty() || GsfStreams(gsf.out) != expected)
            verdict = "gsf list disagrees: " + gsf.err + gsf.out;
    }
    return verdicts;
}

} // namespace testing_support
