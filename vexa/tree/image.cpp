#include "vexa/tree/image.h"

#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "media/codecs/JpegHelpers.h"

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Error.h"
#include "platform/imaging/Jpeg.h"

namespace vexa::tree {

namespace details {

// How one bitmap kind reads its size and hands out its data.
class image_impl {
public:
    image_impl() = default;
    image_impl(const image_impl&) = delete;
    image_impl& operator=(const image_impl&) = delete;
    virtual ~image_impl() = default;

    // These defaults answer for kinds without the item: -1 bits, no alpha, no lossless item and no
    // palette.
    virtual int get_bpp() const { return -1; }
    virtual CZDumpItem* get_jpeg3_alpha() const { return nullptr; }
    virtual CBitsLossLessItem* get_lossless() const { return nullptr; }
    virtual int get_png_palette_size() const { return 0; }
    // Fills the size, the kind and, for the JPEG kinds, the file data.
    virtual void calc_size() = 0;

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::string m_problem;
    image_data m_kind = image_data::jpeg;
    // Filled only by the JPEG kinds; it stays empty for the lossless kind.
    std::vector<std::uint8_t> m_file;
};

namespace {

std::uint32_t big_endian32(const std::uint8_t* p)
{
    // Reads four bytes most significant first, so 00 00 01 40 gives 320.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

} // namespace

// The JPEG tag kinds: the size comes from the headers of the stored file.
class jpeg : public image_impl {
public:
    void calc_size() override
    {
        m_file = assemble();
        const std::uint8_t* p = m_file.data();
        const std::size_t n = m_file.size();
        // The size is held in 64 bits so the pixel product below cannot overflow before the limit
        // test. A format that matches none of the cases leaves it 0 and gets the no-size problem.
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        switch (GetEmbeddedImageFormat(p, n)) {
        case EmbeddedImageFormat::Png:
            m_kind = image_data::png;
            // The IHDR chunk comes first, right after the signature.
            if (n >= 24) {
                width = big_endian32(p + 16);
                height = big_endian32(p + 20);
            }
            break;
        case EmbeddedImageFormat::Gif:
            m_kind = image_data::gif;
            if (n >= 10) {
                // The logical screen size follows the 6-byte signature, little-endian: bytes 0x40
                // 0x01 give 320.
                width = p[6] | (p[7] << 8);
                height = p[8] | (p[9] << 8);
            }
            break;
        case EmbeddedImageFormat::Jpeg:
            m_kind = image_data::jpeg;
            try {
                imaging::JpegDecoder decoder;
                decoder.Open(p, n);
                width = decoder.GetWidth();
                height = decoder.GetHeight();
            } catch (const imaging::Error& e) {
                m_problem = std::string("the JPEG data cannot be read (") + e.what() + ")";
                // The size stays 0 by 0 and the decoder's message is kept.
                return;
            }
            break;
        }
        if (width == 0 || height == 0) {
            m_problem = "the picture has no size";
            return;
        }
        if (width * height > Limits::kMaxBitmapPixels) {
            m_problem = "the bitmap has more pixels than allowed";
            return;
        }
        m_width = static_cast<std::uint32_t>(width);
        m_height = static_cast<std::uint32_t>(height);
    }

protected:
    // The complete file the tag stores.
    virtual std::vector<std::uint8_t> assemble() = 0;
};

// DefineBits: the image's JPEG stream takes its tables from the movie's JPEGTables
// tag. Both join into one stream; without the tag the image's own bytes are used,
// which decode only when they carry their tables themselves.
class jpeg1 : public jpeg {
public:
    jpeg1(CDefineBitsTag& tag, swf& tree) : m_tag(tag), m_tree(tree) {}

    void calc_size() override
    {
        jpeg::calc_size();
        // With the movie's tables, or with data that is not JPEG, the header size stands.
        if (m_tree.get_jpeg_tables() || m_kind != image_data::jpeg)
            return;
        // Without the movie's tables the image must carry its own, which only a
        // whole decoding shows.
        imaging::Exif exif;
        // A failed whole decoding zeroes the size. Any zero width, this one or an earlier one,
        // then gets the missing-tables message, replacing whatever problem jpeg::calc_size set.
        if (!GetJpeg(m_file, exif))
            m_width = m_height = 0;
        if (m_width == 0)
            m_problem = "the movie has no JPEG tables for it, and its own data cannot be read alone";
    }

protected:
    std::vector<std::uint8_t> assemble() override
    {
        CJPEGTablesTag* tables = m_tree.get_jpeg_tables();
        // Without a JPEGTables tag only the image's own bytes go in.
        return CanonizeJpeg(tables ? tables->m_JPEGData.get() : nullptr, m_tag.m_JPEGData.get());
    }

private:
    CDefineBitsTag& m_tag;
    swf& m_tree;
};

// DefineBitsJPEG2: a complete stream of its own.
class jpeg2 : public jpeg {
public:
    explicit jpeg2(CJPEGDataItem* data) : m_data(data) {}

protected:
    std::vector<std::uint8_t> assemble() override { return CanonizeJpeg(m_data); }

private:
    CJPEGDataItem* m_data;
};

// DefineBitsJPEG3: a DefineBitsJPEG2 with a zlib alpha layer.
class jpeg3 : public jpeg2 {
public:
    explicit jpeg3(CDefineBitsJPEG3Tag& tag) : jpeg2(tag.m_JPEGData.get()), m_tag(tag) {}
    // The file itself comes from jpeg2; only the alpha layer is added.
    CZDumpItem* get_jpeg3_alpha() const override { return m_tag.m_BitMapAlphaData.get(); }

private:
    CDefineBitsJPEG3Tag& m_tag;
};

// DefineBitsLossless and DefineBitsLossless2.
class png : public image_impl {
public:
    explicit png(CBitsLossLessTag& tag) : m_tag(tag) { m_kind = image_data::lossless; }

