/*
 * Tests the object core: class names from the id table, and what NewInstance makes for each id,
 * with which style and parent. It also covers the fixed styles of shape and placement classes,
 * deep copies through MakeCopy, the GetBitsCount helper, and the reserved-bit and data-end checks
 * that report to a document's sink. Each test builds its own CSWF document as the parent.
 */
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/ObjectList.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ObjectCore, ClassNamesComeFromTheIdTable)
{
    const CSWF swf(nullptr, kAnyStyle);
    // The document's class name is "CSWFClass", not the name of its C++ type.
    EXPECT_STREQ(swf.GetClassName(), "CSWFClass");
    EXPECT_STREQ(ObjectsNames[ID_CUnKnownAction], "CUnknownAction");
    EXPECT_STREQ(ObjectsNames[ID_CScriptLimitsTag], "CScriptLimitsTag");
    EXPECT_STREQ(ObjectsNames[ID_CDoAbc2Tag], "CDoAbc2Tag");
    EXPECT_STREQ(ObjectsNames[ID_CGradientFilter], "CGradientFilter");
    const CSWFStream stream;
    EXPECT_STREQ(stream.GetClassName(), "CSWFStream");
}

// Every id has a name of its own, and every class the factory makes answers its id.
TEST(ObjectCore, NewInstanceMakesClassesWithTheirStyles)
{
    CSWF doc(nullptr, kAnyStyle);
    std::set<std::string> names;
    // For each id, the name must be non-empty and unique, and the factory must make an object
    // exactly when the id is Available.
    for (int id = 0; id < ID_Count; ++id) {
        ASSERT_NE(ObjectsNames[id], nullptr) << id;
        EXPECT_STRNE(ObjectsNames[id], "") << id;
        EXPECT_TRUE(names.insert(ObjectsNames[id]).second) << "two ids named " << ObjectsNames[id];
        // Style 7 goes in; the made object must answer its own id and name, and have &doc as
        // parent.
        const auto made = NewInstance(id, &doc, 7);
        EXPECT_EQ(made != nullptr, GetClassAvailability(id) == ClassAvailability::Available) << ObjectsNames[id];
        if (!made)
            continue;
        EXPECT_EQ(made->GetClassID(), id) << ObjectsNames[id];
        EXPECT_STREQ(made->GetClassName(), ObjectsNames[id]);
        EXPECT_EQ(made->GetParent(), &doc);
    }
    // A base that only exists to be derived from, and ids beyond the table, make nothing.
    for (int id : {int{ID_CNumber}, int{ID_Count}, -1, 100000}) {
        EXPECT_EQ(GetClassAvailability(id), ClassAvailability::NoClass) << id;
        EXPECT_FALSE(NewInstance(id, &doc, 7)) << id;
    }
    // A class without a fixed style keeps the style it is given, here 3.
    EXPECT_EQ(NewInstance(ID_CTagsItem, &doc, 3)->GetItemStyle(), 3);
    // A document made from its id decodes actions.
    const auto madeDoc = NewInstance(ID_CSWF, nullptr, kAnyStyle);
    ASSERT_TRUE(madeDoc);
    EXPECT_TRUE(static_cast<CSWF*>(madeDoc.get())->m_DecodeActions);
}

TEST(ObjectCore, ShapeAndPlacementClassesHaveFixedStyles)
{
    const std::pair<int, int> fixed[] = {
        {ID_CDefineShapeTag, 1}, {ID_CDefineShape2Tag, 2}, {ID_CDefineShape3Tag, 3}, {ID_CDefineShape4Tag, 4},
        {ID_CDefineMorphShapeTag, 3}, {ID_CDefineMorphShape2Tag, 4}, {ID_CPlaceObject3Tag, 4},
    };
    for (const auto& [id, style] : fixed) {
        // Style 3 is asked for and each class substitutes its own: CDefineShape2Tag, for example,
        // comes out as 2.
        const auto made = NewInstance(id, nullptr, 3);
        if (GetClassAvailability(id) != ClassAvailability::Available)
            continue;   // the class arrives with its own tag family
        ASSERT_TRUE(made) << id;
        EXPECT_EQ(made->GetItemStyle(), style) << ObjectsNames[id];
    }
}

