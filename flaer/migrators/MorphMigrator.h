#pragma once

#include "fla/drawing/Styles.h"

#include <array>
#include <cstdint>
#include <utility>

class CDefineMorphShapeTag;
class CMorphFillStyleItem;
class CSWFItem;
class CShapeItem;

namespace Fla {
class CPicFrame;
class CShape;
}

namespace RavuRiza {
class CPlaceObject;
}

namespace Tavro {

class CConversion;

// Draws a morph shape as the two drawings of a shape tween, each at a ratio of the
// morph (by default the start outline into the first keyframe and the end outline
// into the last), edge for edge, so that the n-th edge of one becomes the n-th edge of
// the other. Built for one morph and dropped.
class CMorphMigrator {
public:
    static constexpr std::uint16_t kStartRatio = 0;
    static constexpr std::uint16_t kEndRatio = 0xFFFF;

    // A frame may be null: that drawing is not made.
    using Frames = std::pair<Fla::CPicFrame*, Fla::CPicFrame*>;
    using Places = std::pair<const RavuRiza::CPlaceObject*, const RavuRiza::CPlaceObject*>;
    using Ratios = std::pair<std::uint16_t, std::uint16_t>;

    // The drawings carry the first placement's translation in their coordinates.
    static void Migrate(CConversion* conversion, const CDefineMorphShapeTag* tag, Frames frames, Places places,
                        Ratios ratios = {kStartRatio, kEndRatio});

private:
    struct Point {
        std::int64_t x = 0;
        std::int64_t y = 0;
    };

    CMorphMigrator(CConversion* conversion, Places places, Ratios ratios);

    void MigrateImpl(const CDefineMorphShapeTag* tag, Frames frames);
    void ApplyStyleChange(const CSWFItem* record, int side);
    // The pair of edges that the two outlines hold at one place, drawn at each ratio.
    void Edge(const CSWFItem* first, const CSWFItem* last);
    void CreateNewShapes(const CDefineMorphShapeTag* tag, Frames frames);
    std::pair<Fla::CFillStyle, Fla::CFillStyle> DistillFillStyle(const CMorphFillStyleItem* item);
    void DistillLineStyles(const CDefineMorphShapeTag* tag);
    void DistillFillStyles(const CDefineMorphShapeTag* tag);
    // A style index the morph does not define becomes 0, with one warning.
    std::uint16_t Checked(std::uint32_t index, std::size_t count);

    CConversion* m_Conversion;
    Point m_Origin;
    std::array<std::uint16_t, 2> m_Ratio{};
    // The pens of the start and the end outline, in the movie's coordinates.
    std::array<Point, 2> m_Source{};
    // The pens of the two drawings.
    std::array<Point, 2> m_Drawn{};
    std::array<Fla::CShape*, 2> m_Shape{};
    bool m_ShapesMade = false;
    std::uint16_t m_LineStyle = 0;
    std::uint16_t m_FillStyle0 = 0;
    std::uint16_t m_FillStyle1 = 0;
    std::size_t m_FillCount = 0;
    std::size_t m_LineCount = 0;
    bool m_StylesChanged = false;
    bool m_KeepSides = true;
    bool m_LineStyles2 = false;
    bool m_WarnedIndex = false;
};

} // namespace Tavro
