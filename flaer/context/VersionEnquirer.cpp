#include "flaer/context/VersionEnquirer.h"

#include "LowCoreBase/base/Interface.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/display/Sprites.h"
#include "flaer/log/LogStrings.h"

namespace Tavro {

bool DefaultVersionEnquirer::ConfirmImpl(Fla::CStream::Version required)
{
    if (m_Current < required)
        m_Current = required;
    return true;
}

bool UpdateVersionEnquirer::ConfirmImpl(Fla::CStream::Version required)
{
    if (m_Current >= required)
        return true;
    if (m_HighestAsked >= required)
        return false;
    m_HighestAsked = required;
    AskUserMessage question;
    m_Interface->AskUser(question, LogStrings::strAskForVersionUpdate, m_Current + 5, required + 5, required + 5);
    if (!question.IsYes())
        return false;
    m_Current = required;
    return true;
}

namespace {

constexpr std::uint8_t kFocalRadialGradient = 0x13;

// A list of fill styles (plain or morph) holding a focal radial gradient.
template <class FillStyle>
bool NeedV8Fill(const CSWFItems* styles)
{
    if (!styles)
        return false;
    for (int i = 0; i < styles->GetSize(); ++i) {
        const auto* style = dynamic_cast<const FillStyle*>(styles->GetItem(i));
        if (style && style->m_FillStyleType == kFocalRadialGradient)
            return true;
    }
    return false;
}

bool ShapeNeedsV8(const CShapeTag& shape)
{
    const CShapeWithStyleItem* body = shape.m_ShapeWithStyle.get();
    if (!body)
        return false;
    if (NeedV8Fill<CFillStyleItem>(body->m_FillStyles.get()))
        return true;
    const CShapeItem* records = body->m_ShapeRecords.get();
    for (int i = 0; records && i < records->GetSize(); ++i) {
        const auto* change = dynamic_cast<const CStyleChangeRecordItem*>(records->GetItem(i));
        if (change && change->GetStateNewStyles() && NeedV8Fill<CFillStyleItem>(change->m_FillStyles.get()))
            return true;
    }
    return false;
}

bool SpritePlacesWithFilters(const CDefineSpriteTag& sprite)
{
    const CTagsItem* tags = sprite.m_Tags.get();
    for (int i = 0; tags && i < tags->GetSize(); ++i)
        if (tags->GetTag(i)->m_TagCode == SwfTag::PlaceObject3)
            return true;
    return false;
}

} // namespace

bool VersionDetector::NeedV8(CSWF* swf)
{
    const CTagsItem* tags = swf ? swf->m_Tags.get() : nullptr;
    for (int i = 0; tags && i < tags->GetSize(); ++i) {
        const CTag* tag = tags->GetTag(i);
        switch (tag->m_TagCode) {
        case SwfTag::DefineShape: case SwfTag::DefineShape2: case SwfTag::DefineShape3:
            if (const auto* shape = dynamic_cast<const CShapeTag*>(tag); shape && ShapeNeedsV8(*shape))
                return true;
            break;
        case SwfTag::DefineMorphShape:
            if (const auto* morph = dynamic_cast<const CDefineMorphShapeTag*>(tag);
                morph && NeedV8Fill<CMorphFillStyleItem>(morph->m_MorphFillStyles.get()))
                return true;
            break;
        case SwfTag::DefineSprite:
            if (const auto* sprite = dynamic_cast<const CDefineSpriteTag*>(tag); sprite && SpritePlacesWithFilters(*sprite))
                return true;
            break;
        // Tags that only an authoring document of version 8 can hold.
        case SwfTag::PlaceObject3: case SwfTag::DefineFont3: case SwfTag::DefineScalingGrid: case SwfTag::DefineShape4:
        case SwfTag::DefineMorphShape2:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace Tavro
