#pragma once

#include "fla/common/Resource.h"
#include "fla/drawing/Filter.h"
#include "fla/placement/PlaceObject.h"
#include "fla/timeline/FrameParts.h"
#include "fla/timeline/SwfParameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fla {

class CPicPage;

// An instance of a library symbol. Subclasses say what kind of symbol it shows.
class CPlaceSymbol : public CPlaceObject {
public:
    // The colour-effect mode of an instance whose colours are transformed.
    static constexpr std::uint16_t kAdvancedColorEffect = 3;

    CPlaceSymbol();

    void Write(CStream& out) const override;

    CColor m_Color{0, 0, 0, 255};
    CColorTransform m_ColorTransform;
    // The placed symbol, by the stream that holds its timeline (a symbol's m_Resource);
    // owned by the document.
    const CBaseResource<CPicPage>* m_Symbol = nullptr;
    std::uint16_t m_FirstSetting = 2;
    std::uint16_t m_ColorEffect = 0;     // the second setting
    std::uint16_t m_ThirdSetting = 0;
    std::uint16_t m_FourthSetting = 0;
    std::uint8_t m_BlendMode = 0;
    std::vector<CFilter> m_Filters;
};

// A graphic instance.
class CPicSymbol : public CPlaceSymbol {
public:
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicSymbol>(*this); }

    static const CMfcClass m_MfcClass;
};

// A movie-clip instance with its clip-event script.
class CPicSprite : public CPlaceSymbol {
public:
    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicSprite>(*this); }

    static const CMfcClass m_MfcClass;

    CActionScript m_Script;
    std::string m_SecondName;
    std::vector<CSwfParameter> m_Parameters;   // a clip that is a component
};

// A button instance with its script.
class CPicButton : public CPlaceSymbol {
public:
    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicButton>(*this); }

    static const CMfcClass m_MfcClass;

    std::uint8_t m_Option = 0;
    CActionScript m_Script;
};

} // namespace Fla
