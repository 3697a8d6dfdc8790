// The bundles scripts/make_bundles.sh assembles: the launcher stands as each program's
// executable, and the program runs from its bundle with its resources.
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::TempDir;

namespace {

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The bundles of the build tree, assembled into `dir`/bundles; false (the test failed
// with the script's words) when the script could not.
bool MakeBundles(const TempDir& dir)
{
    const std::string script = (testing_support::SourceDir() / "scripts/make_bundles.sh").string();
    const auto made = RunCommand({script, QUENBY_BINARY_DIR, (dir / "bundles").string()});
    EXPECT_EQ(made.status, 0) << made.err;
    return made.status == 0;
}

} // namespace

TEST(Bundles, TheLauncherStartsEachProgramFromItsBundle)
{
    TempDir dir;
    ASSERT_TRUE(MakeBundles(dir));
    const fs::path quenby = dir / "bundles/Quenby.app/Contents";
    const fs::path tavro = dir / "bundles/Tavro.app/Contents";

    // The information lists are property lists that an independent reader takes.
    const auto info = RunCommand({testing_support::SystemPython(), "-c",
                                  "import plistlib, sys\n"
                                  "for f in sys.argv[1:]:\n"
                                  "    d = plistlib.load(open(f, 'rb'))\n"
                                  "    env = d.get('LSEnvironment', {})\n"
                                  "    print(d['CFBundleExecutable'], env.get('MinimumSystemVersion', '-'))\n",
                                  (quenby / "Info.plist").string(), (tavro / "Info.plist").string()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "quenby 10.4\ntavro -\n");

    // Each program finds its texts in its bundle's Contents/Resources, not elsewhere.
    const testing_support::OwnHome home(dir.Path());
    unsetenv("QUENBY_RESOURCES");
    unsetenv("TAVRO_RESOURCES");
    setenv("QUENBY_SYSTEM_VERSION", "10.4.11", 1);
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineShape.swf").string();
    auto run = RunCommand({(quenby / "MacOS/quenby").string(), "convert", movie, "-o", (dir / "q.fla").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "q.fla"));
    run = RunCommand({(tavro / "MacOS/tavro").string(), movie, "-o", (dir / "t.fla").string(), "--no-open"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "t.fla"));
    EXPECT_FALSE(Has(run.err, "texts are not in")) << run.err;
    for (const char* program : {"quenby", "tavro"})
        EXPECT_FALSE(fs::exists(dir / "data" / program / "Resources")) << program << " unpacked its resources";

    // On a 10.3.9 system the converter starts and the main program is refused.
    setenv("QUENBY_SYSTEM_VERSION", "10.3.9", 1);
    run = RunCommand({(tavro / "MacOS/tavro").string(), "--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "usage: tavro")) << run.out;
    run = RunCommand({(quenby / "MacOS/quenby").string(), "--help"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Has(run.err, "Quenby requires Mac OS X 10.4 or later")) << run.err;
    unsetenv("QUENBY_SYSTEM_VERSION");
}

// The console programs of the bundles need neither the toolkit nor FFmpeg: the windows
// are programs of their own and the video recoder a module, which the bundles carry in
// Contents/lib/quenby and the programs find there (readelf, a judge of its own, lists
// what each file needs).
TEST(Bundles, OnlyTheWindowProgramsAndTheRecoderNeedTheToolkitAndFfmpeg)
{
    TempDir dir;
    ASSERT_TRUE(MakeBundles(dir));
    const fs::path quenby = dir / "bundles/Quenby.app/Contents";
    const fs::path tavro = dir / "bundles/Tavro.app/Contents";
    const struct {
        fs::path file;
        bool toolkit;
        bool ffmpeg;
    } files[] = {
        {quenby / "MacOS/quenby.real", false, false},
        {quenby / "lib/quenby/quenby_window", true, false},
        {quenby / "lib/quenby/quenby_recoder.so", false, true},
        {tavro / "MacOS/tavro.real", false, false},
        {tavro / "lib/quenby/tavro_window", true, false},
    };
    for (const auto& f : files) {
        const auto needed = RunCommand({"readelf", "--dynamic", f.file.string()});
        ASSERT_EQ(needed.status, 0) << f.file << ": " << needed.err;
        EXPECT_EQ(Has(needed.out, "[libQt6Widgets.so"), f.toolkit) << f.file;
        EXPECT_EQ(Has(needed.out, "[libavcodec.so"), f.ffmpeg) << f.file;
    }

    // The bundle's quenby recodes a video with the module of its bundle.
    const testing_support::OwnHome home(dir.Path());
    setenv("QUENBY_SYSTEM_VERSION", "10.4.11", 1);
    const std::string movie = testing_support::CorpusPath("swf-tags/DefineVideoStream.swf").string();
    const auto run = RunCommand({(quenby / "MacOS/quenby").string(), "extract", movie, "--video", "avi", "-o",
                                 (dir / "out").string()});
    unsetenv("QUENBY_SYSTEM_VERSION");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Has(run.err, "was not written")) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "out/Videos/Video 1.avi"));
}
