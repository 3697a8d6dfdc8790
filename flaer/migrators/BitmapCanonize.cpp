#include "flaer/migrators/BitmapCanonize.h"

#include "LowCore/media/JpegCanon.h"
#include "media/codecs/JpegHelpers.h"

#include "LowCore/movie/DumpItems.h"

#include <algorithm>

namespace Tavro {

namespace {

// The R, G, B, A bytes of a lossless bitmap as a 32-bit bitmap.
std::unique_ptr<imaging::Bitmap> MakeBitmap(CBitsLossLessItem* item, bool alpha, BitmapNotes& notes)
{
    std::vector<std::uint8_t> rgba;
    if (!item->GetRGBA(rgba, notes.why, notes.repairs))
        return nullptr;
    auto bitmap = std::make_unique<imaging::Bitmap>();
    if (!bitmap->Create(item->m_Width, item->m_Height, 32, alpha)) {
        notes.why = "the bitmap has no pixels or more than allowed";
        return nullptr;
    }
    const std::uint8_t* in = rgba.data();
    for (std::uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
        std::uint8_t* out = bitmap->GetLine(y);
        for (std::uint32_t x = 0; x < bitmap->GetWidth(); ++x, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = alpha ? in[3] : 255;
        }
    }
    return bitmap;
}

} // namespace

std::unique_ptr<imaging::Bitmap> CreateBitmap(CBitsLossLessItem* item, BitmapNotes& notes)
{
    if (!item) {
        notes.why = "the tag holds no bitmap";
        return nullptr;
    }
    return MakeBitmap(item, false, notes);
}

std::unique_ptr<imaging::Bitmap> CreateBitmapWithAlpha(CBitsLossLessItem* item, BitmapNotes& notes)
{
    if (!item) {
        notes.why = "the tag holds no bitmap";
        return nullptr;
    }
    if (item->m_Format != 3 && item->m_Format != 5) {
        notes.why = "bitmap format " + std::to_string(item->m_Format) + " has no form with alpha";
        return nullptr;
    }
    return MakeBitmap(item, true, notes);
}

std::unique_ptr<imaging::Bitmap> CreateBitmapWithAlpha(CDefineBitsJPEG3Tag* tag, BitmapNotes& notes,
                                                       EngineProfile profile)
{
    imaging::Exif exif;
    std::string why;
    std::unique_ptr<imaging::Bitmap> bitmap =
        tag->m_JPEGData ? GetJpeg(CanonizeJpeg(tag->m_JPEGData.get(), profile), exif, &why) : nullptr;
    if (!bitmap) {
        notes.why = "its JPEG data does not decode" + (why.empty() ? std::string() : " (" + why + ")");
        return nullptr;
    }
    imaging::Bitmap alpha;
    if (!alpha.Create(bitmap->GetWidth(), bitmap->GetHeight(), 8)) {
        notes.why = "the bitmap has no pixels or more than allowed";
        return nullptr;
    }
    const std::uint64_t pixels = std::uint64_t{bitmap->GetWidth()} * bitmap->GetHeight();
    std::uint64_t present = 0;
    notes.alphaless = true;
    if (CZDumpItem* data = tag->m_BitMapAlphaData.get(); data && data->m_Data->GetSize() > 0) {
        // The alpha data stays compressed until its size is known: one byte a pixel.
        if (data->m_Compressed)
            data->m_UncompressedSize = static_cast<std::int32_t>(pixels);
        const CSWFStream* layer = data->GetData();
        // Damaged data still counts as alpha data, so that the damage is said.
        notes.alphaless = !data->m_Compressed && layer->GetSize() == 0;
        if (!data->m_Compressed) {
            present = std::min<std::uint64_t>(layer->GetSize(), pixels);
            const std::uint8_t* bytes = layer->GetData();
            std::uint64_t at = 0;
            for (std::uint32_t y = 0; y < alpha.GetHeight() && at < present; ++y) {
                const std::uint64_t row = std::min<std::uint64_t>(alpha.GetWidth(), present - at);
                std::copy_n(bytes + at, row, alpha.GetLine(y));
                at += row;
            }
        }
    }
    notes.missingAlpha = pixels - present;
    bitmap->SetAlphaChannel(alpha);
    bitmap->SetHasAlpha(true);
    // The colours count as multiplied by the alpha, and the player clamps each to it: a
    // colour above its alpha would show a fringe, or colour where the player shows none.
    for (std::uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
        std::uint8_t* p = bitmap->GetLine(y);
        for (std::uint32_t x = 0; x < bitmap->GetWidth(); ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(p[c], p[3]);
    }
    return bitmap;
}

} // namespace Tavro
