#pragma once

#include "vexa/tree/resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDumpItem;
class CZDumpItem;
class CBitsLossLessItem;

namespace vexa::tree {

namespace details {
class image_impl;
}

// What the bytes of a bitmap are.
enum class image_data {
    jpeg,       // one JPEG stream (DefineBits, DefineBitsJPEG2, DefineBitsJPEG3)
    png,        // a PNG file stored in a JPEG tag
    gif,        // a GIF file stored in a JPEG tag
    lossless,   // zlib pixels of DefineBitsLossless or DefineBitsLossless2
};

// A bitmap: DefineBits, DefineBitsJPEG2, DefineBitsJPEG3, DefineBitsLossless and
// DefineBitsLossless2.
class image : public identified {
public:
    image(swf& tree, CTag* tag);
    ~image() override;

    static std::uint32_t id_of(const CTag& tag);

    // The JPEG tag kinds (6, 21, 35).
    bool is_jpeg() const;
    // DefineBitsJPEG3 and DefineBitsLossless2.
    bool has_alpha() const;
    // The decoded size; 0 by 0 for data that cannot be read.
    std::uint32_t get_width();
    std::uint32_t get_height();
    // Why the size is 0 by 0, when it is.
    const std::string& get_problem();
    image_data get_kind();
    // The bytes of a JPEG kind: one complete JPEG stream (DefineBits joined with
    // the movie's JPEG tables), or the PNG or GIF file as stored. Empty for the
    // lossless kinds.
    const std::vector<std::uint8_t>& get_file_data();
    // The zlib alpha of a DefineBitsJPEG3, null for the others.
    CZDumpItem* get_jpeg3_alpha() const;
    // The header and pixels of a lossless bitmap, null for the JPEG kinds.
    CBitsLossLessItem* get_lossless() const;
    // The colour-table byte of a colour-mapped lossless bitmap as stored (entries
    // less one), else 0.
    int get_png_palette_size() const;
    // 0 colour-mapped, 1 15-bit, 2 24-bit, 3 32-bit with alpha; -1 for the JPEG
    // kinds and for unknown lossless formats.
    int get_bpp() const;

protected:
    void do_decompile() override;
    void do_accept_visitor(visitor& v) override;

private:
    std::unique_ptr<details::image_impl> m_impl;
};

} // namespace vexa::tree
