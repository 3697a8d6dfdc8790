/*
 * Holds a bitmap's JPEG bytes and writes them with the picture's bounds. Adopt and Write both fall
 * back to the shared built-in JPEG when no bytes were copied in, so the size recorded on the item
 * matches the bytes written.
 */
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/ParametrizedFactory.h"

#include "fla/media/PngMediaBitsData.h"

#include "platform/imaging/Jpeg.h"

#include <string>

namespace Fla {

std::unique_ptr<CMediaData<CMediaBits>> CJpegMediaBitsData::Create(const CMediaData<CMediaBits>* prototype)
{
    return CreatePayload<CJpegMediaBitsData>(prototype);
}

// Encoded once, on the first call, and kept for the life of the program.
const std::vector<std::uint8_t>& CJpegMediaBitsData::GetBuiltInJpeg()
{
    // The bitmap placeholder, so both kinds of bitmap show the same picture.
    static const std::vector<std::uint8_t> jpeg = imaging::EncodeJpeg(MakePlaceholderBitmap(), 90);
    return jpeg;
}

void CJpegMediaBitsData::CopyFromMemory(const void* data, unsigned long size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Null data yields an empty buffer whatever size is given.
    m_Jpeg.m_Buffer.assign(bytes, bytes + (bytes ? size : 0));
    m_Jpeg.Seek(0, CStream::Begin);
}

void CJpegMediaBitsData::Adopt(CMediaBits& item)
{
    if (m_Jpeg.m_Buffer.empty())
        m_Jpeg.m_Buffer = GetBuiltInJpeg();
    item.m_Name = "jpeg bits " + std::to_string(item.GetNumber());
    item.m_JpegDataSize = static_cast<std::uint32_t>(m_Jpeg.m_Buffer.size());
}

void CJpegMediaBitsData::Write(CStream& out) const
{
    const std::vector<std::uint8_t>& jpeg = m_Jpeg.m_Buffer.empty() ? GetBuiltInJpeg() : m_Jpeg.m_Buffer;
    out.WriteBytes(jpeg.data(), jpeg.size());
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    try {
        imaging::JpegDecoder decoder;
        decoder.Open(jpeg.data(), jpeg.size());
        width = decoder.GetWidth();
        height = decoder.GetHeight();
    } catch (const std::exception&) {
        // Undecodable bytes are kept as they are, with no bounds.
    }
    out.WriteLong(0);
    // Bounds are in twips, 20 per pixel: a 7-pixel width is written as 140.
    out.WriteLong(width * 20);
    out.WriteLong(0);
    out.WriteLong(height * 20);
}

} // namespace Fla
