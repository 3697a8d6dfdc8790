/*
 * Checks how a Push action's body is read into a list of typed values and written back. Each case
 * gives a body, a document version and the expected value classes. The loop reads the body with
 * ReadItemFrom, walks push.m_Data by index to collect class ids, then compares them and the
 * rewritten bytes. In the version 3 and 4 cases a float equal to a listed property index reads as
 * a property class, while version 5 or no document keeps it a float. Further tests cover payload
 * members, the property index table, stopping at an unknown type byte, truncated payloads and
 * building values with Add.
 */
#include "LowCore/actions/PushValues.h"
#include "testing/helpers/ItemBytes.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::HexBytes;
using testing_support::ItemBytes;
using testing_support::MakeDocument;
using testing_support::ReadItemFrom;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A Push body read in a document of `version` (-1: no document): the classes of its
// values. Every body writes back as the same bytes.
struct PushCase {
    // Passed to SCOPED_TRACE so that a failing iteration names its case.
    const char* name;
    int version;
    Bytes body;
    // Expected class ids in read order; empty when the body is empty.
    std::vector<int> classes;
};

// The vector is a function-local static, built once on the first call and then shared by every
// use.
const std::vector<PushCase>& Cases()
{
    // The property cases bracket the table tested below: 0 and 21 map to classes, 22 does not, and
    // 16384 is mapped too. -0 equals 0 yet stays a float, so matching an index's value alone is
    // not enough.
    static const std::vector<PushCase> cases = {
        {"string and integer", 8, {0x00, 'a', 'b', 0x00, 0x07, 0x01, 0x00, 0x00, 0x00}, {ID_CPOString, ID_CPOU32}},
        {"float 13 in version 4 names _name", 4, {0x01, 0x00, 0x00, 0x50, 0x41}, {ID_CPopName}},
        {"float 13 in version 5", 5, {0x01, 0x00, 0x00, 0x50, 0x41}, {ID_CPOFloat}},
        {"float 13 without a document", -1, {0x01, 0x00, 0x00, 0x50, 0x41}, {ID_CPOFloat}},
        {"float 0 in version 4 names _x", 4, {0x01, 0x00, 0x00, 0x00, 0x00}, {ID_CPopX}},
        {"float 21 in version 3 names _ymouse", 3, {0x01, 0x00, 0x00, 0xA8, 0x41}, {ID_CPopYMouse}},
        {"float 16384 in version 4", 4, {0x01, 0x00, 0x00, 0x80, 0x46}, {ID_CPopWthIt}},
        {"float 2.5 in version 4", 4, {0x01, 0x00, 0x00, 0x20, 0x40}, {ID_CPOFloat}},
        {"float -1 in version 4", 4, {0x01, 0x00, 0x00, 0x80, 0xBF}, {ID_CPOFloat}},
        {"float 22 in version 4", 4, {0x01, 0x00, 0x00, 0xB0, 0x41}, {ID_CPOFloat}},
        {"float -0 in version 4 stays a float", 4, {0x01, 0x00, 0x00, 0x00, 0x80}, {ID_CPOFloat}},
        // Values no integer can hold stay floats (and are never converted to one).
        {"float 1e30 in version 4", 4, {0x01, 0xCA, 0xF2, 0x49, 0x71}, {ID_CPOFloat}},
        {"float infinity in version 4", 4, {0x01, 0x00, 0x00, 0x80, 0x7F}, {ID_CPOFloat}},
        {"float NaN in version 4", 4, {0x01, 0x00, 0x00, 0xC0, 0x7F}, {ID_CPOFloat}},
        {"null and undefined", 8, {0x02, 0x03}, {ID_CPONull, ID_CPONone}},
        {"register", 8, {0x04, 0x09}, {ID_CPOStoreRegister}},
        {"boolean byte 2", 8, {0x05, 0x02}, {ID_CPOBoolean}},
        {"double 1.0, high word first", 8, {0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00}, {ID_CPODouble}},
        {"constants in one and two bytes", 8, {0x08, 0x07, 0x09, 0x2C, 0x01}, {ID_CPODictionaryU8, ID_CPODictionaryU16}},
        {"empty", 8, {}, {}},
    };
    return cases;
}

TEST(PushValues, ValuesReadByTypeAndVersionAndWriteBack)
{
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A document is always made so that it outlives push; in the no-document cases it is built
        // but never handed over.
        auto doc = MakeDocument(static_cast<std::uint8_t>(c.version < 0 ? 8 : c.version));
        // Passing nullptr is what the -1 cases exercise: with no document a float always stays a
        // float.
        CPushAction push(c.version < 0 ? nullptr : doc.get(), kAnyStyle);
        // ok reports success and left the count of unread bytes, so 0 means the whole body was
        // consumed.
        const auto read = ReadItemFrom(push, c.body);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.left, 0);
        std::vector<int> classes;
        for (int i = 0; i < push.m_Data->GetSize(); ++i)
            classes.push_back(push.m_Data->GetItem(i)->GetClassID());
        EXPECT_EQ(classes, c.classes);
        // Comparing hex strings prints readable dumps on a mismatch. Equality means writing
        // exactly undoes reading for each case.
        EXPECT_EQ(HexBytes(ItemBytes(push)), HexBytes(c.body));
    }
}

