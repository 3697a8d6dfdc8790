#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>

namespace Fla {

// How a frame's sound plays.
class CSoundInfo : public CObject {
public:
    static constexpr std::uint8_t kLoops = 0x80;

    void Write(CStream& out) const override;

    std::uint16_t m_LoopCount = 0;
    // Bit 7: the loop count applies; bits 0-6: the sync code as the conversion found it.
    std::uint8_t m_Flags = 0;
};

// ActionScript source attached to a frame or an instance.
class CActionScript : public CObject {
public:
    void Write(CStream& out) const override;

    std::string m_Source;
};

} // namespace Fla
