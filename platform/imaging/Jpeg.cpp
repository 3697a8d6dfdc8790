/*
 * Wraps libjpeg for decoding and encoding in memory. Both directions install an error handler that
 * throws Error, so library failures unwind through the library calls. The owning objects, State
 * for the decoder and Compressor for the encoder, destroy the library structures in their
 * destructors. Open makes a fresh State, reads the header and takes the Exif block from the saved
 * APP1 markers; MakeBmp needs that open State and decodes row by row into a Bitmap.
 */
#include "platform/imaging/Jpeg.h"

#include "platform/imaging/Error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace imaging {

namespace {

// The library's default error handler ends the process; ours throws, and the
// structures are destroyed by their owners as the exception passes.
[[noreturn]] void ThrowError(j_common_ptr info)
{
    // JMSG_LENGTH_MAX is the buffer size that format_message expects for the text.
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    throw Error(std::string("JPEG: ") + text);
}

// Warnings are not printed. Data that ends early is a failure: the library would go
// on and fill the rest of the picture with grey.
void OnMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        ThrowError(info);
}

// APP1, the segment that carries Exif.
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr char kExifId[] = "Exif\0";   // six bytes with the terminating zero

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};

    State()
    {
        info.err = jpeg_std_error(&error);
        error.error_exit = ThrowError;
        error.emit_message = OnMessage;
        // The error manager has to be in place before creation, which can itself report an error.
        jpeg_create_decompress(&info);
    }
    ~State() { jpeg_destroy_decompress(&info); }
};

JpegDecoder::JpegDecoder() = default;
JpegDecoder::~JpegDecoder() = default;

void JpegDecoder::Close()
{
    m_State.reset();
    m_Exif.Clear();
}

void JpegDecoder::Open(const std::uint8_t* data, std::size_t size)
{
    // Closing first means a failing Open leaves the decoder closed, with no Exif left from earlier
    // data.
    Close();
    if (data == nullptr || size == 0)
        throw Error("JPEG: no data");
    auto state = std::make_unique<State>();
    jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
    // Markers are saved up to 0xFFFF bytes, the most a segment can hold, so a whole Exif block is
    // kept.
    jpeg_save_markers(&state->info, kExifMarker, 0xFFFF);
    jpeg_read_header(&state->info, TRUE);
    if (std::uint64_t(state->info.image_width) * state->info.image_height > kMaxBitmapPixels)
        throw Error("JPEG: the picture is too large");
    for (jpeg_saved_marker_ptr m = state->info.marker_list; m != nullptr; m = m->next) {
        // The segment must start with the six-byte identifier and hold at least one byte more; the
        // TIFF structure begins right after the identifier. Only the first such segment is used.
        if (m->marker == kExifMarker && m->data_length > sizeof(kExifId)
            && std::memcmp(m->data, kExifId, sizeof(kExifId)) == 0) {
            m_Exif.Load(m->data + sizeof(kExifId), m->data_length - sizeof(kExifId));
            break;
        }
    }
    // The State is stored only after every check has passed, so the getters report 0 unless Open
    // succeeded.
    m_State = std::move(state);
}

std::uint32_t JpegDecoder::GetWidth() const { return m_State ? m_State->info.image_width : 0; }
std::uint32_t JpegDecoder::GetHeight() const { return m_State ? m_State->info.image_height : 0; }
int JpegDecoder::GetComponents() const { return m_State ? m_State->info.num_components : 0; }

void JpegDecoder::MakeBmp(Bitmap& bitmap)
{
    bitmap = Bitmap();
    if (!m_State)
        throw Error("JPEG: the decoder is not open");
    jpeg_decompress_struct& info = m_State->info;
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Colour is requested as BGRX, the byte order of the bitmap's 32-bit pixels, so those rows
    // decode straight into the bitmap.
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);

    Bitmap result;
    if (!result.Create(info.output_width, info.output_height, grey ? 8 : 32))
        throw Error("JPEG: the picture is too large");
    if (grey)
        result.SetGreyPalette();
    // CMYK rows are decoded into this scratch row and then converted into the bitmap line; other
    // pictures decode in place.
    std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t(info.output_width) * 4 : 0);
    while (info.output_scanline < info.output_height) {
        // The line is fetched before the read, while output_scanline still names the row about to
        // be decoded.
        std::uint8_t* line = result.GetLine(info.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : line;
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk)
            continue;
        // CMYK with the APP14 marker is stored inverted (0 is full ink), as nearly all writers do.
        const bool inverted = info.saw_Adobe_marker;
        for (std::uint32_t x = 0; x < info.output_width; ++x) {
            unsigned c = cmykRow[x * 4], m = cmykRow[x * 4 + 1], y = cmykRow[x * 4 + 2], k = cmykRow[x * 4 + 3];
            if (!inverted) {
                c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
            }
            // After the inversion step each value is 255 minus its ink, and each colour is that
            // value scaled by the black. Yellow ink 0 with black ink 128 gives blue 255 × 127 /
            // 255 = 127.
            line[x * 4] = static_cast<std::uint8_t>(y * k / 255);
            line[x * 4 + 1] = static_cast<std::uint8_t>(m * k / 255);
            line[x * 4 + 2] = static_cast<std::uint8_t>(c * k / 255);
            line[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    bitmap = std::move(result);
}

namespace {

struct Compressor {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Compressor()
    {
        info.err = jpeg_std_error(&error);
        error.error_exit = ThrowError;
        error.emit_message = [](j_common_ptr, int) {};
        jpeg_create_compress(&info);
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        // jpeg_mem_dest allocates the output buffer, and freeing it with free() is the caller's
        // task.
        std::free(buffer);
    }
};

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality)
{
    if (bitmap.IsEmpty() || bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0)
        throw Error("JPEG: nothing to encode");
    if (bitmap.GetWidth() > JPEG_MAX_DIMENSION || bitmap.GetHeight() > JPEG_MAX_DIMENSION)
        throw Error("JPEG: the picture is too large for JPEG");
    const bool grey = bitmap.GetBitsPerPixel() == 8 && bitmap.HasGreyPalette();
    // An 8-bit bitmap with a grey palette is encoded from its indexes as grey levels. Any other
    // 8-bit bitmap goes through its palette to 32 bits. A 32-bit bitmap is used as it is, with its
    // fourth byte taken as the X of BGRX.
    const Bitmap pixels = (bitmap.GetBitsPerPixel() == 8 && !grey) ? bitmap.ToBgra32() : Bitmap();
    const Bitmap& source = pixels.IsEmpty() ? bitmap : pixels;

    Compressor c;
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    c.info.image_width = source.GetWidth();
    c.info.image_height = source.GetHeight();
    c.info.input_components = grey ? 1 : 4;
    c.info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&c.info);
    // Quality is clamped, so 0 becomes 1 and 150 becomes 100. TRUE keeps the quantisation tables
    // within baseline limits.
    jpeg_set_quality(&c.info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&c.info, TRUE);
    while (c.info.next_scanline < c.info.image_height) {
        // The library only reads the rows it is given; the cast just meets its non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(source.GetLine(c.info.next_scanline));
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return std::vector<std::uint8_t>(c.buffer, c.buffer + c.size);
}

} // namespace imaging
