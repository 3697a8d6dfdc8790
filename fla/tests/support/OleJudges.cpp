/*
 * Checks compound files against outside readers: olefile through the system Python, olecfinfo and
 * gsf. ExpectReadersAgree runs all three, and each compares the tool's listing with a map of names
 * to bytes; olecfinfo and gsf are skipped when RequireTool reports them absent. ReadWithOlefile
 * instead dumps every stream as hex in one Python run and parses it back without judging. Crc32
 * supplies the checksum that both sides of the olefile comparison use.
 */
#include "fla/tests/support/OleJudges.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using testing_support::RequireTool;
using testing_support::RunCommand;
using testing_support::SystemPython;

namespace fla_testing {

namespace {

// Lists "name<TAB>size<TAB>crc32" per stream, or dumps one stream's bytes; any parsing
// issue olefile only notes is an error too.
const char* const kOlefileScript = R"PY(
import sys, zlib, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
if ole.parsing_issues:
    sys.stderr.write("parsing issues: %r\n" % (ole.parsing_issues,))
    sys.exit(3)
if len(sys.argv) > 2:
    sys.stdout.buffer.write(ole.openstream(sys.argv[2]).read())
    sys.exit(0)
for path in ole.listdir(streams=True, storages=True):
    name = "/".join(path)
    if ole.get_type(path) != olefile.STGTY_STREAM:
        print("storage\t" + name)
        continue
    data = ole.openstream(path).read()
    if len(data) != ole.get_size(path):
        sys.stderr.write("size mismatch in %s\n" % name)
        sys.exit(4)
    print("%s\t%d\t%08x" % (name, len(data), zlib.crc32(data) & 0xffffffff))
)PY";

// "file<TAB>stream<TAB>hex bytes" for every stream of every file.
const char* const kDumpScript = R"PY(
import sys, olefile
for name in sys.argv[1:]:
    ole = olefile.OleFileIO(name)
    for path in ole.listdir():
        print(name + "\t" + "/".join(path) + "\t" + ole.openstream(path).read().hex())
)PY";

// Eight lowercase hex digits, matching the script's %08x, so both listings compare as plain
// strings.
std::string Hex8(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// One name, size and CRC line per stream in map order, attached to every failure as a trace.
std::string Describe(const Streams& streams)
{
    std::string text;
    for (const auto& [name, bytes] : streams)
        text += name + "\t" + std::to_string(bytes.size()) + "\t" + Hex8(Crc32(bytes)) + "\n";
    return text;
}

// Compares the size and CRC per name rather than the bytes. A storage line "storage<TAB>name"
// lands under the key "storage", so any storage shows up as an extra entry.
void ExpectOlefile(const std::filesystem::path& file, const Streams& streams)
{
    const auto result = RunCommand({SystemPython(), "-c", kOlefileScript, file.string()});
    // ASSERT_EQ returns from this function on failure, so no listing is parsed after a failed run.
    ASSERT_EQ(result.status, 0) << "olefile refused " << file << ":\n" << result.err << "\n"
                                << "(python3-olefile must be installed for /usr/bin/python3)";
    EXPECT_EQ(result.err, "") << "olefile complained about " << file;
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : streams)
        expected[name] = std::to_string(bytes.size()) + "\t" + Hex8(Crc32(bytes));
    std::map<std::string, std::string> listed;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        // A line without a tab maps to an empty value, so it still counts as an unexpected entry.
        listed[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    EXPECT_EQ(listed, expected) << "olefile's view of " << file;
}

// olecfinfo prints the bytes of non-ASCII characters as \xNN.
std::string EscapeLikeOlecfinfo(const std::string& name)
{
    std::string escaped;
    for (unsigned char c : name) {
        if (c < 0x80) {
            escaped += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            escaped += hex;
        }
    }
    return escaped;
}

void ExpectOlecfinfo(const std::filesystem::path& file, const Streams& streams)
{
    if (!RequireTool("olecfinfo", "libolecf-utils"))
        return;
    const auto result = RunCommand({"olecfinfo", "-a", file.string()});
    ASSERT_EQ(result.status, 0) << "olecfinfo refused " << file << ":\n" << result.err << result.out;
    EXPECT_EQ(result.err, "") << "olecfinfo complained about " << file;
    // Counts the lines that start with two spaces and contain " bytes)", one per stream, so the
    // total must equal the map size.
    std::size_t listed = 0;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("  ", 0) == 0 && line.find(" bytes)") != std::string::npos)
            ++listed;
    EXPECT_EQ(listed, streams.size()) << result.out;
    // Each stream must appear as two spaces, the escaped name, then its size in bytes.
    for (const auto& [name, bytes] : streams)
        EXPECT_NE(result.out.find("  " + EscapeLikeOlecfinfo(name) + " (" + std::to_string(bytes.size()) + " bytes)"), std::string::npos)
            << "olecfinfo does not list " << name << ":\n" << result.out;
}

