#pragma once

#include "fla/timeline/PicLayer.h"

#include <memory>

namespace Fla {

// What draws the layers of a timeline that is held only as the means of drawing it. A
// document can hold thousands of symbols that need not all be held drawn at once (each
// glyph of a large font is one): each is then drawn when it is written.
class CTimelineDrawing {
public:
    virtual ~CTimelineDrawing() = default;
    // Draws into the timeline's layers, which are empty.
    virtual void Draw(CPicLayerList& layers) = 0;
    // Whether the layers it draws may place symbols: what looks only at the symbols a
    // timeline places need not draw one that places none.
    virtual bool PlacesSymbols() const { return true; }
};

// The timeline of a scene or a symbol.
class CPicPage : public CMfcObject {
public:
    CPicPage() = default;
    // A copy of a timeline not drawn yet draws the original first.
    CPicPage(const CPicPage& other);
    CPicPage& operator=(const CPicPage&) = delete;

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    // The first top-level layer, made when the page has none.
    CPicLayer* GetFirstLayer();
    // Leaves the layers, which must be empty, to `drawing`: it draws them when they are
    // first asked for or written, and is then let go.
    void DrawLater(std::unique_ptr<CTimelineDrawing> drawing);
    CPicLayerList& GetLayers()
    {
        if (m_Drawing)
            Draw();
        return m_Layers;
    }
    const CPicLayerList& GetLayers() const
    {
        if (m_Drawing)
            Draw();
        return m_Layers;
    }
    // Whether the layers are drawn, rather than still left to a drawing.
    bool IsDrawn() const { return !m_Drawing; }
    // Whether the layers may place symbols, answered without drawing them: false only
    // for layers left to a drawing that places none.
    bool MayPlaceSymbols() const { return !m_Drawing || m_Drawing->PlacesSymbols(); }
    // Frees the layers, and the drawing of layers not drawn yet, without drawing them:
    // for a timeline that is written and never asked for again.
    void ReleaseLayers();

    CPeg m_Peg;

private:
    // The layers a timeline shows are the same drawn now or later: asking for them
    // draws them, even through a const timeline. Only with a drawing left.
    void Draw() const;

    mutable std::unique_ptr<CTimelineDrawing> m_Drawing;
    mutable CPicLayerList m_Layers;
};

} // namespace Fla
