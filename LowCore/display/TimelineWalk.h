#pragma once

#include "LowCore/core/LowCoreObject.h"

#include <cstdint>
#include <map>

class CPlaceObject2Tag;
class CPlaceObjectTag;
class CTagsItem;

// What one depth of the display list holds. Only the latest place tag is kept, not
// the chain of those before it: a long timeline moves a depth in every frame, and a
// reader that needs the state the chain leaves folds it from the place tags as the
// walk hands them over.
struct CDisplayEntry {
    std::uint32_t character = CTag::kNoCharacter;   // until a place tag names one
    // The latest place tag at the depth: frames that show the depth unchanged see the
    // same one, a change a new one.
    CTag* last = nullptr;
};

using CDisplayState = std::map<std::uint16_t, CDisplayEntry>;

class CTimelineWalk;

// What a walk tells as it goes through a tag list, tag by tag in their order.
class CTimelineVisitor {
public:
    virtual ~CTimelineVisitor() = default;
    // A tag that neither ends a frame nor places or removes an object.
    virtual void OnTag(CTag&) {}
    // A place tag, after the display list took it.
    virtual void OnPlace(CPlaceObjectTag&) {}
    virtual void OnPlace(CPlaceObject2Tag&) {}   // PlaceObject2 and PlaceObject3
    // A remove tag, after the display list dropped the depth.
    virtual void OnRemove(CTag&, std::uint16_t /*depth*/) {}
    // The end of a frame: a ShowFrame, or, `trailing`, the end of a list that does not
    // end with one. The walk's display list is the frame's.
    virtual void OnFrame(const CTimelineWalk&, bool /*trailing*/) {}
};

// The one walk over the tags of a timeline (a movie's or a sprite's list): it cuts
// them into frames at the ShowFrame tags and keeps the display list that the place and
// remove tags build. Its cost grows with the tags of the list, each looked up by depth
// once; what it keeps grows with the depths shown at once, never with the frames.
//
// The display list: a PlaceObject puts itself alone at its depth, under its
// character; a PlaceObject2 or PlaceObject3 adds itself to what the depth holds (from
// nothing when the depth is empty) and, when it carries a character, names it; a
// RemoveObject or RemoveObject2 empties the depth.
class CTimelineWalk {
public:
    CTimelineWalk() = default;
    CTimelineWalk(const CTimelineWalk&) = delete;
    CTimelineWalk& operator=(const CTimelineWalk&) = delete;

    // Walks the list from its first tag. A walk may walk once.
    void Walk(const CTagsItem& tags, CTimelineVisitor& visitor);

    // The display list at the point the walk has reached, in ascending depth.
    const CDisplayState& GetDisplayList() const { return m_Display; }
    // The frames ended so far: during OnFrame, the number of the frame that ends.
    std::uint32_t GetFrameNumber() const { return m_Frames; }

private:
    void Take(CTag& tag, CTimelineVisitor& visitor);
    void Remove(CTag& tag, std::uint16_t depth, CTimelineVisitor& visitor);

    CDisplayState m_Display;
    std::uint32_t m_Frames = 0;
};
