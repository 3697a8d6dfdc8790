#pragma once

#include "LowCoreBase/base/AtomicFile.h"
#include "media/codecs/Sound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace progress {
class progress;
}
namespace vexa::tree {
class sound;
}

// The native files of the Sounds group: uncompressed and ADPCM sound as WAV, MP3 as the
// bare sequence of its frames, Nellymoser as the stored data. Event sounds have one
// data block, streaming sounds one per SoundStreamBlock. Each writer answers whether
// it produced something and, when not, says why in `why`.
namespace vexa::extractor {

// The rates of the two-bit rate field of a sound's format.
inline constexpr const auto& sound_rates = Media::kSwfSoundRates;

// Writes `path` plus the extension the sound's format calls for, as a subtask of two
// steps of `parent`.
bool extract_sound(tree::sound& sound, progress::progress& parent, const OutputPath& path, std::string& why);
// The bytes of the file and its extension (with the dot).
bool extract_sound(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out,
                   std::string& extension, std::string& why);

// Uncompressed samples under a WAVE header, copied as they are.
bool make_wave(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why);
// ADPCM decoded to 16-bit PCM, block by block, under a WAVE header.
bool make_adpcm(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why);
// The MPEG audio frames of every block, without the sample-count and seek fields the
// movie puts before them.
bool make_mp3(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why);
// The blocks as they are stored.
bool save_dat(tree::sound& sound, progress::progress& parent, std::vector<std::uint8_t>& out, std::string& why);

namespace details {

// The 44-byte header of a PCM WAVE file whose samples take `size` bytes.
void write_wave_header(std::vector<std::uint8_t>& out, std::uint32_t size, std::uint32_t rate, bool stereo,
                       bool sixteen_bit);

} // namespace details

} // namespace vexa::extractor
