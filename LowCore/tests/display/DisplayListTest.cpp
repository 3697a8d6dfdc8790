/*
 * Tests that the display-list tags (placements, removals, frame labels, freed characters and the
 * background colour) read from bytes into their members, write the same bytes back, copy, and
 * describe themselves. Each test builds a movie or document of a given version, reads or fills one
 * tag, then compares its members, the rewritten body, copies and the description text. Placement
 * tags carry optional members such as the colour transform, name, clip actions, filters and
 * background colour alongside presence flags, and the tests switch these on and off to check that
 * the written flags and bytes follow. Bodies the model cannot represent are kept as read, with a
 * report.
 */
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/Describe.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Filters.h"
#include "LowCore/tests/support/MediaTestSupport.h"
#include "LowCore/core/ObjectFactory.h"

#include <gtest/gtest.h>


using namespace media_test;

namespace {

// P2 and P3 cast without a check; each row uses them only on tags it read with code 26 or 70, so
// the cast matches the tag that row built.
CPlaceObject2Tag* P2(CTag* t) { return static_cast<CPlaceObject2Tag*>(t); }
CPlaceObject3Tag* P3(CTag* t) { return static_cast<CPlaceObject3Tag*>(t); }

// A complete blur filter record, filter id byte first, appended to PlaceObject3 bodies as the one
// entry of their filter list.
const Bytes kBlur = {1, 0, 0, 5, 0, 0, 0, 5, 0, 0x08};
// Clip actions of a version 6 movie: one record with the load event and an empty
// script, then the end flags.
const Bytes kClipActions6 = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

TEST(DisplayList, BodiesReadAndWriteBack)
{
    // Each row holds a name, the movie version, the tag code, the body, a check run on the read
    // tag, a body to expect on write-back where it differs from the input, and on some rows the
    // expected description; a colour transform byte that does nothing reads as no transform and is
    // written without that byte.
    const TagVector vectors[] = {
        {"PlaceObject ending after its matrix", 6, 4, {1, 0, 2, 0, 0x00},
         [](CTag* t) {
             auto* tag = static_cast<CPlaceObjectTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 1);
             EXPECT_EQ(tag->m_Depth, 2);
             // A body that stops right after the matrix leaves the colour transform null rather
             // than a default one.
             EXPECT_TRUE(tag->m_Matrix->IsEmpty());
             EXPECT_EQ(tag->m_ColorTransform, nullptr);
         },
         {}},
        {"PlaceObject with a red add term", 6, 4, {1, 0, 2, 0, 0x00, 0xA5, 0xFE, 0, 0, 0},
         [](CTag* t) {
             auto* tag = static_cast<CPlaceObjectTag*>(t);
             ASSERT_NE(tag->m_ColorTransform, nullptr);
             EXPECT_EQ(tag->m_ColorTransform->m_RedAddTerm, 255);
             EXPECT_FALSE(tag->m_ColorTransform->m_HasAlpha);
         },
         {}},
        {"PlaceObject whose colour transform does nothing", 6, 4, {1, 0, 2, 0, 0x00, 0x00},
         [](CTag* t) { EXPECT_EQ(static_cast<CPlaceObjectTag*>(t)->m_ColorTransform, nullptr); }, {1, 0, 2, 0, 0x00}},
        {"PlaceObject2 moving a depth", 6, 26, {0x01, 5, 0},
         [](CTag* t) {
             // Only the flags byte and depth 5 (5 + 0 * 256): no character, so GetID gives 0 and
             // there is no matrix.
             EXPECT_EQ(P2(t)->m_Move, 1);
             EXPECT_EQ(P2(t)->m_Depth, 5);
             EXPECT_EQ(P2(t)->GetID(), 0);
             EXPECT_EQ(P2(t)->GetMatrix(), nullptr);
         },
         {}},
        {"PlaceObject2 with its optional fields", 6, 26, {0x76, 1, 0, 3, 0, 0x00, 7, 0, 'a', 'b', 0, 9, 0},
         [](CTag* t) {
             // After the flags and depth 1 the fields follow in this order: id 3, a one-byte
             // matrix, ratio 7, the name "ab" and clip depth 9.
             EXPECT_EQ(P2(t)->GetID(), 3);
             ASSERT_NE(P2(t)->GetMatrix(), nullptr);
             EXPECT_EQ(P2(t)->m_Ratio, 7);
             ASSERT_NE(P2(t)->GetName(), nullptr);
             EXPECT_EQ(P2(t)->GetName()->GetStr(), "ab");
             EXPECT_EQ(P2(t)->m_ClipDepth, 9);
             EXPECT_EQ(P2(t)->GetColorTransform(), nullptr);
         },
         {}},
        {"PlaceObject2 with an alpha colour transform", 6, 26, {0x08, 1, 0, 0x89, 0x0C},
         [](CTag* t) {
             ASSERT_NE(P2(t)->GetColorTransform(), nullptr);
             EXPECT_TRUE(P2(t)->GetColorTransform()->m_HasAlpha);
             EXPECT_EQ(P2(t)->GetColorTransform()->m_RedAddTerm, 1);
             // The transform read by PlaceObject2 carries alpha terms, unlike PlaceObject's
             // transform above.
             EXPECT_EQ(P2(t)->GetColorTransform()->m_AlphaAddTerm, -1);
         },
         {}},
        {"PlaceObject2 with clip actions", 6, 26, Concat({{0x82, 1, 0, 4, 0}, kClipActions6}),
         [](CTag* t) {
             ASSERT_NE(P2(t)->GetClipActions(), nullptr);
             // kClipActions6 holds one record, so the read list has exactly one entry.
             EXPECT_EQ(P2(t)->GetClipActions()->m_ClipActionsRecords->GetSize(), 1);
         },
         {}},
        {"PlaceObject3 reads the filters before the blend mode", 8, 70, Concat({{0x02, 0x03, 1, 0, 4, 0, 1}, kBlur, {5}}),
         [](CTag* t) {
             // In this version 8 body the filter list (count 1, then kBlur) comes before the blend
             // mode byte 5; reading them the other way round would not give these values.
             ASSERT_NE(P3(t)->m_FilterList, nullptr);
             EXPECT_EQ(P3(t)->m_FilterList->GetSize(), 1);
             EXPECT_EQ(P3(t)->m_HasBlendMode, 1);
             EXPECT_EQ(P3(t)->m_BlendMode, 5u);
         },
         {}},
        {"PlaceObject3 with a class name", 10, 70, {0x02, 0x08, 1, 0, 'P', 'i', 'c', 0, 4, 0},
         [](CTag* t) {
             ASSERT_NE(P3(t)->m_ClassName, nullptr);
             EXPECT_EQ(P3(t)->m_ClassName->GetStr(), "Pic");
             // The class name sits between the depth and the character id: "Pic", then id 4.
             EXPECT_EQ(P3(t)->GetID(), 4);
         },
         {}},
        {"PlaceObject3 of an image without class name", 10, 70, {0x06, 0x10, 1, 0, 1, 0, 0x00},
         [](CTag* t) {
             // The image flag alone brings no class name; id 1 follows the depth directly.
             EXPECT_EQ(P3(t)->m_HasImage, 1);
             EXPECT_EQ(P3(t)->m_ClassName, nullptr);
             EXPECT_EQ(P3(t)->GetID(), 1);
         },
         {}},
        {"PlaceObject3 with the bitmap cache byte before its clip actions", 10, 70,
         Concat({{0x82, 0x04, 1, 0, 4, 0, 1}, kClipActions6}),
         [](CTag* t) {
             // In version 10 the bitmap-cache byte 1 comes after the depth and id and before the
             // clip actions.
             EXPECT_EQ(P3(t)->m_HasCacheAsBitmap, 1);
             EXPECT_EQ(P3(t)->m_BitmapCache, 1);
             EXPECT_NE(P3(t)->GetClipActions(), nullptr);
         },
         {}},
        {"PlaceObject3 with the visible byte and an opaque background before its clip actions", 11, 70,
         Concat({{0x82, 0x60, 1, 0, 4, 0, 0, 0x10, 0x20, 0x30, 0x80}, kClipActions6}),
         [](CTag* t) {
             // Version 11 adds the visible byte 0 and an RGBA background after it, both before the
             // clip actions.
             EXPECT_EQ(P3(t)->m_HasVisible, 1);
             EXPECT_EQ(P3(t)->m_Visible, 0);
             ASSERT_NE(P3(t)->m_BackgroundColor, nullptr);
             // GetColor packs red in the low byte: bytes 0x10, 0x20, 0x30 give 0x302010, and alpha
             // 0x80 is kept apart.
             EXPECT_EQ(P3(t)->m_BackgroundColor->GetColor(), 0x302010);
             EXPECT_EQ(P3(t)->m_BackgroundColor->m_Alpha, 0x80);
             ASSERT_NE(P3(t)->GetClipActions(), nullptr);
             EXPECT_EQ(P3(t)->GetClipActions()->m_ClipActionsRecords->GetSize(), 1);
         },
         {}},
        {"PlaceObject3 with every late field, in file order", 11, 70,
         Concat({{0x02, 0x67, 1, 0, 4, 0, 1}, kBlur, {5, 1, 1, 0xFF, 0, 0, 0xFF}}),
         [](CTag* t) {
             // The late fields come in file order: filters, blend mode 5, bitmap cache 1, visible
             // 1, then the background 0xFF, 0, 0, 0xFF, whose colour reads 0x0000FF.
             ASSERT_NE(P3(t)->m_FilterList, nullptr);
             EXPECT_EQ(P3(t)->m_BlendMode, 5u);
             EXPECT_EQ(P3(t)->m_BitmapCache, 1);
             EXPECT_EQ(P3(t)->m_Visible, 1);
             ASSERT_NE(P3(t)->m_BackgroundColor, nullptr);
             EXPECT_EQ(P3(t)->m_BackgroundColor->GetColor(), 0x0000FF);
         },
         {}},
        {"RemoveObject", 6, 5, {3, 0, 4, 0},
         [](CTag* t) {
             EXPECT_EQ(static_cast<CReMoveObjectTag*>(t)->m_CharacterID, 3);
             EXPECT_EQ(static_cast<CReMoveObjectTag*>(t)->m_Depth, 4);
             // Through the base tag GetCharacterId gives the removed id 3 here, and kNoCharacter
             // for RemoveObject2, which carries only a depth.
             EXPECT_EQ(t->GetCharacterId(), 3u);
         },
         {},
         "object = CReMoveObjectTag\n  code = 5\n  character id = 3\n  depth = 4\n"},
        {"RemoveObject2", 6, 28, {4, 1},
         [](CTag* t) {
             // The depth is 16-bit little-endian: 4 + 1 * 256 = 260.
             EXPECT_EQ(static_cast<CReMoveObject2Tag*>(t)->m_Depth, 260);
             EXPECT_EQ(t->GetCharacterId(), CTag::kNoCharacter);
         },
         {},
         "object = CReMoveObject2Tag\n  code = 28\n  depth = 260\n"},
        {"FrameLabel", 6, 43, {'s', 0},
         [](CTag* t) {
             EXPECT_EQ(static_cast<CFrameLabelTag*>(t)->m_Name->GetStr(), "s");
             EXPECT_EQ(static_cast<CFrameLabelTag*>(t)->m_HasNamedAnchorFlag, 0);
         },
         {}},
        {"FrameLabel with a named anchor", 6, 43, {'s', 0, 1},
         [](CTag* t) {
             // In a version 6 movie the byte after the name sets both the flag and the anchor
             // value to 1.
             EXPECT_EQ(static_cast<CFrameLabelTag*>(t)->m_HasNamedAnchorFlag, 1);
             EXPECT_EQ(static_cast<CFrameLabelTag*>(t)->m_NamedAnchor, 1);
         },
         {}},
        {"FreeCharacter", 6, 3, {1, 0, 2, 0},
         [](CTag* t) {
             // Each byte pair is one little-endian id: {1, 0} is 1 and {2, 0} is 2.
             EXPECT_EQ(static_cast<CFreeCharacterTag*>(t)->m_CharacterIDs, (std::vector<std::uint16_t>{1, 2}));
         },
         {}},
        {"SetBackgroundColor", 6, 9, {0x10, 0x20, 0x30},
         [](CTag* t) { EXPECT_EQ(static_cast<CSetBackGroundColorTag*>(t)->m_Color->GetColor(), 0x302010); },
         {},
         "object = CSetBackGroundColorTag\n  code = 9\n  color = CColorItem\n    red = 16\n    green = 32\n"
         "    blue = 48\n"},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}

// The colour transform, the name and the clip actions live apart from the tag while
// any is present: every mix of them reads, writes, copies and describes as the members
// say, and taking one away leaves the others as they were.
TEST(DisplayList, PlacementsWithAndWithoutTheirRareMembers)
{
    const Bytes transform = {0x89, 0x0C};     // add terms only, 2 bits: red +1, alpha -1
    const Bytes name = {'a', 'b', 0};
    // Bits 1, 2 and 4 of mix turn on the transform, the name and the clip actions, so the eight
    // values cover every combination.
    for (int mix = 0; mix < 8; ++mix) {
        const bool hasTransform = mix & 1, hasName = mix & 2, hasActions = mix & 4;
        SCOPED_TRACE("transform " + std::to_string(hasTransform) + ", name " + std::to_string(hasName) +
                     ", clip actions " + std::to_string(hasActions));
        // 0x03 keeps move and character on in every mix (the description expects move = 1 and
        // character id = 7); 0x08, 0x20 and 0x80 flag the transform, the name and the clip
        // actions.
        const auto flags = static_cast<std::uint8_t>(0x03 | (hasTransform ? 0x08 : 0) | (hasName ? 0x20 : 0) |
                                                     (hasActions ? 0x80 : 0));
        // The optional members follow the flags, depth 2 and id 7 in the order transform, name,
        // clip actions; absent ones add no bytes.
        const Bytes body = Concat({{flags, 2, 0, 7, 0}, hasTransform ? transform : Bytes{}, hasName ? name : Bytes{},
                                   hasActions ? kClipActions6 : Bytes{}});
        auto movie = ReadTag(6, 26, body);
        auto* tag = FirstTag<CPlaceObject2Tag>(*movie);
        ASSERT_NE(tag, nullptr);
        // No kept original body means the model represented every byte, so the write-back below
        // comes from the members; the reports are printed if this fails.
        EXPECT_FALSE(tag->HasOriginalBody()) << movie->Reports();
        EXPECT_EQ(tag->GetID(), 7);
        ASSERT_EQ(tag->GetColorTransform() != nullptr, hasTransform);
        if (hasTransform) {
            EXPECT_TRUE(tag->GetColorTransform()->m_HasAlpha);
            EXPECT_EQ(tag->GetColorTransform()->m_RedAddTerm, 1);
            EXPECT_EQ(tag->GetColorTransform()->m_AlphaAddTerm, -1);
        }
        ASSERT_EQ(tag->GetName() != nullptr, hasName);
        if (hasName) {
            EXPECT_EQ(tag->GetName()->GetStr(), "ab");
        }
        ASSERT_EQ(tag->GetClipActions() != nullptr, hasActions);
        EXPECT_EQ(WrittenBody(*movie, 26), body);

        const std::string described = DescribeObject(tag);
        std::string expected = "object = CPlaceObject2Tag\n  code = 26\n  move = 1\n  depth = 2\n  character id = 7\n";
        if (hasTransform)
            expected += "  color transform = CCXFormItem\n";
        // Only the fixed leading fields and the transform line have a set position, so the prefix
        // is compared; the name and clip actions are checked by presence alone.
        EXPECT_EQ(described.substr(0, expected.size()), expected) << described;
        EXPECT_EQ(described.find("color transform") != std::string::npos, hasTransform) << described;
        EXPECT_EQ(described.find("name = \"ab\"") != std::string::npos, hasName) << described;
        EXPECT_EQ(described.find("clip actions") != std::string::npos, hasActions) << described;

        // The copy goes into the same movie with the same item style, and it must write and
        // describe the same as the original.
        auto copy = tag->Copy<CPlaceObject2Tag>(movie->swf.get(), tag->GetItemStyle());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Written(*copy), body);
        EXPECT_EQ(DescribeObject(copy.get()), described);
        if (hasTransform) {
            // The copy holds its own transform object, not the original's.
            EXPECT_NE(copy->GetColorTransform(), tag->GetColorTransform());
        }

        // Each member goes on its own; the others and the bytes around them stay.
        copy->SetColorTransform(nullptr);
        EXPECT_EQ(copy->GetColorTransform(), nullptr);
        EXPECT_EQ(copy->GetName() != nullptr, hasName);
        EXPECT_EQ(copy->GetClipActions() != nullptr, hasActions);
        const Bytes untransformed = Concat({{static_cast<std::uint8_t>(flags & ~0x08), 2, 0, 7, 0},
                                            hasName ? name : Bytes{}, hasActions ? kClipActions6 : Bytes{}});
        // Clearing the transform drops flag 0x08 and its two bytes, and leaves the name and
        // clip-action bytes as they were.
        EXPECT_EQ(Written(*copy), untransformed);
        copy->SetHasName(false);
        copy->SetHasClipActions(false);
        // With all three members gone, only flags 0x03, the depth and the id remain.
        EXPECT_EQ(Written(*copy), (Bytes{0x03, 2, 0, 7, 0}));
        // The original's transform is null when the mix had none, so afterwards the copy has a
        // transform exactly when the original had one.
        copy->SetColorTransform(tag->GetColorTransform());
        EXPECT_EQ(copy->GetColorTransform() != nullptr, hasTransform);
    }
}

