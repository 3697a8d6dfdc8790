#pragma once

// What the tag list and the engines take for granted of the class a tag code reads
// into, checked from the code's row alone: the class is registered and answers its
// id, describes under its name and code, writes a body that reads back and copies
// into the same bytes, and answers a character id exactly when the row gives it one.

#include "LowCore/core/Describe.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/tests/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tag_checks {

using media_test::Bytes;

constexpr std::uint16_t kProbeId = 0x1234;

// The later place tags name a character only when their flag says so.
inline bool CharacterIsOptional(std::uint16_t code)
{
    return code == SwfTag::PlaceObject2 || code == SwfTag::PlaceObject3;
}

inline std::unique_ptr<CTag> MakeTag(const TagInfo& row, CSWFObject* document)
{
    SWFObjectPtr made = NewInstance(row.classId, document, kAnyStyle);
    auto* tag = dynamic_cast<CTag*>(made.get());
    if (tag == nullptr)
        return nullptr;
    made.release();
    tag->m_TagCode = row.code;
    return std::unique_ptr<CTag>(tag);
}

inline void ExpectTagOfRow(const TagInfo& row)
{
    SCOPED_TRACE(row.name);
    media_test::Document doc(10);
    ASSERT_EQ(GetClassAvailability(row.classId), ClassAvailability::Available)
        << "class " << row.classId << " is not registered";
    SWFObjectPtr probe = NewInstance(row.classId, &doc.swf, kAnyStyle);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetClassID(), row.classId) << "the class answers the id of " << probe->GetClassName();
    const std::unique_ptr<CTag> tag = MakeTag(row, &doc.swf);
    ASSERT_NE(tag, nullptr) << "class " << ClassName(row.classId) << " is not a tag";

    if (CharacterIsOptional(row.code)) {
        EXPECT_EQ(tag->GetCharacterIdField(), nullptr) << "a placement without a character answers one";
        static_cast<CPlaceObject2Tag*>(tag.get())->m_HasCharacter = 1;
    }
    std::uint16_t* id = tag->CharacterIdField();
    if (row.character == CharacterRole::None) {
        EXPECT_EQ(id, nullptr) << "the row gives the tag no character, the class answers one";
    } else {
        ASSERT_NE(id, nullptr) << "the row gives the tag a character, the class answers none";
        *id = kProbeId;
        EXPECT_EQ(tag->GetCharacterId(), kProbeId);
    }

    const std::string header =
        std::string("object = ") + ClassName(row.classId) + "\n  code = " + std::to_string(row.code) + "\n";
    EXPECT_EQ(DescribeObject(tag.get()).substr(0, header.size()), header);

    bool wrote = false;
    const Bytes body = media_test::Written(*tag, &wrote);
    ASSERT_TRUE(wrote);
    if (id != nullptr && !CharacterIsOptional(row.code)) {
        ASSERT_GE(body.size(), 2u);
        EXPECT_EQ(body[0] | (body[1] << 8), kProbeId) << "the body does not start with the character id";
    }
    const auto fresh = tag->Copy<CTag>(&doc.swf, kAnyStyle);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(media_test::Written(*fresh), body);

    // What a movie's tag list holds: the tag read from its body.
    const std::unique_ptr<CTag> read = MakeTag(row, &doc.swf);
    ASSERT_NE(read, nullptr);
    long rest = -1;
    EXPECT_TRUE(media_test::ReadFrom(*read, body, &rest));
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(media_test::Written(*read), body);
    EXPECT_EQ(read->GetCharacterId(), tag->GetCharacterId());
    const std::string described = DescribeObject(read.get());
    EXPECT_EQ(described.substr(0, header.size()), header);

    const auto copy = read->Copy<CTag>(&doc.swf, kAnyStyle);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), row.classId);
    EXPECT_EQ(media_test::Written(*copy), body);
    EXPECT_EQ(copy->GetCharacterId(), tag->GetCharacterId());
    EXPECT_EQ(DescribeObject(copy.get()), described);
}

} // namespace tag_checks
