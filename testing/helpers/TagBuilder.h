#pragma once

#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

// Tag bodies written byte by byte, as the file format lays them out, for fixtures
// that show one rule of a reader, a writer or a conversion.
namespace movie_builder {

using testing_support::Bytes;
using testing_support::TagRecord;

// Bit fields most significant bit first, then whole bytes.
class BitWriter {
public:
    BitWriter& bits(std::uint32_t value, int count);
    BitWriter& u8(std::uint8_t v);
    BitWriter& u16(std::uint16_t v);
    BitWriter& u32(std::uint32_t v);
    BitWriter& bytes(const Bytes& b);
    BitWriter& str(const std::string& s, bool zero = true);
    // RECT and an identity MATRIX.
    BitWriter& rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax);
    BitWriter& identity();
    Bytes done();

private:
    void flush();
    Bytes m_out;
    std::uint32_t m_acc = 0;
    int m_used = 0;
};

Bytes zlib(const Bytes& raw);
// zlib data of `raw` in stored blocks with the two bytes in its middle flipped: it
// inflates in full, and only the checksum at its end tells.
Bytes zlib_failing_check(const Bytes& raw);
// zlib data of `raw` without the 4-byte check at its end: every byte inflates.
Bytes zlib_without_check(const Bytes& raw);
// zlib data of `raw` flushed to a byte's edge before its empty last block (two bytes),
// with its last `cut` bytes left off: 5, the check and the last block's end; 6, the
// whole last block with it. Every byte inflates, and the data never ends.
Bytes zlib_without_end(const Bytes& raw, std::size_t cut);
// The parts one after the other.
Bytes join(const std::vector<Bytes>& parts);
// `size` bytes that change from each to the next.
Bytes ramp(std::size_t size);

TagRecord show_frame();
TagRecord end_tag();
// DefineShape3 with one clipped-bitmap fill naming `bitmap` (0 for a solid fill).
TagRecord shape3(std::uint16_t id, std::uint16_t bitmap = 0);
// DefineShape4 with one line style filled with `bitmap`.
TagRecord shape4_line_bitmap(std::uint16_t id, std::uint16_t bitmap);
// DefineBitsLossless (version 1) or DefineBitsLossless2 (2) of raw pixel data.
TagRecord lossless(int version, std::uint16_t id, int format, std::uint16_t width, std::uint16_t height,
                   const Bytes& raw, int colorTableByte = -1);
TagRecord jpeg2(std::uint16_t id, const Bytes& data);
TagRecord jpeg3(std::uint16_t id, const Bytes& jpeg, const Bytes& alphaRaw);
TagRecord define_bits(std::uint16_t id, const Bytes& data);
TagRecord jpeg_tables(const Bytes& data);
TagRecord place(std::uint16_t id, std::uint16_t depth);
// PlaceObject2 with a character (`id` > 0) or as a move of the depth.
TagRecord place2(std::uint16_t depth, std::uint16_t id = 0, const std::string& name = {});
TagRecord place3_blend(std::uint16_t depth, std::uint8_t blend);
TagRecord remove2(std::uint16_t depth);
TagRecord label(const std::string& name);
TagRecord define_sprite(std::uint16_t id, const std::vector<TagRecord>& tags);
TagRecord stream_head2();
TagRecord stream_block(const Bytes& data = {1, 2, 3, 4});
TagRecord define_sound(std::uint16_t id);
// The format of a sound: 4-bit kind, 2-bit rate index, 16-bit and stereo flags.
struct SoundFormat {
    int kind = 3;
    int rate = 2;
    bool sixteen = true;
    bool stereo = false;
};
TagRecord define_sound(std::uint16_t id, const SoundFormat& format, std::uint32_t samples, const Bytes& data);
TagRecord stream_head2(const SoundFormat& format, std::uint16_t samplesPerBlock);
TagRecord define_video(std::uint16_t id, std::uint16_t frames, std::uint16_t width, std::uint16_t height,
                       std::uint8_t codec);
TagRecord video_frame(std::uint16_t stream, std::uint16_t number, const Bytes& data);
// A VideoFrame and a ShowFrame for each packet of stream `stream`, numbered from 0.
std::vector<TagRecord> video_frames(std::uint16_t stream, const std::vector<Bytes>& packets);
// A Sorenson H.263 picture header of a 128 x 96 picture: `type` 0 intra, 1 inter,
// 2 disposable inter.
Bytes h263(int type);
TagRecord start_sound(std::uint16_t id);
TagRecord background(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// DefineFont2 with one glyph per code (wide codes); an empty name is left out.
TagRecord font2(std::uint16_t id, const std::string& name, const std::vector<std::uint16_t>& codes,
                bool bold = false, bool italic = false);
// DefineFont (glyph outlines only) with `glyphs` empty glyphs.
TagRecord font1(std::uint16_t id, int glyphs);
// DefineFontInfo with 8-bit codes.
TagRecord font_info(std::uint16_t id, const std::string& name, const std::vector<std::uint8_t>& codes);

// One run of a static text: an optional font change and colour, a Y offset, glyph
// indexes.
struct TextRun {
    int font = -1;              // -1 keeps the current font
    std::uint16_t height = 240;
    int y = -1;                 // -1 leaves the offset out
    std::int32_t color = -1;    // 0xRRGGBB, -1 for none
    std::vector<std::uint32_t> glyphs;
};
TagRecord define_text(std::uint16_t id, const std::vector<TextRun>& runs, bool rgba = false);
// DefineEditText; `font` 0 for none; `color` -1 for none.
TagRecord edit_text(std::uint16_t id, const std::string& text, bool html = false, std::uint16_t font = 0,
                    std::uint16_t height = 0, std::int32_t color = -1, const std::string& variable = "v");

// A movie of `version` from the records.
Bytes movie(const std::vector<TagRecord>& tags, std::uint8_t version = 8);
// The same with its frame rate, in 1/256 frames per second.
Bytes movie_at(std::uint16_t rate, const std::vector<TagRecord>& tags);

} // namespace movie_builder
