// The program against hostile output folders, crafted movies, full disks and Ctrl-C:
// it changes nothing outside its output, leaves nothing half-written, and its exit
// status and messages say what happened.
#include "testing/helpers/CompoundFileJudge.h"
#include "testing/helpers/MediaJudge.h"
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <thread>
#include <zlib.h>

namespace fs = std::filesystem;
using testing_support::BackgroundCommand;
using testing_support::Bytes;
using testing_support::CommandResult;
using testing_support::FolderSnapshot;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::TemporaryFilesBelow;

namespace {

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/app/quenby";

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Text(const fs::path& file)
{
    const auto bytes = testing_support::ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A run's folder: "work" holds the movie and what the program writes, "victim" what
// nothing may touch, "home" the program's settings, data and state.
struct Scene {
    Scene()
    {
        fs::create_directories(work);
        fs::create_directories(victim);
        std::ofstream(victim / "thesis.txt") << "years of work";
        std::ofstream(victim / "Old.as") << "class Old {}";
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // Everything outside "work" and "home".
    std::map<std::string, std::string> Outside() const { return FolderSnapshot(dir.Path(), {work, dir / "home"}); }
    CommandResult Quenby(std::vector<std::string> args) const
    {
        args.insert(args.begin(), kQuenby);
        return RunCommand(args);
    }
    fs::path Movie(const std::string& corpus, const std::string& name = "movie.swf") const
    {
        fs::copy_file(testing_support::CorpusPath(corpus), work / name, fs::copy_options::overwrite_existing);
        return work / name;
    }

    TempDir dir;
    fs::path work = dir / "work";
    fs::path victim = dir / "victim";
    testing_support::OwnHome home{dir / "home"};
};

// A movie with ActionScript 2 classes (Base, Extended, ExtendedFurther).
const char* const kClassMovie = "ruffle-avm1/as2_super_and_this_v6/test.swf";

bool WaitFor(const std::function<bool()>& done, int seconds = 600)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// Converting again removes class files the old project listed, but a link planted in
// the class folder, or standing in its place, sends neither the removal nor the new
// class files anywhere else.
TEST(OutputSafety, ConversionFollowsNoLinkOutOfTheClassFolder)
{
    Scene scene;
    const std::string movie = scene.Movie(kClassMovie).string();
    auto r = scene.Quenby({"convert", movie, "--yes"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::is_regular_file(scene.work / "movie_conv_as/Base.as"));

    // The project of the "earlier" conversion lists files behind a link.
    fs::create_directory_symlink("../../victim", scene.work / "movie_conv_as/lib");
    fs::create_symlink("../../victim/thesis.txt", scene.work / "movie_conv_as/Gone.as");
    std::ofstream(scene.work / "movie_conv.flp")
        << "<flash_project name=\"movie_conv\" version=\"1\">\n"
           "\t<project_file path=\"./movie_conv_as/lib/thesis.txt\" filetype=\"as\" />\n"
           "\t<project_file path=\"./movie_conv_as/lib/Old.as\" filetype=\"as\" />\n"
           "\t<project_file path=\"./movie_conv_as/Gone.as\" filetype=\"as\" />\n"
           "</flash_project>\n";
    const auto before = scene.Outside();
    r = scene.Quenby({"convert", movie, "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.err, "movie_conv_as/lib\" is a symbolic link, which is not followed")) << r.err;
    EXPECT_EQ(scene.Outside(), before);
    EXPECT_EQ(Text(scene.victim / "thesis.txt"), "years of work");
    EXPECT_TRUE(fs::is_symlink(scene.work / "movie_conv_as/Gone.as"));

    // A class folder that is itself a link gets no class files. Going on keeps the
    // document without them; stopping fails the job and leaves nothing it wrote.
    fs::remove_all(scene.work / "movie_conv_as");
    fs::create_directory_symlink("../victim", scene.work / "movie_conv_as");
    for (const char* answer : {"--yes", "--no"}) {
        SCOPED_TRACE(answer);
        const bool goOn = std::string(answer) == "--yes";
        r = scene.Quenby({"convert", movie, answer});
        EXPECT_EQ(r.status, goOn ? 0 : 1) << r.out << r.err;
        EXPECT_TRUE(Has(r.err, "movie_conv_as\" is a symbolic link, which is not followed")) << r.err;
        EXPECT_TRUE(Has(r.err, "An error has occured while saving FLP or AS file(s).")) << r.err;
        EXPECT_EQ(Has(r.err, "warning: The document was saved without \"" + (scene.work / "movie_conv_as/Base.as").string()),
                  goOn)
            << r.err;
        EXPECT_EQ(fs::exists(scene.work / "movie_conv.fla"), goOn);
        EXPECT_EQ(scene.Outside(), before);
        EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
    }
}

// The kinds' folders of an extraction that are links are not followed either, by any
// of the writers.
TEST(OutputSafety, ExtractionFollowsNoLinkOutOfItsFolder)
{
    const struct {
        const char* movie;
        const char* folder;
        std::vector<std::string> kind;
    } cases[] = {
        {kClassMovie, "Scripts", {"--scripts", "as"}},
        {"swf-tags/DefineBitsJpeg2-MX.swf", "Images", {"--images", "png"}},
        {"swf-tags/DefineSound.swf", "Sounds", {"--sounds", "wav"}},
        {"swf-tags/DefineVideoStream.swf", "Videos", {"--video", "flv"}},
        // Recoded by a library that is given a path to write to.
        {"swf-tags/DefineVideoStream.swf", "Videos", {"--video", "avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind[0] + " " + c.kind[1]);
        Scene scene;
        const std::string movie = scene.Movie(c.movie).string();
        fs::create_directories(scene.work / "out");
        fs::create_directory_symlink("../../victim", scene.work / "out" / c.folder);
        const auto before = scene.Outside();
        std::vector<std::string> args = {"extract", movie, "-o", (scene.work / "out").string()};
        args.insert(args.end(), c.kind.begin(), c.kind.end());
        const auto r = scene.Quenby(args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(Has(r.err, std::string("out/") + c.folder + "\" is a symbolic link, which is not followed")) << r.err;
        EXPECT_EQ(scene.Outside(), before);
        EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
    }
}

// Names up to the limit of a folder entry are written, although the temporary name
// they are written under is longer.
TEST(OutputSafety, DocumentsOfTheLongestNamesAreWritten)
{
    Scene scene;
    const std::string movie = scene.Movie(kClassMovie).string();
    for (std::size_t length : {248u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".fla";
        const auto r = scene.Quenby({"convert", movie, "--yes", "-o", (scene.work / name).string()});
        EXPECT_EQ(r.status, 0) << length << r.err;
        EXPECT_TRUE(fs::is_regular_file(scene.work / name)) << length;
        // The project takes the document's base name; its class folder has one byte less.
        EXPECT_TRUE(fs::is_regular_file(scene.work / (name.substr(0, length - 4) + ".flp"))) << length;
        EXPECT_TRUE(fs::is_regular_file(scene.work / (name.substr(0, length - 4) + "_as/Base.as"))) << length;
    }
    EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
}

namespace {

// A conversion of a movie large enough that its document takes a while to save, run
// in the background until it says it saves.
struct SavingConversion {
    explicit SavingConversion(const Scene& scene)
    {
        const auto made = RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", "--large", "40000",
                                      scene.work.string()});
        EXPECT_EQ(made.status, 0) << made.err;
        out = scene.dir / "stdout";
        err = scene.dir / "stderr";
        // The sample moves one shape evenly: as a motion tween it would be saved before
        // anyone could look, frame by frame its document takes a while to write.
        run = std::make_unique<BackgroundCommand>(
            std::vector<std::string>{kQuenby, "convert", (scene.work / "large.swf").string(), "--yes", "--set",
                                     "motionEnabled=no"},
            out, err);
        saving = WaitFor([&] { return Has(Text(out), "Saving file"); });
    }
    fs::path out, err;
    std::unique_ptr<BackgroundCommand> run;
    bool saving = false;
};

} // namespace

// Ctrl-C once the conversion saves comes after its last step that stops: the
// document is written whole, and the job ends as done, saying so.
TEST(OutputSafety, CtrlCDuringTheSaveKeepsTheWholeDocument)
{
    Scene scene;
    SavingConversion conversion(scene);
    ASSERT_TRUE(conversion.saving) << Text(conversion.err);
    conversion.run->Signal(SIGINT);
    EXPECT_EQ(conversion.run->Wait(), 0) << Text(conversion.err);
    EXPECT_TRUE(Has(Text(conversion.out), "File conversion finished.")) << Text(conversion.out);
    EXPECT_TRUE(Has(Text(conversion.out), "FLA document: ")) << Text(conversion.out);
    EXPECT_TRUE(Has(Text(conversion.err), "the interrupt came once the output was complete")) << Text(conversion.err);
    EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
    if (!testing_support::RequireTool(testing_support::SystemPython(), "python3-olefile"))
        return;
    const auto judged = RunCommand({testing_support::SystemPython(), "-c",
                                    "import olefile,sys\n"
                                    "o=olefile.OleFileIO(sys.argv[1])\n"
                                    "assert o.exists('Contents'), o.listdir()\n",
                                    (scene.work / "large_conv.fla").string()});
    EXPECT_EQ(judged.status, 0) << judged.err;
}

// A second Ctrl-C while the document is being saved ends the program at once, and
// the file it was writing goes with it.
TEST(OutputSafety, ASecondCtrlCLeavesNoHalfWrittenFile)
{
    Scene scene;
    SavingConversion conversion(scene);
    ASSERT_TRUE(conversion.saving) << Text(conversion.err);
    ASSERT_TRUE(WaitFor([&] { return !TemporaryFilesBelow(scene.work).empty(); }, 20))
        << "the document was saved before the test could look";
    conversion.run->Signal(SIGINT);
    // Two signals of a kind pending at once are one: more follow until the program has
    // taken one of them as the second, however busy the machine.
    EXPECT_TRUE(WaitFor([&] {
        conversion.run->Signal(SIGINT);
        return Has(Text(conversion.err), "stopped at once");
    })) << Text(conversion.err);
    EXPECT_EQ(conversion.run->Wait(), 130) << Text(conversion.err);
    EXPECT_TRUE(Has(Text(conversion.err), "stopped at once; no half-written file is left")) << Text(conversion.err);
    EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
}

// Two jobs writing one output at the same time both make its class folder.
TEST(OutputSafety, JobsWritingOneOutputAtOnceBothSucceed)
{
    Scene scene;
    const std::string movie = scene.Movie(kClassMovie).string();
    for (int round = 0; round < 6; ++round) {
        fs::remove_all(scene.work / "out");
        fs::create_directories(scene.work / "out");
        const std::string output = (scene.work / "out/movie.fla").string();
        std::vector<std::unique_ptr<BackgroundCommand>> jobs;
        for (int j = 0; j < 2; ++j)
            jobs.push_back(std::make_unique<BackgroundCommand>(
                std::vector<std::string>{kQuenby, "convert", movie, "--yes", "-o", output},
                scene.dir / ("out" + std::to_string(j)), scene.dir / ("err" + std::to_string(j))));
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(jobs[j]->Wait(), 0) << round << ": " << Text(scene.dir / ("err" + std::to_string(j)));
        EXPECT_TRUE(fs::is_regular_file(scene.work / "out/movie_as/ExtendedFurther.as"));
    }
    EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
}

namespace {

// The first eight bytes of a movie whose body (all after them) is `bodySize` bytes.
Bytes Header(std::size_t bodySize, bool compressed)
{
    Bytes head = {static_cast<std::uint8_t>(compressed ? 'C' : 'F'), 'W', 'S', 8};
    const std::uint32_t length = static_cast<std::uint32_t>(8 + bodySize);
    for (int i = 0; i < 4; ++i)
        head.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    return head;
}

// A compressed movie whose body inflates to 300 MiB of zeros behind a valid frame header.
Bytes CompressionBomb()
{
    const Bytes frame = {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00};
    constexpr std::size_t kZeros = 300u << 20;
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    Bytes deflated(deflateBound(&z, kZeros + frame.size()));
    const Bytes zeros(1u << 20, 0);
    z.next_out = deflated.data();
    z.avail_out = static_cast<uInt>(deflated.size());
    z.next_in = const_cast<Bytef*>(frame.data());
    z.avail_in = static_cast<uInt>(frame.size());
    deflate(&z, Z_NO_FLUSH);
    for (std::size_t done = 0; done < kZeros; done += zeros.size()) {
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(zeros.size());
        deflate(&z, Z_NO_FLUSH);
    }
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    Bytes movie = Header(frame.size() + kZeros, true);
    movie.insert(movie.end(), deflated.begin(), deflated.end());
    return movie;
}

} // namespace

// A movie whose body inflates past the cap is refused naming the cap, by both jobs; a
// valid movie followed by a gigabyte of padding is read up to its end, with a warning.
TEST(OutputSafety, OversizedMoviesAreRefusedOrCutWithAReason)
{
    Scene scene;
    testing_support::WriteBytes(scene.work / "bomb.swf", CompressionBomb());
    const Bytes small = testing_support::MakeMovie(8, {{1, {}}});
    testing_support::WriteBytes(scene.work / "padded.swf", small);
    fs::resize_file(scene.work / "padded.swf", small.size() + (std::uintmax_t{1} << 30));
    const std::string bomb = (scene.work / "bomb.swf").string(), padded = (scene.work / "padded.swf").string();
    const std::string out = (scene.work / "out").string();
    const std::string refused =
        "The movie cannot be read: its compressed body is too large: it inflates to more than 256 MiB";
    const std::string cut = "The file holds " + std::to_string(small.size() + (std::size_t{1} << 30)) +
                            " bytes, more than a movie may: only the first " + std::to_string(small.size()) +
                            ", as far as the movie's header says it goes, are read.";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string warning;
    } cases[] = {
        {{"convert", bomb, "--yes"}, 1, refused},
        {{"extract", bomb, "--all", "-o", out}, 1, refused},
        {{"convert", padded, "--yes"}, 0, cut},
        {{"extract", padded, "--all", "-o", out}, 0, cut},
    };
    for (const auto& c : cases) {
        const auto r = scene.Quenby(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << "\n" << r.out << r.err;
        EXPECT_TRUE(Has(r.err, "warning: " + c.warning)) << r.err;
    }
    EXPECT_FALSE(fs::exists(scene.work / "bomb_conv.fla"));
    EXPECT_TRUE(fs::is_regular_file(scene.work / "padded_conv.fla"));
    EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
}

// Bitmaps without pixels are not written, and the warning says why; a movie holding
// nothing else was not extracted.
TEST(OutputSafety, ABitmapWithoutPixelsSaysWhyItIsNotWritten)
{
    Scene scene;
    // DefineBitsLossless2 of 32-bit pixels, 0 by 0, with and without pixel data.
    const Bytes empty = testing_support::MakeMovie(8, {{36, {1, 0, 5, 0, 0, 0, 0}}, {36, {2, 0, 5, 3, 0, 0, 0}}});
    testing_support::WriteBytes(scene.work / "empty.swf", empty);
    const auto r = scene.Quenby({"extract", (scene.work / "empty.swf").string(), "--images", "png", "-o",
                                 (scene.work / "out").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "error: None of the movie's objects could be written.\n")) << r.err;
    EXPECT_TRUE(Has(r.err, "Images/Image 1 was not written: the bitmap has no pixels: its width or height is 0.\n"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "Images/Image 2 was not written: the bitmap has no pixels: its width or height is 0.\n"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "was not written: .")) << r.err;
}

// A limit on the size of files (prlimit, ulimit -f) fails the write that passes it as
// a full disk fails one: the job says which file and why, fails, and leaves nothing of
// it, the temporary FLV a recoding writes first and an object's document and class
// files included; the program is not killed.
TEST(OutputSafety, AFileSizeLimitFailsTheWriteThatPassesIt)
{
    if (!testing_support::RequireTool("prlimit", "util-linux") || !testing_support::RequireTool("ffmpeg", "ffmpeg"))
        return;
    Scene scene;
    const auto made =
        RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", "--large", "3000", scene.work.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    // One second of 64 x 48 pictures: an FLV of about 9 KB, an uncompressed AVI of 230 KB.
    const auto video = media_judge::FfmpegMovie(scene.work, "video.swf", 25, {"-c:v", "flv1"});
    const fs::path temporary = scene.dir / "tmp";
    fs::create_directories(temporary);
    const fs::path sound = scene.work / "sound.swf";
    testing_support::WriteBytes(sound,
                                movie_builder::movie({movie_builder::define_sound(1), movie_builder::show_frame()}));
    // A sprite that defines class Big, whose class file (about 30 KB) is larger than the
    // sprite's document (about 9 KB), which holds none of the class's code.
    const fs::path classes = scene.work / "classes.swf";
    const auto big = testing_support::AssemblePcode(
        "push \"_global\"; getVariable; push \"Big\"; getMember; not; not; if done\n"
        "push \"_global\"; getVariable; push \"Big\"; defineFunction2 () regs=1 { push \"" +
        std::string(30000, 'x') +
        "\"; trace }; storeRegister 1; setMember\n"
        "push r:1; push \"prototype\"; getMember; storeRegister 2; pop\n"
        "done: pop\n");
    testing_support::WriteBytes(
        classes, movie_builder::movie({movie_builder::define_sprite(1, {}),
                                       {56, movie_builder::BitWriter().u16(1).u16(1).str("__Packages.Big").done()},
                                       {59, movie_builder::join({{1, 0}, big.bytes})},
                                       movie_builder::show_frame()}));
    const std::string bigClass = (scene.work / "out/Sprites/Sprite 1_as/Big.as").string();
    const struct {
        std::vector<std::string> args;
        const char* limit; // bytes
        std::vector<std::string> said;
        fs::path output; // what is not there afterwards
    } cases[] = {
        {{"convert", (scene.work / "large.swf").string(), "--no", "-o", (scene.work / "big.fla").string()},
         "20000",
         {"error: Cannot create \"big.fla\" file: File too large.\n",
          "warning: The stream \"Page 0\" could not be written to the document file. (File too large)\n"},
         scene.work / "big.fla"},
        {{"extract", video.string(), "--video", "avi", "-o", (scene.work / "out").string()},
         "100000",
         {"warning: Videos/Video 0 was not written: the video cannot be recoded: File too large.\n"},
         scene.work / "out/Videos"},
        {{"extract", video.string(), "--video", "avi", "-o", (scene.work / "out").string()},
         "4000",
         {"warning: Videos/Video 0 was not written: the temporary FLV file cannot be written: File too large.\n"},
         scene.work / "out/Videos"},
        {{"extract", sound.string(), "--sounds", "fla", "-o", (scene.work / "out").string()},
         "4000",
         {"warning: Sounds/Sound 1 was not written: Cannot create \"Sound 1.fla\" file: File too large.\n"},
         scene.work / "out/Sounds"},
        // The document fits, its class file does not: the object is not written, and
        // neither is the document without it.
        {{"extract", classes.string(), "--sprites", "fla", "-o", (scene.work / "out").string()},
         "20000",
         {"warning: Sprites/Sprite 1 was not written: Cannot create \"" + bigClass + "\" file: \"" + bigClass +
              "\" could not be written: File too large.\n",
          "warning: 1 of 1 resource was not written.\n"},
         scene.work / "out/Sprites"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " under " + c.limit + " bytes");
        std::vector<std::string> argv = {
            "env", "TMPDIR=" + temporary.string(), "prlimit", std::string("--fsize=") + c.limit, "--", kQuenby};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = RunCommand(argv);
        EXPECT_EQ(r.status, 1) << r.err;
        for (const std::string& line : c.said)
            EXPECT_TRUE(Has(r.err, line)) << r.err;
        EXPECT_TRUE(TemporaryFilesBelow(scene.dir.Path()).empty());
        EXPECT_FALSE(fs::exists(c.output));
    }
}

// On a disk that fills up, either job stops at the first file that does not fit, says
// the disk is full once, and fails; no temporary file stays on the disk.
TEST(OutputSafety, AFullDiskFailsTheJobOnce)
{
    if (!testing_support::RequireTool("unshare", "util-linux"))
        return;
    Scene scene;
    const std::string movie = scene.Movie(kClassMovie).string();
    // A movie whose document (about 50 KB) does not fit on the disk.
    const auto made =
        RunCommand({std::string(QUENBY_BINARY_DIR) + "/app/quenby_samples", "--large", "3000", scene.work.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    fs::create_directories(scene.dir / "disk");
    const struct {
        const char* command;
        const char* notWritten;
        std::size_t named;
        const char* last;
        int status;
    } cases[] = {
        {"\"$2\" extract \"$3\" --scripts as -o \"$1/out\"", "was not written", 0, "Could not extract the objects of",
         1},
        // The first sprite's document fits, its first class file does not: the document
        // goes with the class files, for a document without them is not the sprite.
        {"\"$2\" extract \"$3\" --sprites fla -o \"$1/out\"", "was not written", 0,
         "/out/Sprites/Sprite 1_as/Base.as\" could not be written", 1},
        // The document fits; of its class files only the first is tried, then the
        // project. Stopping there removes the document too; going on keeps it.
        {"\"$2\" convert \"$3\" --no -o \"$1/movie.fla\"", "Cannot create", 2, "Could not make an FLA document", 1},
        {"\"$2\" convert \"$3\" --yes -o \"$1/movie.fla\"", "Cannot create", 2, "The document was saved without \"", 0},
        // The document itself does not fit: the disk is the headline, no other.
        {"\"$2\" convert \"$4\" --yes -o \"$1/movie.fla\"", "Cannot create", 0, "Could not make an FLA document", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // A small disk of its own, in a mount namespace of the test's own.
        // The last `?` of the pattern is escaped only so that `??'` is not read as a trigraph.
        const auto r =
            RunCommand({"unshare", "-rm", "sh", "-c",
                        "mount -t tmpfs -o size=12k tmpfs \"$1\" || exit 99\n" + std::string(c.command) +
                            "; echo \"status=$?\"\n"
                            "find \"$1\" -name '.*.?????\?'\n"
                            "find \"$1\" -name '*.fla'\n",
                        "sh", (scene.dir / "disk").string(), kQuenby, movie, (scene.work / "large.swf").string()});
        ASSERT_NE(r.status, 99) << "a tmpfs could not be mounted in a user namespace: " << r.err;
        EXPECT_TRUE(Has(r.out, "status=" + std::to_string(c.status) + "\n")) << r.out << r.err;
        const auto full = r.err.find("The disk is full: ");
        EXPECT_NE(full, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("The disk is full: ", full + 1), std::string::npos) << r.err;
        std::size_t named = 0;
        for (auto at = r.err.find(c.notWritten); at != std::string::npos; at = r.err.find(c.notWritten, at + 1))
            ++named;
        EXPECT_EQ(named, c.named) << r.err;
        EXPECT_TRUE(Has(r.err, c.last)) << r.err;
        // A full disk is no fault of the program's: nothing to send to the developers.
        EXPECT_FALSE(Has(r.err, "please send")) << r.err;
        // What `find` listed after "status=": the files still being written, and the
        // document of a job that ended well.
        EXPECT_EQ(r.out.substr(r.out.find("status=") + 9),
                  c.status == 0 ? (scene.dir / "disk/movie.fla").string() + "\n" : "")
            << r.out;
    }
}

// An extraction that fills the disk stops at the first file that does not fit, in
// every format, the documents of the objects among them: it names that file by the
// user's path, once, counts no object, and fails. Each file written before it is whole,
// and nothing is left under a temporary name.
TEST(OutputSafety, AFullDiskStopsTheExtractionInEveryFormat)
{
    if (!testing_support::RequireTool("unshare", "util-linux") || !testing_support::RequireTool("pngcheck", "pngcheck"))
        return;
    Scene scene;
    // Twelve objects of each kind, more than the disk holds in any format: pictures and
    // sounds that compress little, shapes, and a sprite of twelve frames.
    std::minstd_rand noise(7);
    const auto random = [&noise](std::size_t size) {
        Bytes bytes(size);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(noise() >> 8);
        return bytes;
    };
    std::vector<movie_builder::TagRecord> tags;
    for (std::uint16_t i = 0; i < 12; ++i) {
        tags.push_back(movie_builder::lossless(2, 1 + i, 5, 32, 32, random(32 * 32 * 4)));
        tags.push_back(movie_builder::define_sound(21 + i, {}, 3000, random(6000)));
        tags.push_back(movie_builder::shape3(41 + i));
    }
    std::vector<movie_builder::TagRecord> frames;
    for (std::uint16_t i = 0; i < 12; ++i) {
        frames.push_back(movie_builder::place2(1 + i, 41 + i));
        frames.push_back(movie_builder::show_frame());
    }
    tags.push_back(movie_builder::define_sprite(61, frames));
    tags.push_back(movie_builder::show_frame());
    const fs::path movie = scene.work / "objects.swf";
    testing_support::WriteBytes(movie, movie_builder::movie(tags));
    const fs::path disk = scene.dir / "disk";
    fs::create_directories(disk);

    // The judges of the files left: each answers, of every file, whether it is whole.
    using Judge = std::function<void(const std::vector<fs::path>&)>;
    const auto passes = [](std::vector<std::string> judge, const std::vector<fs::path>& files) {
        for (const fs::path& file : files)
            judge.push_back(file.string());
        return RunCommand(judge);
    };
    const Judge pictures = [&](const std::vector<fs::path>& files) {
        const auto run = passes({"pngcheck", "-q"}, files);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    };
    const Judge recordings = [&](const std::vector<fs::path>& files) {
        const auto run = passes({testing_support::SystemPython(), "-c",
                                 "import sys, wave\n"
                                 "for name in sys.argv[1:]:\n"
                                 "    with wave.open(name) as w:\n"
                                 "        frames = w.getnframes()\n"
                                 "        data = w.readframes(frames)\n"
                                 "        assert len(data) == frames * w.getsampwidth() * w.getnchannels(), name\n"},
                                files);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    };
    const Judge movies = [&](const std::vector<fs::path>& files) {
        const auto run = passes({testing_support::SystemPython(),
                                 (testing_support::SourceDir() / "vexa/tests/judges/standalone.py").string()},
                                files);
        std::size_t whole = 0;
        for (auto at = run.out.find("\tok "); at != std::string::npos; at = run.out.find("\tok ", at + 1))
            ++whole;
        EXPECT_EQ(whole, files.size()) << run.out << run.err;
    };
    const Judge documents = [](const std::vector<fs::path>& files) {
        for (const auto& [file, problem] : testing_support::JudgeCompoundFiles(files))
            EXPECT_EQ(problem, "") << file;
    };
    const struct {
        const char* options;
        const char* folder;
        const char* extension;
        const Judge& judge;
    } cases[] = {
        {"--images png", "Images", ".png", pictures},
        {"--sounds wav", "Sounds", ".wav", recordings},
        {"--shapes swf", "Shapes", ".swf", movies},
        {"--images fla", "Images", ".fla", documents},
        {"--sounds fla", "Sounds", ".fla", documents},
        {"--shapes fla", "Shapes", ".fla", documents},
        {"--sprites fla --frames fla", "Sprites", ".fla", documents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const fs::path left = scene.work / ("left " + std::to_string(&c - cases));
        // A small disk of its own, in a mount namespace of the test's own; what the
        // extraction left on it is copied out before the disk goes.
        const auto r = RunCommand({"unshare", "-rm", "sh", "-c",
                                   "mount -t tmpfs -o size=32k tmpfs \"$1\" || exit 99\n"
                                   "\"$2\" extract \"$3\" $4 -o \"$1/out\"; echo \"status=$?\"\n"
                                   "cp -R \"$1/out\" \"$5\"\n",
                                   "sh", disk.string(), kQuenby, movie.string(), c.options, left.string()});
        ASSERT_NE(r.status, 99) << "a tmpfs could not be mounted in a user namespace: " << r.err;
        EXPECT_TRUE(Has(r.out, "status=1\n")) << r.out << r.err;
        EXPECT_FALSE(Has(r.err, "/proc/")) << r.err;
        // Neither the file nor those after it are said to be not written, one by one
        // or in a count.
        EXPECT_FALSE(Has(r.err, " not written")) << r.err;
        const std::string said = "error: The disk is full: \"";
        const auto full = r.err.find(said);
        EXPECT_NE(full, std::string::npos) << r.err;
        if (full == std::string::npos)
            continue;
        EXPECT_EQ(r.err.find("The disk is full: ", full + said.size()), std::string::npos) << r.err;
        const auto from = full + said.size();
        const std::string named = r.err.substr(from, r.err.find('"', from) - from);
        EXPECT_TRUE(named.starts_with((disk / "out" / c.folder).string() + "/")) << r.err;
        EXPECT_TRUE(named.ends_with(c.extension)) << named;

        std::vector<fs::path> written;
        for (const auto& entry : fs::recursive_directory_iterator(left))
            if (entry.is_regular_file())
                written.push_back(entry.path());
        EXPECT_FALSE(written.empty()) << "nothing was written before the disk filled up";
        EXPECT_TRUE(TemporaryFilesBelow(left).empty());
        EXPECT_FALSE(fs::exists(left / fs::relative(named, disk / "out"))) << named;
        for (const fs::path& file : written)
            EXPECT_EQ(file.extension(), c.extension) << file;
        c.judge(written);
    }
}
