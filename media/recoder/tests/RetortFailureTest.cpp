/*
 * Tests the recoder's failure paths. Every bad input, format or output path must make
 * recodeFlv__ffmpeg_retort return 0, leave the folder as it was and leave an existing output
 * untouched. Cut or damaged inputs must still succeed and give exactly the pictures ffmpeg decodes
 * from them. The shutdown test fills a _ffmpeg_retort_t_ by hand, as a recoding stopped partway
 * would leave it, and checks that shutdown__ffmpeg_retort nulls each member it set and deletes the
 * half-written output. Tests that need ffmpeg and ffprobe return early when RequireJudges is
 * false.
 */
#include "media/recoder/FfmpegRetort.h"
#include "media/recoder/RetortSteps.h"
#include "media/recoder/RetortUrl.h"
#include "media/recoder/tests/RetortFixtures.h"
#include "testing/helpers/TestSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

using namespace retort_test;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::TemporaryFilesBelow;
using testing_support::WriteBytes;

namespace {

// Each instance makes its own temporary folder holding a one-second video-only FLV and a
// one-second ADPCM sound-only FLV, both made by ffmpeg.
struct Fixtures {
    TempDir dir;
    fs::path video;
    fs::path sound;

    Fixtures()
    {
        video = MakeFlv(dir.Path(), "video.flv", TestPictures("176x144", "25", 1), "flv");
        sound = dir / "sound.flv";
        // The result is not checked here because MakeMedia already records a failed fixture with
        // ADD_FAILURE.
        MakeMedia({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", "-c:a",
                   "adpcm_swf", "-f", "flv", sound.string()});
    }
};

} // namespace

// A recoding that fails returns 0 and leaves no file behind, not even a temporary one.
TEST(RetortFailure, FailedRecodingLeavesNoFile)
{
    if (!RequireJudges())
        return;
    Fixtures f;
    // This file has an .flv name but no FLV header, and feeds the "not an FLV" case.
    WriteBytes(f.dir / "text.flv", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'F', 'L', 'V', '\n'});
    WriteBytes(f.dir / "empty.flv", {});
    const std::vector<std::string> inputs = {"empty.flv", "sound.flv", "text.flv", "video.flv"};
    // The folder must hold exactly these four sorted names before any case runs, so each later
    // comparison with `inputs` proves a failed case added nothing, neither the output nor a
    // temporary file.
    ASSERT_EQ(FolderNames(f.dir.Path()), inputs);

    struct FailureCase {
        const char* what;
        fs::path input;
        fs::path output;
        const char* format;
    };
    // The cases cover a source with no video stream, bad or empty muxer names, muxers that cannot
    // take the raw stream, missing, non-FLV or empty inputs, and an output folder that does not
    // exist.
    const FailureCase cases[] = {
        {"sound only", f.sound, f.dir / "out.avi", "avi"},
        {"unknown muxer", f.video, f.dir / "out.avi", "no-such-muxer"},
        {"empty muxer name", f.video, f.dir / "out.avi", ""},
        {"muxer without a video codec", f.video, f.dir / "out.wav", "wav"},
        {"muxer that refuses raw video", f.video, f.dir / "out.png", "apng"},
        {"muxer that writes files itself", f.video, f.dir / "out.jpg", "image2"},
        {"missing input", f.dir / "missing.flv", f.dir / "out.avi", "avi"},
        {"input that is not an FLV", f.dir / "text.flv", f.dir / "out.avi", "avi"},
        {"empty input", f.dir / "empty.flv", f.dir / "out.avi", "avi"},
        {"output folder missing", f.video, f.dir / "no-folder" / "out.avi", "avi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Recode(c.input, c.output, c.format), 0);
        // Checking after every case, not once at the end, ties any leftover file to the case that
        // made it.
        EXPECT_EQ(FolderNames(f.dir.Path()), inputs);
    }
}

