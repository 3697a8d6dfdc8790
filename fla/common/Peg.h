#pragma once

#include "fla/FlaStream.h"

#include <cstdint>

namespace Fla {

// The head and tail that frame every timeline record, with the object's position.
class CPeg : public CObject {
public:
    static constexpr std::int32_t kNotPlaced = INT32_MIN;

    void Write(CStream& out) const override;
    void WriteHead(CStream& out) const;
    void WriteTail(CStream& out) const;

    std::int32_t m_X = kNotPlaced;   // twips
    std::int32_t m_Y = kNotPlaced;
    std::uint8_t m_A = 0;
    std::uint8_t m_B = 0;
    std::uint8_t m_C = 0;
};

} // namespace Fla
