/*
 * Builds SWF tag bodies and whole movies bit by bit for fixtures. BitWriter gathers bit fields in
 * m_acc and pads to a byte edge before any whole-byte write, so calls can mix bits and bytes
 * freely. Each tag builder fills a BitWriter and wraps done() in a TagRecord with its tag code.
 * movie and movie_at hand those records to MakeMovie. The zlib helpers give intact, check-damaged,
 * check-less or unterminated compressed data.
 */
#include "testing/helpers/TagBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace movie_builder {

BitWriter& BitWriter::bits(std::uint32_t value, int count)
{
    // Bits go from bit count-1 down to bit 0, so bits(5, 3) appends 1, 0, 1; every eighth bit
    // pushes a byte and clears the accumulator.
    for (int i = count - 1; i >= 0; --i) {
        m_acc = (m_acc << 1) | ((value >> i) & 1);
        if (++m_used == 8) {
            m_out.push_back(static_cast<std::uint8_t>(m_acc));
            m_acc = 0;
            m_used = 0;
        }
    }
    return *this;
}

void BitWriter::flush()
{
    // After 3 bits, 5 zero bits complete the byte; when aligned, nothing is added.
    if (m_used > 0)
        bits(0, 8 - m_used);
}

BitWriter& BitWriter::u8(std::uint8_t v)
{
    flush();
    m_out.push_back(v);
    return *this;
}

// Low byte first: 0x1234 writes 34 12, and u32 writes its low half first.
BitWriter& BitWriter::u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
BitWriter& BitWriter::u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }

BitWriter& BitWriter::bytes(const Bytes& b)
{
    flush();
    m_out.insert(m_out.end(), b.begin(), b.end());
    return *this;
}

BitWriter& BitWriter::str(const std::string& s, bool zero)
{
    flush();
    m_out.insert(m_out.end(), s.begin(), s.end());
    if (zero)
        m_out.push_back(0);
    return *this;
}

BitWriter& BitWriter::rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax)
{
    flush();
    // All four fields are 16 bits wide: 5 + 64 = 69 bits, padded to 9 bytes. Masking keeps a
    // negative value's two's-complement low bits.
    bits(16, 5);
    for (std::int32_t v : {xmin, xmax, ymin, ymax})
        bits(static_cast<std::uint32_t>(v) & 0xFFFF, 16);
    flush();
    return *this;
}

BitWriter& BitWriter::identity()
{
    flush();
    // Seven zero bits: no scale, no rotate, translate width 0; the flush makes one zero byte.
    bits(0, 7);
    flush();
    return *this;
}

Bytes BitWriter::done()
{
    flush();
    return m_out;
}

Bytes zlib(const Bytes& raw)
{
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), raw.size(), 9) != Z_OK)
        throw std::runtime_error("zlib");
    out.resize(size);
    return out;
}

Bytes zlib_failing_check(const Bytes& raw)
{
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    // Z_NO_COMPRESSION keeps stored blocks; with a size of 20, the bytes at 9 and 10 are inverted.
    if (compress2(out.data(), &size, raw.data(), raw.size(), Z_NO_COMPRESSION) != Z_OK || size < 2)
        throw std::runtime_error("zlib");
    out.resize(size);
    out[size / 2 - 1] ^= 0xFF;
    out[size / 2] ^= 0xFF;
    return out;
}

Bytes zlib_without_check(const Bytes& raw)
{
    Bytes out = zlib(raw);
    // The last 4 bytes are the Adler-32 check.
    out.resize(out.size() - 4);
    return out;
}

Bytes zlib_without_end(const Bytes& raw, std::size_t cut)
{
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        throw std::runtime_error("zlib");
    Bytes out(deflateBound(&z, raw.size()) + 16);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The sync flush takes all input and aligns the output to a byte, so Z_FINISH adds only the
    // empty last block and the check; whole is false if either step falls short.
    const bool whole = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0 && deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    // The last block holds nothing: its three header bits and its end code.
    if (!whole || cut < 5 || cut > 6 || out.size() < 12 || out[out.size() - 6] != 0x03 || out[out.size() - 5] != 0)
        throw std::runtime_error("zlib");
    // From 30 bytes, cut 5 leaves 25 ending at the 0x03 byte, and cut 6 leaves 24 ending at the
    // sync flush.
    out.resize(out.size() - cut);
    return out;
}

Bytes join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ramp(std::size_t size)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

TagRecord show_frame() { return {1, {}}; }
TagRecord end_tag() { return {0, {}}; }