TEST(ObjectCore, CopiesAreDeepAndCopyingOntoItselfChangesNothing)
{
    CSWF doc(nullptr, kAnyStyle);
    CTagsItem tags(&doc, kAnyStyle);
    // Code 1000 is added as a CUnKnownTag that keeps m_TagCode 1000.
    auto* unknown = static_cast<CUnKnownTag*>(tags.Add(1000));
    ASSERT_NE(unknown, nullptr);
    unknown->m_Data->SetBytes("abc", 3);
    tags.m_FrameCount = 4;

    // MakeCopy replaces whatever out holds, so the copy's class comes from tags and not from the
    // CMatrixItem.
    SWFObjectPtr out = NewInstance(ID_CMatrixItem, &doc, kAnyStyle);   // replaced by the copy
    tags.MakeCopy(&doc, 2, out);
    ASSERT_TRUE(out);
    auto* copy = static_cast<CTagsItem*>(out.get());
    // The copy takes the style passed to MakeCopy, not the source's style.
    EXPECT_EQ(copy->GetItemStyle(), 2);
    EXPECT_EQ(copy->m_FrameCount, 4);
    ASSERT_EQ(copy->GetSize(), 1);
    auto* copied = static_cast<CUnKnownTag*>(copy->GetItem(0));
    EXPECT_NE(copied, unknown);
    EXPECT_EQ(copied->m_TagCode, 1000);
    // Separate byte buffers show the copy is deep; emptying the source afterwards leaves the
    // copy's 3 bytes intact.
    EXPECT_NE(copied->m_Data->m_Data->GetData(), unknown->m_Data->m_Data->GetData());
    tags.SetEmpty();
    EXPECT_EQ(copied->m_Data->m_Data->GetSize(), 3u);

    // A copy of an item into the slot that holds it leaves it alone.
    SWFObjectPtr self = NewInstance(ID_CRectItem, &doc, kAnyStyle);
    static_cast<CRectItem*>(self.get())->m_Xmax = 5;
    const CSWFObject* before = self.get();
    // The source is passed as its own output slot; the pointer and its value must not change.
    self->MakeCopy(&doc, kAnyStyle, self);
    EXPECT_EQ(self.get(), before);
    EXPECT_EQ(static_cast<CRectItem*>(self.get())->m_Xmax, 5);
}

TEST(ObjectCore, BitsCount)
{
    struct Case { std::int64_t value; bool isSigned; int bits; };
    // Sample counts from the table: signed -4 fits 3 bits and -5 needs 4. Unsigned 255 needs 8 and
    // 256 needs 9. Unsigned -1 counts 32 bits, 0 needs 0 bits, and signed 1 << 31 needs 33 because
    // a sign bit is added above its 32 value bits.
    const Case cases[] = {
        {0, true, 0}, {0, false, 0}, {-1, true, 1}, {1, true, 2}, {-4, true, 3}, {-5, true, 4},
        {255, false, 8}, {256, false, 9}, {-1, false, 32}, {INT32_MIN, true, 32}, {INT32_MAX, true, 32},
        {static_cast<std::int64_t>(1) << 31, true, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBitsCount(c.value, c.isSigned), c.bits) << c.value << (c.isSigned ? " signed" : "");
}

TEST(ObjectCore, CheckReservedReportsButAccepts)
{
    CCollectingSink sink;
    CSWF doc(nullptr, kAnyStyle);
    doc.m_Sink = &sink;
    CRectItem item(&doc, kAnyStyle);
    CSWFStream s;
    // Writes the two bits 11, then rewinds so that CheckReserved reads them back.
    s.WriteBits(3, 2);
    s.SetPosition(0);
    s.SetBit(8);
    unsigned long v = 0;
    // Reading 2 reserved bits expected to be 0 yields 3. This is reported as kReserved with value
    // 3, but the check still returns true.
    EXPECT_TRUE(CheckReserved(&item, &s, 2, &v, 0));
    EXPECT_EQ(v, 3u);
    ASSERT_EQ(sink.Count(kReserved), 1);
    EXPECT_EQ(sink.Reports().back().value, 3);
    // Position 1 lies past the written bits, so reading 8 bits fails, reports kBadValue and
    // returns false.
    s.SetPosition(1);
    EXPECT_FALSE(CheckReserved(&item, &s, 8, &v, 0));
    EXPECT_EQ(sink.Count(kBadValue), 1);
    // With no data left, CheckDataLow reports kNoData and returns false.
    EXPECT_FALSE(CheckDataLow(&item, &s));
    EXPECT_EQ(sink.Count(kNoData), 1);
}
