// The PlaceObject3 tags of the real-world corpus read whole, agree with what the
// independent parser (python3-yaswfp) reads from the same movies, and are written
// back byte for byte.
#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/tests/support/ParsedTree.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace parsed_tree;
using namespace testing_support;

namespace {

constexpr std::uint16_t kPlaceObject3 = 70;

// The PlaceObject3 tags of a tag list and of the sprites in it, in file order.
void CollectPlacements(const CTagsItem& tags, std::vector<const CPlaceObject3Tag*>& out)
{
    for (int i = 0; i < tags.GetSize(); ++i) {
        const CTag* tag = tags.GetTag(i);
        if (tag->GetClassID() == ID_CPlaceObject3Tag)
            out.push_back(static_cast<const CPlaceObject3Tag*>(tag));
        else if (tag->GetClassID() == ID_CDefineSpriteTag)
            CollectPlacements(*static_cast<const CDefineSpriteTag*>(tag)->m_Tags, out);
    }
}

// The parser's PlaceObject3 nodes, top level and inside sprites, in file order.
void CollectNodes(const YNode& parent, std::vector<const YNode*>& out)
{
    for (const auto& node : parent.children) {
        if (node->key.rfind("PlaceObject3", 0) == 0)
            out.push_back(node.get());
        else if (node->key == "DefineSprite")
            if (const YNode* control = node->Find("ControlTags"))
                CollectNodes(*control, out);
    }
}

void ComparePlacement(const YNode& node, const CPlaceObject3Tag& tag)
{
    ASSERT_EQ(node.key, "PlaceObject3") << "the parser could not read this tag";
    EXPECT_EQ(IntOf(node, "Depth"), tag.m_Depth);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasCharacter"), tag.m_HasCharacter);
    if (tag.m_HasCharacter) {
        EXPECT_EQ(IntOf(node, "CharacterId"), tag.GetID());
    }
    EXPECT_EQ(IntOf(node, "PlaceFlagHasClipActions"), tag.GetClipActions() ? 1 : 0);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasName"), tag.GetName() ? 1 : 0);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasFilterList"), tag.m_FilterList ? 1 : 0);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasImage"), tag.m_HasImage);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasClassName"), tag.m_ClassName ? 1 : 0);
    EXPECT_EQ(IntOf(node, "PlaceFlagHasBlendMode"), tag.m_HasBlendMode);
    if (tag.m_HasBlendMode) {
        EXPECT_EQ(IntOf(node, "BlendMode"), tag.m_BlendMode);
    }
    EXPECT_EQ(IntOf(node, "PlaceFlagHasCacheAsBitmap"), tag.m_HasCacheAsBitmap);
    if (tag.m_HasCacheAsBitmap) {
        EXPECT_EQ(IntOf(node, "BitmapCache"), tag.m_BitmapCache);
    }
    EXPECT_EQ(IntOf(node, "PlaceFlagHasVisible"), tag.m_HasVisible);
    if (tag.m_HasVisible) {
        EXPECT_EQ(IntOf(node, "Visible"), tag.m_Visible);
    }
    EXPECT_EQ(IntOf(node, "PlaceFlagOpaqueBackground"), tag.m_BackgroundColor ? 1 : 0);
    if (tag.m_BackgroundColor) {
        const std::vector<long> rgba = Ints(ValueOf(node, "BackgroundColor"));
        EXPECT_EQ(rgba, (std::vector<long>{tag.m_BackgroundColor->m_Red, tag.m_BackgroundColor->m_Green,
                                           tag.m_BackgroundColor->m_Blue, tag.m_BackgroundColor->m_Alpha}));
    }
    if (tag.GetName()) {
        std::string name;
        if (PlainString(ValueOf(node, "Name"), name)) {
            EXPECT_EQ(name, tag.GetName()->GetStr());
        }
    }
}

} // namespace

TEST(PlacementCorpus, PlaceObject3TagsReadWholeAndAgreeWithTheIndependentParser)
{
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    int compared = 0;
    for (const auto& path : CorpusMovies()) {
        const Bytes movie = ReadBytes(path);
        ReadMovie read(movie);
        std::vector<const CPlaceObject3Tag*> tags;
        if (read.ok)
            CollectPlacements(*read.swf->m_Tags, tags);
        if (tags.empty())
            continue;
        SCOPED_TRACE(path.string());
        for (const CPlaceObject3Tag* tag : tags)
            EXPECT_FALSE(tag->HasOriginalBody()) << "a PlaceObject3 did not read cleanly:\n" << read.Reports();
        const CommandResult parsed = RunCommand({"swfparser", "-e", path.string()});
        ASSERT_EQ(parsed.status, 0) << parsed.err;
        const YNode tree = ParseTree(parsed.out);
        std::vector<const YNode*> nodes;
        CollectNodes(tree, nodes);
        ASSERT_EQ(nodes.size(), tags.size());
        for (size_t i = 0; i < tags.size(); ++i) {
            SCOPED_TRACE("PlaceObject3 number " + std::to_string(i));
            // The parser leaves the tags it cannot read as raw bytes; those are judged by
            // the byte-for-byte check below only.
            if (nodes[i]->key != "PlaceObject3")
                continue;
            ComparePlacement(*nodes[i], *tags[i]);
            ++compared;
        }
        EXPECT_EQ(TagBody(WriteMovie(*read.swf), kPlaceObject3), TagBody(movie, kPlaceObject3));
    }
    EXPECT_GE(compared, 3);
}

// The movie that sets every late placement field also carries a clip event after
// them; it is read as a script, not lost in the tag's raw bytes.
TEST(PlacementCorpus, ClipEventsAfterTheLateFieldsAreRead)
{
    ReadMovie read(ReadBytes(CorpusPath("swf-tags/PlaceObject3-theworks.swf")));
    ASSERT_TRUE(read.ok) << read.Reports();
    std::vector<const CPlaceObject3Tag*> tags;
    CollectPlacements(*read.swf->m_Tags, tags);
    ASSERT_EQ(tags.size(), 1u);
    const CPlaceObject3Tag& tag = *tags.front();
    EXPECT_FALSE(tag.HasOriginalBody()) << read.Reports();
    ASSERT_NE(tag.GetClipActions(), nullptr);
    const auto* records = tag.GetClipActions()->m_ClipActionsRecords.get();
    ASSERT_EQ(records->GetSize(), 2);
    const auto* first = static_cast<const CClipActionsRecordItem*>(records->GetItem(0));
    EXPECT_TRUE(first->m_EventFlags->m_ClipEventReleaseOutside && first->m_EventFlags->m_ClipEventRollOver);
    // onClipEvent(data) { trace("B"); }: a push, the trace and the End action.
    const auto* second = static_cast<const CClipActionsRecordItem*>(records->GetItem(1));
    EXPECT_TRUE(second->m_EventFlags->m_ClipEventData);
    ASSERT_NE(second->m_Actions, nullptr);
    ASSERT_EQ(second->m_Actions->GetSize(), 2);
    EXPECT_EQ(second->m_Actions->GetItem(1)->GetClassID(), ID_CTraceAction);
}
