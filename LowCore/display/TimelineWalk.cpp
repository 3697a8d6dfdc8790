/*
 * Runs one pass over a timeline's tags: Walk splits them into frames at ShowFrame and hands every
 * other tag to Take. Take updates the depth-keyed display list for place and remove tags and then
 * tells the visitor. All remaining tags go to OnTag, as do place or remove tags whose object is
 * not of the expected class.
 */
#include "LowCore/display/TimelineWalk.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"

void CTimelineWalk::Remove(CTag& tag, std::uint16_t depth, CTimelineVisitor& visitor)
{
    // The depth is dropped before OnRemove, so the visitor already sees it empty; erasing a depth
    // that holds nothing does nothing.
    m_Display.erase(depth);
    visitor.OnRemove(tag, depth);
}

void CTimelineWalk::Take(CTag& tag, CTimelineVisitor& visitor)
{
    switch (tag.m_TagCode) {
    case SwfTag::PlaceObject:
        if (auto* place = dyn_cast<CPlaceObjectTag>(&tag)) {
            m_Display[place->m_Depth] = CDisplayEntry{place->m_CharacterID, &tag};
            visitor.OnPlace(*place);
            return;
        }
        break;
    case SwfTag::PlaceObject2:
    case SwfTag::PlaceObject3:
        if (auto* place = dyn_cast<CPlaceObject2Tag>(&tag)) {
            // A depth not yet shown gets a fresh entry here, holding no character until a tag
            // carries one.
            CDisplayEntry& entry = m_Display[place->m_Depth];
            entry.last = &tag;
            if (place->m_HasCharacter)
                entry.character = place->m_CharacterID;
            visitor.OnPlace(*place);
            return;
        }
        break;
    case SwfTag::RemoveObject:
        if (auto* remove = dyn_cast<CReMoveObjectTag>(&tag))
            return Remove(tag, remove->m_Depth, visitor);
        break;
    case SwfTag::RemoveObject2:
        if (auto* remove = dyn_cast<CReMoveObject2Tag>(&tag))
            return Remove(tag, remove->m_Depth, visitor);
        break;
    default:
        break;
    }
    visitor.OnTag(tag);
}

void CTimelineWalk::Walk(const CTagsItem& tags, CTimelineVisitor& visitor)
{
    const int n = tags.GetSize();
    for (int i = 0; i < n; ++i) {
        CTag* tag = tags.GetTag(i);
        if (!tag)
            continue;
        if (tag->m_TagCode == SwfTag::ShowFrame) {
            visitor.OnFrame(*this, false);
            ++m_Frames;
        } else {
            Take(*tag, visitor);
        }
    }
    // Tags after the last ShowFrame make a frame that no ShowFrame closes.
    const CTag* last = n > 0 ? tags.GetTag(n - 1) : nullptr;
    // An empty list makes no frame at all; a null final tag counts as not being a ShowFrame, so it
    // still closes a trailing frame.
    if (n > 0 && (!last || last->m_TagCode != SwfTag::ShowFrame)) {
        visitor.OnFrame(*this, true);
        ++m_Frames;
    }
}
