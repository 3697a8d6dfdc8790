#pragma once

#include "drawing/Styles.h"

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

// Draws a morph shape as the two drawings of a shape tween: the start outline into the
// first keyframe and the end outline into the last, edge for edge, so that the n-th
// edge of one becomes the n-th edge of the other. Built for one morph and dropped.
class CMorphMigrator {
public:
    using Frames = std::pair<Fla::CPicFrame*, Fla::CPicFrame*>;
    using Places = std::pair<const RavuRiza::CPlaceObject*, const RavuRiza::CPlaceObject*>;

    // The drawings carry the first placement's translation in their coordinates.
    static void Migrate(CConversion* conversion, const CDefineMorphShapeTag* tag, Frames frames, Places places);

private:
    CMorphMigrator(CConversion* conversion, Places places);

    void MigrateImpl(const CDefineMorphShapeTag* tag, Frames frames);
    void ApplyStyleChange(const CSWFItem* record, int side);
    void Edge(const CSWFItem* record, int side);
    void CreateNewShapes(const CDefineMorphShapeTag* tag, Frames frames);
    std::pair<Fla::CFillStyle, Fla::CFillStyle> DistillFillStyle(const CMorphFillStyleItem* item);
    void DistillLineStyles(const CDefineMorphShapeTag* tag);
    void DistillFillStyles(const CDefineMorphShapeTag* tag);
    // A style index the morph does not define becomes 0, with one warning.
    std::uint16_t Checked(std::uint32_t index, std::size_t count);

    CConversion* m_Conversion;
    std::int64_t m_OriginX = 0;
    std::int64_t m_OriginY = 0;
    std::array<bool, 2> m_MovePending{};
    std::array<std::int64_t, 2> m_PenX{};
    std::array<std::int64_t, 2> m_PenY{};
    std::array<std::int64_t, 2> m_MoveX{};
    std::array<std::int64_t, 2> m_MoveY{};
    std::array<Fla::CShape*, 2> m_Shape{};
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
