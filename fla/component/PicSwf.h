#pragma once

#include "fla/placement/PlaceObject.h"
#include "fla/timeline/SwfParameter.h"

#include <memory>
#include <string>
#include <vector>

namespace Fla {

class CSwfPage;

// A compiled clip placed on a frame, with the values of its parameters.
class CPicSwf : public CPlaceObject {
public:
    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }
    std::unique_ptr<CPlaceObject> Clone() const override { return std::make_unique<CPicSwf>(*this); }
    // Compiled clips exist from authoring version 7 on, as their pages do.
    bool ExistsIn(CStream::Version version) const override { return version >= CStream::Version2; }

    static const CMfcClass m_MfcClass;

    // Shows the page, with a copy of its parameters.
    void SetSwf(CSwfPage* page);

    std::string m_SecondName;
    std::vector<CSwfParameter> m_Parameters;
    CSwfPage* m_Page = nullptr;
};

} // namespace Fla
