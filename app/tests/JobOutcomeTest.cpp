// What a job says about a movie it could only partly use: the warning, the closing line
// and the exit status a user running the program over a folder of movies relies on.
#include "appbase/shared/MovieSurvey.h"

#include "testing/helpers/CompoundFileJudge.h"
#include "testing/helpers/NestedOperators.h"
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"
#include "testing/helpers/ZlibEndDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

using testing_support::CompressedWithTail;
using testing_support::CorpusPath;
using testing_support::LastLine;
using testing_support::ReadBytes;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WithEndAfter;

namespace {

// The command line that runs quenby with settings and data folders of its own below
// `dir`, then `args`.
std::vector<std::string> Quenby(const TempDir& dir, std::initializer_list<std::string> args = {})
{
    // The command opens with what WithOwnHome gives for this folder, and the program's path comes
    // after it. Every run of one test shares these settings, so what one run saves is seen by the
    // next; "kinds remembered" depends on this.
    std::vector<std::string> argv = testing_support::WithOwnHome(dir.Path());
    // The binary is found under the build folder named at compile time by QUENBY_BINARY_DIR, at
    // app/quenby.
    argv.push_back(std::string(QUENBY_BINARY_DIR) + "/app/quenby");
    // The caller's words follow the program path in their given order. With the default empty list
    // the result is the bare command, and callers append to it.
    argv.insert(argv.end(), args);
    return argv;
}

// The warning for a compressed body that inflates further than its header's length.
const std::string kBodyGoesOn =
    "The movie's compressed body inflates further than the length its header gives: the bytes past that length are "
    "left unread.";

// Reads a movie from the swf-tags folder of the test corpus. Its size is whatever the file holds,
// so cases that give byte counts must assert that size first.
std::vector<std::uint8_t> Corpus(const std::string& name) { return ReadBytes(CorpusPath("swf-tags/" + name)); }

// Takes the bytes by value, so the caller's copy is left whole. The header's length field is not
// touched, so the header announces more than the file holds. For example, Cut(button, 137) keeps
// the header's 138 and leaves 1 byte missing.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The header's length made to match the bytes, so only the tag list shows the cut.
std::vector<std::uint8_t> CutWithHonestLength(std::vector<std::uint8_t> bytes, std::size_t size)
{
    // The resize must come before the length is written, so the length describes the bytes that
    // are actually kept. Size must be at least 8 for the header's length field to exist.
    bytes.resize(size);
    // Writes the size little-endian into bytes 4 to 7, the SWF header's file length. For example,
    // 120 gives 0x78, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// Writes the same length field but keeps every byte, so the header may claim more or less than the
// file holds. For example, 300u << 20 writes 314572800.
std::vector<std::uint8_t> WithLength(std::vector<std::uint8_t> bytes, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return bytes;
}

// The plain movie compressed, its zlib check left off or made wrong.
std::vector<std::uint8_t> WithoutCheck(const std::vector<std::uint8_t>& plain)
{
    // The last four bytes of a zlib stream are its Adler-32 check. Dropping them leaves a body
    // that inflates fully but has nothing to check against.
    auto bytes = testing_support::Compressed(plain);
    bytes.resize(bytes.size() - 4);
    return bytes;
}

std::vector<std::uint8_t> WithWrongCheck(const std::vector<std::uint8_t>& plain)
{
    auto bytes = testing_support::Compressed(plain);
    // Flipping every bit of the last byte keeps the check's length but changes its value.
    // Inflation still finishes, and the check then fails.
    bytes.back() ^= 0xFF;
    return bytes;
}

// A movie of one lossless bitmap whose zlib body lacks its check.
std::vector<std::uint8_t> UncheckedBitmap()
{
    using namespace movie_builder;
    // Four pixels of four bytes each fill a 2 by 2 bitmap, 16 bytes in all, each pixel opening
    // with 0xFF.
    const Bytes argb = {0xFF, 1, 2, 3, 0xFF, 4, 5, 6, 0xFF, 7, 8, 9, 0xFF, 10, 11, 12};
    // Tag 36 is DefineBitsLossless2. Its body is the character id 1 (named "Bitmap #1" in
    // warnings), a format byte, width 2 and height 2, then the zlib data with its check left off.
    // A ShowFrame follows it.
    return movie({{36, BitWriter().u16(1).u8(5).u16(2).u16(2).bytes(zlib_without_check(argb)).done()}, show_frame()});
}

} // namespace

// Each case is surveyed in memory, with no process run, so the counts and wording here can be
// checked without writing a file.
TEST(MovieSurvey, FindsWhatIsMissingAndWhatIsLeftOut)
{
    // Only the pristine bytes are read here; each case edits its own copy.
    const auto button = Corpus("DefineButton-MX.swf");
    // Every count in the table is derived from this size. Cutting to 137 leaves 138 - 137 = 1 byte
    // missing, and cutting to 120 leaves 18.
    ASSERT_EQ(button.size(), 138u);
    // Flips byte 20 of a corpus movie. For the compressed movies used here, byte 20 lies inside
    // the zlib body that starts after the 8-byte header, so the damage is in the body, not the
    // header.
    const auto damaged = [](const char* movie) {
        auto bytes = ReadBytes(CorpusPath(movie));
        bytes.at(20) ^= 0xFF;
        return bytes;
    };
    // missing counts bytes the header announces but the file lacks. afterEnd counts bytes left
    // after the End tag. as3 counts ActionScript 3 blocks.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t missing;
        bool endsEarly;
        std::uint64_t afterEnd;
        int as3;
        std::string warning;      // the first warning; empty: none
        std::string nothingToUse; // why nothing of it can be used; empty: it can be
    };
    // The header here ends at byte 21 and an End tag takes 2 bytes. So an End tag alone makes 23
    // bytes, 24 leaves 1 byte after it, and 138 - 23 = 115 bytes follow an End tag put right after
    // the header.
    const Case cases[] = {
        {"whole movie", button, 0, false, 0, 0, "", ""},
        {"cut a byte short", Cut(button, 137), 1, true, 0, 0,
         "The movie ends early: 1 byte its header announces is missing; what precedes it is used.", ""},
        {"a byte after its End tag", CutWithHonestLength(button, 139), 0, false, 1, 0,
         "The movie's tag list ends early: 1 byte after its End tag is left unread; what precedes its End tag is used.",
         ""},
        {"End tag alone, a byte after it", CutWithHonestLength(WithEndAfter(button, 0), 24), 0, false, 1, 0,
         "The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 1 byte "
         "after its End tag is left unread; what precedes its End tag is used.",
         "its tag list ends right after its header, though the header gives 1 frame and 1 byte follows its End tag"},
        {"compressed, without its check", WithoutCheck(button), 0, false, 0, 0,
         "The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.", ""},
        {"compressed, with a wrong check", WithWrongCheck(button), 0, false, 0, 0,
         "The movie's compressed body fails its zlib check; it is used as it inflates, and some of it may be wrong.",
         ""},
        {"cut inside a tag", Cut(button, 120), 18, true, 0, 0,
         "The movie ends early: 18 bytes its header announces are missing; what precedes them is used.", ""},
        {"cut, header length rewritten", CutWithHonestLength(button, 120), 0, true, 0, 0,
         "The movie ends early: its last tag is cut off; what precedes it is used.", ""},
        {"cut between tags, header length rewritten", CutWithHonestLength(button, 124), 0, true, 0, 0,
         "The movie's tag list stops without an End tag; every tag before that is used.", ""},
        {"End tag after three tags", WithEndAfter(button, 3), 0, false, 34, 0,
         "The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 34 bytes "
         "after its End tag are left unread; what precedes its End tag is used.",
         ""},
        {"End tag right after the header", WithEndAfter(button, 0), 0, false, 115, 0,
         "The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 115 bytes "
         "after its End tag are left unread; what precedes its End tag is used.",
         "its tag list ends right after its header, though the header gives 1 frame and 115 bytes follow its End tag"},
        {"End tag alone", CutWithHonestLength(WithEndAfter(button, 0), 23), 0, false, 0, 0,
         "The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives; what precedes "
         "its End tag is used.",
         "its tag list ends right after its header, though the header gives 1 frame"},
        {"nothing after the frame count", CutWithHonestLength(button, 21), 0, true, 0, 0,
         "The movie's tag list stops without an End tag; every tag before that is used.", "no tag follows its header"},
        {"cut inside the first tag", CutWithHonestLength(button, 25), 0, true, 0, 0,
         "The movie ends early: its last tag is cut off; what precedes it is used.",
         "it is cut off before its first whole tag"},
        {"compressed whole movie", Corpus("zlib.swf"), 0, false, 0, 0, "", ""},
        {"compressed, its body going on past its header's length", CompressedWithTail(button, 10000), 0, false, 0, 0,
         kBodyGoesOn, ""},
        {"compressed, its header's length cutting a tag off, its body going on",
         testing_support::Compressed(WithLength(button, 120)), 0, true, 0, 0, kBodyGoesOn, ""},
        {"compressed body damaged after some tags", damaged("ruffle-avm1/mask_reapply/test.swf"), 188, true, 0, 0,
         "The movie's compressed body is damaged: 188 bytes its header announces do not inflate; what precedes the "
         "damage is used.",
         ""},
        {"compressed body damaged before the first tag", damaged("ruffle-avm1/loadmovienum/test.swf"), 115, true, 0, 0,
         "The movie's compressed body is damaged: 115 bytes its header announces do not inflate; what precedes the "
         "damage is used.",
         "its compressed body is damaged before its first whole tag (code 0x8003)"},
        {"bytecode block", Corpus("Avm2Dummy.swf"), 0, false, 0, 1,
         "ActionScript 3 is not converted: the movie's ActionScript 3 code (1 block) is left out.", ""},
    };
    // A failure names its case through SCOPED_TRACE, because the cases share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SurveyMovie works on the bytes alone, so only the header's fields and the tag list
        // decide the result.
        const app::MovieSurvey survey = app::SurveyMovie(c.bytes);
        // Every case keeps a readable header, even the one cut right after its frame count at 21
        // bytes.
        EXPECT_TRUE(survey.headerRead);
        EXPECT_EQ(survey.missingBytes, c.missing);
        EXPECT_EQ(survey.endsEarly, c.endsEarly);
        EXPECT_EQ(survey.bytesAfterEnd, c.afterEnd);
        EXPECT_EQ(survey.actionScript3Blocks, c.as3);
        // Only the first warning is compared, so a case with further warnings still passes if its
        // first one matches.
        const auto warnings = app::SurveyWarnings(survey, "converted");
        EXPECT_EQ(warnings.empty() ? std::string() : warnings.front(), c.warning);
        // An absent reason is mapped to the empty string, which the table uses for a movie that
        // can be used.
        EXPECT_EQ(app::NothingToUse(survey).value_or(""), c.nothingToUse);
    }
}