TEST(PushValues, PayloadsLandInTheirMembers)
{
    // With no document the trailing 2.5 can only read as a float.
    CPushAction push(nullptr, kAnyStyle);
    // Holds, in order, string "ab", integer with four 0xFF bytes, double 1.0, boolean 2, register
    // 9, two-byte constant 0x2C + 0x01 * 256 = 300, and float 2.5.
    ASSERT_TRUE(ReadItemFrom(push, {0x00, 'a', 'b', 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0xF0, 0x3F,
                                    0x00, 0x00, 0x00, 0x00, 0x05, 0x02, 0x04, 0x09, 0x09, 0x2C, 0x01, 0x01, 0x00,
                                    0x00, 0x20, 0x40})
                    .ok);
    const auto& v = *push.m_Data;
    ASSERT_EQ(v.GetSize(), 7);
    EXPECT_EQ(static_cast<CPOString*>(v.GetItem(0))->GetStr(), "ab");
    // Four 0xFF bytes compare equal to -1, so all 32 bits are set.
    EXPECT_EQ(static_cast<CPOU32*>(v.GetItem(1))->m_Value, -1);
    EXPECT_EQ(static_cast<CPODouble*>(v.GetItem(2))->m_Value, 1.0);
    // The boolean keeps the raw byte 2 rather than a normalized 1.
    EXPECT_EQ(static_cast<CPOBoolean*>(v.GetItem(3))->m_Value, 2);
    EXPECT_EQ(static_cast<CPOStoreRegister*>(v.GetItem(4))->m_Register, 9);
    EXPECT_EQ(static_cast<CPODictionaryU16*>(v.GetItem(5))->m_Index, 300);
    EXPECT_EQ(static_cast<CPOFloat*>(v.GetItem(6))->m_Value, 2.5f);
}

TEST(PushValues, PropertyClassesAndIndexesMatch)
{
    // For each index from 0 to 21 the class maps back to the same index, and GetValueType gives 1,
    // the float type byte used in the bodies above.
    for (long index = 0; index <= 21; ++index) {
        const int id = GetPropertyClass(index);
        EXPECT_EQ(GetPropertyIndex(id), index);
        EXPECT_EQ(CPushArrayItems::GetValueType(id), 1);
    }
    EXPECT_EQ(GetPropertyClass(13), ID_CPopName);
    EXPECT_EQ(GetPropertyClass(16384), ID_CPopWthIt);
    EXPECT_EQ(GetPropertyIndex(ID_CPopWthIt), 16384);
    // Lookups off the table answer 0 for an unmapped index and -1 for a class that is not a
    // property.
    EXPECT_EQ(GetPropertyClass(22), 0);
    EXPECT_EQ(GetPropertyIndex(ID_CPOFloat), -1);
    // A property built in memory writes as its float even in a newer movie.
    auto doc = MakeDocument(9);
    // A version 9 document, newer than any case that reads a property.
    CPushArrayItems values(doc.get(), kAnyStyle);
    SWFItemPtr name;
    // CreateItem fills the SWFItemPtr with a new item of the requested class and reports success.
    ASSERT_TRUE(values.CreateItem(name, ID_CPopName));
    values.Append(std::move(name));
    // These are the same five bytes that the version 4 case reads as ID_CPopName: type 1 followed
    // by float 13.
    EXPECT_EQ(ItemBytes(values), (Bytes{0x01, 0x00, 0x00, 0x50, 0x41}));
}

// A type byte the model does not know stops the values without being consumed; the
// action list then keeps the whole record as it came.
TEST(PushValues, UnknownTypeStopsTheValuesUnconsumed)
{
    struct Case {
        Bytes body;
        int values;
        long left;
    };
    // In the first body, null and undefined are read and 0x0A stops the values with one byte left.
    // In the second, the stop comes right after null, so the 0x05 0x01 that follow are never read
    // and three bytes stay.
    const Case cases[] = {{{0x02, 0x03, 0x0A}, 2, 1}, {{0x02, 0x0A, 0x05, 0x01}, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(HexBytes(c.body));
        CPushAction push(nullptr, kAnyStyle);
        const auto read = ReadItemFrom(push, c.body);
        // Stopping at an unknown type is still a successful read.
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.left, c.left);
        EXPECT_EQ(push.m_Data->GetSize(), c.values);
    }
}

TEST(PushValues, PayloadCutShortFailsThePush)
{
    // Each body cuts a payload short: a double with 2 of its 8 bytes, an integer with 1 of 4, a
    // string without its terminator, and a two-byte constant with one byte.
    for (const Bytes& body : {Bytes{0x06, 0x00, 0x00}, Bytes{0x07, 0x01}, Bytes{0x00, 'a'}, Bytes{0x09, 0x01}}) {
        SCOPED_TRACE(HexBytes(body));
        CPushAction push(nullptr, kAnyStyle);
        // Unlike an unknown type byte, a short payload fails the whole read.
        EXPECT_FALSE(ReadItemFrom(push, body).ok);
    }
}

TEST(PushValues, AddMakesTheClassOfAType)
{
    CPushArrayItems values(nullptr, kAnyStyle);
    // Add takes a type byte and returns the new item of that class as a base pointer, to be cast
    // and filled.
    static_cast<CPOString*>(values.Add(0))->SetStr("hi");
    static_cast<CPOU32*>(values.Add(7))->m_Value = 5;
    values.Add(3);
    // Type 10 has no class, so Add returns nullptr and appends nothing, as the written bytes
    // confirm.
    EXPECT_EQ(values.Add(10), nullptr);
    // Expected output: type 0, "hi" with its terminator, type 7 with 5 in four little-endian
    // bytes, then type 3 with no payload.
    EXPECT_EQ(ItemBytes(values), (Bytes{0x00, 'h', 'i', 0x00, 0x07, 0x05, 0x00, 0x00, 0x00, 0x03}));
}

} // namespace
