/*
 * Turns a sound into the bytes of a file. extract_sound picks a writer and extension from the
 * kinds table by the format code, and the path overload then writes those bytes with
 * details::write_bytes. make_wave puts the stored samples under a header from
 * details::write_wave_header. make_adpcm and make_mp3 hand the blocks to the media codecs and
 * serialise the result through save_media, and save_dat joins the blocks as stored. Each writer
 * opens its own subtask, sized by steps_for, under the caller's progress.
 */
#include "vexa/extractor/sound.h"

#include "vexa/extractor/details/write.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/resource.h"
#include "vexa/tree/timeline.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/media/Sounds.h"

#include "media/codecs/AdpcmDecoder.h"
#include "media/codecs/Mp3Sound.h"
#include "media/codecs/WavSound.h"

#include <algorithm>
#include <limits>
#include <span>

namespace vexa::extractor {

namespace {

// The blocks of a sound, each counted as one step of `task` as it is taken.
std::vector<std::span<const std::uint8_t>> take_blocks(tree::sound& sound, progress::progress& task)
{
    std::vector<std::span<const std::uint8_t>> blocks;
    for (std::span<const std::uint8_t> block : sound.get_data()) {
        blocks.push_back(block);
        task.step();
    }
    return blocks;
}

// One step per data block plus `extra` fixed steps, clamped so the sum cannot wrap: with extra 3
// and 2^32 blocks the count is min(2^32, 2^32-1-3)+3 = 2^32-1.
std::uint32_t steps_for(const tree::sound& sound, std::uint32_t extra)
{
    const std::size_t blocks = sound.get_data().size();
    return static_cast<std::uint32_t>(std::min<std::size_t>(blocks, std::numeric_limits<std::uint32_t>::max() - extra))
        + extra;
}

// Little-endian: 0x1234 is pushed as 0x34 then 0x12; put_u32 writes the low half first.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Only the four characters go out, not the literal's terminating zero.
void put_id(std::vector<std::uint8_t>& out, const char (&id)[5]) { out.insert(out.end(), id, id + 4); }

// What a sound's format asks of the writers.
struct sound_kind {
    bool (*writer)(tree::sound&, progress::progress&, std::vector<std::uint8_t>&, std::string&);
    const char* extension;
};

// Indexed by the low four bits of the format code; entries 7 to 15 are value-initialised with a
// null writer, which extract_sound refuses. Codes 0 and 3 share the WAVE writer, and 4 and 5 share
// the raw writer.
constexpr sound_kind kinds[16] = {
    {make_wave, ".wav"}, {make_adpcm, ".wav"}, {make_mp3, ".mp3"}, {make_wave, ".wav"},
    {save_dat, ".dat"},  {save_dat, ".dat"},   {save_dat, ".nel"},
};

// The file image of a decoded or collected sound, one step of `task`; `empty` says why
// a sound without data is not written.
bool save_media(Media::CMedia& media, const char* empty, progress::progress& task, std::vector<std::uint8_t>& out,
                std::string& why)
{
    // A sound with no data is refused before serialising, with the caller's own reason.
    if (media.GetDataSize() == 0) {
        why = empty;
        return false;
    }
    CMemoryStream file;
    if (!media.SaveToStream(&file)) {
        why = "the sound is larger than allowed";
        return false;
    }
    task.step();
    out = std::move(file.m_Buffer);
    return true;
}

// The largest sample data a WAVE file can describe.
constexpr std::uint64_t max_wave_data = std::numeric_limits<std::uint32_t>::max() - 36;

} // namespace

namespace details {

void write_wave_header(std::vector<std::uint8_t>& out, std::uint32_t size, std::uint32_t rate, bool stereo,
                       bool sixteen_bit)
{
    const std::uint32_t channels = stereo ? 2 : 1;
    const std::uint32_t align = (sixteen_bit ? 2 : 1) * channels;
    put_id(out, "RIFF");
    // The RIFF size counts everything after its own eight bytes: the 44-byte header less 8, plus
    // the samples.
    put_u32(out, size + 36);
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    // A 16-byte fmt chunk of format tag 1, plain PCM.
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, channels);
    put_u32(out, rate);
    // Bytes per second: 44100 Hz, stereo, 16-bit gives align 4 and 176400.
    put_u32(out, rate * align);
    put_u16(out, align);
    put_u16(out, sixteen_bit ? 16 : 8);
    put_id(out, "data");
    put_u32(out, size);
}

} // namespace details

