#pragma once

#include "fla/media/Media.h"

#include "LowCoreBase/base/Stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fla {

// A bitmap stored as a JPEG file. A payload without JPEG bytes takes a small built-in
// picture when it is adopted, so the item and the stream agree on its size.
class CJpegMediaBitsData : public CMediaData<CMediaBits> {
public:
    static constexpr MediaBitsDataType kKey = MediaBitsJpeg;

    static std::unique_ptr<CMediaData<CMediaBits>> Create(const CMediaData<CMediaBits>* prototype);

    // The JPEG bytes, then the picture's bounds in twips (0 x 0 when its header does
    // not read).
    void Write(CStream& out) const override;
    void Adopt(CMediaBits& item) override;

    void CopyFromMemory(const void* data, unsigned long size);
    const std::vector<std::uint8_t>& GetJpeg() const { return m_Jpeg.m_Buffer; }

    // The built-in 7 x 7 baseline colour JPEG.
    static const std::vector<std::uint8_t>& GetBuiltInJpeg();

private:
    CMemoryStream m_Jpeg;
};

} // namespace Fla