void ExpectGsf(const std::filesystem::path& file, const Streams& streams)
{
    if (!RequireTool("gsf", "libgsf-bin"))
        return;
    const auto list = RunCommand({"gsf", "list", file.string()});
    ASSERT_EQ(list.status, 0) << "gsf refused " << file << ":\n" << list.err;
    EXPECT_EQ(list.err, "") << "gsf complained about " << file;
    std::size_t listed = 0;
    std::istringstream lines(list.out);
    std::string line;
    // Counts the lines that start with "f ", leaving out the root entry.
    while (std::getline(lines, line))
        if (line.rfind("f ", 0) == 0 && line.find(" *root*") == std::string::npos)
            ++listed;
    EXPECT_EQ(listed, streams.size()) << list.out;
    if (streams.empty())
        return;
    // One call gives every stream's bytes, one after the other.
    std::vector<std::string> argv = {"gsf", "cat", file.string()};
    std::vector<std::uint8_t> expected;
    for (const auto& [name, bytes] : streams) {
        argv.push_back(name);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    const auto cat = RunCommand(argv);
    ASSERT_EQ(cat.status, 0) << "gsf cannot read the streams:\n" << cat.err;
    const std::vector<std::uint8_t> read(cat.out.begin(), cat.out.end());
    EXPECT_TRUE(read == expected) << "gsf reads other bytes (" << read.size() << " of " << expected.size() << ")";
}

} // namespace

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes)
{
    // zlib's crc32 takes a uInt length, so the bytes go in pieces of at most 1 GiB, each
    // continuing the running value; an empty vector gives 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, bytes.data() + done, chunk);
        done += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

void ExpectReadersAgree(const std::filesystem::path& file, const Streams& streams)
{
    SCOPED_TRACE("streams:\n" + Describe(streams));
    ExpectOlefile(file, streams);
    ExpectOlecfinfo(file, streams);
    ExpectGsf(file, streams);
}

std::map<std::string, Streams> ReadWithOlefile(const std::vector<std::filesystem::path>& files)
{
    // Every file shares one interpreter run, and results are keyed by the path string as passed,
    // which the single-file overload looks up.
    std::vector<std::string> argv = {SystemPython(), "-c", kDumpScript};
    for (const auto& file : files)
        argv.push_back(file.string());
    const auto dump = RunCommand(argv);
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::map<std::string, Streams> documents;
    std::istringstream lines(dump.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        // Lines without two tabs are skipped.
        if (second == std::string::npos)
            continue;
        std::vector<std::uint8_t>& bytes = documents[line.substr(0, first)][line.substr(first + 1, second - first - 1)];
        // Each pair of hex digits becomes one byte; a trailing odd digit is ignored.
        for (std::size_t i = second + 1; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
    }
    return documents;
}

Streams ReadWithOlefile(const std::filesystem::path& file)
{
    // operator[] yields an empty map when the file produced no lines.
    return ReadWithOlefile(std::vector<std::filesystem::path>{file})[file.string()];
}

} // namespace fla_testing
