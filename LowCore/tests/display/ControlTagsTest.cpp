/*
 * Round-trip tests for control, asset, attribute and script tags read at movie version 9. Each
 * vector reads a body, checks its fields, and, where a text is given, compares the tag's printed
 * description. Further tests check these cases: reserved values are reported but kept so the body
 * writes back unchanged; truncated bodies are stored and written verbatim; setters and Copy take
 * their own copies of what they are given.
 */
#include "LowCore/display/ControlTags.h"
#include "LowCore/tests/support/MediaTestSupport.h"

#include <gtest/gtest.h>


using namespace media_test;

namespace {

// Reads the string of the i-th list item, cast to a string main item.
std::string Name(const CSWFItems* list, int i) { return static_cast<CStringMainItem*>(list->GetItem(i))->GetStr(); }

} // namespace

TEST(ControlTags, BodiesReadAndWriteBack)
{
    // Entries ending in a text also compare the tag's printed description, including field names
    // and nesting, against it.
    const TagVector vectors[] = {
        {"empty Protect", 9, 24, {}, [](CTag* t) { EXPECT_TRUE(static_cast<CProtectTag*>(t)->m_Data->IsEmpty()); },
         {}, "object = CProtectTag\n  code = 24\n  data = 0 bytes\n"},
        {"Protect with a digest", 9, 24, {0, 0, '$', '1', '$', 'x', 0},
         [](CTag* t) { EXPECT_EQ(static_cast<CProtectTag*>(t)->m_Data->m_Data->GetSize(), 7u); }},
        {"EnableDebugger", 9, 58, {'$', '1', 0}, [](CTag* t) { EXPECT_EQ(t->GetClassID(), ID_CEnableDebuggerTag); }},
        {"EnableDebugger2", 9, 64, {0, 0, '$', 0}, [](CTag* t) { EXPECT_EQ(t->GetClassID(), ID_CEnableDebugger2Tag); }},
        {"ExportAssets", 9, 56, {1, 0, 5, 0, 'a', 'b', 'c', 0},
         [](CTag* t) {
             auto* tag = static_cast<CExportAssetsTag*>(t);
             ASSERT_EQ(tag->m_Assets->GetSize(), 1);
             auto* asset = static_cast<CAssetItem*>(tag->m_Assets->GetItem(0));
             EXPECT_EQ(asset->m_CharacterID, 5);
             EXPECT_EQ(asset->GetStr(), "abc");
         }},
        {"ImportAssets", 9, 57, {'u', 0, 2, 0, 1, 0, 'x', 0, 2, 0, 'y', 0},
         [](CTag* t) {
             auto* tag = static_cast<CImportAssetsTag*>(t);
             EXPECT_EQ(tag->m_URL->GetStr(), "u");
             ASSERT_EQ(tag->m_Assets->GetSize(), 2);
             EXPECT_EQ(Name(tag->m_Assets.get(), 1), "y");
         }},
        {"ImportAssets2", 9, 71, {'u', 0, 1, 0, 1, 0, 3, 0, 'x', 0},
         [](CTag* t) {
             auto* tag = static_cast<CImportAssets2Tag*>(t);
             EXPECT_EQ(tag->m_Reserved1, 1u);
             EXPECT_EQ(tag->m_Reserved2, 0u);
             EXPECT_EQ(tag->m_Assets->GetSize(), 1);
         },
         {},
         "object = CImportAssets2Tag\n  code = 71\n  url = \"u\"\n  assets = CAssetsItem\n    [0] = CAssetItem\n"
         "      character id = 3\n      name = \"x\"\n  reserved 1 = 1\n  reserved 2 = 0\n"},
        {"FileAttributes with metadata and network", 9, 69, {0x11, 0, 0, 0},
         [](CTag* t) {
             auto* tag = static_cast<CFileAttributesTag*>(t);
             // Flags byte 0x11 sets both the metadata and the network bits.
             EXPECT_EQ(tag->m_HasMetadata, 1);
             EXPECT_EQ(tag->m_UseNetwork, 1);
             EXPECT_EQ(tag->m_Reserved2, 0u);
         },
         {},
         "object = CFileAttributesTag\n  code = 69\n  reserved 1 = 0\n  has metadata = 1\n  reserved 2 = 0\n"
         "  use network = 1\n  reserved 3 = 0\n"},
        {"Metadata", 9, 77, {'<', 'r', '/', '>', 0},
         [](CTag* t) { EXPECT_EQ(static_cast<CMetadataTag*>(t)->m_Metadata->GetStr(), "<r/>"); },
         {},
         "object = CMetadataTag\n  code = 77\n  metadata = \"<r/>\"\n"},
        {"ScriptLimits", 9, 65, {0x00, 0x01, 0x0F, 0x00},
         [](CTag* t) {
             // Both fields are little-endian 16-bit: 0x00,0x01 gives 256 and 0x0F,0x00 gives 15.
             EXPECT_EQ(static_cast<CScriptLimitsTag*>(t)->m_MaxRecursionDepth, 256);
             EXPECT_EQ(static_cast<CScriptLimitsTag*>(t)->m_ScriptTimeoutSeconds, 15);
         }},
        {"SetTabIndex", 9, 66, {3, 0, 7, 0},
         [](CTag* t) {
             EXPECT_EQ(static_cast<CSetTabIndex*>(t)->m_Depth, 3);
             EXPECT_EQ(static_cast<CSetTabIndex*>(t)->m_TabIndex, 7);
         }},
        {"SymbolClass without symbols", 9, 76, {0, 0},
         [](CTag* t) { EXPECT_TRUE(static_cast<CSymbolClassTag*>(t)->m_Map->IsEmpty()); }},
        {"SymbolClass", 9, 76, {1, 0, 0, 0, 'M', 'a', 'i', 'n', 0},
         [](CTag* t) {
             auto* map = static_cast<CSymbolClassTag*>(t)->m_Map.get();
             ASSERT_EQ(map->GetSize(), 1);
             auto* record = static_cast<CIdNameRecordItem*>(map->GetItem(0));
             EXPECT_EQ(record->m_CharacterID, 0);
             EXPECT_EQ(record->m_Name->GetStr(), "Main");
         },
         {},
         "object = CSymbolClassTag\n  code = 76\n  symbols = CIdNameMapItem\n    [0] = CIdNameRecordItem\n"
         "      character id = 0\n      name = \"Main\"\n"},
        {"DoABC", 9, 72, {0x10, 0x00, 0x2E, 0x00},
         [](CTag* t) { EXPECT_EQ(static_cast<CDoAbcTag*>(t)->m_Data->m_Data->GetSize(), 4u); }},
        {"DoABC2 with an empty name", 9, 82, {1, 0, 0, 0, 0, 0x10, 0x00, 0x2E},
         [](CTag* t) {
             auto* tag = static_cast<CDoAbc2Tag*>(t);
             // A 4-byte flags value of 1 and an empty name are followed by three bytes taken as
             // bytecode.
             EXPECT_EQ(tag->m_Flags, 1u);
             EXPECT_EQ(tag->m_Name->GetStr(), "");
             EXPECT_EQ(tag->m_Data->m_Data->GetSize(), 3u);
         },
         {},
         "object = CDoAbc2Tag\n  code = 82\n  flags = 1\n  name = \"\"\n  bytecode = 3 bytes: 10 00 2E\n"},
        {"DefineScalingGrid", 9, 78, {4, 0, 0x30, 0x05, 0x00, 0xA0},
         [](CTag* t) {
             auto* tag = static_cast<CDefineScalingGridTag*>(t);
             EXPECT_EQ(tag->m_CharacterID, 4);
             EXPECT_EQ(tag->m_Splitter->m_Xmin, 0);
             EXPECT_EQ(tag->m_Splitter->m_Xmax, 10);
             EXPECT_EQ(tag->m_Splitter->m_Ymax, 20);
             // GetCharacterId returns the same id as the field, as an unsigned value.
             EXPECT_EQ(tag->GetCharacterId(), 4u);
         },
         {},
         "object = CDefineScalingGridTag\n  code = 78\n  character id = 4\n  splitter = CRectItem\n    xmin = 0\n"
         "    xmax = 10\n    ymin = 0\n    ymax = 20\n"},
    };
    for (const TagVector& v : vectors)
        ExpectTagVector(v);
}