TagRecord shape3(std::uint16_t id, std::uint16_t bitmap)
{
    BitWriter w;
    w.u16(id).rect(0, 200, 0, 200);
    w.u8(1);
    if (bitmap)
        w.u8(0x41).u16(bitmap).identity();
    else
        w.u8(0x00).u8(255).u8(0).u8(0).u8(255);
    w.u8(0);                  // no line styles
    w.bits(1, 4).bits(0, 4);  // fill and line index bits
    w.bits(0, 6);             // end record
    // Code 32; done() pads the 14 bits of index widths and end record to two bytes.
    return {32, w.done()};
}

TagRecord shape4_line_bitmap(std::uint16_t id, std::uint16_t bitmap)
{
    BitWriter w;
    // Shape bounds, edge bounds, then a flags byte of 0.
    w.u16(id).rect(0, 200, 0, 200).rect(0, 200, 0, 200).u8(0);
    w.u8(0);   // no fill styles
    w.u8(1);   // one LINESTYLE2 with a fill
    // Width 20, then 16 flag bits whose lone 1 is HasFillFlag, so a fill style takes the colour's
    // place.
    w.u16(20).bits(0, 2).bits(0, 2).bits(1, 1).bits(0, 3).bits(0, 5).bits(0, 1).bits(0, 2);
    w.u8(0x41).u16(bitmap).identity();
    // 0 fill index bits and 1 line index bit, since only a line style exists.
    w.bits(0, 4).bits(1, 4);
    w.bits(0, 6);
    return {83, w.done()};
}

TagRecord lossless(int version, std::uint16_t id, int format, std::uint16_t width, std::uint16_t height,
                   const Bytes& raw, int colorTableByte)
{
    BitWriter w;
    w.u16(id).u8(static_cast<std::uint8_t>(format)).u16(width).u16(height);
    if (format == 3)
        w.u8(static_cast<std::uint8_t>(colorTableByte));
    w.bytes(zlib(raw));
    // Version 2 gives code 36; any other version gives 20.
    return {static_cast<std::uint16_t>(version == 2 ? 36 : 20), w.done()};
}

TagRecord jpeg2(std::uint16_t id, const Bytes& data) { return {21, BitWriter().u16(id).bytes(data).done()}; }

TagRecord jpeg3(std::uint16_t id, const Bytes& jpeg, const Bytes& alphaRaw)
{
    // The 32-bit JPEG length tells where the zlib alpha data starts.
    return {35, BitWriter().u16(id).u32(static_cast<std::uint32_t>(jpeg.size())).bytes(jpeg).bytes(zlib(alphaRaw)).done()};
}

TagRecord define_bits(std::uint16_t id, const Bytes& data) { return {6, BitWriter().u16(id).bytes(data).done()}; }
TagRecord jpeg_tables(const Bytes& data) { return {8, data}; }

TagRecord place(std::uint16_t id, std::uint16_t depth) { return {4, BitWriter().u16(id).u16(depth).identity().done()}; }

TagRecord place2(std::uint16_t depth, std::uint16_t id, const std::string& name)
{
    BitWriter w;
    // 0x20 when a name follows, 0x02 with a character, otherwise 0x01 (move); the fields then
    // follow in flag order.
    w.u8(static_cast<std::uint8_t>((name.empty() ? 0 : 0x20) | (id ? 0x02 : 0x01))).u16(depth);
    if (id)
        w.u16(id);
    if (!name.empty())
        w.str(name);
    return {26, w.done()};
}

TagRecord place3_blend(std::uint16_t depth, std::uint8_t blend)
{
    // The second flag byte's 0x02 announces the blend byte; the first byte's 0x01 is the move
    // flag.
    return {70, BitWriter().u8(0x01).u8(0x02).u16(depth).u8(blend).done()};
}

TagRecord remove2(std::uint16_t depth) { return {28, BitWriter().u16(depth).done()}; }
TagRecord label(const std::string& name) { return {43, BitWriter().str(name).done()}; }

TagRecord define_sprite(std::uint16_t id, const std::vector<TagRecord>& tags)
{
    BitWriter w;
    std::uint16_t frames = 0;
    // The frame count is the number of ShowFrame (code 1) records.
    for (const TagRecord& t : tags)
        frames += t.code == 1;
    w.u16(id).u16(frames);
    for (const TagRecord& t : tags) {
        // 63 in the length field means a 32-bit length follows, so bodies of 63 bytes or more must
        // use the long form.
        if (t.body.size() >= 63 || t.forceLong)
            w.u16(static_cast<std::uint16_t>(t.code << 6 | 63)).u32(static_cast<std::uint32_t>(t.body.size()));
        else
            w.u16(static_cast<std::uint16_t>(t.code << 6 | t.body.size()));
        w.bytes(t.body);
    }
    w.u16(0);
    return {39, w.done()};
}