// What the model cannot write back as it came keeps its body, with a report.
TEST(DisplayList, UnrepresentableBodiesAreKept)
{
    // Each case gives the movie version, the tag code, the body, and a report code the read must
    // raise at least once.
    struct Case { const char* name; std::uint8_t version; std::uint16_t code; Bytes body; int code1; };
    const Case cases[] = {
        {"PlaceObject3 flag of a later version", 11, 70, {0x02, 0x80, 1, 0, 4, 0, 0xFF, 0, 0, 0xFF}, kReserved},
        {"PlaceObject3 with an unknown filter", 8, 70, {0x00, 0x01, 1, 0, 1, 9, 0, 0}, kItemReadFailed},
        {"named anchor in a version 5 movie", 5, 43, {'s', 0, 1}, kBadValue},
        {"odd byte after the ids", 6, 3, {1, 0, 2, 0, 7}, kLeftOver},
        {"PlaceObject2 cut short in its name", 6, 26, {0x20, 1, 0, 'a'}, kItemReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = ReadTag(c.version, c.code, c.body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        // The tag is still built as its own class rather than the unknown-tag fallback, yet it
        // keeps the original body, so the write reproduces the input byte for byte.
        EXPECT_NE(tag->GetClassID(), ID_CUnKnownTag);
        EXPECT_TRUE(tag->HasOriginalBody());
        EXPECT_GE(movie->sink.Count(c.code1), 1) << movie->Reports();
        EXPECT_EQ(WrittenBody(*movie, c.code), c.body);
    }
    // The report for the version 5 anchor names the flag, at level 1 with value 1.
    auto v5 = ReadTag(5, 43, {'s', 0, 1});
    const SWFReport& report = v5->sink.Reports().front();
    EXPECT_EQ(report.level, 1);
    EXPECT_EQ(report.value, 1);
    EXPECT_EQ(report.text, "HasNamedAnchorFlag");
}

TEST(DisplayList, PlacementMembersFollowTheirPresence)
{
    Document doc(6);
    CPlaceObject2Tag place(&doc.swf, kAnyStyle);
    // SetID stores the id even while the character flag is off, but GetID reports 0 and the
    // written body holds only the flags and depth.
    place.SetID(12);
    EXPECT_EQ(place.GetID(), 0);
    EXPECT_EQ(place.m_CharacterID, 12);
    EXPECT_EQ(Written(place), (Bytes{0x00, 0x00, 0x00}));
    // SetID(0) leaves the stored id at 12.
    place.SetID(0);
    EXPECT_EQ(place.m_CharacterID, 12);
    // Setting the flag directly makes the stored id visible again.
    place.m_HasCharacter = 1;
    EXPECT_EQ(place.GetID(), 12);
    place.SetHasMatrix(true);
    // A transform made through the presence setter of PlaceObject2 has alpha terms.
    place.SetHasColorTransform(true);
    EXPECT_TRUE(place.GetColorTransform()->m_HasAlpha);
    place.SetHasName(true);
    place.GetName()->SetStr("n");
    // The new matrix and transform each take one byte 0x00 here, ahead of the name "n" and its
    // terminator.
    EXPECT_EQ(Written(place), (Bytes{0x2E, 0, 0, 12, 0, 0x00, 0x00, 'n', 0}));
    place.SetHasColorTransform(false);
    // SetMatrix(nullptr) removes the matrix, while SetName(nullptr) below keeps the name.
    place.SetMatrix(nullptr);
    place.SetName(nullptr);
    EXPECT_NE(place.GetName(), nullptr) << "a null name changes nothing";
    place.SetHasClipActions(true);
    // The copy gets its own name object with the same text, and its own clip actions.
    auto named = place.Copy<CPlaceObject2Tag>(&doc.swf, kAnyStyle);
    ASSERT_NE(named->GetName(), nullptr);
    EXPECT_EQ(named->GetName()->GetStr(), "n");
    EXPECT_NE(named->GetClipActions(), nullptr);
    EXPECT_NE(named->GetName(), place.GetName());
    // The name and the clip actions are taken away one at a time.
    named->SetClipActions(nullptr);
    EXPECT_EQ(named->GetClipActions(), nullptr);
    EXPECT_EQ(named->GetName()->GetStr(), "n");
    // Dropping the name leaves the clip actions; each member is switched off only by its own
    // setter.
    place.SetHasName(false);
    EXPECT_NE(place.GetClipActions(), nullptr);
    place.SetHasClipActions(false);
    EXPECT_EQ(place.GetClipActions(), nullptr);
    // Only the character flag 0x02, depth 0 and id 12 are left.
    EXPECT_EQ(Written(place), (Bytes{0x02, 0, 0, 12, 0}));
    auto copy = place.Copy<CPlaceObject2Tag>(&doc.swf, kAnyStyle);
    EXPECT_EQ(copy->GetName(), nullptr);
    EXPECT_EQ(copy->GetID(), 12);
    EXPECT_EQ(copy->GetMatrix(), nullptr);
    place.SetHasMatrix(true);
    // The translation set here survives the copy, and the copy writes the same bytes.
    place.GetMatrix()->m_TranslateX = 20;
    copy = place.Copy<CPlaceObject2Tag>(&doc.swf, kAnyStyle);
    ASSERT_NE(copy->GetMatrix(), nullptr);
    EXPECT_EQ(copy->GetMatrix()->m_TranslateX, 20);
    EXPECT_EQ(Written(*copy), Written(place));
    // Switching the matrix off and on builds a new one instead of reviving the old translation of
    // 20.
    place.SetHasMatrix(false);
    place.SetHasMatrix(true);
    EXPECT_TRUE(place.GetMatrix()->IsIdentity()) << "a matrix made again starts as the identity";

    // PlaceObject starts with both a matrix and a colour transform, and its copy gets a matrix of
    // its own with the same translation.
    CPlaceObjectTag first(&doc.swf, kAnyStyle);
    first.m_Matrix->m_TranslateX = 20;
    EXPECT_NE(first.GetColorTransform(), nullptr);
    auto firstCopy = first.Copy<CPlaceObjectTag>(&doc.swf, kAnyStyle);
    EXPECT_EQ(firstCopy->m_Matrix->m_TranslateX, 20);
    EXPECT_NE(firstCopy->m_Matrix.get(), first.m_Matrix.get());

    // Built from its class id with style 1, PlaceObject3 reports item style 4.
    EXPECT_EQ(NewInstance(ID_CPlaceObject3Tag, &doc.swf, 1)->GetItemStyle(), 4);
    CPlaceObject3Tag third(&doc.swf, 1);
    third.SetHasFilterList(true);
    third.m_FilterList->Add(0);
    static_cast<CFilterItem*>(third.m_FilterList->GetItem(0))->SetFilterType(CFilterItem::Blur);
    // The copy is taken before the original loses its filter list, so it keeps its own list:
    // flags, depth 0, count 1, then a default blur record.
    auto thirdCopy = third.Copy<CPlaceObject3Tag>(&doc.swf, 4);
    third.SetFilterList(nullptr);
    ASSERT_NE(thirdCopy->m_FilterList, nullptr);
    EXPECT_EQ(Written(*thirdCopy), Concat({{0x00, 0x01, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));
    thirdCopy->SetFilterList(nullptr);
    thirdCopy->SetHasBackgroundColor(true);
    thirdCopy->m_BackgroundColor->SetColor(0x0000FF);
    thirdCopy->m_HasVisible = 1;
    thirdCopy->m_Visible = 1;
    auto opaqueCopy = thirdCopy->Copy<CPlaceObject3Tag>(&doc.swf, 4);
    // Removing the background clears its flag and bytes and leaves the visible flag and byte 1;
    // the copy taken earlier still writes 0xFF, 0, 0, 0xFF after the visible byte.
    thirdCopy->SetBackgroundColor(nullptr);
    EXPECT_EQ(Written(*thirdCopy), (Bytes{0x00, 0x20, 0, 0, 1}));
    EXPECT_EQ(Written(*opaqueCopy), (Bytes{0x00, 0x60, 0, 0, 1, 0xFF, 0, 0, 0xFF}));
}

TEST(DisplayList, NamedAnchorsFollowTheVersion)
{
    Document v5(5);
    CFrameLabelTag label(&v5.swf, kAnyStyle);
    label.m_Name->SetStr("x");
    // In a version 5 movie, turning the anchor flag on raises one kBadValue, and the anchor byte
    // is not written even with m_NamedAnchor set.
    label.SetHasNamedAnchorFlag(true);
    EXPECT_EQ(v5.sink.Count(kBadValue), 1);
    label.m_NamedAnchor = 1;
    EXPECT_EQ(Written(label), (Bytes{'x', 0}));
    Document v6(6);
    // Copied into a version 6 document, the same label writes the anchor byte.
    auto copy = label.Copy<CFrameLabelTag>(&v6.swf, kAnyStyle);
    EXPECT_EQ(Written(*copy), (Bytes{'x', 0, 1}));
    EXPECT_EQ(v6.sink.Count(kBadValue), 0);
    // Outside a document a label is taken as one of a current movie.
    CFrameLabelTag loose(nullptr, kAnyStyle);
    // With a null document the label writes two bytes, the second being the anchor byte.
    loose.SetHasNamedAnchorFlag(true);
    EXPECT_EQ(Written(loose), (Bytes{0, 0}));
}
