/*
 * Exercises the button and sprite tags through byte-level round trips. Each vector is read as a
 * tag of a given movie version and tag code, and a lambda checks the decoded fields before
 * ExpectTagVector confirms that the body writes back. Further tests cover several cases. Bodies
 * that do not parse faithfully must be kept and written back byte for byte. Copies of records and
 * tags must not touch their source. Writes are refused when an ActionOffset or the sprite nesting
 * depth goes past what can be stored. Sprites keep tags they do not admit as raw children.
 */
#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/core/Limits.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/Filters.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/tests/support/MediaTestSupport.h"

#include <gtest/gtest.h>


using namespace media_test;

namespace {

// Casts the i-th list item to a button record; callers either check the list size first or rely on
// the vector holding one record.
CButtonRecord* Record(CButtonRecordsItem* list, int i) { return static_cast<CButtonRecord*>(list->GetItem(i)); }

// A DefineButton2 record: all states, character 2 at depth 1, identity matrix and an
// empty colour transform.
const Bytes kRecord2 = {0x0F, 2, 0, 1, 0, 0x00, 0x00};
const Bytes kBlur = {1, 0, 0, 5, 0, 0, 0, 5, 0, 0x08};

} // namespace

TEST(ButtonsSprites, BodiesReadAndWriteBack)
{
    // Each vector gives a name, a movie version, a tag code (7 DefineButton, 34 DefineButton2, 23,
    // 17, 39), the body, and a lambda that inspects the decoded tag.
    const TagVector vectors[] = {
        {"DefineButton with one record and a Stop", 6, 7, {1, 0, 0x0F, 2, 0, 1, 0, 0x00, 0x00, 0x07, 0x00},
         [](CTag* t) {
             auto* tag = static_cast<CDefineButtonTag*>(t);
             EXPECT_EQ(tag->GetItemStyle(), 5);
             ASSERT_EQ(tag->m_Characters->GetSize(), 1);
             CButtonRecord* r = Record(tag->m_Characters.get(), 0);
             EXPECT_EQ(r->m_StateUp, 1);
             EXPECT_EQ(r->m_StateHitTest, 1);
             EXPECT_EQ(r->m_CharacterID, 2);
             EXPECT_EQ(r->m_PlaceDepth, 1);
             EXPECT_EQ(r->m_ColorTransform, nullptr);
             EXPECT_EQ(tag->m_Actions->GetSize(), 1);
         },
         {}},
        {"DefineButton record with the filter and blend bits", 6, 7, {1, 0, 0x38, 2, 0, 1, 0, 0x00, 0x00, 0x00},
         [](CTag* t) {
             CButtonRecord* r = Record(static_cast<CDefineButtonTag*>(t)->m_Characters.get(), 0);
             EXPECT_EQ(r->m_HasBlendMode, 1);
             ASSERT_NE(r->m_FilterList, nullptr);
             // The filter bit alone yields a list, but this DefineButton body holds no filter
             // bytes, so the list exists and is empty.
             EXPECT_TRUE(r->m_FilterList->IsEmpty());
         },
         {}},
        {"DefineButton2 without conditions", 6, 34, Concat({{1, 0, 0, 0, 0}, kRecord2, {0}}),
         [](CTag* t) {
             auto* tag = static_cast<CDefineButton2Tag*>(t);
             EXPECT_EQ(tag->GetItemStyle(), 6);
             // An ActionOffset of zero means no conditions follow, so the action list stays empty.
             EXPECT_TRUE(tag->m_Actions->IsEmpty());
             CButtonRecord* r = Record(tag->m_Characters.get(), 0);
             ASSERT_NE(r->m_ColorTransform, nullptr);
             EXPECT_TRUE(r->m_ColorTransform->m_HasAlpha);
         },
         {}},
        {"DefineButton2 with one condition", 6, 34, Concat({{1, 0, 1, 10, 0}, kRecord2, {0}, {0, 0, 0x08, 0, 0x07, 0}}),
         [](CTag* t) {
             auto* tag = static_cast<CDefineButton2Tag*>(t);
             // The flags byte 1 sets TrackAsMenu. The offset of 10 covers the 2 offset bytes, the
             // 7 record bytes and the 1 end byte, and so lands exactly on the condition.
             EXPECT_EQ(tag->m_TrackAsMenu, 1);
             ASSERT_EQ(tag->m_Actions->GetSize(), 1);
             EXPECT_TRUE(static_cast<CButtonCondActionItem*>(tag->m_Actions->GetItem(0))->m_CondOverDownToOverUp);
         },
         {}},
        {"DefineButton2 record with filters and blend mode", 6, 34,
         Concat({{1, 0, 0, 0, 0}, {0x38, 2, 0, 1, 0, 0x00, 0x00, 1}, kBlur, {3}, {0}}),
         [](CTag* t) {
             CButtonRecord* r = Record(static_cast<CDefineButton2Tag*>(t)->m_Characters.get(), 0);
             ASSERT_NE(r->m_FilterList, nullptr);
             EXPECT_EQ(r->m_FilterList->GetSize(), 1);
             // The blend mode byte 3 follows the filter list in the record.
             EXPECT_EQ(r->m_BlendMode, 3u);
         },
         {}},
        {"DefineButtonCxform", 6, 23, {3, 0, 0x00},
         [](CTag* t) {
             auto* tag = static_cast<CDefineButtonCXFormTag*>(t);
             EXPECT_EQ(tag->m_ButtonID, 3);
             // A button colour transform is read without alpha, unlike the DefineButton2 record
             // transforms.
             EXPECT_FALSE(tag->m_ButtonColorTransform->m_HasAlpha);
         },
         {}},
        {"DefineButtonSound without sounds", 6, 17, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](CTag* t) { EXPECT_EQ(static_cast<CDefineButtonSoundTag*>(t)->m_ButtonSoundChar1, 0); }, {}},
        {"DefineButtonSound with two sounds", 6, 17, {3, 0, 0, 0, 2, 0, 0x00, 2, 0, 0x14, 5, 0, 0, 0},
         [](CTag* t) {
             auto* tag = static_cast<CDefineButtonSoundTag*>(t);
             EXPECT_EQ(tag->m_ButtonSoundChar1, 2);
             EXPECT_EQ(tag->m_ButtonSoundChar2, 2);
             EXPECT_EQ(tag->m_ButtonSoundInfo2->m_SyncNoMultiple, 1);
             EXPECT_EQ(tag->m_ButtonSoundInfo2->m_LoopCount, 5);
         },
         {}},
        {"DefineSprite", 6, 39, {2, 0, 1, 0, 0x40, 0x00, 0x00, 0x00},
         [](CTag* t) {
             auto* tag = static_cast<CDefineSpriteTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 2);
             // A sprite's tag list works in control-tag mode, so it holds only the tags a sprite
             // admits (see SpritesKeepTagsTheyDoNotAdmitRaw).
             EXPECT_TRUE(tag->m_Tags->m_ControlTags);
             EXPECT_EQ(tag->m_Tags->m_FrameCount, 1);
             EXPECT_EQ(tag->m_Tags->GetSize(), 1);
         },
         {}},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}

