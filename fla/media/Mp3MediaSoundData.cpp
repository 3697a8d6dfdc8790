/*
 * Turns MP3 sounds into sound payloads and writes their wave prints. AdoptMp3Sound keeps the
 * frames of a sound at a storable rate in a CMp3MediaSoundData; any other rate is decoded,
 * resampled and handed over as 16-bit PCM to a WAV payload. CWavePrint reduces samples to one
 * averaged byte per channel per block as they arrive. That lets CMp3MediaSoundData::Write decode
 * the frames piece by piece and write each finished part of the print at once, while WavePrint
 * folds a buffer already in memory in one pass.
 */
#include "fla/media/Mp3MediaSoundData.h"

#include "fla/media/WavMediaSoundData.h"

#include "media/codecs/Mp3Decoder.h"
#include "media/codecs/Mp3Sound.h"
#include "media/codecs/WavSound.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Fla {

namespace {

// What a wave-print byte says of a block without samples, and of silence.
constexpr std::uint8_t kSilence = 128;

// The whole sound decoded to 16-bit samples; false when the decoder refuses it.
bool Decode(const Media::CMp3Sound& sound, std::vector<std::int16_t>& pcm)
{
    CMemoryStream decoded;
    if (!sound.DecodeMp3Data(&decoded))
        return false;
    // The sample count is the byte count halved; an odd trailing byte is dropped.
    pcm.resize(decoded.m_Buffer.size() / sizeof(std::int16_t));
    std::memcpy(pcm.data(), decoded.m_Buffer.data(), pcm.size() * sizeof(std::int16_t));
    return true;
}

std::uint32_t StorableRateFor(std::uint32_t rate)
{
    // Picks the smaller of 11025 and 22050 that is at least the rate, else 44100: 8000 gives
    // 11025, 16000 gives 22050, and 32000 and 48000 give 44100.
    for (std::uint32_t storable : {11025u, 22050u})
        if (rate <= storable)
            return storable;
    return 44100;
}

// Linear interpolation between neighbouring samples of each channel.
std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& pcm, int channels, std::uint32_t from, std::uint32_t to)
{
    const std::uint64_t frames = pcm.size() / static_cast<std::size_t>(channels);
    if (frames == 0)
        return {};
    // 8000 frames taken from 8000 to 11025 Hz give 11025 frames; the result rounds down.
    const std::uint64_t outFrames = frames * to / from;
    std::vector<std::int16_t> out(static_cast<std::size_t>(outFrames * static_cast<std::uint64_t>(channels)));
    for (std::uint64_t i = 0; i < outFrames; ++i) {
        // Position in source frames as a whole part and a fraction in units of 1/to.
        const std::uint64_t scaled = i * from;
        const std::uint64_t left = scaled / to;
        const std::uint64_t fraction = scaled % to;
        // The last output frames would read past the end, so the right neighbour is clamped to the
        // last source frame.
        const std::uint64_t right = std::min(left + 1, frames - 1);
        for (int c = 0; c < channels; ++c) {
            const std::int64_t a = pcm[static_cast<std::size_t>(left * static_cast<std::uint64_t>(channels)) + static_cast<std::size_t>(c)];
            const std::int64_t b = pcm[static_cast<std::size_t>(right * static_cast<std::uint64_t>(channels)) + static_cast<std::size_t>(c)];
            // At i = 1 going from 8000 to 11025 Hz, scaled is 8000, left is 0 and the fraction is
            // 8000/11025, so the value lies that far from sample 0 toward sample 1.
            const std::int64_t value = a + (b - a) * static_cast<std::int64_t>(fraction) / static_cast<std::int64_t>(to);
            out[static_cast<std::size_t>(i * static_cast<std::uint64_t>(channels)) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(value);
        }
    }
    return out;
}

} // namespace

std::unique_ptr<CMediaData<CMediaSound>> CMp3MediaSoundData::Create(const CMediaData<CMediaSound>* prototype)
{
    return CreatePayload<CMp3MediaSoundData>(prototype);
}

bool CMp3MediaSoundData::IsStorableRate(std::uint32_t rate)
{
    return rate == 11025 || rate == 22050 || rate == 44100;
}