// Each case is written to its own file and run as a real process, so the test checks the exit
// status and the streams a user would see.
TEST(JobOutcome, PartlyUsableMoviesWarnAndSaySoOnTheirLastLine)
{
    TempDir dir;
    const auto button = Corpus("DefineButton-MX.swf");
    const auto text = Corpus("DefineText2-MX.swf");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> command;
        int status;
        std::string warning;    // in standard error; empty: no warning at all
        std::string lastLine;   // starts the last line of standard output
    };
    // The truncated movie's count is built from the corpus size: 138 - 120 gives "18 bytes". The
    // 20-byte cut ends inside the header, so the job fails and its lastLine is never checked.
    const Case cases[] = {
        {"sound movie", button, {"convert", "--yes"}, 0, "", "FLA document: "},
        {"truncated movie",
         Cut(button, 120),
         {"convert", "--yes"},
         0,
         "warning: The movie ends early: " + std::to_string(button.size() - 120) + " bytes",
         "FLA document: "},
        {"truncated movie extracted",
         Cut(text, 135),
         {"extract", "--yes", "--texts=txt"},
         0,
         "warning: The movie ends early: ",
         "Output folder: "},
        {"header only", Cut(button, 20), {"convert", "--yes"}, 1, "warning: The movie cannot be read: ", ""},
        {"ActionScript 3 movie",
         Corpus("Avm2Dummy.swf"),
         {"convert", "--no"},
         0,
         "warning: ActionScript 3 is not converted: the movie's ActionScript 3 code (1 block) is left out.",
         "FLA document: "},
        {"movie a byte short",
         Cut(button, 137),
         {"convert", "--yes"},
         0,
         "warning: The movie ends early: 1 byte its header announces is missing; what precedes it is used.\n",
         "FLA document: "},
        {"compressed movie without its check",
         WithoutCheck(button),
         {"convert", "--yes"},
         0,
         "warning: The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.\n",
         "FLA document: "},
        {"compressed movie without its check extracted",
         WithoutCheck(text),
         {"extract", "--yes", "--texts=txt"},
         0,
         "warning: The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.\n",
         "Output folder: "},
        {"compressed movie with a wrong check",
         WithWrongCheck(button),
         {"convert", "--yes"},
         0,
         "warning: The movie's compressed body fails its zlib check; it is used as it inflates, and some of it may be "
         "wrong.\n",
         "FLA document: "},
        {"compressed movie with a wrong check extracted",
         WithWrongCheck(text),
         {"extract", "--yes", "--texts=txt"},
         0,
         "warning: The movie's compressed body fails its zlib check; it is used as it inflates, and some of it may be "
         "wrong.\n",
         "Output folder: "},
        {"bitmap without its check",
         UncheckedBitmap(),
         {"convert", "--yes"},
         0,
         "warning: Bitmap #1: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.\n",
         "FLA document: "},
        {"bitmap without its check extracted",
         UncheckedBitmap(),
         {"extract", "--yes", "--images=png"},
         0,
         "warning: Images/Image 1: the pixel data lacks its zlib check; its pixels are written as they inflate, "
         "unchecked.\n",
         "Output folder: "},
        {"bitmap without its check extracted as a document",
         UncheckedBitmap(),
         {"extract", "--yes", "--images=fla"},
         0,
         "warning: Images/Image 1: the pixel data lacks its zlib check; its pixels are written as they inflate, "
         "unchecked.\n",
         "Output folder: "},
    };
    // n gives each case its own movie file and output folder, so no case reads what another left.
    int n = 0;
    for (const Case& c : cases) {
        const auto movie = dir / ("movie" + std::to_string(++n) + ".swf");
        testing_support::WriteBytes(movie, c.bytes);
        const auto out = dir / ("out" + std::to_string(n));
        // The case's command follows the program's own words. Then come -o with a trailing slash,
        // which asks for a folder to hold the movie's output, and the movie last.
        std::vector<std::string> argv = Quenby(dir);
        argv.insert(argv.end(), c.command.begin(), c.command.end());
        argv.insert(argv.end(), {"-o", out.string() + "/", movie.string()});
        // RunCommand returns the exit status and both streams as text.
        const auto run = RunCommand(argv);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out << run.err;
        // An empty warning asks for no "warning: " anywhere in standard error, not just a missing
        // match.
        if (c.warning.empty())
            EXPECT_EQ(run.err.find("warning: "), std::string::npos) << c.name << "\n" << run.err;
        else
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << c.name << "\n" << run.err;
        const std::string last = LastLine(run.out);
        // A failed job must not close with a document line. Its lastLine field is not used, and
        // the warning-count check below is skipped.
        if (c.status != 0) {
            EXPECT_EQ(last.rfind("FLA document: ", 0), std::string::npos) << c.name << "\n" << run.out;
            continue;
        }
        // rfind with a start of 0 matches only at the front of the string, so this tests that the
        // last line starts with the expected words.
        EXPECT_EQ(last.rfind(c.lastLine, 0), 0u) << c.name << "\n" << run.out;
        // The closing line counts the warnings the user has to look back for.
        EXPECT_EQ(last.ends_with(" warning)"), !c.warning.empty()) << c.name << "\n" << run.out;
    }
}

