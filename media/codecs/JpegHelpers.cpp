/*
 * Decodes an in-memory JPEG into a new bitmap, turning decoder and allocation exceptions into a
 * null result with an optional reason.
 */
#include "media/codecs/JpegHelpers.h"

#include "platform/imaging/Error.h"
#include "platform/imaging/Jpeg.h"

std::unique_ptr<imaging::Bitmap> GetJpeg(const std::vector<unsigned char>& jpeg, imaging::Exif& exif, std::string* why)
{
    // Cleared first so that a failure in Open leaves no Exif of an earlier call.
    exif.Clear();
    try {
        imaging::JpegDecoder decoder;
        decoder.Open(jpeg.data(), jpeg.size());
        exif = decoder.GetExifData();
        auto bitmap = std::make_unique<imaging::Bitmap>();
        decoder.MakeBmp(*bitmap);
        return bitmap;
    } catch (const imaging::Error& e) {
        if (why)
            *why = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        if (why)
            *why = "out of memory";
        return nullptr;
    }
}
