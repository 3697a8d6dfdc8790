/*
 * Builds shape and morph nodes and, before their image_user base is made, collects the ids of the
 * bitmaps their fill styles name. Ids go through a std::set, so each appears once and comes out
 * ascending, however often and in whatever order the styles name them. Line styles are searched
 * for fills only in DefineShape4 and DefineMorphShape2 tags. The accessors cast the stored tag
 * back and give null or zero when it is not the expected tag type.
 */
#include "vexa/tree/shape.h"

#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/LineStyles.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/shapes/Shapes.h"

#include <set>

namespace vexa::tree {

namespace {

using id_set = std::set<std::uint32_t>;

// A fill of types 0x40 to 0x43 names a bitmap.
template <class Fill, class Bitmap>
void add_fill(id_set& ids, const Fill* fill)
{
    // Only the 0x40 bit is tested; the cast below then rejects a fill object that is not a bitmap
    // item.
    if (!fill || !(fill->m_FillStyleType & 0x40))
        return;
    if (auto* bitmap = dyn_cast<const Bitmap>(fill->m_FillStyleObject.get()))
        ids.insert(bitmap->m_BitmapId);
}

void add_styles(id_set& ids, const CFillStyleArrayItem* fills, const CLineStyleArrayItem* lines, bool lineFills)
{
    if (fills)
        for (int i = 0; i < fills->GetSize(); ++i)
            add_fill<CFillStyleItem, CFillBitMapItem>(ids, dyn_cast<const CFillStyleItem>(fills->GetItem(i)));
    // lineFills is false for every shape tag but DefineShape4, so other line styles are not looked
    // into.
    if (lines && lineFills)
        for (int i = 0; i < lines->GetSize(); ++i)
            if (auto* line = dyn_cast<const CLineStyle2Item>(lines->GetItem(i)); line && line->m_HasFillFlag)
                add_fill<CFillStyleItem, CFillBitMapItem>(ids, line->m_FillType.get());
}

std::vector<std::uint32_t> shape_bitmaps(const CTag& tag)
{
    id_set ids;
    auto* s = dyn_cast<const CShapeTag>(&tag);
    if (s && s->m_ShapeWithStyle) {
        const bool lineFills = tag.m_TagCode == SwfTag::DefineShape4;
        const CShapeWithStyleItem& with = *s->m_ShapeWithStyle;
        add_styles(ids, with.m_FillStyles.get(), with.m_LineStyles.get(), lineFills);
        // Style-change records with new styles bring whole new style arrays partway through the
        // shape; their bitmaps count as well.
        if (const CShapeItem* records = with.m_ShapeRecords.get())
            for (int i = 0; i < records->GetSize(); ++i)
                if (auto* change = dyn_cast<const CStyleChangeRecordItem>(records->GetItem(i));
                    change && change->GetStateNewStyles())
                    add_styles(ids, change->m_FillStyles.get(), change->m_LineStyles.get(), lineFills);
    }
    // Example: styles naming bitmaps 7, 3 and 7 give the list {3, 7}.
    return {ids.begin(), ids.end()};
}

std::vector<std::uint32_t> morph_bitmaps(const CTag& tag)
{
    id_set ids;
    auto* m = dyn_cast<const CDefineMorphShapeTag>(&tag);
    if (m && m->m_MorphFillStyles)
        for (int i = 0; i < m->m_MorphFillStyles->GetSize(); ++i)
            add_fill<CMorphFillStyleItem, CMorphFillBitMapItem>(
                ids, dyn_cast<const CMorphFillStyleItem>(m->m_MorphFillStyles->GetItem(i)));
    // Uses the same m as the fills, so a tag that is not a morph gives an empty list.
    if (m && m->m_MorphLineStyles && tag.m_TagCode == SwfTag::DefineMorphShape2)
        for (int i = 0; i < m->m_MorphLineStyles->GetSize(); ++i)
            if (auto* line = dyn_cast<const CMorphLineStyle2Item>(m->m_MorphLineStyles->GetItem(i));
                line && line->m_HasFillFlag)
                add_fill<CMorphFillStyleItem, CMorphFillBitMapItem>(ids, line->m_FillType.get());
    return {ids.begin(), ids.end()};
}

} // namespace

shape::shape(swf& tree, CTag* tag) : image_user(tree, tag, id_of(*tag), shape_bitmaps(*tag)) {}

std::uint32_t shape::id_of(const CTag& tag)
{
    // 0 when the tag is not a shape tag; the constructor still makes the node with that id.
    auto* s = dyn_cast<const CShapeTag>(&tag);
    return s ? s->m_ShapeId : 0;
}

CRectItem* shape::get_bounds() const
{
    auto* s = dyn_cast<CShapeTag>(get_tag());
    return s ? s->m_ShapeBounds.get() : nullptr;
}

void shape::do_accept_visitor(visitor& v) { v.visit(*this); }

morph::morph(swf& tree, CTag* tag) : image_user(tree, tag, id_of(*tag), morph_bitmaps(*tag)) {}

std::uint32_t morph::id_of(const CTag& tag)
{
    auto* m = dyn_cast<const CDefineMorphShapeTag>(&tag);
    return m ? m->m_CharacterId : 0;
}

CRectItem* morph::get_start_bounds() const
{
    auto* m = dyn_cast<CDefineMorphShapeTag>(get_tag());
    return m ? m->m_StartBounds.get() : nullptr;
}

CRectItem* morph::get_end_bounds() const
{
    auto* m = dyn_cast<CDefineMorphShapeTag>(get_tag());
    return m ? m->m_EndBounds.get() : nullptr;
}

void morph::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