// The damage at the end of each case's zlib data is what the case says, by Python's zlib:
// as many bytes as it says inflate, and the data never ends.
TEST(JobOutcome, TheZlibEndDamageCasesAreDamagedAsTheySay)
{
    // All cases reuse one file name, each writing over the previous case's movie.
    TempDir dir;
    // The cases come from the shared helpers and are also used by the next test. Here they are
    // checked against an independent reader before the program is trusted with them.
    for (const auto& c : testing_support::ZlibEndDamageCases()) {
        SCOPED_TRACE(c.name);
        const auto movie = dir / "movie.swf";
        testing_support::WriteBytes(movie, c.movie);
        // For a CWS movie the zlib stream starts after the 8-byte header. Otherwise the script
        // takes the first tag 35 or 36 through the swf_bitmaps helper in the testing folder and
        // skips that tag's fields before its zlib data. For code 35 this is 6 bytes plus the
        // length read from bytes 2 to 5; for code 36 it is 7 bytes, or 8 when the format byte is
        // 3. The script prints what inflates and whether the stream reached its end.
        const auto run = RunCommand(
            {testing_support::SystemPython(), "-c",
             "import sys, zlib\n"
             "sys.path.insert(0, sys.argv[2])\n"
             "import swf_bitmaps\n"
             "data = open(sys.argv[1], 'rb').read()\n"
             "if data[:3] == b'CWS':\n"
             "    z = data[8:]\n"
             "else:\n"
             "    code, b = [t for t in swf_bitmaps.tags(sys.argv[1]) if t[0] in (35, 36)][0]\n"
             "    z = b[6 + int.from_bytes(b[2:6], 'little'):] if code == 35 else b[8 if b[2] == 3 else 7:]\n"
             "d = zlib.decompressobj()\n"
             "print(d.decompress(z).hex(), d.eof)\n",
             movie.string(), (testing_support::SourceDir() / "testing").string()});
        // A failed Python run would make the comparison below meaningless, so the case stops here.
        ASSERT_EQ(run.status, 0) << run.err;
        // The expected output is the first c.inflating bytes of c.raw as lower-case two-digit hex,
        // the same form Python's bytes.hex() prints.
        std::ostringstream hex;
        for (std::size_t i = 0; i < c.inflating; ++i)
            hex << std::hex << std::setw(2) << std::setfill('0') << unsigned{c.raw.at(i)};
        // " False" is d.eof: the stream never ends. So exactly these bytes inflate and no more.
        EXPECT_EQ(run.out, hex.str() + " False\n");
    }
}