bool CMp3MediaSoundData::SetSound(const Media::CMp3Sound& sound)
{
    if (!IsStorableRate(sound.GetSampleRate()) || sound.GetDataSize() == 0)
        return false;
    m_Payload.Clear();
    // One extra byte for the 1 appended after the frames.
    m_Payload.m_Buffer.reserve(sound.GetDataSize() + 1);
    m_Payload.m_Buffer.assign(sound.GetData(), sound.GetData() + sound.GetDataSize());
    m_Payload.m_Buffer.push_back(0x01);
    m_Stereo = sound.IsStereo();
    m_SampleRate = static_cast<std::uint16_t>(sound.GetSampleRate());
    m_DataSize = static_cast<std::uint32_t>(sound.GetDataSize());
    m_SampleCount = sound.GetSampleCount();
    std::vector<std::uint8_t> none;
    // The constructor alone fixes the block count, so an empty vector serves and nothing is
    // folded.
    m_BlockCount = CWavePrint(none, m_SampleRate, m_Stereo, m_SampleCount).GetBlockCount();
    // A trial decode whose callback accepts each piece and keeps nothing; its result decides
    // whether Write decodes again.
    m_Decodes = sound.DecodeMp3Data([](const char*, std::size_t) { return true; });
    return true;
}

CWavePrint::CWavePrint(std::vector<std::uint8_t>& out, std::uint32_t rate, bool stereo, std::uint32_t sampleCount)
    : m_Out(out), m_PerBlock(rate / 5500), m_Channels(stereo ? 2 : 1)
{
    // Samples a channel per block is rate / 5500, 8 at 44100 Hz, so one second at 44100 Hz makes
    // 5512 blocks; a rate under 5500 gives none.
    m_Blocks = m_PerBlock == 0 ? 0 : sampleCount / m_PerBlock;
}

void CWavePrint::Take(const std::int16_t* values, std::size_t count)
{
    // A block holds m_PerBlock samples of every channel, and interleaved values alternate channels
    // by m_At, so stereo at 44100 Hz closes a block every 16 values.
    const std::uint64_t perBlock = std::uint64_t{m_PerBlock} * m_Channels;
    for (std::size_t i = 0; i < count && m_Done < m_Blocks; ++i) {
        const std::uint64_t channel = m_At % m_Channels;
        m_Sums[channel] += values[i];
        ++m_Taken[channel];
        if (++m_At == perBlock)
            Close();
    }
}

void CWavePrint::TakeBytes(const char* bytes, std::size_t count)
{
    std::int16_t values[512];
    std::size_t i = 0;
    // Joins the byte left over from the previous piece with this piece's first byte into one
    // sample.
    if (m_Split && count > 0) {
        const char pair[2] = {m_Pending, bytes[0]};
        std::memcpy(values, pair, sizeof(std::int16_t));
        Take(values, 1);
        m_Split = false;
        i = 1;
    }
    while (count - i >= sizeof(std::int16_t)) {
        // Samples are copied into the local array, up to 512 at a time, rather than read straight
        // from the bytes, which may not be aligned.
        const std::size_t n = std::min(std::size(values), (count - i) / sizeof(std::int16_t));
        std::memcpy(values, bytes + i, n * sizeof(std::int16_t));
        Take(values, n);
        i += n * sizeof(std::int16_t);
    }
    if (i < count) {
        m_Pending = bytes[i];
        m_Split = true;
    }
}

void CWavePrint::Close()
{
    for (std::uint32_t channel = 0; channel < m_Channels; ++channel) {
        if (m_Taken[channel] == 0) {
            m_Out.push_back(kSilence);
            continue;
        }
        // The average's high byte shifted by 128: an average of 256 gives 129, 0 gives 128 and
        // -256 gives 127.
        const auto average = static_cast<std::uint32_t>(static_cast<std::int32_t>(m_Sums[channel] / m_Taken[channel]));
        m_Out.push_back(static_cast<std::uint8_t>(((average >> 8) & 0xFF) + kSilence));
        m_Sums[channel] = 0;
        m_Taken[channel] = 0;
    }
    m_At = 0;
    ++m_Done;
}

void CWavePrint::Finish()
{
    // A part-filled block is averaged over what it has; each block never reached gets 128 for
    // every channel.
    if (m_At > 0 && m_Done < m_Blocks)
        Close();
    for (; m_Done < m_Blocks; ++m_Done)
        m_Out.insert(m_Out.end(), m_Channels, kSilence);
}

std::vector<std::uint8_t> CMp3MediaSoundData::WavePrint(const std::int16_t* pcm, std::size_t values, std::uint32_t rate,
                                                        bool stereo, std::uint32_t sampleCount, std::uint32_t& blocks)
{
    std::vector<std::uint8_t> print;
    CWavePrint fold(print, rate, stereo, sampleCount);
    fold.Take(pcm, values);
    fold.Finish();
    blocks = fold.GetBlockCount();
    return print;
}

