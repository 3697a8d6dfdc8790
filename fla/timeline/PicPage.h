#pragma once

#include "fla/timeline/PicLayer.h"

namespace Fla {

// The timeline of a scene or a symbol.
class CPicPage : public CMfcObject {
public:
    CPicPage() = default;
    CPicPage(const CPicPage& other);
    CPicPage& operator=(const CPicPage&) = delete;

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    // The first top-level layer, made when the page has none.
    CPicLayer* GetFirstLayer();
    CPicLayerList& GetLayers() { return m_Layers; }
    const CPicLayerList& GetLayers() const { return m_Layers; }

    CPeg m_Peg;

private:
    CPicLayerList m_Layers;
};

} // namespace Fla
