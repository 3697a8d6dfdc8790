#pragma once

#include "media/codecs/Media.h"

#include <cstdint>

namespace Media {

// A video with the size of its pictures in pixels.
class CVideo : public CMedia {
public:
    std::int32_t GetWidth() const { return m_Width; }
    std::int32_t GetHeight() const { return m_Height; }

protected:
    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
};

} // namespace Media