void CMp3MediaSoundData::Adopt(CMediaSound& item)
{
    item.m_Name = "mp3 sound " + std::to_string(item.GetNumber());
    item.SetPayloadEncoding(MediaEncodingMp3);
    item.m_BitsPerSample = 16;
    item.m_SampleRate = m_SampleRate;
    item.SetStereo(m_Stereo);
    item.m_SampleCount = m_SampleCount;
    item.m_DataSize = m_DataSize;
    item.m_BlockCount = m_BlockCount;
}

void CMp3MediaSoundData::Write(CStream& out) const
{
    out.WriteBytes(m_Payload.m_Buffer.data(), m_Payload.m_Buffer.size());
    std::vector<std::uint8_t> print;
    CWavePrint fold(print, m_SampleRate, m_Stereo, m_SampleCount);
    // The frames decoded when the sound was set, and decode the same now.
    if (m_Decodes)
        mpglib::decode(m_Payload.m_Buffer.data(), m_DataSize, [&](const char* piece, std::size_t bytes) {
            fold.TakeBytes(piece, bytes);
            // Each piece's finished blocks go out right after the frames and are dropped, so the
            // print buffer holds only what one piece completes.
            out.WriteBytes(print.data(), print.size());
            print.clear();
            return true;
        });
    // Without a good trial decode no samples arrive, and Finish writes 128 for every block.
    fold.Finish();
    out.WriteBytes(print.data(), print.size());
}

CMediaSound* AdoptMp3Sound(CSoundFactory& sounds, const Media::CMp3Sound& sound, CInterface& messages)
{
    if (sound.GetDataSize() == 0) {
        messages.SendWarning("An MP3 sound without any MP3 frames was left out.");
        return nullptr;
    }
    const std::uint32_t rate = sound.GetSampleRate();
    if (CMp3MediaSoundData::IsStorableRate(rate)) {
        auto* payload = sounds.Fabricate<CMp3MediaSoundData>();
        // Null when the factory has no MP3 creator or SetSound refuses the sound.
        return payload && payload->SetSound(sound) ? sounds.Adopt(payload) : nullptr;
    }
    std::vector<std::int16_t> pcm;
    if (!Decode(sound, pcm) || pcm.empty()) {
        messages.SendWarning("An MP3 sound at %u Hz could not be decoded and was left out.", rate);
        return nullptr;
    }
    const int channels = sound.IsStereo() ? 2 : 1;
    const std::uint32_t storable = StorableRateFor(rate);
    // The resampled sound must fit the memory stream that holds PCM; it is measured
    // before anything is made.
    const std::uint64_t bytes = std::uint64_t{pcm.size()} / static_cast<std::uint64_t>(channels) * storable / rate *
                                static_cast<std::uint64_t>(channels) * sizeof(std::int16_t);
    // The size is taken in the order Resample rounds: frames times storable over rate, then times
    // channels, two bytes each.
    if (bytes > static_cast<std::uint64_t>(CMemoryStream::kMaxSize)) {
        messages.SendWarning("An MP3 sound at %u Hz is too long to be stored uncompressed and was left out.", rate);
        return nullptr;
    }
    const std::vector<std::int16_t> resampled = Resample(pcm, channels, rate, storable);
    CMemoryStream raw;
    // The count Write returns must equal bytes; a short write means no payload is fabricated.
    const bool held = static_cast<std::uint64_t>(raw.Write(resampled.data(), static_cast<long>(bytes))) == bytes;
    raw.Seek(0, CStream::Begin);
    Media::CWavSound wav;
    CWavMediaSoundData* payload = held ? sounds.Fabricate<CWavMediaSoundData>() : nullptr;
    // The stream is read from its start as 16-bit PCM at the storable rate, with the source's
    // channel count.
    if (payload == nullptr || !wav.LoadFromRawStream(&raw, storable, 16, sound.IsStereo())) {
        messages.SendWarning("An MP3 sound at %u Hz could not be converted and was left out.", rate);
        return nullptr;
    }
    payload->SetSound(wav);
    messages.SendWarning("An MP3 sound at %u Hz, a rate documents cannot hold, was stored as uncompressed sound at %u Hz.",
                         rate, storable);
    return sounds.Adopt(payload);
}

} // namespace Fla