// A movie whose zlib data is damaged at its end, in its own body or in a bitmap's: each of
// quenby's jobs names the damage once where it lies, the movie for its body and every
// document of an extraction that holds the bitmap for the bitmap's; a body whose every
// byte inflates is used whole, as the independent readers find the picture and the
// documents.
TEST(JobOutcome, EachJobNamesZlibDataDamagedAtItsEndOnce)
{
    // Written PNG pictures are checked with pngcheck, so the test stops at once without that tool.
    ASSERT_TRUE(testing_support::RequireTool("pngcheck", "pngcheck"));
    TempDir dir;
    // The FLA documents of all cases are collected and judged together once the loop is done.
    std::vector<std::filesystem::path> documents;
    int n = 0;
    for (const auto& c : testing_support::ZlibEndDamageCases()) {
        SCOPED_TRACE(c.name);
        const auto movie = dir / ("movie" + std::to_string(++n) + ".swf");
        testing_support::WriteBytes(movie, c.movie);
        // Each job writes to a folder named by the job and the case number. There is no trailing
        // slash, so the output goes straight into that folder.
        const auto job = [&](const std::string& name, std::vector<std::string> args) {
            std::vector<std::string> argv = Quenby(dir);
            argv.insert(argv.end(), args.begin(), args.end());
            argv.insert(argv.end(), {"-o", (dir / (name + std::to_string(n))).string(), movie.string()});
            return RunCommand(argv);
        };
        // Keeps only warning lines, with their 9-character "warning: " prefix cut off, in the
        // order they were printed.
        const auto warnings = [](const std::string& err) {
            std::vector<std::string> lines;
            std::istringstream in(err);
            for (std::string line; std::getline(in, line);)
                if (line.starts_with("warning: "))
                    lines.push_back(line.substr(9));
            return lines;
        };
        // A damaged movie body is warned of first by every job. A case without that warning
        // expects only the per-object lines.
        std::vector<std::string> movieWarnings;
        if (!c.movieWarning.empty())
            movieWarnings.push_back(c.movieWarning);

        // The conversion must say the body's warning, then the case's conversion lines, in exactly
        // that order and nothing else.
        const auto converted = job("convert", {"convert", "--yes"});
        EXPECT_EQ(converted.status, 0) << converted.err;
        std::vector<std::string> expected = movieWarnings;
        expected.insert(expected.end(), c.conversion.begin(), c.conversion.end());
        EXPECT_EQ(warnings(converted.err), expected);

        // This is a picture-only extraction.
        const auto pictures = job("png", {"extract", "--no", "--images", "png"});
        expected = movieWarnings;
        if (!c.picture.empty())
            expected.push_back(c.picture);
        // A case without a picture file expects the picture to be refused. The job then adds a
        // count of unwritten resources and exits with status 1.
        const bool pictureWritten = !c.pictureFile.empty();
        if (!pictureWritten)
            expected.push_back("1 of 1 resource was not written.");
        EXPECT_EQ(warnings(pictures.err), expected);
        EXPECT_EQ(pictures.status, pictureWritten ? 0 : 1) << pictures.err;
        // Only the Images folder is listed. If it is missing, no file was written.
        const auto images = dir / ("png" + std::to_string(n)) / "Images";
        std::vector<std::string> pictureFiles;
        if (std::filesystem::exists(images))
            for (const auto& entry : std::filesystem::directory_iterator(images))
                pictureFiles.push_back(entry.path().filename().string());
        // At most one file is expected, so the unordered directory listing needs no sorting.
        EXPECT_EQ(pictureFiles, pictureWritten ? std::vector<std::string>{c.pictureFile} : std::vector<std::string>{});
        if (pictureWritten) {
            const auto picture = images / c.pictureFile;
            // pngcheck can judge only PNG files, so a picture written in another kind skips this
            // check.
            if (picture.extension() == ".png") {
                const auto check = RunCommand({"pngcheck", picture.string()});
                EXPECT_EQ(check.status, 0) << check.out << check.err;
            }
            // The images.py judge compares the movie with the folder that was written,
            // independently of the program's own reading.
            const auto same = RunCommand({testing_support::SystemPython(),
                                          (testing_support::SourceDir() / "vexa/tests/judges/images.py").string(),
                                          movie.string(), (dir / ("png" + std::to_string(n))).string()});
            EXPECT_EQ(same.status, 0) << same.out << same.err;
        }

        // This extraction asks for FLA documents for images, shapes, sprites and frames, so the
        // bitmap appears in several documents.
        const auto fla = job(
            "fla", {"extract", "--no", "--images", "fla", "--shapes", "fla", "--sprites", "fla", "--frames", "fla"});
        EXPECT_EQ(fla.status, 0) << fla.err;
        expected = movieWarnings;
        const auto folder = dir / ("fla" + std::to_string(n));
        std::vector<std::string> written;
        // Walks the whole folder, nested sprite frames included, and keeps only .fla files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".fla")
                continue;
            // Kept for the compound-file judging after the loop.
            documents.push_back(entry.path());
            // The name is the path relative to the folder with its extension dropped, for example
            // "Images/Image 1", which is the form the warnings use.
            const std::string name = std::filesystem::relative(entry.path(), folder).replace_extension().string();
            written.push_back(name);
            for (const std::string& line : c.document)
                expected.push_back(name + (name == "Images/Image 1" ? ": " : " holds bitmap #1: ") + line + ".");
        }
        // recursive_directory_iterator gives no fixed order, so the names are sorted before they
        // are compared.
        std::sort(written.begin(), written.end());
        // All five documents must be written whatever the damage is: the bitmap's trouble is
        // warned of, and it never stops a document.
        EXPECT_EQ(written, (std::vector<std::string>{"Frames/Frame 0", "Images/Image 1", "Shapes/Shape 2",
                                                     "Sprites/Sprite 3", "Sprites/Sprite 3/Frame 0"}));
        // The warnings come per document in the walk's order, so both sides are sorted. Then only
        // which warnings appear, and how many times, matters.
        auto said = warnings(fla.err);
        std::sort(expected.begin(), expected.end());
        std::sort(said.begin(), said.end());
        EXPECT_EQ(said, expected);
    }
    // An empty verdict from the judge means the document passed. The file is named on failure.
    for (const auto& [file, verdict] : testing_support::JudgeCompoundFiles(documents))
        EXPECT_EQ(verdict, "") << file;
}

