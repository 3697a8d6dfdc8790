/*
 * Turns the movie's sound data into sound items of the document. CSoundMigrator handles defined
 * sounds and caches each result by character id in the conversion's sound pool.
 * CStreamSoundMigrator handles gathered stream blocks and keeps no cache. Both go through
 * MakeSound, which picks a path by format: raw and ADPCM samples become WAV payloads, and MP3
 * frames go through AdoptMp3Sound. MakeSound then names the item and may file it in a library
 * folder, and on failure it hands back a reason that the caller puts into a warning.
 */
#include "flaer/migrators/SoundMigrator.h"

#include "flaer/context/Conversion.h"
#include "flaer/log/Reason.h"
#include "flaer/migrators/Records.h"
#include "flaer/model/RavuRizaSwf.h"

#include "LowCore/media/Sounds.h"
#include "LowCoreBase/base/Interface.h"

#include "fla/document/Fla.h"
#include "fla/media/Mp3MediaSoundData.h"
#include "fla/media/WavMediaSoundData.h"

#include "media/codecs/AdpcmDecoder.h"
#include "media/codecs/Mp3Sound.h"
#include "media/codecs/WavSound.h"

namespace Tavro {

namespace {

enum SoundFormat : std::uint8_t { kRawNative = 0, kAdpcm = 1, kMp3 = 2, kRawLittleEndian = 3 };

std::uint32_t RateOf(const CSoundParametersItem& format)
{
    // The mask keeps the index within 0..3 for any rate value.
    return Media::kSwfSoundRates[format.m_Rate & 3];
}

// Why a format has no form in a document.
std::string Unsupported(std::uint8_t format)
{
    return "its " + SoundFormatName(format) + " sound has no form in a document";
}

struct SoundNames {
    const char* wav;
    const char* adpcm;
    const char* mp3;
};

// The item of sound data in `format`, named by the kind of payload; null with the
// reason in `why` (empty when the MP3 conversion has said why itself).
Fla::CMediaSound* MakeSound(CConversion& conversion, const CSoundParametersItem& format, const SoundBlocks& blocks,
                            std::size_t mp3Prefix, const SoundNames& names, const std::string& suffix, std::string& why)
{
    Fla::CSoundFactory& sounds = conversion.GetDocument()->m_Sounds;
    Fla::CMediaSound* media = nullptr;
    const char* name = nullptr;
    switch (format.m_Format) {
    case kRawNative:
    case kRawLittleEndian:
    case kAdpcm:
    {
        const bool adpcm = format.m_Format == kAdpcm;
        // Both decoders return null on failure, and that failure is reported as a size problem.
        const std::unique_ptr<Media::CWavSound> wav = adpcm ? DistillAdpcm(format, blocks) : DistillWav(format, blocks);
        auto* payload = wav ? sounds.Fabricate<Fla::CWavMediaSoundData>() : nullptr;
        if (!payload) {
            why = adpcm ? "its ADPCM data decodes to more than a sound may hold" : "it is larger than a sound may be";
            return nullptr;
        }
        payload->SetSound(*wav);
        media = sounds.Adopt(payload);
        name = adpcm ? names.adpcm : names.wav;
        break;
    }
    case kMp3:
    {
        const std::unique_ptr<Media::CMp3Sound> mp3 = DistillMp3(blocks, mp3Prefix);
        if (!mp3) {
            why = "it is larger than a sound may be";
            return nullptr;
        }
        // A null result here leaves `why` empty, since the MP3 adoption reports its own reason
        // through the interface.
        media = Fla::AdoptMp3Sound(sounds, *mp3, *conversion.GetInterface());
        name = names.mp3;
        break;
    }
    default: why = Unsupported(format.m_Format); return nullptr;
    }
    if (!media)
        return nullptr;
    media->m_Name = name + suffix;
    const CSoundTuning& options = conversion.GetTuning().sound;
    if (options.createFolderForSoundInLib)
        if (Fla::CFolder* home = conversion.m_FolderPool.Hire({options.GetLibFolder()}))
            media->m_Entry.m_Parent = &home->m_Entry;
    return media;
}

std::span<const std::uint8_t> BytesOf(const CSoundDataItem* item)
{
    // A missing item or missing data gives an empty span, which still counts as a block, so the
    // number of blocks matches the number of items. The span points into the item's stream and is
    // valid only while the item lives.
    if (!item || !item->m_Data || !item->m_Data->m_Data)
        return {};
    const CSWFStream& data = *item->m_Data->m_Data;
    return {data.GetData(), static_cast<std::size_t>(data.GetSize())};
}

} // namespace

bool DocumentHoldsSoundFormat(std::uint8_t format)
{
    // These are the four formats that MakeSound decodes.
    return format == kRawNative || format == kRawLittleEndian || format == kAdpcm || format == kMp3;
}

SoundBlocks BlocksOf(const std::vector<const CSoundDataItem*>& items)
{
    SoundBlocks blocks;
    for (const CSoundDataItem* item : items)
        blocks.push_back(BytesOf(item));
    return blocks;
}

std::unique_ptr<Media::CWavSound> DistillWav(const CSoundParametersItem& format, const SoundBlocks& blocks)
{
    // Bytes per sample frame. For example, 16-bit stereo gives 4 and 8-bit mono gives 1.
    const std::uint64_t align = (format.m_Size ? 2 : 1) * (format.m_Type ? 2 : 1);
    std::uint64_t total = 0;
    for (std::span<const std::uint8_t> block : blocks)
        total += block.size();
    // Trailing bytes of a partial frame are dropped. For example, blocks of 5 and 6 bytes of
    // 16-bit stereo total 11 and keep 8: the first block writes 5 and the second writes the
    // remaining 3.
    const std::uint64_t size = total / align * align;
    // The size limit is checked before anything is written, so an oversized sound fails without
    // allocating.
    if (size > static_cast<std::uint64_t>(CMemoryStream::kMaxSize))
        return nullptr;
    CMemoryStream pcm;
    for (std::span<const std::uint8_t> block : blocks) {
        const std::uint64_t room = size - static_cast<std::uint64_t>(pcm.GetSize());
        const long part = static_cast<long>(std::min<std::uint64_t>(room, block.size()));
        if (pcm.Write(block.data(), part) != part)
            return nullptr;
    }
    pcm.Seek(0, CStream::Begin);
    auto wav = std::make_unique<Media::CWavSound>();
    if (!wav->LoadFromRawStream(&pcm, RateOf(format), format.m_Size ? 16 : 8, format.m_Type != 0))
        return nullptr;
    return wav;
}

std::unique_ptr<Media::CWavSound> DistillAdpcm(const CSoundParametersItem& format, const SoundBlocks& blocks)
{
    return Media::CAdpcmDecoder::Decode(blocks, RateOf(format), format.m_Type != 0);
}

std::unique_ptr<Media::CMp3Sound> DistillMp3(const SoundBlocks& blocks, std::size_t prefix)
{
    auto mp3 = std::make_unique<Media::CMp3Sound>();
    if (!mp3->LoadFromBlocks(blocks, prefix))
        return nullptr;
    return mp3;
}

Fla::CMediaSound* CSoundMigrator::Migrate(const CDefineSoundTag* tag)
{
    CConversion& conversion = *m_Conversion;
    if (!conversion.GetTuning().sound.soundsEnabled || !tag)
        return nullptr;
    const std::uint16_t id = tag->m_CharacterID;
    // A failed id is cached too, as null, at the end of this method, so a later use neither
    // decodes it again nor warns again.
    if (conversion.m_SoundPool.Contains(id))
        return conversion.m_SoundPool.Find(id);
    const CAudioDataItem* audio = tag->m_AudioData.get();
    Fla::CMediaSound* media = nullptr;
    // This reason stays only when the tag lacks audio or parameters; once MakeSound runs, it
    // supplies its own reason or none.
    std::string why = "it holds no sound";
    if (audio && audio->m_SoundParameters) {
        why.clear();
        media = MakeSound(conversion, *audio->m_SoundParameters, BlocksOf({audio->m_SoundData.get()}),
                          Media::CMp3Sound::kEventPrefix, {"Wav sound ", "Adpcm sound ", "MP3 sound "},
                          std::to_string(id), why);
    }
    if (!media && !why.empty())
        conversion.GetInterface()->SendWarning("Sound #%u is left out: %s.", static_cast<unsigned>(id), Reason(why).c_str());
    // The library entry carries the id's asset details when the model has that id, and the call
    // still runs with null otherwise.
    if (media)
        DistillAsset(media->m_Entry, conversion.GetModel() ? conversion.GetModel()->m_Library->FindByID(id) : nullptr);
    conversion.m_SoundPool.Add(id, media);
    return media;
}

Fla::CMediaSound* CStreamSoundMigrator::Migrate(const SoundBlocks& blocks, const CSoundParametersItem* format,
                                                const CPlayBackParametersItem*)
{
    CConversion& conversion = *m_Conversion;
    if (!format)
        return nullptr;
    std::string why;
    // The empty suffix means that stream sounds are not numbered.
    Fla::CMediaSound* media = MakeSound(conversion, *format, blocks, Media::CMp3Sound::kStreamBlockPrefix,
                                        {"Wav stream sound", "Adpcm stream sound", "Mp3 stream sound "}, "", why);
    if (!media && !why.empty())
        conversion.GetInterface()->SendWarning("A stream sound is left out: %s.", Reason(why).c_str());
    return media;
}

} // namespace Tavro