TEST(RetortFailure, FailureKeepsAnEarlierFile)
{
    if (!RequireJudges())
        return;
    Fixtures f;
    const auto avi = f.dir / "out.avi";
    // An existing output of three known bytes must be neither replaced nor truncated when the
    // recoding fails.
    WriteBytes(avi, {'o', 'l', 'd'});
    EXPECT_EQ(Recode(f.sound, avi, "avi"), 0);
    EXPECT_EQ(ReadBytes(avi), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(RetortFailure, MissingArgumentsFail)
{
    const char* url = "file:///nonexistent/in.flv";
    // Each call passes exactly one null among otherwise valid pointers; no file is touched, so no
    // judges are needed.
    EXPECT_EQ(recodeFlv__ffmpeg_retort(nullptr, url, "avi"), 0);
    EXPECT_EQ(recodeFlv__ffmpeg_retort(url, nullptr, "avi"), 0);
    EXPECT_EQ(recodeFlv__ffmpeg_retort(url, url, nullptr), 0);
}

// The end of the data, even inside a tag, is the end of the movie; damaged pictures are
// skipped. The output holds what ffmpeg itself decodes from the same file.
TEST(RetortFailure, CutOrDamagedInputKeepsWhatDecodes)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 2), "flv");
    const auto bytes = ReadBytes(flv);
    auto damaged = bytes;
    // This flips every 7th byte over 2000 bytes starting a third into the file, 286 bytes in all.
    // It needs the file to reach bytes.size()/3 + 2000.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 2000; i += 7)
        damaged[i] ^= 0x5A;
    // Dropping 5 bytes removes the trailing 4-byte previous-tag size and one byte of the last
    // tag's body.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"cut in the middle of a tag", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
        {"cut in the last tag", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 5)},
        {"damaged tags", damaged}};
    for (const auto& [what, input] : cases) {
        SCOPED_TRACE(what);
        WriteBytes(dir / "bad.flv", input);
        const auto avi = dir / "bad.avi";
        ASSERT_EQ(Recode(dir / "bad.flv", avi, "avi"), 1);
        const auto hashes = FrameHashes(avi);
        // Two seconds at 25 per second give at most 50 pictures. More than 20 shows that even the
        // half-length cut keeps most of what it holds.
        EXPECT_GT(hashes.size(), 20u);
        EXPECT_LE(hashes.size(), 50u);
        // The reference converts ffmpeg's decoding to yuv420p. framemd5 lines also carry each
        // picture's timing and size, so the AVI must match in pixels, format and timing alike.
        EXPECT_EQ(hashes, FrameHashes(dir / "bad.flv", {"-pix_fmt", "yuv420p"}));
    }
}

// Whatever step a recoding stopped at, the record is released completely (the sanitizer
// build finds what is not) and left cleared.
TEST(RetortShutdown, ReleasesWhatAnyStepOpened)
{
    if (!RequireJudges())
        return;
    TempDir dir;
    const auto flv = MakeFlv(dir.Path(), "in.flv", TestPictures("176x144", "25", 1), "flv");
    const std::string url = FileUrlFromPath(flv);

    // Only the input and decoder are set, as after the opening steps. The test relies on the other
    // members starting null.
    _ffmpeg_retort_t_ onlyInput;
    ASSERT_GE(avformat_open_input(&onlyInput.input, url.c_str(), nullptr, nullptr), 0);
    onlyInput.decoder = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_FLV1));
    ASSERT_NE(onlyInput.decoder, nullptr);
    shutdown__ffmpeg_retort(&onlyInput);
    EXPECT_EQ(onlyInput.input, nullptr);
    EXPECT_EQ(onlyInput.decoder, nullptr);

    _ffmpeg_retort_t_ onlyOutput;
    const auto avi = dir / "out.avi";
    ASSERT_GE(avformat_alloc_output_context2(&onlyOutput.output, nullptr, "avi", nullptr), 0);
    // OpenRetortFile writes through a temporary file. After 4 flushed bytes, exactly one temporary
    // must exist, which is the state a recoding that stopped mid-write leaves behind.
    ASSERT_TRUE(OpenRetortFile(onlyOutput, avi.string()));
    avio_write(onlyOutput.output->pb, reinterpret_cast<const unsigned char*>("half"), 4);
    avio_flush(onlyOutput.output->pb);
    ASSERT_EQ(TemporaryFilesBelow(dir.Path()).size(), 1u);
    onlyOutput.encoder = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO));
    onlyOutput.picture = av_frame_alloc();
    onlyOutput.packet = av_packet_alloc();
    shutdown__ffmpeg_retort(&onlyOutput);
    EXPECT_EQ(onlyOutput.output, nullptr);
    EXPECT_EQ(onlyOutput.encoder, nullptr);
    EXPECT_EQ(onlyOutput.picture, nullptr);
    EXPECT_EQ(onlyOutput.packet, nullptr);
    EXPECT_EQ(onlyOutput.temporary, nullptr);
    // The unfinished output is gone, under either name.
    EXPECT_FALSE(fs::exists(avi));
    EXPECT_TRUE(TemporaryFilesBelow(dir.Path()).empty());

    // A second shutdown of the cleared record, and one with null, must do nothing.
    shutdown__ffmpeg_retort(&onlyOutput);
    shutdown__ffmpeg_retort(nullptr);
}