// Reserved values that are not what they should be are reported and kept as read.
TEST(ControlTags, ReservedValuesAreReportedAndKept)
{
    // Each case lists the kReserved report values expected for that body, in order.
    struct Case { std::uint16_t code; Bytes body; std::vector<int> values; };
    const Case cases[] = {
        {71, {'u', 0, 0, 0, 0, 0}, {0}},
        {69, {0x19, 0, 0, 0}, {4}},
        {69, {0x08, 0, 0, 1}, {4, 1}},
    };
    for (const Case& c : cases) {
        auto movie = ReadTag(9, c.code, c.body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        // These bodies parse fully, so the tag is re-encoded, and writing back still matches
        // because reserved values are kept as read.
        EXPECT_FALSE(tag->HasOriginalBody());
        std::vector<int> values;
        for (const SWFReport& r : movie->sink.Reports())
            if (r.code == kReserved)
                values.push_back(r.value);
        EXPECT_EQ(values, c.values) << c.code;
        EXPECT_EQ(WrittenBody(*movie, c.code), c.body);
    }
    // From 0x19 both flag bits survive, and 4 is held in the reserved field between them.
    auto movie = ReadTag(9, 69, {0x19, 0, 0, 0});
    auto* attributes = FirstTag<CFileAttributesTag>(*movie);
    EXPECT_EQ(attributes->m_HasMetadata, 1);
    EXPECT_EQ(attributes->m_Reserved2, 4u);
    EXPECT_EQ(attributes->m_UseNetwork, 1);

    Document doc;
    CImportAssets2Tag fresh(&doc.swf, kAnyStyle);
    // A new tag writes an empty URL terminator, reserved1 as 1, reserved2 as 0, then a zero asset
    // count.
    EXPECT_EQ(Written(fresh), (Bytes{0, 1, 0, 0, 0}));
}

TEST(ControlTags, TruncatedBodiesAreKept)
{
    struct Case { std::uint16_t code; Bytes body; };
    // Each body stops inside a field: a string without its terminator, a count promising more
    // entries, or a short fixed-size field.
    for (const Case& c : {Case{56, {2, 0, 5, 0, 'a', 0}}, Case{57, {'u'}}, Case{82, {1, 0, 0, 0, 'n'}},
                          Case{69, {0x08, 0}}, Case{76, {1, 0, 0, 0, 'M'}}, Case{65, {1}}}) {
        auto movie = ReadTag(9, c.code, c.body);
        CTag* tag = FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        // Unparseable truncated bodies are stored and written back verbatim.
        EXPECT_TRUE(tag->HasOriginalBody()) << c.code;
        EXPECT_EQ(WrittenBody(*movie, c.code), c.body) << c.code;
    }
}

TEST(ControlTags, SettersCopyTheirArgument)
{
    Document doc;
    CImportAssetsTag import(&doc.swf, kAnyStyle);
    C0TrmStringItem url(&doc.swf, kAnyStyle);
    url.SetStr("lib.swf");
    import.SetURL(&url);
    // Changing the source string after SetURL must not reach the tag.
    url.SetStr("other");
    EXPECT_EQ(import.m_URL->GetStr(), "lib.swf");
    auto* asset = static_cast<CAssetItem*>(import.m_Assets->Add(0));
    asset->m_CharacterID = 9;
    asset->SetStr("sym");
    auto copy = import.Copy<CImportAssetsTag>(&doc.swf, kAnyStyle);
    import.m_Assets->SetEmpty();
    EXPECT_EQ(Written(*copy), (Bytes{'l', 'i', 'b', '.', 's', 'w', 'f', 0, 1, 0, 9, 0, 's', 'y', 'm', 0}));
    CDefineScalingGridTag grid(&doc.swf, kAnyStyle);
    CRectItem rect(&doc.swf, kAnyStyle);
    rect.m_Xmax = 20;
    grid.SetSplitter(&rect);
    // Passing null leaves the earlier splitter in place rather than clearing it.
    grid.SetSplitter(nullptr);
    EXPECT_EQ(grid.m_Splitter->m_Xmax, 20);
}
