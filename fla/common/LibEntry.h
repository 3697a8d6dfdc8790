#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>

namespace Fla {

// The library properties of a page, symbol, media item or folder.
class CLibEntry : public CObject {
public:
    enum Flags : std::uint8_t {
        Flag0 = 0x01,
        Exported = 0x06,      // bits 1 and 2, set together
        ExportBit1 = 0x02,    // export for ActionScript
        ExportBit2 = 0x04,    // export for runtime sharing
        Imported = 0x08,
        FirstFrame = 0x10,
        Flag5 = 0x20,
    };

    // Stamped with the clock, which SOURCE_DATE_EPOCH fixes for reproducible output.
    explicit CLibEntry(const CLibEntry* parent = nullptr);

    void Write(CStream& out) const override;

    std::uint32_t m_Timestamp;
    std::uint32_t m_Id = 100;             // given out again by every save
    const CLibEntry* m_Parent;            // the enclosing folder's entry, null at the root
    std::string m_Linkage;
    std::string m_Linkage2;
    std::string m_Linkage4;
    std::string m_Name;
    std::uint8_t m_Flags = FirstFrame;
};

} // namespace Fla
