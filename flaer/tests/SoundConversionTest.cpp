#include "flaer/tests/MediaTestSupport.h"

#include "testing/helpers/MediaJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>

using namespace movie_builder;
using flaer_testing::ConvertMovie;
using flaer_testing::ReadFacts;
using testing_support::ReadBytes;
using testing_support::SourceDir;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

Bytes Samples(const fs::path& wave)
{
    const Bytes bytes = ReadBytes(wave);
    return bytes.size() > 44 ? Bytes(bytes.begin() + 44, bytes.end()) : Bytes();
}

// DefineButton2 with one shape record in every state, and its DefineButtonSound whose
// entries `sounds` (one per state, 0 for none) play with the sound info `info`.
std::vector<TagRecord> ButtonWithSounds(std::uint16_t id, std::uint16_t shape, const std::array<std::uint16_t, 4>& sounds,
                                        const Bytes& info)
{
    BitWriter button;
    button.u16(id).u8(0).u16(0);
    button.u8(0x0F).u16(shape).u16(1).identity().u8(0);
    button.u8(0);
    BitWriter sound;
    sound.u16(id);
    for (std::uint16_t s : sounds) {
        sound.u16(s);
        if (s)
            sound.bytes(info);
    }
    return {{34, button.done()}, {17, sound.done()}};
}

} // namespace

// Uncompressed sounds keep their samples (a partial sample at the end goes), at the
// rate, size and channels of their format; each item is named by its kind and id.
TEST(SoundConversion, UncompressedSoundsKeepTheirSamples)
{
    struct Case {
        SoundFormat format;
        std::size_t size;
        std::string facts;   // rate/bits/channels/samples as the document records them
        std::size_t kept;
    };
    const Case cases[] = {
        {{3, 2, true, true}, 8820, "22050/16/2/2205", 8820},
        {{0, 3, true, false}, 1001, "44100/16/1/500", 1000},
        {{0, 1, false, true}, 301, "11025/8/2/150", 300},
        // 5500 Hz has no rate code of its own in the document's record.
        {{3, 0, false, false}, 550, "0/8/1/550", 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts);
        const Bytes samples = ramp(c.size);
        auto conversion = ConvertMovie(movie({define_sound(3, c.format, 0, samples), start_sound(3), show_frame()}));
        EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
        const auto facts = ReadFacts(conversion->Document());
        EXPECT_EQ(facts.at("media.names"), "Wav sound 3");
        EXPECT_EQ(facts.at("media.formats"), "pcm");
        EXPECT_EQ(facts.at("media.sizes"), c.facts);
        EXPECT_EQ(facts.at("sounds.page.0"), "0/0/1");
        const auto wave = flaer_testing::ExportMedia(conversion->Document(), "Wav sound 3", conversion->dir / "s.wav");
        EXPECT_EQ(Samples(wave), Bytes(samples.begin(), samples.begin() + static_cast<long>(c.kept)));
    }
}

// ADPCM decodes to what ffmpeg's own decoder makes of the same data, sample for
// sample; a stream's blocks each start with their own header and decode one by one
// into the one sound of the timeline.
TEST(SoundConversion, AdpcmDecodesAsFfmpegDecodesIt)
{
    TempDir dir;
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const auto packets = media_judge::EncodedAudioPackets(dir.Path(), "adpcm_swf", channels, 0.6);
        ASSERT_GE(packets.size(), 3u);
        const Bytes reference = media_judge::DecodedSamples(dir / ("adpcm_swf" + std::to_string(channels) + ".flv"));
        ASSERT_FALSE(reference.empty());
        const SoundFormat format{1, 2, true, channels == 2};
        std::vector<TagRecord> tags = {define_sound(2, format, 4096, packets[0]), stream_head2(format, 4096),
                                       start_sound(2)};
        for (const Bytes& p : packets) {
            tags.push_back(stream_block(p));
            tags.push_back(show_frame());
        }
        auto conversion = ConvertMovie(movie(tags));
        EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
        const auto facts = ReadFacts(conversion->Document());
        EXPECT_EQ(facts.at("media.names"), "Adpcm sound 2|Adpcm stream sound");
        // One packet of 4096 samples per channel.
        EXPECT_EQ(Samples(flaer_testing::ExportMedia(conversion->Document(), "Adpcm sound 2", dir / "event.wav")),
                  Bytes(reference.begin(), reference.begin() + 4096 * 2 * channels));
        EXPECT_EQ(Samples(flaer_testing::ExportMedia(conversion->Document(), "Adpcm stream sound", dir / "stream.wav")), reference);
    }
}