// A tag list that ends before its end is warned of and what precedes it is used; a movie
// of which nothing can be used, or whose header gives a length that cannot be taken,
// fails as a movie that does not read, with the reason, leaving no file behind.
TEST(JobOutcome, ACutTagListIsWarnedOfAndAMovieWithNothingToUseFails)
{
    // Both commands run over every case, so the convert and extract jobs must agree on which
    // movies fail.
    TempDir dir;
    const auto button = Corpus("DefineButton-MX.swf");
    // A copy is made, so button stays whole for the other cases.
    auto noLength = button;
    // Zeroing bytes 4 to 7 gives a header file length of 0.
    std::fill(noLength.begin() + 4, noLength.begin() + 8, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Growing the file lets the header's large length really be present, so the refusal comes
        // from the limit and not from missing bytes.
        std::uint64_t fileSize;   // 0: the bytes alone; else the file is grown to this size
        std::string warning;      // in standard error
        bool fails;
    };
    // Each failing case's reason follows these words on the same line.
    const std::string cannotBeRead = "warning: The movie cannot be read: ";
    // 300u << 20 is 314572800, above the 256 MiB limit of 268435456. The file is grown to 100
    // bytes more than that.
    const Case cases[] = {
        {"End tag after three tags", WithEndAfter(button, 3), 0,
         "warning: The movie's tag list ends early: its End tag comes after 0 of the 1 frame its header gives, and 34 "
         "bytes after its End tag are left unread; what precedes its End tag is used.\n",
         false},
        {"End tag right after the header", WithEndAfter(button, 0), 0,
         cannotBeRead + "its tag list ends right after its header, though the header gives 1 frame and 115 bytes "
                        "follow its End tag.\n",
         true},
        {"compressed, its body going on past its header's length", CompressedWithTail(button, 10000), 0,
         "warning: " + kBodyGoesOn + "\n", false},
        {"header length 0", noLength, 0,
         cannotBeRead + "the header gives a file length of 0, shorter than the header itself (code 0x8005).\n", true},
        {"header length of 300 MiB in a larger file", WithLength(button, 300u << 20), (300u << 20) + 100,
         cannotBeRead + "the header gives a file length of 314572800 bytes, more than 256 MiB, the most allowed.\n",
         true},
    };
    // n names each case's movie and output folders.
    int n = 0;
    for (const Case& c : cases) {
        const auto movie = dir / ("movie" + std::to_string(++n) + ".swf");
        testing_support::WriteBytes(movie, c.bytes);
        // resize_file pads the movie with zero bytes up to the asked size.
        if (c.fileSize != 0)
            std::filesystem::resize_file(movie, c.fileSize);
        // Both jobs must give the same warning for the same movie.
        for (const char* command : {"convert", "extract"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + command);
            const auto out = dir / ("out" + std::to_string(n) + command);
            std::vector<std::string> argv = Quenby(dir, {command, "--yes"});
            // Extraction is given --all, so it has every kind to write and any failure comes from
            // the movie.
            if (std::string(command) == "extract")
                argv.push_back("--all");
            argv.insert(argv.end(), {"-o", out.string() + "/", movie.string()});
            const auto run = RunCommand(argv);
            // Both streams together are printed on failure, so the whole run is seen.
            const std::string said = run.out + run.err;
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << said;
            // A usable movie must exit 0, count its one warning on the closing line, and leave
            // files behind.
            if (!c.fails) {
                EXPECT_EQ(run.status, 0) << said;
                EXPECT_TRUE(LastLine(run.out).ends_with(" (1 warning)")) << said;
                EXPECT_FALSE(std::filesystem::is_empty(out)) << said;
                continue;
            }
            // A failing movie ends with status 1 and a last error line naming the file. It gives
            // no success line and no request to send the movie.
            EXPECT_EQ(run.status, 1) << said;
            EXPECT_EQ(LastLine(run.err), "error: The file " + movie.string() + " is not a valid SWF movie.") << said;
            EXPECT_FALSE(LastLine(run.out).starts_with("FLA document: ") || LastLine(run.out).starts_with("Output folder: "))
                << said;
            EXPECT_EQ(said.find("please send the movie"), std::string::npos) << said;
            // The output folder may be absent or empty, but must hold nothing.
            EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out)) << said;
        }
    }
}

