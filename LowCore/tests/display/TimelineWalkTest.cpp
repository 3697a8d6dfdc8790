/*
 * Builds tiny timelines from letter-coded steps, runs CTimelineWalk over them and checks, frame by
 * frame, the display list that the walk hands to a visitor. Walk puts the steps into a fresh
 * CSWF's tag list with Append, then walks that list with a Recorder. The Recorder turns each
 * OnFrame call into a line of text; OnTag fills in the frame's other tags between those calls. The
 * expected lines show that frames are counted from 0, depths come in ascending order, and a frame
 * that no ShowFrame closes is still reported. The second test checks the pointer to each depth's
 * latest tag directly, not through its position.
 */
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/TimelineWalk.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One tag of a timeline written as a letter: S ShowFrame, P PlaceObject, M
// PlaceObject2 (with a character when `character` is not -1), R RemoveObject2, L
// FrameLabel.
struct Step {
    char kind;
    std::uint16_t depth = 0;
    int character = -1;
};

void Append(CTagsItem& tags, const Step& step)
{
    switch (step.kind) {
    case 'S':
        tags.Add(SwfTag::ShowFrame);
        break;
    case 'P': {
        auto* place = static_cast<CPlaceObjectTag*>(tags.Add(SwfTag::PlaceObject));
        place->m_Depth = step.depth;
        place->m_CharacterID = static_cast<std::uint16_t>(step.character);
        break;
    }
    case 'M': {
        auto* place = static_cast<CPlaceObject2Tag*>(tags.Add(SwfTag::PlaceObject2));
        place->m_Depth = step.depth;
        // With no character the move writes id 0 and clears the flag, so the walk keeps whatever
        // the depth already holds: after P 1 7 the move still shows 7.
        place->m_HasCharacter = step.character >= 0;
        place->m_CharacterID = static_cast<std::uint16_t>(step.character >= 0 ? step.character : 0);
        break;
    }
    case 'R':
        static_cast<CReMoveObject2Tag*>(tags.Add(SwfTag::RemoveObject2))->m_Depth = step.depth;
        break;
    case 'L':
        tags.Add(SwfTag::FrameLabel);
        break;
    }
}

// Writes down each frame as the walk ends it: "depth:character@n" per depth ("-" for
// no character; n the position in the list of the depth's latest place tag), the
// other tags of the frame as "o", and "end" for a frame no ShowFrame closed.
class Recorder : public CTimelineVisitor {
public:
    explicit Recorder(const CTagsItem& tags) : m_Tags(tags) {}

    // According to the expected lines, only tags that neither place, remove nor end a frame reach
    // OnTag, such as FrameLabel.
    void OnTag(CTag&) override { m_Others += " o"; }
    void OnFrame(const CTimelineWalk& walk, bool trailing) override
    {
        std::string line = std::to_string(walk.GetFrameNumber()) + ":";
        for (const auto& [depth, entry] : walk.GetDisplayList())
            line += " " + std::to_string(depth) + ":" +
                    (entry.character == CTag::kNoCharacter ? "-" : std::to_string(entry.character)) + "@" +
                    std::to_string(Position(entry.last));
        frames.push_back(line + m_Others + (trailing ? " end" : ""));
        // Cleared here so that each frame lists only the tags that came since the previous frame.
        m_Others.clear();
    }

    std::vector<std::string> frames;

private:
    // A linear search by pointer identity; it returns -1 for a tag that is not in the list.
    int Position(const CTag* tag) const
    {
        for (int i = 0; i < m_Tags.GetSize(); ++i)
            if (m_Tags.GetTag(i) == tag)
                return i;
        return -1;
    }

    const CTagsItem& m_Tags;
    std::string m_Others;
};

std::vector<std::string> Walk(const std::vector<Step>& steps)
{
    CSWF swf(nullptr, kAnyStyle);
    for (const Step& step : steps)
        Append(*swf.m_Tags, step);
    // The Recorder needs the same list that is walked, or Position would find no tags.
    Recorder recorder(*swf.m_Tags);
    CTimelineWalk().Walk(*swf.m_Tags, recorder);
    return recorder.frames;
}

} // namespace

TEST(TimelineWalk, CutsFramesAndKeepsTheDisplayList)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> frames;
    } cases[] = {
        {"no tags, no frame", {}, {}},
        {"one ShowFrame, one frame", {{'S'}}, {"0:"}},
        {"tags after the last ShowFrame make a frame of their own",
         {{'P', 1, 7}, {'S'}, {'L'}},
         {"0: 1:7@0", "1: 1:7@0 o end"}},
        {"a move keeps the character, a PlaceObject puts its own",
         {{'P', 1, 7}, {'S'}, {'M', 1}, {'S'}, {'P', 1, 8}, {'S'}},
         {"0: 1:7@0", "1: 1:7@2", "2: 1:8@4"}},
        {"a PlaceObject2 with a character names it",
         {{'M', 2, 5}, {'M', 2, 6}, {'S'}},
         {"0: 2:6@1"}},
        {"a move on an empty depth shows no character",
         {{'M', 3}, {'S'}},
         {"0: 3:-@0"}},
        {"a removal empties the depth; placing again starts over",
         {{'P', 1, 7}, {'M', 1}, {'S'}, {'R', 1}, {'S'}, {'M', 1, 9}, {'S'}},
         {"0: 1:7@1", "1:", "2: 1:9@5"}},
        {"a move after a removal names no character",
         {{'P', 1, 7}, {'S'}, {'R', 1}, {'M', 1}, {'S'}},
         {"0: 1:7@0", "1: 1:-@3"}},
        {"depths come in ascending order",
         {{'P', 9, 1}, {'P', 2, 1}, {'P', 5, 1}, {'S'}},
         {"0: 2:1@1 5:1@2 9:1@0"}},
        {"labels are the frame's other tags",
         {{'L'}, {'P', 1, 1}, {'L'}, {'S'}, {'S'}},
         {"0: 1:1@1 o o", "1: 1:1@1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.steps), c.frames) << c.name;
}

// Frames that show a depth unchanged see the same latest tag; a change shows the new one.
TEST(TimelineWalk, UnchangedDepthsKeepTheirLatestTag)
{
    CSWF swf(nullptr, kAnyStyle);
    for (const Step& step : std::vector<Step>{{'P', 1, 7}, {'S'}, {'S'}, {'M', 1}, {'S'}})
        Append(*swf.m_Tags, step);
    struct : CTimelineVisitor {
        std::vector<const CTag*> last;
        // at(1) throws if depth 1 is absent; here it is placed in frame 0 and never removed.
        void OnFrame(const CTimelineWalk& walk, bool) override { last.push_back(walk.GetDisplayList().at(1).last); }
    } seen;
    CTimelineWalk walk;
    walk.Walk(*swf.m_Tags, seen);
    // Tags P(0) S(1) S(2) M(3) S(4): frames 0 and 1 both see tag 0, and frame 2 sees the move at
    // index 3.
    EXPECT_EQ(seen.last, (std::vector<const CTag*>{swf.m_Tags->GetTag(0), swf.m_Tags->GetTag(0), swf.m_Tags->GetTag(3)}));
}