// MP3 sounds keep their frames: the 2-byte seek of DefineSound and the 4-byte count
// and seek of each stream block go by their size, even when those bytes read like a
// frame header; the document's frames decode to the samples of the movie's frames.
TEST(SoundConversion, Mp3SoundsKeepTheirFrames)
{
    TempDir dir;
    const auto frames = media_judge::EncodedAudioPackets(dir.Path(), "libmp3lame", 1, 1.0);
    ASSERT_GE(frames.size(), 6u);
    const Bytes all = join(frames);
    testing_support::WriteBytes(dir / "all.mp3", all);
    const SoundFormat format{2, 2, true, false};
    const Bytes lookalike(frames[0].begin(), frames[0].begin() + 4);
    std::vector<TagRecord> tags = {define_sound(5, format, 0, join({{frames[0][0], frames[0][1]}, all})),
                                   stream_head2(format, 576), start_sound(5)};
    for (std::size_t i = 0; i < frames.size(); i += 2) {
        const Bytes pair = join({frames[i], i + 1 < frames.size() ? frames[i + 1] : Bytes{}});
        tags.push_back(stream_block(join({i == 0 ? lookalike : Bytes{0x40, 0x02, 0, 0}, pair})));
        tags.push_back(show_frame());
    }
    auto conversion = ConvertMovie(movie(tags));
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    const auto facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.names"), "MP3 sound 5|Mp3 stream sound ");
    EXPECT_EQ(facts.at("media.formats"), "mp3 mp3");
    for (const char* name : {"MP3 sound 5", "Mp3 stream sound "}) {
        SCOPED_TRACE(name);
        const auto file = flaer_testing::ExportMedia(conversion->Document(), name, dir / "out.mp3");
        EXPECT_EQ(ReadBytes(file), all);
        media_judge::ExpectGoodMp3(file);
        EXPECT_EQ(media_judge::DecodedSamples(file), media_judge::DecodedSamples(dir / "all.mp3"));
    }
}