// Each failure names its own reason, ends with status 1 and no closing success line, and
// only a fault of the program's own asks for the movie to be sent to the developers.
TEST(JobOutcome, FailuresSayWhyAndSuccessLinesSayWhatHappened)
{
    // One folder holds the fixtures, outputs and settings of every case, so earlier runs may
    // affect later ones.
    TempDir dir;
    const std::string text = (dir / "notes.swf").string();
    // A text file named like a movie, to be refused as not being SWF.
    std::ofstream(text) << "just some notes";
    // A regular file used as a path component, so creating folders below it fails with "Not a
    // directory".
    std::ofstream(dir / "file") << "not a folder";
    const std::string images = CorpusPath("swf-tags/DefineBitsJpeg2-MX.swf").string();
    const std::string shapes = CorpusPath("swf-tags/DefineShape.swf").string();
    // A folder stands where the extracted picture would be written, so writing that file fails
    // with "Is a directory".
    std::filesystem::create_directories(dir / "blocked/Images/Image 1.jpg");
    const std::string sendLine = "please send the movie";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string said;     // in standard output and error together
        std::string lastLine; // starts the last line of standard output; empty: not checked
    };
    // A folder that refuses new entries, even to the administrator these tests run as.
    const auto sealed = dir / "sealed";
    // Images is made before sealing, because once sealed neither folder takes new entries.
    std::filesystem::create_directories(sealed / "Images");
    // chattr +i marks the folders immutable. Status 0 means it worked here; otherwise the refusal
    // cases are left out below.
    const bool sealable = RunCommand({"chattr", "+i", sealed.string(), (sealed / "Images").string()}).status == 0;
    // The destructor lifts the flag when the test ends. It is declared after dir, so it runs
    // before TempDir's cleanup, which could not remove immutable folders.
    struct Unseal {
        std::filesystem::path folder;
        ~Unseal() { RunCommand({"chattr", "-i", folder.string(), (folder / "Images").string()}); }
    } unseal{sealed};
    // No case here may ask for the movie to be sent, failed ones included.
    std::vector<Case> cases = {
        {"missing movie", {"convert", (dir / "gone.swf").string()}, 1,
         "error: The file " + (dir / "gone.swf").string() + " does not exist.", ""},
        {"text file", {"convert", "--yes", text}, 1, "is not a valid SWF movie.", ""},
        {"text file extracted", {"extract", "--all", "-o", (dir / "t").string(), text}, 1, "The movie cannot be read", ""},
        {"LZMA movie", {"extract", "--all", "-o", (dir / "l").string(), CorpusPath("swf-tags/lzma.swf").string()}, 1,
         "LZMA-compressed movies are not supported", ""},
        {"document under a file", {"convert", "--yes", "-o", (dir / "file/x.fla").string(), shapes}, 1,
         "error: Cannot create folder \"" + (dir / "file").string() + "\": Not a directory.", ""},
        {"document's folders made", {"convert", "--yes", "-o", (dir / "new/deeper/x.fla").string(), shapes}, 0,
         "File conversion finished.", "FLA document: " + (dir / "new/deeper/x.fla").string()},
        {"folder under a file", {"extract", "--images", "png", "-o", (dir / "file/x").string(), images}, 1,
         "Not a directory", ""},
        {"no file could be written", {"extract", "--images", "png", "-o", (dir / "blocked").string(), images}, 1,
         "Images/Image 1 was not written: the file cannot be written: Is a directory.", ""},
        {"every kind", {"extract", "--all", "--shapes", "fla", "-o", (dir / "s").string(), shapes}, 0,
         "Extracting Shapes/Shape 1...", "Output folder: " + (dir / "s").string()},
        {"kinds remembered", {"extract", "-o", (dir / "r").string(), images}, 0,
         "Kinds: images png (chosen last time", "Output folder: " + (dir / "r").string()},
    };
    // These cases need the sealed folders, so they are added only when sealing worked.
    if (sealable) {
        // The trailing slash makes "sub" a folder to create inside the sealed one, and the system
        // refuses it.
        cases.push_back({"document's folder refused", {"convert", "--yes", "-o", (sealed / "sub/").string(), shapes}, 1,
                         "error: Cannot create folder \"" + (sealed / "sub").string() + "\": Operation not permitted.",
                         ""});
        // A movie whose only extractable group here is its texts, so refusing the Texts folder
        // leaves nothing written.
        const std::string texts = CorpusPath("ruffle-avm1/click_block/test.swf").string();
        // The group is left out with a warning; with no other group the movie failed.
        cases.push_back({"group folder refused", {"extract", "--texts", "txt", "-o", sealed.string(), texts}, 1,
                         "warning: Cannot create folder \"" + (sealed / "Texts").string()
                             + "\": Operation not permitted. Nothing is written into it; the extraction goes on.",
                         ""});
        // Images exists inside the sealed folder, so the failure comes at the file, not the
        // folder.
        cases.push_back({"every file refused", {"extract", "--images", "png", "-o", sealed.string(), images}, 1,
                         "Images/Image 1 was not written: the file cannot be written: Operation not permitted.", ""});
    } else {
        // The note goes to standard error so the skipped cases are visible in the test log.
        std::fprintf(stderr, "note: chattr cannot seal a folder here; refusals of the system are not tried\n");
    }
    for (const Case& c : cases) {
        std::vector<std::string> argv = Quenby(dir);
        // A first extraction of images as PNG into r0 saves that choice. The case's run then gives
        // no kinds and must report the remembered ones.
        if (std::string(c.name) == "kinds remembered") {
            auto first = argv;
            first.insert(first.end(), {"extract", "--images", "png", "-o", (dir / "r0").string(), images});
            // Without that first run the remembered kinds would not exist, so the case stops here
            // if it failed.
            ASSERT_EQ(RunCommand(first).status, 0);
        }
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The settings folders under dir are shared, so earlier cases' choices are visible to this
        // run.
        const auto run = RunCommand(argv);
        const std::string said = run.out + run.err;
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << "\n" << said;
        // None of these failures is the program's own fault, so none may ask for the movie.
        EXPECT_EQ(said.find(sendLine), std::string::npos) << c.name << "\n" << said;
        const std::string last = LastLine(run.out);
        // A failure must not print a closing success line. A success must start its last line with
        // the case's words.
        if (c.status != 0) {
            EXPECT_FALSE(last.starts_with("FLA document: ") || last.starts_with("Output folder: ")) << c.name << "\n"
                                                                                                   << said;
        } else {
            EXPECT_TRUE(last.starts_with(c.lastLine)) << c.name << "\n" << said;
        }
    }
    // A movie damaged or cut, though it starts as one, is the movie's fault: both jobs give
    // the reader's reason in words and the same failure, and ask for nothing to be sent.
    const std::string damaged = (dir / "damaged.swf").string();
    // An uncompressed header of version 5 whose length, 16, equals the bytes written: 3 + 1 + 4 +
    // 8. So the length is honest and only the body is damaged.
    testing_support::WriteBytes(damaged, {'F', 'W', 'S', 5, 16, 0, 0, 0, 'x', 'y', 'z', 'w', 'v', 'u', 't', 's'});
    const std::string inflated = (dir / "inflated.swf").string();
    // A compressed header announcing 40 bytes, followed by a zlib header and ten body bytes in
    // all. The test expects this movie to be refused as unreadable.
    testing_support::WriteBytes(inflated, {'C', 'W', 'S', 6, 40, 0, 0, 0, 0x78, 0x9c, 1, 2, 3, 4, 5, 6, 7, 8});
    // A body that would inflate past the most a movie may be: refused, for the movie's sake.
    const std::string bomb = (dir / "bomb.swf").string();
    // Compresses 260 MiB of zero bytes at level 9, more than the 256 MiB a movie may inflate to,
    // under a header whose length field is 0x7fffffff, written little-endian.
    const auto made = RunCommand({testing_support::SystemPython(), "-c",
                                  "import sys,zlib\n"
                                  "c=zlib.compressobj(9)\n"
                                  "body=b''.join(c.compress(bytes(1<<20)) for _ in range(260))+c.flush()\n"
                                  "open(sys.argv[1],'wb').write(b'CWS\\x06\\xff\\xff\\xff\\x7f'+body)\n",
                                  bomb});
    // Without the generated file the bomb case would test nothing, so the test stops.
    ASSERT_EQ(made.status, 0) << made.err;
    // Each movie is run through both jobs, and the two reasons must match word for word.
    for (const std::string& movie : {damaged, inflated, bomb}) {
        std::string reasons[2];
        int n = 0;
        for (const char* command : {"convert", "extract"}) {
            SCOPED_TRACE(movie + " " + command);
            // Both jobs share one output path, since neither may write anything there.
            const auto run =
                RunCommand(Quenby(dir, {command, "--yes", "-o", (dir / "damaged_out").string() + "/", movie}));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err.find(sendLine), std::string::npos) << run.err;
            EXPECT_TRUE(LastLine(run.err).ends_with("error: The file " + movie + " is not a valid SWF movie."))
                << run.err;
            // The reason is the whole warning line, cut at its newline.
            const auto at = run.err.find("warning: The movie cannot be read: ");
            ASSERT_NE(at, std::string::npos) << run.err;
            reasons[n] = run.err.substr(at, run.err.find('\n', at) - at);
            // Words first: a code alone tells a user nothing.
            EXPECT_FALSE(reasons[n].starts_with("warning: The movie cannot be read: (")) << reasons[n];
            ++n;
        }
        // reasons[0] is the conversion's reason and reasons[1] the extraction's.
        EXPECT_EQ(reasons[0], reasons[1]);
    }
}

