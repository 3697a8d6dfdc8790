/*
 * Decodes JPEG bytes into a bitmap. Both CreateJpeg forms first canonize their SWF data into one
 * stream and then share GetJpeg, which turns decoder errors and allocation failure into null.
 */
#include "JpegHelpers.h"

#include "media/JpegCanon.h"

#include "imaging/Error.h"
#include "imaging/Jpeg.h"

std::unique_ptr<imaging::Bitmap> GetJpeg(const std::vector<unsigned char>& jpeg, imaging::Exif& exif)
{
    exif.Clear();
    try {
        imaging::JpegDecoder decoder;
        decoder.Open(jpeg.data(), jpeg.size());
        // Exif is copied before the bitmap is made, so if MakeBmp throws, null comes back with
        // `exif` already filled.
        exif = decoder.GetExifData();
        auto bitmap = std::make_unique<imaging::Bitmap>();
        decoder.MakeBmp(*bitmap);
        return bitmap;
    } catch (const imaging::Error&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<imaging::Bitmap> CreateJpeg(CJPEGDataItem* item, imaging::Exif& exif, EngineProfile profile)
{
    return GetJpeg(CanonizeJpeg(item, profile), exif);
}

std::unique_ptr<imaging::Bitmap> CreateJpeg(CJPEGDataItem* tables, CJPEGDataItem* image, imaging::Exif& exif,
                                            EngineProfile profile)
{
    return GetJpeg(CanonizeJpeg(tables, image, profile), exif);
}