// Formats a document cannot hold leave their sound out, said once however often the
// sound is started; the frames that start it keep no sound.
TEST(SoundConversion, SoundsOfOtherFormatsAreLeftOutAndSaidOnce)
{
    const struct {
        int kind;
        const char* warning;
    } cases[] = {
        {6, "Sound #4 is left out: its Nellymoser sound has no form in a document."},
        {11, "Sound #4 is left out: its Speex sound has no form in a document."},
        {9, "Sound #4 is left out: its unknown format 9 sound has no form in a document."},
        {7, "Sound #4 is left out: its G.711 A-law sound has no form in a document."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto conversion = ConvertMovie(movie({define_sound(4, {c.kind, 1, true, false}, 100, ramp(64)), start_sound(4),
                                              show_frame(), start_sound(4), show_frame()}));
        EXPECT_EQ(conversion->Warnings(), std::vector<std::string>{c.warning});
        const auto facts = ReadFacts(conversion->Document());
        EXPECT_EQ(facts.count("media.kinds"), 0u);
        EXPECT_EQ(facts.count("sounds.page.0"), 0u);
    }
}

// A stream sound becomes one layer of its timeline holding the head from the frame of
// the first block to that of the last one, played as a stream; a sprite's stream is its
// own. Without blocks no sound layer is made.
TEST(SoundConversion, StreamSoundsLieOnALayerOfTheirTimeline)
{
    const SoundFormat format{3, 1, false, false};
    const std::vector<TagRecord> sprite = {stream_head2(format, 10), stream_block(ramp(10)), show_frame(),
                                           stream_block(ramp(10)), show_frame()};
    const std::vector<TagRecord> tags = {
        define_sprite(7, sprite), place2(1, 7), stream_head2(format, 10), show_frame(), show_frame(),
        stream_block(ramp(10)), show_frame(), stream_block(ramp(10)), show_frame(), stream_block(ramp(10)),
        show_frame(), show_frame()};
    auto conversion = ConvertMovie(movie(tags));
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    auto facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("layer.1"), "Sounds Layer\t2,3");
    EXPECT_EQ(facts.at("sounds.page.0"), "2/3/1");
    EXPECT_EQ(facts.at("sounds.symbols"), "0/3/1");
    EXPECT_EQ(facts.at("media.names"), "Wav stream sound|Wav stream sound");
    EXPECT_EQ(facts.at("media.sizes"), "11025/8/1/20 11025/8/1/30");

    // Stream sounds off: the sounds are made, as library items, and start on no frame.
    Tavro::Tuning off;
    off.sound.streamSoundsEnabled = false;
    conversion = ConvertMovie(movie(tags), off);
    facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.kinds"), "sound:2");
    EXPECT_EQ(facts.count("sounds.page.0"), 0u);
    EXPECT_EQ(facts.count("sounds.symbols"), 0u);

    conversion = ConvertMovie(movie({stream_head2(format, 10), show_frame(), show_frame()}));
    facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.count("media.kinds"), 0u);
    EXPECT_EQ(facts.at("layers.page.0"), "1") << "the blank layer that keeps the timeline's two frames";
}

// A button's sounds lie on the frames of the states they go with, with their play
// settings; the sound is one item however many buttons and frames use it.
TEST(SoundConversion, ButtonSoundsLieOnTheirStatesFrames)
{
    // Loops twice, and a second start is not made while the sound plays.
    const Bytes info = {0x14, 2, 0};
    std::vector<TagRecord> tags = {shape3(1), define_sound(9, {3, 2, true, false}, 0, ramp(40))};
    for (const auto& tag : ButtonWithSounds(2, 1, {0, 9, 0, 9}, info))
        tags.push_back(tag);
    for (const auto& tag : ButtonWithSounds(3, 1, {9, 0, 0, 0}, {0}))
        tags.push_back(tag);
    tags.insert(tags.end(), {place2(1, 2), place2(2, 3), start_sound(9), show_frame()});
    auto conversion = ConvertMovie(movie(tags));
    EXPECT_TRUE(conversion->Warnings().empty()) << conversion->messages.All();
    const auto facts = ReadFacts(conversion->Document());
    EXPECT_EQ(facts.at("media.names"), "Wav sound 9");
    EXPECT_EQ(facts.at("sounds.symbols"), "0/0/1,1/1/2,3/1/2");
    EXPECT_EQ(facts.at("sounds.page.0"), "0/0/1");
}

// The corpus movies with sounds convert with every sound in place.
TEST(SoundConversion, CorpusSoundsBecomeItems)
{
    const auto movies = flaer_testing::CorpusMoviesWith({14, 19});
    EXPECT_GE(movies.size(), 4u);
    for (const fs::path& path : movies) {
        SCOPED_TRACE(path.string());
        auto conversion = ConvertMovie(ReadBytes(path));
        for (std::string warning : conversion->Warnings()) {
            std::transform(warning.begin(), warning.end(), warning.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_EQ(warning.find("sound"), std::string::npos) << warning;
        }
        auto facts = ReadFacts(conversion->Document());
        EXPECT_NE(facts["media.kinds"].find("sound:"), std::string::npos) << facts["media.kinds"];
    }
}