TagRecord stream_head2() { return {45, BitWriter().u8(0x0E).u8(0x3E).u16(100).done()}; }
TagRecord stream_block(const Bytes& data) { return {19, data}; }

TagRecord define_sound(std::uint16_t id)
{
    // 0x3E is what format_byte gives for kind 3, rate 3, 16-bit, mono; two such samples fill the 4
    // data bytes.
    return {14, BitWriter().u16(id).u8(0x3E).u32(2).bytes({1, 0, 2, 0}).done()};
}

namespace {
std::uint8_t format_byte(const SoundFormat& f)
{
    // Kind 3, rate 2, 16-bit, mono gives 0x30|0x08|0x02 = 0x3A.
    return static_cast<std::uint8_t>(f.kind << 4 | (f.rate & 3) << 2 | (f.sixteen ? 2 : 0) | (f.stereo ? 1 : 0));
}
} // namespace

TagRecord define_sound(std::uint16_t id, const SoundFormat& format, std::uint32_t samples, const Bytes& data)
{
    return {14, BitWriter().u16(id).u8(format_byte(format)).u32(samples).bytes(data).done()};
}

TagRecord stream_head2(const SoundFormat& format, std::uint16_t samplesPerBlock)
{
    BitWriter w;
    // The first byte keeps only the low nibble of the format; kind 2 adds a zero 16-bit field.
    w.u8(static_cast<std::uint8_t>(format_byte(format) & 0x0F)).u8(format_byte(format)).u16(samplesPerBlock);
    if (format.kind == 2)
        w.u16(0);
    return {45, w.done()};
}

TagRecord define_video(std::uint16_t id, std::uint16_t frames, std::uint16_t width, std::uint16_t height,
                       std::uint8_t codec)
{
    return {60, BitWriter().u16(id).u16(frames).u16(width).u16(height).u8(0).u8(codec).done()};
}

TagRecord video_frame(std::uint16_t stream, std::uint16_t number, const Bytes& data)
{
    return {61, BitWriter().u16(stream).u16(number).bytes(data).done()};
}

std::vector<TagRecord> video_frames(std::uint16_t stream, const std::vector<Bytes>& packets)
{
    std::vector<TagRecord> tags;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // n packets give frames 0 to n-1, each followed by a ShowFrame.
        tags.push_back(video_frame(stream, static_cast<std::uint16_t>(i), packets[i]));
        tags.push_back(show_frame());
    }
    return tags;
}

Bytes h263(int type)
{
    // Fields of 17, 5, 8, 3, 2 and 5 bits make exactly 40, so u8(0x55) adds no padding.
    return BitWriter().bits(1, 17).bits(0, 5).bits(3, 8).bits(4, 3).bits(static_cast<std::uint32_t>(type), 2)
        .bits(0, 5).u8(0x55).done();
}

TagRecord start_sound(std::uint16_t id) { return {15, BitWriter().u16(id).u8(0).done()}; }
TagRecord background(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {9, {r, g, b}}; }

TagRecord font2(std::uint16_t id, const std::string& name, const std::vector<std::uint16_t>& codes, bool bold,
                bool italic)
{
    BitWriter w;
    // 0x04 wide codes, 0x02 italic, 0x01 bold; the next zero byte is the language code.
    w.u16(id).u8(static_cast<std::uint8_t>(0x04 | (italic ? 0x02 : 0) | (bold ? 0x01 : 0))).u8(0);
    w.u8(static_cast<std::uint8_t>(name.size())).str(name, false);
    const auto n = static_cast<std::uint16_t>(codes.size());
    w.u16(n);
    // Offsets count from the table's start: n glyph offsets plus the code-table offset take 2n+2
    // bytes. With 3 glyphs, they read 8, 10, 12, and the code table sits at 14.
    const std::uint16_t table = static_cast<std::uint16_t>(2 * n + 2);
    for (std::uint16_t i = 0; i < n; ++i)
        w.u16(static_cast<std::uint16_t>(table + 2 * i));
    w.u16(static_cast<std::uint16_t>(table + 2 * n));
    // Each glyph is an index-width byte (1 fill bit, 0 line bits) and a zero end record.
    for (std::uint16_t i = 0; i < n; ++i)
        w.u8(0x10).u8(0x00);
    for (std::uint16_t c : codes)
        w.u16(c);
    return {48, w.done()};
}

