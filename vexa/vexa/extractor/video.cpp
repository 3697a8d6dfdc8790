/*
 * Rebuilds an FLV file from a movie's embedded video stream and can hand that FLV to a recoder for
 * another container. Each frame's payload gets an FLV video tag. Its frame type is read from the
 * codec's own header bits, and its timestamp comes from the frame's distance along its timeline at
 * the movie frame rate. For VP6 it also carries a crop byte, worked out once from the first key
 * frame. Recoding first writes the bytes to an exclusive temporary file, passes file URLs of input
 * and output to the recoder, and removes the temporary file when it goes out of scope.
 */
#include "extractor/video.h"

#include "extractor/details/write.h"
#include "progress/progress.h"
#include "tree/swf.h"
#include "tree/timeline.h"
#include "tree/video.h"

#include "core/SWFStream.h"
#include "LowCore/media/Video.h"
#include "movie/SWF.h"

#include "FfmpegRetort.h"
#include "RetortUrl.h"

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace vexa::extractor {

namespace {

enum codec_ids : std::uint8_t { sorenson = 2, screen = 3, vp6 = 4, vp6_alpha = 5, screen2 = 6 };
enum frame_types : std::uint8_t { key_frame = 1, inter_frame = 2, disposable_frame = 3 };

// The FLV file header (video only) and the size of the tag before the first.
constexpr std::uint8_t flv_header[13] = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
// The largest tag body FLV's 24-bit size describes.
constexpr std::size_t max_tag_data = 0xFFFFFF;

// Any missing link in the tag's data chain gives an empty span, which the frame-type readers treat
// as a key frame and which writes a tag with no payload.
std::span<const std::uint8_t> data_of(const CVideoFrameTag* tag)
{
    if (!tag || !tag->m_VideoData || !tag->m_VideoData->m_Data)
        return {};
    const CSWFStream& data = *tag->m_VideoData->m_Data;
    return {data.GetData(), static_cast<std::size_t>(data.GetSize())};
}

// Big-endian: the top byte, then the low 24 bits through write_u24.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    write_u24(out, v);
}

// Bits most significant first; false once the data runs out.
class bit_reader {
public:
    explicit bit_reader(std::span<const std::uint8_t> data) : m_data(data) {}

    // Reads count bits into value, first bit highest; on running out it returns false, with the
    // bits read so far left in value and the position stopped at the end.
    bool read(int count, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            if (m_position >= m_data.size() * 8)
                return false;
            // Bit i of the stream is bit 7 - (i mod 8) of byte i / 8; for example, bit 10 is bit 5
            // of byte 1.
            value = value << 1 | ((m_data[m_position >> 3] >> (7 - (m_position & 7))) & 1);
        }
        return true;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};

// The picture type of a Sorenson H.263 picture header.
std::uint8_t sorenson_type(std::span<const std::uint8_t> data)
{
    bit_reader bits(data);
    std::uint32_t start = 0, skip = 0, size = 0, type = 0;
    // The first 17 bits must equal 1, the 13 bits after them are skipped and the next 3 give a
    // size code; short or mismatched data counts as a key frame.
    if (!bits.read(17, start) || start != 1 || !bits.read(5 + 8, skip) || !bits.read(3, size))
        return key_frame;
    // Size codes 0 and 1 are followed by 16 or 32 more bits that are skipped before the 2-bit
    // picture type; other codes go straight to it.
    if ((size == 0 && !bits.read(16, skip)) || (size == 1 && !bits.read(32, skip)) || !bits.read(2, type))
        return key_frame;
    // Types 0 and 3 both count as key frames.
    switch (type) {
    case 1: return inter_frame;
    case 2: return disposable_frame;
    default: return key_frame;
    }
}

// Screen video: a frame that carries every block is a key frame; an empty block
// keeps the picture of the frame before.
std::uint8_t screen_type(std::span<const std::uint8_t> data, bool second_version)
{
    bit_reader bits(data);
    std::uint32_t block_width = 0, width = 0, block_height = 0, height = 0;
    // The 32 header bits fill the first 4 bytes, so block data starts at byte 4.
    if (!bits.read(4, block_width) || !bits.read(12, width) || !bits.read(4, block_height) || !bits.read(12, height))
        return key_frame;
    std::size_t at = 4;
    if (second_version) {
        // Reserved bits, then whether an image or palette follows; a palette's layout
        // is left unread.
        if (data.size() <= at || (data[at] & 1) != 0)
            return key_frame;
        // Steps over that one flags byte so block sizes are read after it.
        ++at;
    }
    // Blocks are (n + 1) * 16 pixels on a side and the grid rounds up: width 100 with a block
    // field of 3 gives 64-pixel blocks and (100 + 63) / 64 = 2 columns.
    const std::uint32_t columns = (width + (block_width + 1) * 16 - 1) / ((block_width + 1) * 16);
    const std::uint32_t rows = (height + (block_height + 1) * 16 - 1) / ((block_height + 1) * 16);
    bool every = true;
    // The block count is taken in 64 bits so columns * rows cannot wrap.
    for (std::uint64_t block = 0; block < std::uint64_t{columns} * rows; ++block) {
        // Running out of data before every block's size is read counts as a key frame, even after
        // an empty block was seen.
        if (at + 2 > data.size())
            return key_frame;
        // Each block starts with a big-endian 16-bit byte size; 0 marks an empty block, and the
        // position skips the size field plus that many bytes.
        const std::size_t size = std::size_t{data[at]} << 8 | data[at + 1];
        every = every && size > 0;
        at += 2 + size;
    }
    return every ? key_frame : inter_frame;
}

// The frame mode bit of a VP6 frame; the alpha kind starts with the 24-bit offset of
// its alpha data.
std::uint8_t vp6_type(std::span<const std::uint8_t> data, bool alpha)
{
    // Only the top bit of the first header byte is looked at, so VP6 frames are never reported as
    // disposable; empty data counts as a key frame.
    const std::size_t at = alpha ? 3 : 0;
    if (data.size() <= at)
        return key_frame;
    return (data[at] & 0x80) ? inter_frame : key_frame;
}

// The crop of a VP6 key frame: how far its macroblock grid exceeds the declared size,
// horizontally in the high nibble. 0 when the header does not tell.
std::uint8_t vp6_adjustment(std::span<const std::uint8_t> data, bool alpha, std::uint32_t width,
                            std::uint32_t height)
{
    std::size_t at = alpha ? 3 : 0;
    // Inter frames and headers shorter than two bytes give no crop.
    if (data.size() < at + 2 || (data[at] & 0x80) != 0)
        return 0;
    const bool separated = (data[at] & 1) != 0;
    const int profile = (data[at + 1] >> 1) & 3;
    at += 2;
    // When the low bit of the first byte is set or the profile bits are 0, two more bytes lie
    // before the grid size bytes.
    if (separated || profile == 0)
        at += 2;
    if (data.size() < at + 2)
        return 0;
    // The byte at at + 1 counts columns and the byte at at counts rows, 16 pixels each: 7 columns
    // over width 100 give 12 and 4 rows over height 60 give 4, packed as 0xC4.
    const std::int64_t horizontal = std::int64_t{data[at + 1]} * 16 - width;
    const std::int64_t vertical = std::int64_t{data[at]} * 16 - height;
    // A difference outside 0 to 15 cannot fit a nibble, so 0 is returned.
    if (horizontal < 0 || horizontal > 15 || vertical < 0 || vertical > 15)
        return 0;
    return static_cast<std::uint8_t>(horizontal << 4 | vertical);
}

double frame_rate_of(const tree::video& video)
{
    const double rate = video.get_swf().get_header().m_FrameRate.ToDouble();
    // A non-finite or non-positive rate falls back to default_frame_rate, so the millisecond step
    // per frame stays finite.
    return std::isfinite(rate) && rate > 0 ? rate : default_frame_rate;
}

// A file of the system's temporary folder, made exclusively, that is removed when this
// object goes.
class temporary_flv {
public:
    temporary_flv()
    {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        // When the temporary folder cannot be found, /tmp is used; mkstemps replaces the XXXXXX in
        // place and keeps the 4-character .flv suffix.
        std::string name = ((ec ? std::filesystem::path("/tmp") : folder) / "quenby-video-XXXXXX.flv").string();
        const int fd = ::mkstemps(name.data(), 4);
        // On failure the object holds no descriptor and an empty path: write then returns false
        // and the destructor removes nothing.
        if (fd < 0)
            return;
        m_fd = fd;
        m_path = name;
    }
    ~temporary_flv()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // The file is unlinked even after write closed it, so it exists only as long as this
        // object.
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    temporary_flv(const temporary_flv&) = delete;
    temporary_flv& operator=(const temporary_flv&) = delete;

    const std::string& path() const { return m_path; }

    // Writes all bytes, looping over partial writes, then closes the descriptor so the finished
    // file can be opened by path. A second call returns false. A failed write leaves the
    // descriptor for the destructor to close.
    bool write(const std::vector<std::uint8_t>& bytes)
    {
        if (m_fd < 0)
            return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace

void write_u24(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Any other codec id marks every frame as a key frame.
std::uint8_t frame_type_of(std::uint8_t codec, std::span<const std::uint8_t> data)
{
    switch (codec) {
    case sorenson: return sorenson_type(data);
    case screen: return screen_type(data, false);
    case screen2: return screen_type(data, true);
    case vp6: return vp6_type(data, false);
    case vp6_alpha: return vp6_type(data, true);
    default: return key_frame;
    }
}

flv_codec codec_of(tree::video& video)
{
    flv_codec codec;
    // Without a DefineVideoStream tag, the default id 2 (sorenson in the enum above) is returned
    // with no crop.
    const auto* define = dynamic_cast<const CDefineVideoStreamTag*>(video.get_tag());
    if (!define)
        return codec;
    // Only the low 4 bits are kept, the width of the codec field in the tag byte.
    codec.id = define->m_CodecID & 15;
    if (codec.id != vp6 && codec.id != vp6_alpha)
        return codec;
    const bool alpha = codec.id == vp6_alpha;
    // Frames are scanned in order and only the first key frame sets the crop; a stream with no key
    // frame keeps 0.
    for (const auto& [where, tag] : video.get_frames()) {
        const std::span<const std::uint8_t> data = data_of(tag);
        if (vp6_type(data, alpha) == key_frame) {
            codec.adjustment = vp6_adjustment(data, alpha, define->m_Width, define->m_Height);
            break;
        }
    }
    return codec;
}

bool write_videoframe(std::vector<std::uint8_t>& out, const flv_codec& codec, std::span<const std::uint8_t> data,
                      std::uint32_t timestamp)
{
    const bool vp6_kind = codec.id == vp6 || codec.id == vp6_alpha;
    // The body holds one byte of frame type and codec, the crop byte for VP6 kinds, then the
    // payload.
    const std::size_t size = 1 + (vp6_kind ? 1 : 0) + data.size();
    // Checked before anything is appended, so a rejected frame leaves out unchanged; a
    // 0xFFFFFE-byte VP6 payload gives 0x1000000 and fails.
    if (size > max_tag_data)
        return false;
    // 9 marks a video tag; after the 24-bit body size come the low 24 bits of the timestamp, its
    // high 8 bits and a 24-bit stream id of 0.
    out.push_back(9);
    write_u24(out, static_cast<std::uint32_t>(size));
    write_u24(out, timestamp);
    out.push_back(static_cast<std::uint8_t>(timestamp >> 24));
    write_u24(out, 0);
    // Frame type goes in the high nibble and the codec id in the low one.
    out.push_back(static_cast<std::uint8_t>(frame_type_of(codec.id, data) << 4 | (codec.id & 15)));
    if (vp6_kind)
        out.push_back(codec.adjustment);
    out.insert(out.end(), data.begin(), data.end());
    // The trailing size covers the 11-byte tag header plus the body.
    put_u32(out, static_cast<std::uint32_t>(size + 11));
    return true;
}

bool extract_flv(tree::video& video, std::vector<std::uint8_t>& out, std::string& why)
{
    const auto& frames = video.get_frames();
    // A stream whose frames the movie never shows (one that a script fills from a
    // file, say) has no picture to write.
    if (frames.empty()) {
        why = "the video has no frames";
        return false;
    }
    // Replaces anything already in out with the file header.
    out.assign(std::begin(flv_header), std::end(flv_header));
    const flv_codec codec = codec_of(video);
    const double milliseconds = 1000.0 / frame_rate_of(video);
    const tree::frame* previous = nullptr;
    std::uint64_t distance = 0;
    for (const auto& [where, tag] : frames) {
        // A later frame of the same timeline advances by its frame-number gap, and a frame of
        // another timeline or with a lower number advances by 1. At 12 fps, frames 1, 3 and 3 of
        // one timeline get distances 0, 2 and 2 and stamps 0, 166 and 166.
        if (previous) {
            const bool same = &where->get_timeline() == &previous->get_timeline()
                              && where->get_number() >= previous->get_number();
            distance += same ? where->get_number() - previous->get_number() : 1;
        }
        previous = where;
        const double stamp = std::floor(milliseconds * static_cast<double>(distance));
        // Stamps beyond 32 bits are clamped to the largest value instead of wrapping.
        const std::uint32_t timestamp = stamp >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(stamp);
        // On failure out keeps the tags written so far.
        if (!write_videoframe(out, codec, data_of(tag), timestamp)) {
            why = "a frame is larger than an FLV tag holds";
            return false;
        }
    }
    return true;
}

bool extract_flv(tree::video& video, progress::progress& parent, const std::filesystem::path& path, std::string& why)
{
    // Builds the bytes in memory, steps once, then writes path plus .flv; a failure while building
    // keeps the reason extract_flv gave.
    progress::progress task(parent, 2);
    std::vector<std::uint8_t> bytes;
    if (!extract_flv(video, bytes, why))
        return false;
    task.step();
    std::filesystem::path file = path;
    file += ".flv";
    if (!details::write_bytes(bytes, file)) {
        why = details::write_failure();
        return false;
    }
    return true;
}

bool extract_video(tree::video& video, progress::progress& parent, const std::filesystem::path& path,
                   const char* format, const char* extension, std::string& why)
{
    progress::progress task(parent, 3);
    std::vector<std::uint8_t> bytes;
    if (!extract_flv(video, bytes, why))
        return false;
    task.step();
    // The temporary file must be fully written and closed before the recoder reads it by URL; it
    // is removed when flv goes out of scope, after recoding.
    temporary_flv flv;
    if (!flv.write(bytes)) {
        why = "the temporary FLV file cannot be written";
        return false;
    }
    task.step();
    std::filesystem::path file = path;
    file += extension;
    const std::string input = FileUrlFromPath(flv.path());
    const std::string output = FileUrlFromPath(file);
    // An output path that yields no URL fails without calling the recoder.
    if (output.empty() || !recodeFlv__ffmpeg_retort(input.c_str(), output.c_str(), format)) {
        why = "the video cannot be recoded";
        return false;
    }
    return true;
}

} // namespace vexa::extractor
