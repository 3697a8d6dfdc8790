#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/media/Sounds.h"
#include "fla/media/Media.h"
#include "fla/media/WavMediaSoundData.h"
#include "fla/placement/PicShape.h"
#include "fla/timeline/PicFrame.h"
#include "flaer/context/Conversion.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/Distiller.h"
#include "flaer/distiller/MorphLayerDetector.h"
#include "flaer/distiller/MotionDetector.h"
#include "flaer/distiller/StreamSoundLayerDetector.h"
#include "flaer/migrators/MediaDetectors.h"
#include "flaer/migrators/MorphDetector.h"
#include "flaer/migrators/text/TextDetector.h"
#include "flaer/model/Library.h"
#include "testing/helpers/TagBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

using flaer_testing::Converted;
using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using testing_support::Bytes;

// The detectors of sounds, video and bitmaps decide where their items go and
// hand them to the migrators of their kinds, which make the document's media items.
namespace {

// The samples of a sound the conversion made as WAV, or nothing.
Bytes Pcm(const Fla::CMediaSound* sound)
{
    const auto* wav = sound ? dynamic_cast<const Fla::CWavMediaSoundData*>(sound->m_Resource.m_Object) : nullptr;
    return wav ? wav->GetPcm() : Bytes{};
}

template <class Factory>
std::ptrdiff_t Count(const Factory& made)
{
    return std::distance(made.begin(), made.end());
}

// SoundStreamHead2 of uncompressed little-endian 16-bit mono sound at 44 kHz.
const Bytes kStreamHead = {0x0E, 0x3E, 0x10, 0x00};

MovieBuilder StreamOverFrames(int headFrame, const std::vector<Bytes>& blocks)
{
    MovieBuilder movie;
    for (int frame = 0; frame <= headFrame + static_cast<int>(blocks.size()); ++frame) {
        if (frame == headFrame)
            movie.Tag(45, kStreamHead);
        if (frame > headFrame)
            movie.Tag(19, blocks[static_cast<std::size_t>(frame - headFrame - 1)]);
        movie.Show();
    }
    return movie;
}

const Fla::CPicLayer* FindLayer(const Converted& c, const std::string& name)
{
    for (std::size_t i = 0; i < c.Layers().GetSize(); ++i)
        if (c.Layers()[i]->m_Name == name)
            return c.Layers()[i];
    return nullptr;
}

std::vector<std::string> LayerNames(const Converted& c)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.Layers().GetSize(); ++i)
        names.push_back(c.Layers()[i]->m_Name);
    return names;
}

} // namespace