// Bodies that do not read back faithfully are kept, and their stored bytes are written whatever
// the parsed fields hold.
TEST(ButtonsSprites, UnfaithfulButtonBodiesAreKept)
{
    // DefineButton whose script lacks its End action.
    for (const Bytes& body : {Bytes{3, 0, 0}, Bytes{3, 0, 0, 0x07}}) {
        auto movie = ReadTag(6, 7, body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetClassID(), ID_CDefineButtonTag);
        EXPECT_TRUE(tag->HasOriginalBody());
        EXPECT_EQ(WrittenBody(*movie, 7), body);
    }

    struct Case { const char* name; Bytes body; };
    // Each case breaks one layout rule: an offset past the end, an offset of 11 where the content
    // needs 10, trailing bytes with no conditions, a record cut short, or reserved bits plus a
    // trailing byte.
    const Case cases[] = {
        {"ActionOffset past the body", Concat({{1, 0, 0, 0x40, 0}, kRecord2, {0}})},
        {"ActionOffset leaves a byte unread", Concat({{1, 0, 0, 11, 0}, kRecord2, {0, 0x99}, {0, 0, 0x08, 0, 0x07, 0}})},
        {"bytes after the records without conditions", Concat({{1, 0, 0, 0, 0}, kRecord2, {0, 0x42}})},
        {"record cut short", {1, 0, 0, 0, 0, 0x0F, 2, 0}},
        {"reserved bits and a trailing byte", Concat({{1, 0, 0x80, 0, 0}, kRecord2, {0}, {0x55}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = ReadTag(6, 34, c.body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->GetClassID(), ID_CDefineButton2Tag);
        // On failure the movie's reports are printed, to show why the original body was not kept.
        EXPECT_TRUE(tag->HasOriginalBody()) << movie->Reports();
        EXPECT_EQ(WrittenBody(*movie, 34), c.body);
    }
}

TEST(ButtonsSprites, RecordCopiesLeaveTheirSourceAlone)
{
    Document doc(6);
    CButtonRecord record(&doc.swf, 6);
    // A style-6 record starts with a colour transform but no matrix.
    EXPECT_NE(record.m_ColorTransform, nullptr);
    record.m_StateUp = 1;
    record.m_CharacterID = 4;
    // Copy fills in what writing needs on the new record only; the source keeps its null matrix.
    auto copy = record.Copy<CButtonRecord>(&doc.swf, 6);
    EXPECT_EQ(record.m_Matrix, nullptr) << "the source must not change";
    ASSERT_NE(copy->m_Matrix, nullptr);
    EXPECT_TRUE(copy->m_Matrix->IsEmpty());
    EXPECT_EQ(copy->m_CharacterID, 4);
    // Written without a matrix the record would not read back: an identity stands in.
    EXPECT_EQ(Written(record), (Bytes{0x01, 4, 0, 0, 0, 0x00, 0x00}));

    // With no state bits and no character, the copy comes out bare. It drops the colour transform
    // the constructor made and the blend flag set on the source.
    CButtonRecord empty(&doc.swf, 6);
    empty.m_HasBlendMode = 1;
    auto emptyCopy = empty.Copy<CButtonRecord>(&doc.swf, 6);
    EXPECT_EQ(emptyCopy->m_Matrix, nullptr);
    EXPECT_EQ(emptyCopy->m_ColorTransform, nullptr);
    EXPECT_EQ(emptyCopy->m_FilterList, nullptr);
    EXPECT_EQ(emptyCopy->m_HasBlendMode, 0);

    // Style 5 drops the colour transform and style 6 recreates it, matching the two button
    // layouts.
    record.SetItemStyle(5);
    EXPECT_EQ(record.m_ColorTransform, nullptr);
    record.SetItemStyle(6);
    EXPECT_NE(record.m_ColorTransform, nullptr);
}

TEST(ButtonsSprites, NewAndCopiedButtonsWriteTheirReservedBits)
{
    Document doc(6);
    // Built with style 1, the tag still reports style 6, and a fresh one writes six zero bytes.
    CDefineButton2Tag fresh(&doc.swf, 1);
    EXPECT_EQ(fresh.GetItemStyle(), 6);
    EXPECT_EQ(Written(fresh), (Bytes{0, 0, 0, 0, 0, 0}));

    auto movie = ReadTag(6, 34, Concat({{1, 0, 0x04, 0, 0}, kRecord2, {0}}));
    auto* read = FirstTag<CDefineButton2Tag>(*movie);
    ASSERT_NE(read, nullptr);
    // The flags byte 0x04 is read as reserved value 2, and the copy must keep it so its written
    // body matches the input.
    EXPECT_EQ(read->m_Reserved, 2u);
    auto copy = read->Copy<CDefineButton2Tag>(&doc.swf, kAnyStyle);
    EXPECT_EQ(Written(*copy), Concat({{1, 0, 0x04, 0, 0}, kRecord2, {0}}));
}

TEST(ButtonsSprites, ActionOffsetThatDoesNotFitIsRefused)
{
    Document doc(6);
    CDefineButton2Tag button(&doc.swf, kAnyStyle);
    // Ten thousand records of at least seven bytes each push the condition start past what the
    // 16-bit ActionOffset field can hold.
    for (int i = 0; i < 10000; ++i) {
        auto* r = static_cast<CButtonRecord*>(button.m_Characters->Add(0));
        r->m_StateUp = 1;
    }
    button.m_Actions->Add(0);
    static_cast<CButtonCondActionItem*>(button.m_Actions->GetItem(0))->m_CondOverUpToIdle = true;
    bool ok = true;
    Written(button, &ok);
    EXPECT_FALSE(ok);
    // The refused write is reported to the document's sink as kItemWriteFailed.
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
    // Without conditions there is no offset to fill in.
    button.m_Actions->SetEmpty();
    // The same ok flag is reused; with the conditions cleared, the write succeeds.
    Written(button, &ok);
    EXPECT_TRUE(ok);
}

// Sprites read from a file cannot nest (a sprite admits no DefineSprite); a tree built
// in memory is held to the nesting cap.
TEST(ButtonsSprites, SpriteNestingIsCapped)
{
    Document doc(6);
    // Builds a chain of `depth` sprites, each appended to the previous one's tag list; code 39
    // makes each inner tag count as a DefineSprite.
    auto nest = [&doc](int depth) {
        auto outer = std::make_unique<CDefineSpriteTag>(&doc.swf, kAnyStyle);
        CDefineSpriteTag* at = outer.get();
        for (int i = 1; i < depth; ++i) {
            auto inner = std::make_unique<CDefineSpriteTag>(&doc.swf, kAnyStyle);
            inner->m_TagCode = 39;
            CDefineSpriteTag* next = inner.get();
            at->m_Tags->Append(std::move(inner));
            at = next;
        }
        return outer;
    };
    auto allowed = nest(Limits::kMaxNesting);
    // Counting starts below the outer sprite, so kMaxNesting sprites give kMaxNesting - 1; the
    // second argument is where counting stops.
    EXPECT_EQ(SpriteNestingDepth(allowed->m_Tags.get(), 1000), Limits::kMaxNesting - 1);
    bool ok = false;
    Written(*allowed, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(allowed->Copy<CDefineSpriteTag>(&doc.swf, kAnyStyle), nullptr);

    auto tooDeep = nest(Limits::kMaxNesting + 1);
    Written(*tooDeep, &ok);
    EXPECT_FALSE(ok);
    EXPECT_GE(doc.sink.Count(kItemWriteFailed), 1);
    // Copy refuses the over-deep tree as well, and returns null instead of a partial copy.
    EXPECT_EQ(tooDeep->Copy<CDefineSpriteTag>(&doc.swf, kAnyStyle), nullptr);
    EXPECT_EQ(SpriteNestingDepth(tooDeep->m_Tags.get(), 10), 11) << "the count stops past the limit";
}

// A sprite admits only the control tags; others stay raw inside it, reported, and are
// written back unchanged.
TEST(ButtonsSprites, SpritesKeepTagsTheyDoNotAdmitRaw)
{
    const Bytes body = {2, 0, 0, 0, 0x83, 0x00, 1, 0, 0, 0x00, 0x00};
    auto movie = ReadTag(6, 39, body);
    auto* sprite = FirstTag<CDefineSpriteTag>(*movie);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->m_Tags->GetSize(), 1);
    EXPECT_EQ(sprite->m_Tags->GetTag(0)->GetClassID(), ID_CUnKnownTag);
    EXPECT_EQ(sprite->m_Tags->GetTag(0)->m_TagCode, 2);
    // The sprite itself is re-encoded, not kept as raw bytes, since its raw child still writes
    // back unchanged.
    EXPECT_FALSE(sprite->HasOriginalBody());
    ASSERT_EQ(movie->sink.Count(kUnknownTag), 1);
    // The report's value carries the code of the rejected tag.
    EXPECT_EQ(movie->sink.Reports().front().value, 2);
    EXPECT_EQ(WrittenBody(*movie, 39), body);
}

// An exported sprite of one empty frame declares a frame it has no ShowFrame for: the
// list counts none, but the body (and the count the sprite plays with) is kept.
TEST(ButtonsSprites, SpriteFrameCountsThatDisagreeKeepTheBody)
{
    const Bytes body = {2, 0, 1, 0, 0x00, 0x00};
    auto movie = ReadTag(8, 39, body);
    auto* sprite = FirstTag<CDefineSpriteTag>(*movie);
    ASSERT_NE(sprite, nullptr);
    // The body declares one frame but holds no ShowFrame, so the list counts zero and kFewerFrames
    // is reported once.
    EXPECT_EQ(sprite->m_Tags->m_FrameCount, 0);
    EXPECT_EQ(movie->sink.Count(kFewerFrames), 1);
    EXPECT_TRUE(sprite->HasOriginalBody());
    EXPECT_EQ(WrittenBody(*movie, 39), body);
}

TEST(ButtonsSprites, SpriteCopiesAreDeepAndStayInSpriteMode)
{
    Document doc(6);
    auto movie = ReadTag(6, 39, {2, 0, 1, 0, 0x40, 0x00, 0x00, 0x00});
    auto* sprite = FirstTag<CDefineSpriteTag>(*movie);
    ASSERT_NE(sprite, nullptr);
    auto copy = sprite->Copy<CDefineSpriteTag>(&doc.swf, kAnyStyle);
    // Emptying the source after copying shows that the copy owns its own tags.
    sprite->m_Tags->SetEmpty();
    EXPECT_EQ(copy->m_Tags->GetSize(), 1);
    EXPECT_TRUE(copy->m_Tags->m_ControlTags);
    CTagsItem plain(&doc.swf, kAnyStyle);
    // Handing a plain list to SetControlTags leaves the copy in sprite mode: code 2 still maps to
    // the unknown class, while 26 maps to PlaceObject2.
    copy->SetControlTags(&plain);
    EXPECT_TRUE(copy->m_Tags->m_ControlTags);
    EXPECT_EQ(copy->m_Tags->GetTagClass(2), ID_CUnKnownTag);
    EXPECT_EQ(copy->m_Tags->GetTagClass(26), ID_CPlaceObject2Tag);
}