// A script the decompiler refuses is written as the error comment by every job, and each
// says why in its log: the conversion as the decompiler says it, an extraction under
// the file it wrote, the script's own or the document of the frame that holds it.
TEST(JobOutcome, ARefusedScriptIsNamedWithItsReasonByEveryJob)
{
    // One movie serves all four jobs.
    TempDir dir;
    const auto movie = dir / "deep.swf";
    testing_support::WriteBytes(movie, testing_support::MakeScriptMovie(testing_support::NestedOperatorScript(
                                           300, testing_support::NestedForm::Or)));
    const std::string reason = "The script is nested too deeply to be decompiled.";
    const std::string notDecoded = "ActionScript was not decoded.";
    // named is empty for the conversion, so its lines start directly with the reason.
    const struct {
        std::vector<std::string> args;
        std::string named; // what the lines open with
    } cases[] = {
        {{"convert", "--no", "-o", (dir / "c.fla").string()}, ""},
        {{"extract", "--scripts", "as", "-o", (dir / "as").string()}, "Scripts/Frame 0/Action tag #0: "},
        {{"extract", "--all", "-o", (dir / "all").string()}, "Scripts/Frame 0/Action tag #0: "},
        {{"extract", "--frames", "fla", "-o", (dir / "fla").string()}, "Frames/Frame 0: "},
    };
    // Every job must succeed and write the error comment, not fail.
    for (const auto& c : cases) {
        std::vector<std::string> argv = Quenby(dir);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The movie is given last, after the job's options.
        argv.push_back(movie.string());
        const auto run = RunCommand(argv);
        // The trace holds the job's first two words and both streams, so a failure shows the full
        // output.
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + "\n" + run.out + run.err);
        EXPECT_EQ(run.status, 0);
        // The two warnings must come together and in this order, with the same prefix on each.
        EXPECT_NE(run.err.find("warning: " + c.named + reason + "\nwarning: " + c.named + notDecoded + "\n"),
                  std::string::npos);
        // Exactly two warnings are counted on the closing line, so the refusal is named once.
        EXPECT_TRUE(LastLine(run.out).ends_with("(2 warnings)"));
    }
}

