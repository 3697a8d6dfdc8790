/*
 * Decides whether the document may use features of a later authoring version, and detects movies
 * that need version 8. Confirm asks ConfirmImpl and, on refusal, warns once per feature about what
 * is left out. The default enquirer accepts every request and raises its version to the highest
 * one asked. The update enquirer asks the user once per version, remembers refusals and raises its
 * version on consent. NeedV8 checks the movie's tags first and reads shape styles last.
 */
#include "flaer/context/VersionEnquirer.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Interface.h"
#include "flaer/log/LogStrings.h"

namespace Tavro {

namespace {

// What each feature's refusal leaves out; %d is the authoring version refused.
const char* LeftOutText(VersionFeature feature)
{
    switch (feature) {
    case VersionFeature::PlayerScripts:
        return "Kept below Flash %d, the document publishes the movie for an older player than its own, and its "
               "scripts may run differently.";
    case VersionFeature::Flash8:
        return "Kept below Flash %d, the document leaves out or draws plainer what the movie uses of Flash 8 (of "
               "filters, blend modes, focal gradients, and the caps, joins and fills of its later lines).";
    case VersionFeature::FocalGradients:
        return "Kept below Flash %d, the document draws focal gradients as plain radial gradients.";
    case VersionFeature::HardBitmapFills:
        return "Kept below Flash %d, the document smooths the bitmap fills that the movie draws without smoothing.";
    case VersionFeature::Components:
        return "Kept below Flash %d, the document holds components as plain movie clips.";
    case VersionFeature::ClassFiles:
        return "Kept below Flash %d, the document does not use the ActionScript 2 class files written beside it.";
    case VersionFeature::ClassScripts:
        return "Kept below Flash %d, the document keeps ActionScript 2 classes as #initclip scripts.";
    }
    // Reached only for a value outside the cases above.
    return "";
}

} // namespace

bool VersionEnquirer::Confirm(Fla::CStream::Version required, VersionFeature feature)
{
    if (ConfirmImpl(required))
        return true;
    // The set's insert reports false for a feature already warned about, so each feature warns at
    // most once per enquirer, and only when an interface is set. The version in the text is the
    // required one plus five, the same offset the question to the user uses.
    if (m_Interface && m_Said.insert(feature).second)
        m_Interface->SendWarning(LeftOutText(feature), required + 5);
    return false;
}

bool DefaultVersionEnquirer::ConfirmImpl(Fla::CStream::Version required)
{
    // Never lowers the version: a request for 3 and then 2 leaves it at 3.
    if (m_Current < required)
        m_Current = required;
    return true;
}

bool UpdateVersionEnquirer::ConfirmImpl(Fla::CStream::Version required)
{
    if (m_Current >= required)
        return true;
    // A refused version is not asked for again. A later feature needing it fails here, and only
    // Confirm's per-feature warning reports it.
    if (m_Refused.count(required))
        return false;
    AskUserMessage question;
    // Both versions carry the same offset of five, and the required one is passed twice.
    m_Asker->AskUser(question, LogStrings::strAskForVersionUpdate, m_Current + 5, required + 5, required + 5);
    if (!question.IsYes()) {
        m_Refused.insert(required);
        return false;
    }
    // Consent raises the version, so later requests up to it succeed without asking.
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
        // Items of another style type give null and are passed over.
        const auto* style = dyn_cast<const FillStyle>(styles->GetItem(i));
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
    // Fills can come from the initial styles or from style change records that bring new styles;
    // other records are skipped.
    if (NeedV8Fill<CFillStyleItem>(body->m_FillStyles.get()))
        return true;
    const CShapeItem* records = body->m_ShapeRecords.get();
    for (int i = 0; records && i < records->GetSize(); ++i) {
        const auto* change = dyn_cast<const CStyleChangeRecordItem>(records->GetItem(i));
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
    // A null movie or tag list gives a count of zero and the answer false.
    const CTagsItem* tags = swf ? swf->m_Tags.get() : nullptr;
    const int count = tags ? tags->GetSize() : 0;
    for (int i = 0; i < count; ++i) {
        const CTag* tag = tags->GetTag(i);
        switch (tag->m_TagCode) {
        case SwfTag::DefineMorphShape:
            // A morph shape counts only when one of its fill styles is a focal radial gradient.
            if (const auto* morph = dyn_cast<const CDefineMorphShapeTag>(tag);
                morph && NeedV8Fill<CMorphFillStyleItem>(morph->m_MorphFillStyles.get()))
                return true;
            break;
        case SwfTag::DefineSprite:
            if (const auto* sprite = dyn_cast<const CDefineSpriteTag>(tag); sprite && SpritePlacesWithFilters(*sprite))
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
    // The shapes last: a movie whose shapes are read as they are drawn reads each one
    // here for its styles, which a tag above spares.
    for (int i = 0; i < count; ++i) {
        const CTag* tag = tags->GetTag(i);
        const std::uint16_t code = tag->m_TagCode;
        if (code != SwfTag::DefineShape && code != SwfTag::DefineShape2 && code != SwfTag::DefineShape3)
            continue;
        if (const auto* shape = dyn_cast<const CShapeTag>(tag)) {
            // The result is taken first so that the body is released whether or not it returns
            // true.
            const bool needed = ShapeNeedsV8(*shape);
            // Looked at before any is drawn: the records wait for the drawing.
            shape->LetReadBodyGo();
            if (needed)
                return true;
        }
    }
    return false;
}

} // namespace Tavro
