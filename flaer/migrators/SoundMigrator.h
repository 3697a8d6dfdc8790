#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDefineSoundTag;
class CPlayBackParametersItem;
class CSoundDataItem;
class CSoundParametersItem;
class CTag;

namespace Fla {
class CMediaSound;
}

namespace Media {
class CMp3Sound;
class CWavSound;
}

namespace Tavro {

class CConversion;

// Whether a document holds sounds of this movie sound format (uncompressed, ADPCM and
// MP3); others are left out of a conversion.
bool DocumentHoldsSoundFormat(std::uint8_t format);

// The sample bytes of a sound: one block for an event sound, one per SoundStreamBlock
// for a stream sound.
using SoundBlocks = std::vector<std::span<const std::uint8_t>>;
SoundBlocks BlocksOf(const std::vector<const CSoundDataItem*>& items);

// Uncompressed samples (formats 0 and 3, both read little-endian) at the format's
// rate, size and channels; a partial sample at the end is dropped. Null when the
// samples are larger than a sound may be.
std::unique_ptr<Media::CWavSound> DistillWav(const CSoundParametersItem& format, const SoundBlocks& blocks);
// ADPCM decoded to 16-bit PCM block by block, each block with its own header. Null
// when the decoded sound is larger than a sound may be.
std::unique_ptr<Media::CWavSound> DistillAdpcm(const CSoundParametersItem& format, const SoundBlocks& blocks);
// The MPEG audio frames of the blocks, each block's `prefix` passed over. Null when the
// frames are larger than a sound may be.
std::unique_ptr<Media::CMp3Sound> DistillMp3(const SoundBlocks& blocks, std::size_t prefix);

// Makes the sound media item of a DefineSound, once: "Wav sound <id>" (uncompressed),
// "Adpcm sound <id>" (ADPCM, decoded) or "MP3 sound <id>" (the MP3 frames kept). Other
// formats, and sounds that do not decode, are left out with a warning, said once.
class CSoundMigrator {
public:
    explicit CSoundMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    Fla::CMediaSound* Migrate(const CDefineSoundTag* tag);

private:
    CConversion* m_Conversion;
};

// Makes the one sound of a timeline's stream from the data of all its blocks, in the
// format of its stream head. Not pooled: each timeline has its own stream.
class CStreamSoundMigrator {
public:
    explicit CStreamSoundMigrator(CConversion* conversion) : m_Conversion(conversion) {}

    Fla::CMediaSound* Migrate(const SoundBlocks& blocks, const CSoundParametersItem* format,
                              const CPlayBackParametersItem* playback);

private:
    CConversion* m_Conversion;
};

} // namespace Tavro