// What one extraction does with objects its formats cannot show, and where it writes:
// the exit status, the reason, the closing line and the files left afterwards.
TEST(JobOutcome, ExtractionsSayWhatTheyCouldNotWriteAndWhereTheyWrote)
{
    using namespace movie_builder;
    // Fixtures and outputs share this folder; outputs go below out.
    TempDir dir;
    // Each movie is built from tag records and written to a file, and its path is returned for the
    // command.
    const auto write = [&](const std::string& name, const std::vector<TagRecord>& tags) {
        testing_support::WriteBytes(dir / name, movie(tags));
        return (dir / name).string();
    };
    // A single sound the test expects to be reported as G.711 A-law, for which no file kind
    // exists.
    const std::string g711 = write("g711.swf", {define_sound(1, {7, 1, true, false}, 0, ramp(64)), show_frame()});
    // A video definition with no frames following it.
    const std::string video = write("video.swf", {define_video(1, 0, 128, 96, 2), show_frame()});
    // A font defined with no glyphs.
    const std::string font = write("font.swf", {font2(1, "Arial", {}), show_frame()});
    const std::string shape = write("shape.swf", {shape3(1), show_frame()});
    // Every case writes below this folder, and the present and absent paths are relative to it.
    const auto out = dir / "out";
    // Scripts nested in a frame and a button, beside a shape, a button and a frame.
    const std::string scripts = CorpusPath("ruffle-avm1/button_key_events/test.swf").string();
    // The link stands where g's Scripts folder would be made, pointing to a real folder,
    // elsewhere. Nothing may be written through it.
    std::filesystem::create_directories(out / "g");
    std::filesystem::create_directories(out / "elsewhere");
    std::filesystem::create_directory_symlink(out / "elsewhere", out / "g/Scripts");
    // A sealed Scripts folder in h. The case using it is added only if sealing worked.
    const testing_support::SealedFolder sealed(out / "h/Scripts", "a Scripts folder without room");
    // The kinds written beside the scripts, which must be present in the folders whose scripts are
    // refused.
    const std::vector<std::string> otherKinds = {"Buttons/Button 5.swf", "Frames/Frame 0.swf", "Shapes/Shape 4.swf"};
    // Prefixes each other kind with the case's folder.
    const auto below = [&](const std::string& folder) {
        std::vector<std::string> paths;
        for (const std::string& kind : otherKinds)
            paths.push_back(folder + "/" + kind);
        return paths;
    };
    // present and absent are checked after each run, relative to out.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string said;                  // in standard error
        std::string lastLine;              // of standard output, for a job done
        std::vector<std::string> present;  // below `out`
        std::vector<std::string> absent;
    };
    // A failed job must leave no folder (cases a, b and c). A path with a trailing slash gets a
    // folder named after the movie's stem, as "e/shape" shows, and a path without one is written
    // into directly.
    std::vector<Case> cases = {
        {"a G.711 sound alone", {"--sounds", "wav", "-o", (out / "a").string() + "/", g711}, 1,
         "Sounds/Sound 1 was not written: the sound is G.711 A-law, which has no file kind.", "", {}, {"a"}},
        {"a G.711 sound as a document", {"--sounds", "fla", "-o", (out / "b").string(), g711}, 1,
         "Sounds/Sound 1 was not written: the sound is G.711 A-law, which an FLA document cannot hold.", "", {},
         {"b"}},
        {"a video without frames as a movie", {"--video", "swf", "-o", (out / "c").string(), video}, 1,
         "Videos/Video 1 was not written: the video has no frames.", "", {}, {"c"}},
        {"a device font", {"--fonts", "swf", "-o", (out / "d").string(), font}, 0,
         "warning: Fonts/Font 1: the font has no glyphs to show.",
         "Output folder: " + (out / "d").string() + " (1 warning)", {"d/Fonts/Font 1.swf"}, {}},
        // A path ending in '/' holds the movie's folder, as it holds convert's document.
        {"a folder to hold the movie's", {"--shapes", "swf", "-o", (out / "e").string() + "/", shape}, 0, "",
         "Output folder: " + (out / "e/shape").string(), {"e/shape/Shapes/Shape 1.swf"}, {"e/Shapes"}},
        {"the movie's own folder", {"--shapes", "swf", "-o", (out / "f").string(), shape}, 0, "",
         "Output folder: " + (out / "f").string(), {"f/Shapes/Shape 1.swf"}, {"f/shape"}},
        // The scripts are left out, nested ones too, and every other kind is written.
        {"a link in the Scripts folder's place", {"--all", "-o", (out / "g").string(), scripts}, 0,
         "warning: Cannot create folder \"" + (out / "g/Scripts").string() + "\": \"" +
             (out / "g/Scripts").string() +
             "\" is a symbolic link, which is not followed. Nothing is written into it; the extraction goes on.",
         "Output folder: " + (out / "g").string() + " (2 warnings)", below("g"),
         {"elsewhere/Frame 0.as", "elsewhere/Button 5"}},
    };
    // The sealed folder refuses each script folder, and the case expects five warnings in all.
    if (sealed.Sealed())
        cases.push_back({"a Scripts folder that takes no entry", {"--all", "-o", (out / "h").string(), scripts}, 0,
                         "warning: Cannot create folder \"" + (sealed.Path() / "Button 5").string() +
                             "\": Operation not permitted. Nothing is written into it; the extraction goes on.",
                         "Output folder: " + (out / "h").string() + " (5 warnings)", below("h"),
                         {"h/Scripts/Frame 0.as"}});
    // Cases run in order against one out folder. Each writes only to its own subfolder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is an extraction, and its options follow.
        std::vector<std::string> argv = Quenby(dir, {"extract"});
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto run = RunCommand(argv);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // None of these refusals is the program's fault, so none may ask for the movie.
        EXPECT_EQ(run.err.find("please send"), std::string::npos) << run.err;
        const std::string last = LastLine(run.out);
        // A finished job's closing line is compared whole, warning count included.
        if (c.status == 0) {
            EXPECT_EQ(last, c.lastLine) << run.out;
        } else {
            // A failed job prints no success line, and its standard error ends with an error line.
            EXPECT_FALSE(last.starts_with("Output folder: ")) << run.out;
            EXPECT_TRUE(LastLine(run.err).starts_with("error: ")) << run.err;
        }
        // Files written are checked by their existence only, not their content.
        for (const std::string& p : c.present)
            EXPECT_TRUE(std::filesystem::exists(out / p)) << p;
        for (const std::string& p : c.absent)
            EXPECT_FALSE(std::filesystem::exists(out / p)) << p;
    }
}