    CBitsLossLessItem* get_lossless() const override { return m_tag.m_BitsLossLess.get(); }

    int get_bpp() const override
    {
        const CBitsLossLessItem* item = get_lossless();
        if (!item)
            return -1;
        // The format byte maps to the header's codes: 3 to 0, 4 to 1, 5 to 3 with alpha or 2
        // without, and any other format to -1.
        switch (item->m_Format) {
        case 3: return 0;
        case 4: return 1;
        case 5: return item->HasAlpha() ? 3 : 2;
        default: return -1;
        }
    }

    int get_png_palette_size() const override
    {
        const CBitsLossLessItem* item = get_lossless();
        // Only format 3 has a colour table; its byte is returned as stored.
        return item && item->m_Format == 3 ? item->m_ColorTableSize : 0;
    }

    void calc_size() override
    {
        const CBitsLossLessItem* item = get_lossless();
        if (!item) {
            // With no item the size stays 0 by 0.
            m_problem = "the tag holds no bitmap";
            return;
        }
        m_width = item->m_Width;
        m_height = item->m_Height;
    }

private:
    CBitsLossLessTag& m_tag;
};

} // namespace details

namespace {

std::unique_ptr<details::image_impl> make_impl(CTag* tag, swf& tree)
{
    // The JPEG3 test comes before the JPEG2 test, so a DefineBitsJPEG3 gets the implementation
    // that exposes its alpha. A tag of no bitmap kind yields null, and every image getter then
    // returns its default.
    if (auto* bits = dyn_cast<CDefineBitsTag>(tag))
        return std::make_unique<details::jpeg1>(*bits, tree);
    if (auto* jpeg3 = dyn_cast<CDefineBitsJPEG3Tag>(tag))
        return std::make_unique<details::jpeg3>(*jpeg3);
    if (auto* jpeg2 = dyn_cast<CDefineBitsJPEG2Tag>(tag))
        return std::make_unique<details::jpeg2>(jpeg2->m_JPEGData.get());
    if (auto* lossless = dyn_cast<CBitsLossLessTag>(tag))
        return std::make_unique<details::png>(*lossless);
    return nullptr;
}

} // namespace

image::image(swf& tree, CTag* tag) : identified(tree, tag, id_of(*tag)), m_impl(make_impl(tag, tree)) {}

image::~image() = default;

std::uint32_t image::id_of(const CTag& tag)
{
    if (auto* bits = dyn_cast<const CDefineBitsTag>(&tag))
        return bits->m_CharacterID;
    if (auto* jpeg = dyn_cast<const CDefineBitsJPEG2Tag>(&tag))
        return jpeg->m_CharacterID;
    if (auto* jpeg3 = dyn_cast<const CDefineBitsJPEG3Tag>(&tag))
        return jpeg3->m_CharacterID;
    if (auto* lossless = dyn_cast<const CBitsLossLessTag>(&tag))
        return lossless->m_CharacterID;
    return 0;
}

bool image::is_jpeg() const
{
    const auto code = get_tag()->m_TagCode;
    return code == SwfTag::DefineBits || code == SwfTag::DefineBitsJPEG2 || code == SwfTag::DefineBitsJPEG3;
}

bool image::has_alpha() const
{
    const auto code = get_tag()->m_TagCode;
    return code == SwfTag::DefineBitsJPEG3 || code == SwfTag::DefineBitsLossless2;
}

void image::do_decompile()
{
    if (m_impl)
        m_impl->calc_size();
}

std::uint32_t image::get_width()
{
    decompile();
    return m_impl ? m_impl->m_width : 0;
}

std::uint32_t image::get_height()
{
    decompile();
    return m_impl ? m_impl->m_height : 0;
}

const std::string& image::get_problem()
{
    // Static, so the returned reference outlives the call when there is no implementation.
    static const std::string unknown = "the tag is not a bitmap the program knows";
    decompile();
    return m_impl ? m_impl->m_problem : unknown;
}

image_data image::get_kind()
{
    decompile();
    // A node with no implementation reports lossless.
    return m_impl ? m_impl->m_kind : image_data::lossless;
}

const std::vector<std::uint8_t>& image::get_file_data()
{
    static const std::vector<std::uint8_t> none;
    decompile();
    return m_impl ? m_impl->m_file : none;
}

CZDumpItem* image::get_jpeg3_alpha() const { return m_impl ? m_impl->get_jpeg3_alpha() : nullptr; }
CBitsLossLessItem* image::get_lossless() const { return m_impl ? m_impl->get_lossless() : nullptr; }
int image::get_png_palette_size() const { return m_impl ? m_impl->get_png_palette_size() : 0; }
int image::get_bpp() const { return m_impl ? m_impl->get_bpp() : -1; }

void image::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