// The blocks of a timeline become one sound, made of them in order in the head's
// format, on one keyframe of the sound layer from the first block to the last, played
// as a stream.
TEST(StreamSoundLayerDetector, TheBlocksBecomeOneStreamOnTheSoundLayer)
{
    const Converted c(StreamOverFrames(1, {{1, 2}, {3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(LayerNames(c), std::vector<std::string>{"Sounds Layer"});
    const Fla::CPicLayer& layer = *c.Layers()[0];
    ASSERT_EQ(layer.GetFrameCount(), 2u);
    EXPECT_EQ(layer.GetFrame(0)->m_Duration, 2) << "nothing before the first block";
    EXPECT_EQ(layer.GetFrame(0)->m_Sound, nullptr);
    const Fla::CPicFrame& stream = *layer.GetFrame(1);
    EXPECT_EQ(stream.m_Duration, 3);
    ASSERT_NE(stream.m_Sound, nullptr);
    EXPECT_EQ(stream.m_Sound, &**c.fla->m_Sounds.begin());
    EXPECT_EQ(Pcm(stream.m_Sound), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(stream.m_Sound->m_SampleCount, 4u);
    EXPECT_EQ(stream.m_Sound->m_BitsPerSample, 16);
    EXPECT_EQ(stream.m_Sound->m_SampleRate, 44100);
    EXPECT_EQ(stream.m_SoundInfo.m_Flags, 3) << "stream sync, no loops";
    EXPECT_EQ(stream.m_SoundInfo.m_LoopCount, 1);
    EXPECT_TRUE(c.messages.Texts("warning").empty()) << c.messages.All();
}

// A sprite's timeline and the main timeline each gather only their own blocks, although
// one detector serves both.
TEST(StreamSoundLayerDetector, EachTimelineGathersItsOwnBlocks)
{
    MovieBuilder movie;
    movie.Sprite(5, {{45, kStreamHead}, {1, {}}, {19, {9, 10}}, {1, {}}});
    movie.Place(1, 5).Tag(45, kStreamHead).Show();
    movie.Tag(19, {1, 2}).Show().Tag(19, {3, 4}).Show();
    const Converted c(movie);
    std::vector<Bytes> streams;
    for (const auto& sound : c.fla->m_Sounds)
        streams.push_back(Pcm(&*sound));
    std::sort(streams.begin(), streams.end());
    EXPECT_EQ(streams, (std::vector<Bytes>{{1, 2, 3, 4}, {9, 10}}));
}

TEST(StreamSoundLayerDetector, AStreamThatCannotBeMadeLeavesWhatItSays)
{
    // A head without blocks: no stream layer at all, not even an empty one; only the
    // blank layer that keeps the length of a timeline that shows nothing.
    const Converted headOnly(StreamOverFrames(0, {}));
    EXPECT_EQ(LayerNames(headOnly), std::vector<std::string>{"Layer 1"});
    EXPECT_EQ(Count(headOnly.fla->m_Sounds), 0);

    // Stream sounds switched off: the sound is made but goes on no frame.
    Tavro::Tuning off;
    off.sound.streamSoundsEnabled = false;
    const Converted quiet(StreamOverFrames(0, {{1, 2}, {3, 4}}), off);
    ASSERT_NE(FindLayer(quiet, "Sounds Layer"), nullptr);
    EXPECT_EQ(FindLayer(quiet, "Sounds Layer")->GetFrame(0)->m_Sound, nullptr);
}

TEST(MediaDetectors, SoundsVideosAndBitmapsGoToTheirMigrators)
{
    MovieBuilder movie;
    // DefineSound 3: uncompressed 8-bit mono, two samples; started twice with a loop.
    movie.Tag(14, {3, 0, 0x30, 2, 0, 0, 0, 0x80, 0x80});
    movie.Tag(15, {3, 0, 0x04, 5, 0}).Show();
    movie.Tag(15, {3, 0, 0x00}).Show();
    // DefineVideoStream 4 of one Sorenson H.263 picture, placed moved and named.
    const auto stream = movie_builder::define_video(4, 1, 128, 96, 2);
    const auto picture = movie_builder::video_frame(4, 0, movie_builder::h263(0));
    movie.Tag(stream.code, stream.body);
    movie.Place(2, 4, 300, "clip").Tag(picture.code, picture.body).Show();
    // DefineBitsLossless 5 (never placed), exported.
    movie.Tag(20, {5, 0, 5, 1, 0, 1, 0, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01});
    movie.Export(5, "picture");

    const Converted c(movie);
    EXPECT_EQ(Count(c.fla->m_Sounds), 1) << "made once, then found in its pool";
    const Fla::CPicLayer* sounds = FindLayer(c, "Sounds Layer");
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->GetFrameCount(), 3u);
    EXPECT_EQ(sounds->GetFrame(2)->m_Sound, nullptr);
    ASSERT_NE(sounds->GetFrame(0)->m_Sound, nullptr);
    EXPECT_EQ(sounds->GetFrame(0)->m_Sound, sounds->GetFrame(1)->m_Sound);
    EXPECT_EQ(sounds->GetFrame(0)->m_Sound->m_SampleCount, 2u);
    EXPECT_EQ(sounds->GetFrame(0)->m_SoundInfo.m_Flags, Fla::CSoundInfo::kLoops);
    EXPECT_EQ(sounds->GetFrame(0)->m_SoundInfo.m_LoopCount, 5);
    EXPECT_EQ(sounds->GetFrame(1)->m_SoundInfo.m_LoopCount, 1);

    EXPECT_EQ(Count(c.fla->m_Videos), 1);
    const Fla::CPicFrame& videoFrame = *c.Layer("Layer 2").GetFrame(1);
    ASSERT_EQ(videoFrame.m_Placements.GetSize(), 1u);
    const auto* video = dynamic_cast<const Fla::CPicVideoStream*>(videoFrame.m_Placements[0]);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->m_Matrix.m_TranslateX, 300);
    EXPECT_EQ(video->m_Peg.m_X, 300);
    EXPECT_EQ(video->m_InstanceName, "clip");

    ASSERT_EQ(c.fla->m_Bits.GetSize(), 1u);
    EXPECT_EQ((*c.fla->m_Bits.begin())->m_Entry.m_Linkage, "picture");

    EXPECT_TRUE(c.messages.Texts("warning").empty()) << c.messages.All();

    // Switched off, none of them goes anywhere.
    Tavro::Tuning off;
    off.sound.soundsEnabled = false;
    off.video.videoEnabled = false;
    const Converted none(movie, off);
    EXPECT_EQ(Count(none.fla->m_Sounds), 0);
    EXPECT_EQ(Count(none.fla->m_Videos), 0);
    EXPECT_EQ(none.Layer("Layer 2").GetFrame(1)->m_Placements.GetSize(), 0u);
}

// A detector whose registration failed would leave its kind out without a word.
TEST(MediaDetectors, EveryDetectorIsRegisteredUnderItsKey)
{
    CRecordingInterface messages;
    Tavro::CDistiller distiller(Tavro::Tuning(), &messages);   // fills the registries
    const struct {
        const char* name;
        bool registered;
    } detectors[] = {
        {"morph", Tavro::CMorphDetector::m_bRegistered},
        {"text", Tavro::CTextDetector::m_bRegistered},
        {"image", Tavro::CImageDetector::m_bRegistered},
        {"stream sound", Tavro::CStreamSoundDetector::m_bRegistered},
        {"sound", Tavro::CSoundDetector::m_bRegistered},
        {"video", Tavro::CVideoDetector::m_bRegistered},
        {"motion tweens", Tavro::CMotionFrameDetector::m_bRegistered},
        {"shape tween layers", Tavro::CMorphLayerDetector::m_bRegistered},
        {"stream-sound layer", Tavro::CStreamSoundLayerDetector::m_bRegistered},
    };
    for (const auto& d : detectors)
        EXPECT_TRUE(d.registered) << d.name;
    auto& registry = Tavro::CLibItemDetectorRegistry::GetInstance();
    EXPECT_FALSE(registry.RegisterDetectorCreator(RavuRiza::kMorphItem, &Tavro::CMorphDetector::Create));
}
