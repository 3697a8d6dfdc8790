// The text tags on field lists, from one table of bodies: each is read, checked,
// written back, copied, described and read again.
#include "LowCore/tests/support/MediaTestSupport.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/TextSettings.h"

#include <gtest/gtest.h>

using namespace media_test;

TEST(TextTags, BodiesReadAndWriteBack)
{
    // Each entry gives a name, a number, the tag code (74 for CSMTextSettings, 73 for
    // DefineFontAlignZones), the body, a check of the read fields, an empty list and the expected
    // description.
    const TagVector vectors[] = {
        {"CSMTextSettings", 8, 74, {0x02, 0x00, 0x50, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00},
         [](CTag* t) {
             auto* settings = static_cast<CCSMTextSettings*>(t);
             // 0x50 packs flash type 1 and grid fit 2 into one byte, and the two floats are 1.0
             // and 2.0.
             EXPECT_EQ(settings->GetCharacterId(), 2u);
             EXPECT_EQ(settings->m_UseFlashType, 1);
             EXPECT_EQ(settings->m_GridFit, 2);
             EXPECT_EQ(settings->m_Thickness, 1.0f);
             EXPECT_EQ(settings->m_Sharpness, 2.0f);
         },
         {},
         "object = CCSMTextSettings\n  code = 74\n  text id = 2\n  use flash type = 1\n  grid fit = 2\n"
         "  thickness = 1\n  sharpness = 2\n"},
        {"DefineFontAlignZones without zones", 8, 73, {0x01, 0x00, 0x40},
         [](CTag* t) {
             // Body 01 00 40: font id 1, and 0x40 puts 01 in the top two bits, table hint 1.
             // Nothing follows, so the zone table is empty and the description lists no zones.
             auto* zones = static_cast<CDefineFontAlignZonesTag*>(t);
             EXPECT_EQ(zones->GetCharacterId(), 1u);
             EXPECT_EQ(zones->m_ZoneTable->GetSize(), 0);
         },
         {},
         "object = CDefineFontAlignZonesTag\n  code = 73\n  font id = 1\n  table hint = 1\n  zones = CZoneTableItem\n"},
        {"DefineFontAlignZones with a zone of two values", 8, 73,
         {0x05, 0x00, 0x80, 0x02, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x03},
         [](CTag* t) {
             // 0x80 gives hint 2. One record follows: count 02, then two zones of two 16-bit half
             // floats each (00 3C = 1.0 and 00 00 = 0; 00 00 = 0 and 00 40 = 2.0). The closing
             // 0x03 sets mask y and mask x, as the description lists.
             auto* zones = static_cast<CDefineFontAlignZonesTag*>(t);
             EXPECT_EQ(zones->GetCharacterId(), 5u);
             EXPECT_EQ(zones->m_CSMTableHint, 2);
             ASSERT_EQ(zones->m_ZoneTable->GetSize(), 1);
         },
         {},
         "object = CDefineFontAlignZonesTag\n  code = 73\n  font id = 5\n  table hint = 2\n  zones = CZoneTableItem\n"
         "    [0] = CZoneRecordItem\n      [0] = CZoneDataItem\n        alignment coordinate = 1\n"
         "        range = 0\n      [1] = CZoneDataItem\n        alignment coordinate = 0\n        range = 2\n"
         "      mask y = 1\n      mask x = 1\n"},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}
