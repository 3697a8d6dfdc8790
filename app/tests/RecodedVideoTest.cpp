// What the program says while it recodes a video: FFmpeg's own lines go to the job's
// log, never straight to the terminal, and a disk that fills up is named as such.
#include "testing/helpers/MediaJudge.h"
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::RunCommand;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kQuenby = std::string(QUENBY_BINARY_DIR) + "/app/quenby";

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// `quenby ARGS` with settings of its own below `home`.
testing_support::CommandResult Quenby(const TempDir& home, std::vector<std::string> args)
{
    std::vector<std::string> argv = testing_support::WithOwnHome(home.Path());
    argv.push_back(kQuenby);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

} // namespace

// A screen video 2 movie whose third and seventh frames are damaged alike: FFmpeg's
// decoder complains, and its lines reach the user as the job's warnings, each once
// with its count, without FFmpeg's own form ("[flashsv2 @ 0x...]"); the other pictures
// are recoded.
TEST(RecodedVideo, FfmpegsOwnLinesGoToTheJobsLog)
{
    using namespace movie_builder;
    TempDir home;
    auto packets = media_judge::PacketData(
        media_judge::VideoTags(testing_support::ReadBytes(media_judge::ScreenVideo2Reference(home.Path()))));
    ASSERT_EQ(packets.size(), 10u);
    // Bytes inside the compressed data of the frames' first blocks.
    for (const std::size_t frame : {2, 6})
        for (std::size_t k = 9; k < 39; ++k)
            packets[frame][k] ^= 0x5A;
    std::vector<TagRecord> tags = {define_video(1, 10, 160, 120, 6)};
    for (const TagRecord& tag : video_frames(1, packets))
        tags.push_back(tag);
    const auto movie = home / "damaged.swf";
    testing_support::WriteBytes(movie, movie_at(10 * 256, tags));

    const auto out = home / "out";
    const auto run = Quenby(home, {"extract", "--video", "avi", "-o", out.string(), movie.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(Has(run.err, " @ 0x")) << run.err;
    EXPECT_FALSE(Has(run.out, " @ 0x")) << run.out;
    EXPECT_TRUE(Has(run.err, "warning: Videos/Video 1: the recoder reports: flashsv2: error in decompression of block "
                             "0x0 (2 times).\n"))
        << run.err;
    EXPECT_EQ(run.err.find("error in decompression"), run.err.rfind("error in decompression")) << run.err;
    EXPECT_EQ(media_judge::ProbeField(out / "Videos/Video 1.avi", "v", "codec_name"), "rawvideo");
}

// On a disk that fills up while a video is recoded, the job stops and says the disk is
// full, naming the file, as every writer says it; nothing half-written stays.
TEST(RecodedVideo, AFullDiskIsNamedAsSuch)
{
    if (!testing_support::RequireTool("unshare", "util-linux"))
        return;
    TempDir home;
    const auto movie = media_judge::FfmpegMovie(home.Path(), "movie.swf", 25, {"-c:v", "flv1"});
    fs::create_directories(home / "disk");
    // The last `?` of the pattern is escaped only so that `??'` is not read as a trigraph.
    auto argv = testing_support::WithOwnHome(home.Path());
    argv.insert(argv.end(), {"unshare", "-rm", "sh", "-c",
                             "mount -t tmpfs -o size=12k tmpfs \"$1\" || exit 99\n"
                             "\"$2\" extract \"$3\" --video avi -o \"$1/out\"; echo \"status=$?\"\n"
                             "find \"$1\" -name '.*.?????\?'\n",
                             "sh", (home / "disk").string(), kQuenby, movie.string()});
    const auto r = RunCommand(argv);
    ASSERT_NE(r.status, 99) << "a tmpfs could not be mounted in a user namespace: " << r.err;
    EXPECT_TRUE(Has(r.out, "status=1\n")) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "error: The disk is full: \"" + (home / "disk/out/Videos/Video 0.avi").string() +
                               "\": No space left on device.\n"))
        << r.err;
    EXPECT_FALSE(Has(r.err, "cannot be recoded")) << r.err;
    EXPECT_EQ(r.out.substr(r.out.find("status=") + 9), "") << r.out;
}
