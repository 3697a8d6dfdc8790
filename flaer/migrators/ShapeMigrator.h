#pragma once

#include "fla/drawing/Shape.h"

#include <cstdint>
#include <string>

class CFillStyleArrayItem;
class CInterface;
class CFillStyleItem;
class CLineStyleArrayItem;
class CShapeItem;
class CShapeTag;

namespace Fla {
class CPicFrame;
class CPicLayerList;
class CSymbol;
}

namespace RavuRiza {
class CPlaceObject;
}

namespace Tavro {

class CConversion;

// Draws the styles and records of a shape of the movie (a shape tag, or the bare shape
// of a font glyph) into shapes of the document: into a frame's own drawing, or into the
// layers of a library symbol. Built for one shape and dropped.
class CShapeMigrator {
public:
    // Into the frame's own shape, the placement's matrix becoming the frame's. Records
    // that bring new styles start shapes placed as objects of the frame.
    static void MigrateToFrame(CConversion* conversion, Fla::CPicFrame* frame, const CShapeTag* tag,
                               const RavuRiza::CPlaceObject* placement);
    // Into a new layer of the symbol; records that bring new styles start further layers.
    static void MigrateToSymbol(CConversion* conversion, Fla::CSymbol* symbol, const CShapeTag* tag);
    // A glyph: a new layer with one black line and one black fill first, which the
    // glyph's edges use.
    static void MigrateToSymbol(CConversion* conversion, Fla::CSymbol* symbol, const CShapeItem* shape);
    // True for a glyph whose records bring no styles and use none but the glyph's own
    // line and fill: drawing it needs nothing of the conversion (no style to decode, no
    // warning to give), so it draws the same at any time.
    static bool DrawsAlone(const CShapeItem* shape);
    // Draws such a glyph into `layers` as MigrateToSymbol does, its layer named after
    // `layerName`, the option the conversion had.
    static void DrawGlyph(Fla::CPicLayerList& layers, const CShapeItem* shape, const std::string& layerName);

private:
    using NewShape = void (CShapeMigrator::*)();

    // Into the frame's shape or, without a frame, into `layers`, whose new layers are
    // named after `layerName`. The conversion may be null only for a glyph that
    // DrawsAlone.
    CShapeMigrator(CConversion* conversion, Fla::CPicFrame* frame, Fla::CPicLayerList* layers, NewShape newShape,
                   const std::string& layerName);

    static void MigrateGlyph(CConversion* conversion, Fla::CPicLayerList& layers, const CShapeItem* shape,
                             const std::string& layerName);

    void MigrateTag(const CShapeTag* tag);
    Fla::CFillStyle DecodeFillStyle(const CFillStyleItem* item);
    void DecodeLineStyles(const CLineStyleArrayItem* lines);
    void DecodeFillStyles(const CFillStyleArrayItem* fills);
    void DecodeShape(const CShapeItem* shape);
    void StoreEdge();
    // The current shape takes its last edge.
    void FinishShape();
    // A style index the current styles do not hold becomes 0, with a warning.
    std::uint16_t CheckedIndex(std::uint32_t index, std::size_t count);

    // The two ways of starting a new current shape.
    void NewObjectShape();
    void NewLayerShape();
    // A new last layer of the symbol, named after its index; its first frame.
    Fla::CPicFrame* AddSublayer();

    CConversion* m_Conversion;
    Fla::CPicFrame* m_Frame;
    Fla::CShape* m_Shape = nullptr;
    Fla::CPicLayerList* m_Layers;
    const std::string& m_LayerName;
    Fla::CEdge m_Edge;
    NewShape m_NewShape;
    std::int64_t m_PenX = 0;
    std::int64_t m_PenY = 0;
    std::int64_t m_MoveX = 0;
    std::int64_t m_MoveY = 0;
    bool m_KeepSides = true;
    bool m_LineStyles2 = false;
    bool m_WarnedIndex = false;
};

// A style index that `count` styles do not hold becomes 0; the first such index of a
// drawing (`warned` still clear) is reported with `warning`.
std::uint16_t CheckedStyleIndex(CConversion& conversion, std::uint32_t index, std::size_t count, bool& warned,
                                const char* warning);

// A LineStyle2's stroke (scaling, pixel hinting, miter limit, join, cap) on a document
// line style, for shapes and morphs alike: the document has one cap for both ends, so
// ends with different caps take the start's, and `messages` hears of it.
template <class LineStyle2>
void DistillStroke(Fla::CLineStyle& line, const LineStyle2& style, CInterface* messages);

// On which side of the document's edges the movie's two fills go, from the turn of
// the outline at its leftmost point: true keeps fill 0 on the first side.
bool CheckRoundDirection(const CShapeItem* shape);

} // namespace Tavro
