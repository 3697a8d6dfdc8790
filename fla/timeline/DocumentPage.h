#pragma once

#include "fla/common/LibEntry.h"
#include "fla/common/Resource.h"
#include "fla/drawing/Basics.h"
#include "fla/timeline/SwfParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fla {

class CPicPage;

// The entry of a page or symbol in "Contents": it names the stream of the timeline.
class CDocumentPage : public CMfcObject {
public:
    enum SymbolType : std::uint8_t { Graphic = 0, Button = 1, MovieClip = 2 };
    enum Flags : std::uint8_t { Flag0 = 0x01, Flag1 = 0x02 };

    explicit CDocumentPage(const CBaseResource<CPicPage>* resource);

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    // The record's three further texts and three embedded SWF files stay empty in every
    // document this system writes: they are written as empty, not held by each of the
    // many entries (a document of large fonts has one per glyph).
    const CBaseResource<CPicPage>* m_Resource;
    std::string m_Name = "Page 1";
    CLibEntry m_Entry;
    std::uint32_t m_Number = 0;
    std::int32_t m_ValueC = 0;
    std::int32_t m_ValueD = 0;
    SymbolType m_SymbolType = Graphic;
    std::uint8_t m_Flags = Flag0;
    std::vector<CSwfParameter> m_Parameters;   // a movie clip that is a component
    std::uint8_t m_FlagByte = 0;
    CRectangle m_Bounds;
};

} // namespace Fla