TagRecord font1(std::uint16_t id, int glyphs)
{
    BitWriter w;
    w.u16(id);
    for (int i = 0; i < glyphs; ++i)
        w.u16(static_cast<std::uint16_t>(2 * glyphs + 2 * i));
    for (int i = 0; i < glyphs; ++i)
        w.u8(0x10).u8(0x00);
    return {10, w.done()};
}

TagRecord font_info(std::uint16_t id, const std::string& name, const std::vector<std::uint8_t>& codes)
{
    BitWriter w;
    // Flags 0x08 leave the wide-codes bit clear, so each code is one byte.
    w.u16(id).u8(static_cast<std::uint8_t>(name.size())).str(name, false).u8(0x08);
    w.bytes(Bytes(codes.begin(), codes.end()));
    return {13, w.done()};
}

TagRecord define_text(std::uint16_t id, const std::vector<TextRun>& runs, bool rgba)
{
    BitWriter w;
    // The bounds and matrix come first, then 8 glyph-index bits and 8 advance bits, matching the
    // 8-bit pairs written below.
    w.u16(id).rect(0, 2000, 0, 400).identity().u8(8).u8(8);
    for (const TextRun& r : runs) {
        const bool hasFont = r.font >= 0;
        const bool hasColor = r.color >= 0;
        const bool hasY = r.y >= 0;
        // 0x80 marks a style record; a negative font, colour or Y leaves that field and its flag
        // out.
        w.u8(static_cast<std::uint8_t>(0x80 | (hasFont ? 0x08 : 0) | (hasColor ? 0x04 : 0) | (hasY ? 0x02 : 0)));
        if (hasFont)
            w.u16(static_cast<std::uint16_t>(r.font));
        if (hasColor) {
            w.u8((r.color >> 16) & 0xFF).u8((r.color >> 8) & 0xFF).u8(r.color & 0xFF);
            if (rgba)
                w.u8(255);
        }
        if (hasY)
            w.u16(static_cast<std::uint16_t>(r.y));
        // The height follows the Y offset and is written only with a font change.
        if (hasFont)
            w.u16(r.height);
        w.u8(static_cast<std::uint8_t>(r.glyphs.size()));
        for (std::uint32_t g : r.glyphs)
            w.bits(g, 8).bits(100, 8);
    }
    w.u8(0);
    // A zero byte ends the records; code 33 with rgba, otherwise 11.
    return {static_cast<std::uint16_t>(rgba ? 33 : 11), w.done()};
}

TagRecord edit_text(std::uint16_t id, const std::string& text, bool html, std::uint16_t font, std::uint16_t height,
                    std::int32_t color, const std::string& variable)
{
    BitWriter w;
    w.u16(id).rect(0, 2000, 0, 400);
    // 0x80 has text, 0x04 colour, 0x01 font; the second byte's 0x02 is HTML.
    w.u8(static_cast<std::uint8_t>(0x80 | (color >= 0 ? 0x04 : 0) | (font ? 0x01 : 0)));
    w.u8(static_cast<std::uint8_t>(html ? 0x02 : 0));
    if (font)
        w.u16(font).u16(height);
    if (color >= 0)
        w.u8((color >> 16) & 0xFF).u8((color >> 8) & 0xFF).u8(color & 0xFF).u8(255);
    // The variable name comes before the text, and both are zero-terminated.
    w.str(variable).str(text);
    return {37, w.done()};
}

Bytes movie(const std::vector<TagRecord>& tags, std::uint8_t version)
{
    std::uint16_t frames = 0;
    for (const TagRecord& t : tags)
        frames += t.code == 1;
    return testing_support::MakeMovie(version, tags, frames);
}

Bytes movie_at(std::uint16_t rate, const std::vector<TagRecord>& tags)
{
    Bytes bytes = movie(tags);
    // After the signature, version, length and the one-byte empty rectangle.
    bytes[9] = static_cast<std::uint8_t>(rate & 0xFF);
    // 12 frames per second is 3072 = 0x0C00, stored as 00 0C.
    bytes[10] = static_cast<std::uint8_t>(rate >> 8);
    return bytes;
}

} // namespace movie_builder