bool make_wave(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why)
{
    const CSoundParametersItem& format = *sound.get_parameters();
    // One step per block as it is copied, plus one for the header.
    progress::progress task(parent, steps_for(sound, 1));
    std::vector<std::span<const std::uint8_t>> blocks;
    std::uint64_t total = 0;
    for (std::span<const std::uint8_t> block : sound.get_data()) {
        blocks.push_back(block);
        total += block.size();
    }
    // A non-zero size bit means 16-bit samples, a non-zero type bit means stereo.
    const bool sixteen = format.m_Size != 0;
    const bool stereo = format.m_Type != 0;
    // A partial sample at the end cannot be played and would make the file
    // inconsistent with its own block alignment.
    const std::uint64_t align = (sixteen ? 2 : 1) * (stereo ? 2 : 1);
    // Rounds down to whole frames: 7 bytes of 16-bit stereo (align 4) keep 4.
    const std::uint64_t size = total / align * align;
    if (size == 0) {
        why = "the sound holds no samples";
        return false;
    }
    // Above this, size + 36 would not fit the RIFF size field.
    if (size > max_wave_data) {
        why = "the sound is larger than a WAVE file can hold";
        return false;
    }
    out.clear();
    out.reserve(44 + size);
    // The rate field is two bits, so the mask keeps the index inside sound_rates.
    details::write_wave_header(out, static_cast<std::uint32_t>(size), sound_rates[format.m_Rate & 3], stereo, sixteen);
    task.step();
    for (std::span<const std::uint8_t> block : blocks) {
        // Room left before the trimmed size; once a block has filled it, later blocks add nothing
        // but still count their step.
        const std::size_t room = static_cast<std::size_t>(44 + size - out.size());
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(std::min(room, block.size())));
        task.step();
    }
    return true;
}

bool make_adpcm(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why)
{
    const CSoundParametersItem& format = *sound.get_parameters();
    progress::progress task(parent, steps_for(sound, 3));
    // Every block starts with its own code size and packets, so each decodes alone.
    const auto blocks = take_blocks(sound, task);
    std::unique_ptr<Media::CWavSound> pcm =
        Media::CAdpcmDecoder::Decode(blocks, sound_rates[format.m_Rate & 3], format.m_Type != 0);
    task.step();
    if (!pcm) {
        why = "the decoded sound is larger than allowed";
        return false;
    }
    return save_media(*pcm, "the ADPCM data holds no samples", task, out, why);
}

bool make_mp3(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why)
{
    // One step per block from take_blocks, one after loading and one in save_media.
    progress::progress task(parent, steps_for(sound, 2));
    // Event sounds and stream blocks are told apart by their owner, not by their
    // content: a prefix may itself look like the start of a frame.
    const std::size_t prefix = dynamic_cast<tree::streaming_sound*>(&sound.cast_to_resource())
                                   ? Media::CMp3Sound::kStreamBlockPrefix
                                   : Media::CMp3Sound::kEventPrefix;
    Media::CMp3Sound mp3;
    if (!mp3.LoadFromBlocks(take_blocks(sound, task), prefix)) {
        why = "the sound is larger than allowed";
        return false;
    }
    task.step();
    return save_media(mp3, "the MP3 data holds no whole frame", task, out, why);
}

bool save_dat(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why)
{
    // Only the per-block steps: the blocks are joined as they are.
    progress::progress task(parent, steps_for(sound, 0));
    out.clear();
    for (std::span<const std::uint8_t> block : take_blocks(sound, task))
        out.insert(out.end(), block.begin(), block.end());
    if (out.empty()) {
        why = "the sound holds no data";
        return false;
    }
    return true;
}

bool extract_sound(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out,
                   std::string& extension, std::string& why)
{
    const CSoundParametersItem* format = sound.get_parameters();
    if (!format) {
        why = "the sound's format is not known";
        return false;
    }
    // The mask keeps any format code inside the 16-entry table.
    const sound_kind& kind = kinds[format->m_Format & 15];
    if (!kind.writer) {
        why = "the sound is " + SoundFormatName(format->m_Format) + ", which has no file kind";
        return false;
    }
    // The extension is set before the writer runs, so it is filled in even when writing fails.
    extension = kind.extension;
    return kind.writer(sound, parent, out, why);
}

bool extract_sound(tree::sound& sound, progress::progress& parent, const OutputPath& path, std::string& why)
{
    // The inner call takes `task` as its parent; the second step is counted only after the file is
    // written.
    progress::progress task(parent, 2);
    std::vector<std::uint8_t> bytes;
    std::string extension;
    if (!extract_sound(sound, task, bytes, extension, why))
        return false;
    // write_bytes puts its own reason into `why` when the file is not written.
    if (!details::write_bytes(bytes, path + extension, &why))
        return false;
    task.step();
    return true;
}

} // namespace vexa::extractor
