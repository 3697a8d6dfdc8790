// The tag table against the independent parser's names, and its character ids and
// classes against what the corpus movies hold.
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/tests/support/TagChecks.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TagBuilder.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

using namespace testing_support;

namespace {

// The parser's names, code by code.
std::map<int, std::string> ParserNames(const char* table)
{
    const CommandResult run = RunCommand(
        {SystemPython(), "-c",
         std::string("import yaswfp.swfparser as p\nfor k, v in sorted(p.") + table + ".items()): print(k, v)"});
    EXPECT_EQ(run.status, 0) << "python3-yaswfp is needed: " << run.err;
    std::map<int, std::string> names;
    std::istringstream lines(run.out);
    int code = 0;
    std::string name;
    while (lines >> code >> name)
        names[code] = name;
    return names;
}

// The tag's body as the movie stores it.
Bytes BodyOf(CTag& tag)
{
    if (const std::string* kept = tag.GetOriginalBody())
        return Bytes(kept->begin(), kept->end());
    CSWFStream s;
    tag.WriteSWF(&s);
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

struct CharacterCensus {
    int checked = 0;
    int added = 0;
    std::vector<std::string> wrong;
    // The family of each character the movie has defined so far.
    std::map<std::uint32_t, TagFamily> defined;

    // A tag that adds to an object (a font's names, a button's sounds, a video's
    // frames) names one of its own family; initialisation actions name their sprite.
    void CheckFamily(CTag& tag, const TagInfo& info, const std::string& where)
    {
        const std::uint32_t id = tag.GetCharacterId();
        if (id == CTag::kNoCharacter)
            return;
        if (info.character == CharacterRole::Defines) {
            defined[id] = info.family;
            return;
        }
        if (info.family == TagFamily::Other || info.family == TagFamily::Script)
            return;
        const auto found = defined.find(id);
        if (found == defined.end())
            return;
        ++added;
        if (found->second != info.family)
            wrong.push_back(where + ": " + info.name + " adds to character " + std::to_string(id) +
                            " of another family");
    }

    void Walk(CTagsItem& list, const std::string& where)
    {
        for (int i = 0; i < list.GetSize(); ++i) {
            CTag& tag = *list.GetTag(i);
            const TagInfo* info = FindTagInfo(tag.m_TagCode);
            if (tag.GetClassID() == ID_CUnKnownTag || !info)
                continue;
            if (tag.GetClassID() != info->classId)
                wrong.push_back(where + ": tag " + info->name + " read as class " + tag.GetClassName());
            CheckFamily(tag, *info, where);
            if (auto* sprite = dyn_cast<CDefineSpriteTag>(&tag))
                Walk(*sprite->m_Tags, where + " sprite");
            // Every tag with a character but the two later place tags starts with its id.
            if (info->character == CharacterRole::None || tag.m_TagCode == SwfTag::PlaceObject2 ||
                tag.m_TagCode == SwfTag::PlaceObject3)
                continue;
            const Bytes body = BodyOf(tag);
            if (body.size() < 2)
                continue;
            ++checked;
            const std::uint32_t stored = body[0] | (body[1] << 8);
            if (tag.GetCharacterId() != stored)
                wrong.push_back(where + ": " + info->name + " answers " + std::to_string(tag.GetCharacterId()) +
                                ", its body starts with " + std::to_string(stored));
        }
    }
};

using movie_builder::BitWriter;
using Uses = std::vector<std::pair<std::uint16_t, CharacterUse>>;

Uses UsesOf(CTag& tag)
{
    Uses uses;
    tag.ForEachUsedCharacterId([&](std::uint16_t& id, CharacterUse use) { uses.emplace_back(id, use); });
    return uses;
}

std::string Text(const Uses& uses)
{
    static const char* const kNames[] = {"shows", "names", "imports", "frees"};
    std::string out;
    for (const auto& [id, use] : uses)
        out += (out.empty() ? "" : ", ") + std::to_string(id) + " " + kNames[static_cast<int>(use)];
    return out;
}

// A body that names characters besides the tag's own id, and what the tag answers
// for it, in the order of the body.
struct NamingBody {
    const char* name;
    std::uint8_t version;
    std::uint16_t code;
    Bytes body;
    const char* uses;
};

// A shape record that brings in new styles: one solid and one bitmap fill, no lines.
BitWriter& NewStylesRecord(BitWriter& w, std::uint16_t bitmap)
{
    w.bits(0, 1).bits(1, 1).bits(0, 4);
    w.u8(2).u8(0x00).u8(255).u8(0).u8(0).u8(0x41).u16(bitmap).identity();
    w.u8(0);
    return w.bits(2, 4).bits(0, 4);
}

// A morph's styles: one bitmap fill and, for the second form, one line filled with a
// bitmap; then both outlines, empty.
Bytes MorphBody(bool second, std::uint16_t fillBitmap, std::uint16_t lineBitmap)
{
    const Bytes styles = [&] {
        BitWriter w;
        w.u8(1).u8(0x41).u16(fillBitmap).identity().identity();
        if (!second)
            return w.u8(0).done();
        w.u8(1).u16(20).u16(20).bits(0, 2).bits(0, 2).bits(1, 1).bits(0, 3).bits(0, 5).bits(0, 1).bits(0, 2);
        return w.u8(0x41).u16(lineBitmap).identity().identity().done();
    }();
    BitWriter w;
    w.u16(1).rect(0, 200, 0, 200).rect(0, 200, 0, 200);
    if (second)
        w.rect(0, 200, 0, 200).rect(0, 200, 0, 200).u8(0);
    return w.u32(static_cast<std::uint32_t>(styles.size() + 2)).bytes(styles).u8(0).u8(0).u8(0).u8(0).done();
}

Bytes TextBody()
{
    BitWriter w;
    w.u16(1).rect(0, 200, 0, 200).identity().u8(1).u8(1);
    w.u8(0x88).u16(6).u16(240).u8(0);
    w.u8(0x80).u8(0);
    w.u8(0x88).u16(7).u16(240).u8(0);
    return w.u8(0).done();
}

const std::vector<NamingBody>& NamingBodies()
{
    static const std::vector<NamingBody> bodies = {
        {"a shape's bitmap fill", 1, SwfTag::DefineShape,
         BitWriter()
             .u16(1)
             .rect(0, 200, 0, 200)
             .u8(1)
             .u8(0x41)
             .u16(3)
             .identity()
             .u8(0)
             .bits(1, 4)
             .bits(0, 4)
             .bits(0, 6)
             .done(),
         "3 shows"},
        {"the fills of a shape's styles and of the styles a record brings in", 2, SwfTag::DefineShape2,
         [] {
             BitWriter w;
             w.u16(1).rect(0, 200, 0, 200).u8(1).u8(0x41).u16(3).identity().u8(0).bits(1, 4).bits(0, 4);
             return NewStylesRecord(w, 4).bits(0, 6).done();
         }(),
         "3 shows, 4 shows"},
        {"a DefineShape3 bitmap fill", 3, SwfTag::DefineShape3, movie_builder::shape3(5, 6).body, "6 shows"},
        {"a DefineShape4 line filled with a bitmap", 8, SwfTag::DefineShape4,
         movie_builder::shape4_line_bitmap(5, 7).body, "7 shows"},
        {"a morph's bitmap fill", 3, SwfTag::DefineMorphShape, MorphBody(false, 8, 0), "8 shows"},
        {"a morph's bitmap fill and bitmap-filled line", 8, SwfTag::DefineMorphShape2, MorphBody(true, 8, 9),
         "8 shows, 9 shows"},
        {"the fonts of the text records that set one", 1, SwfTag::DefineText, TextBody(), "6 shows, 7 shows"},
        {"the fonts of DefineText2 records", 3, SwfTag::DefineText2, TextBody(), "6 shows, 7 shows"},
        {"an edit text's font", 4, SwfTag::DefineEditText,
         BitWriter().u16(1).rect(0, 200, 0, 200).u8(0x01).u8(0x00).u16(6).u16(240).str("").done(), "6 shows"},
        {"the characters of a button's records", 1, SwfTag::DefineButton,
         BitWriter().u16(1).u8(0x0F).u16(2).u16(1).identity().u8(0x08).u16(3).u16(2).identity().u8(0).u8(0).done(),
         "2 shows, 3 shows"},
        {"the characters of a DefineButton2's records", 3, SwfTag::DefineButton2,
         BitWriter().u16(1).u8(0).u16(0).u8(0x0F).u16(2).u16(1).identity().u8(0).u8(0).done(), "2 shows"},
        {"the sounds a button plays, 0 playing none", 2, SwfTag::DefineButtonSound,
         BitWriter().u16(1).u16(0).u16(8).u8(0).u16(0).u16(9).u8(0).done(), "8 shows, 9 shows"},
        {"exported characters", 5, SwfTag::ExportAssets, BitWriter().u16(2).u16(3).str("a").u16(4).str("b").done(),
         "3 names, 4 names"},
        {"imported characters", 5, SwfTag::ImportAssets, BitWriter().str("lib.swf").u16(1).u16(5).str("c").done(),
         "5 imports"},
        {"characters of ImportAssets2", 8, SwfTag::ImportAssets2,
         BitWriter().str("lib.swf").u8(1).u8(0).u16(1).u16(5).str("c").done(), "5 imports"},
        {"freed characters", 1, SwfTag::FreeCharacter, BitWriter().u16(5).done(), "5 frees"},
        {"the characters a sprite's frames place, remove and start", 3, SwfTag::DefineSprite,
         movie_builder::define_sprite(1, {movie_builder::place(2, 1),
                                          movie_builder::place2(2, 3),
                                          movie_builder::place2(3),
                                          {SwfTag::RemoveObject, BitWriter().u16(2).u16(1).done()},
                                          movie_builder::remove2(2),
                                          {SwfTag::StartSound, BitWriter().u16(4).u8(0).done()},
                                          movie_builder::show_frame()})
             .body,
         "2 shows, 3 shows, 2 names, 4 names"},
        {"the characters classes are bound to, not the movie's own timeline", 9, SwfTag::SymbolClass,
         BitWriter().u16(2).u16(0).str("Main").u16(4).str("Thing").done(), "4 names"},
    };
    return bodies;
}

// The codes whose bodies name no character besides the tag's own id.
const std::set<std::uint16_t>& CodesNamingNoCharacterInTheBody()
{
    using namespace SwfTag;
    static const std::set<std::uint16_t> codes = {End,
                                                  ShowFrame,
                                                  PlaceObject,
                                                  RemoveObject,
                                                  DefineBits,
                                                  JPEGTables,
                                                  SetBackgroundColor,
                                                  DefineFont,
                                                  DoAction,
                                                  DefineFontInfo,
                                                  DefineSound,
                                                  StartSound,
                                                  SoundStreamHead,
                                                  SoundStreamBlock,
                                                  DefineBitsLossless,
                                                  DefineBitsJPEG2,
                                                  DefineButtonCxform,
                                                  Protect,
                                                  PlaceObject2,
                                                  RemoveObject2,
                                                  DefineBitsJPEG3,
                                                  DefineBitsLossless2,
                                                  FrameLabel,
                                                  SoundStreamHead2,
                                                  DefineFont2,
                                                  EnableDebugger,
                                                  DoInitAction,
                                                  DefineVideoStream,
                                                  VideoFrame,
                                                  DefineFontInfo2,
                                                  EnableDebugger2,
                                                  ScriptLimits,
                                                  SetTabIndex,
                                                  FileAttributes,
                                                  PlaceObject3,
                                                  DoABC,
                                                  DefineFontAlignZones,
                                                  CSMTextSettings,
                                                  DefineFont3,
                                                  Metadata,
                                                  DefineScalingGrid,
                                                  DoABC2};
    return codes;
}

bool HasNamingBody(std::uint16_t code)
{
    for (const NamingBody& b : NamingBodies())
        if (b.code == code)
            return true;
    return false;
}
} // namespace

// Every code of the table carries the name the independent parser gives it; the
// parser calls the second ABC tag (82) DoABC, which the model reads with its own
// class for the first one (72).
TEST(TagTable, NamesAgreeWithTheIndependentParser)
{
    ASSERT_TRUE(RequireTool("swfparser", "python3-yaswfp"));
    const std::map<int, std::string> names = ParserNames("TAG_NAMES");
    ASSERT_GT(names.size(), 50u) << "the parser listed no tag names";
    int compared = 0;
    for (const TagInfo& info : GetTagTable()) {
        const auto found = names.find(info.code);
        if (found == names.end() || info.code == SwfTag::DoABC2)
            continue;
        EXPECT_EQ(info.name, found->second) << "code " << info.code;
        ++compared;
    }
    EXPECT_GT(compared, 55);
    for (const auto& [code, name] : names) {
        if (code <= SwfTag::DefineMorphShape2) {
            EXPECT_NE(FindTagInfo(static_cast<std::uint16_t>(code)), nullptr) << "the table lacks " << name;
        }
    }
}

TEST(TagTable, CodesOutsideTheTableAreRaw)
{
    EXPECT_EQ(FindTagInfo(16), nullptr);
    EXPECT_EQ(FindTagInfo(1000), nullptr);
    CSWF swf(nullptr, kAnyStyle);
    for (const std::uint16_t code : {16, 42, 85, 1000})
        EXPECT_EQ(swf.m_Tags->GetTagClass(code), ID_CUnKnownTag) << code;
    EXPECT_EQ(swf.m_Tags->GetTagClass(SwfTag::DefineFont3), ID_CDefineFont2Tag);
}

// Every tag that defines a character makes an object of some family, and a family's
// objects are made only by tags that define one.
TEST(TagTable, DefinitionsMakeTheObjectsOfTheFamilies)
{
    std::map<TagFamily, int> makers;
    for (const TagInfo& info : GetTagTable()) {
        if (info.character == CharacterRole::Defines) {
            EXPECT_NE(info.family, TagFamily::Other) << info.name << " defines a character of no family";
            ++makers[info.family];
        }
        EXPECT_EQ(FamilyOf(info.code), info.family) << info.name;
    }
    for (const TagFamily family : {TagFamily::Shape, TagFamily::Morph, TagFamily::Bitmap, TagFamily::Font,
                                   TagFamily::Text, TagFamily::Sound, TagFamily::Video, TagFamily::Button,
                                   TagFamily::Sprite})
        EXPECT_GT(makers[family], 0) << "no tag makes family " << static_cast<int>(family);
    for (const TagFamily family : {TagFamily::Stream, TagFamily::Script, TagFamily::Label})
        EXPECT_EQ(makers[family], 0) << "family " << static_cast<int>(family) << " has no character";
    EXPECT_EQ(FamilyOf(16), TagFamily::Other);
}

// In the corpus every tag is read into the class of its entry, the character id a
// tag answers is the one its body stores first, and a tag adding to a character adds
// to one of its family.
TEST(TagTable, CorpusTagsAnswerTheirClassCharacterAndFamily)
{
    const auto movies = CorpusMovies();
    ASSERT_GT(movies.size(), 500u) << "the corpus is missing: " << CorpusDir();
    CharacterCensus census;
    for (const auto& path : movies) {
        ReadMovie read(ReadBytes(path));
        census.defined.clear();
        if (read.ok)
            census.Walk(*read.swf->m_Tags, path.lexically_relative(CorpusDir()).string());
    }
    EXPECT_GT(census.checked, 500);
    EXPECT_GT(census.added, 40) << "the corpus adds to few characters";
    for (const std::string& line : census.wrong)
        ADD_FAILURE() << line;
}

// Each step of adding a tag, checked for every code: the class row and its creator
// (registered, of its own id, a tag), the family's class (describes, writes, reads
// back, copies, answers its character id as the tag row says), and the tag row
// itself, which is what a movie's tag list reads the code into.
TEST(TagTable, EveryCodeReadsIntoARegisteredTagThatKeepsItsBody)
{
    for (const TagInfo& row : GetTagTable()) {
        tag_checks::ExpectTagOfRow(row);
        // The list reads the end tag as its end.
        if (row.code == SwfTag::End)
            continue;
        SWFObjectPtr written = NewInstance(row.classId, nullptr, kAnyStyle);
        ASSERT_NE(written, nullptr) << row.name;
        const Bytes body = media_test::Written(*written);
        auto movie = media_test::ReadTag(10, row.code, body);
        CTag* tag = media_test::FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr) << row.name;
        EXPECT_EQ(tag->GetClassID(), row.classId) << row.name << " is read as " << tag->GetClassName();
        // Whether the body names characters is decided for every code, and checked by
        // TagsAnswerTheCharactersTheirBodiesName where it does.
        EXPECT_NE(HasNamingBody(row.code), CodesNamingNoCharacterInTheBody().count(row.code) > 0)
            << row.name << ": list the code either with the bodies that name characters or with those that name none";
    }
}

// Each body that names characters answers them as fields: renumbered through the
// answer, the written tag names the new ids. A shape read with its styles kept for
// later answers as one read whole.
TEST(TagTable, TagsAnswerTheCharactersTheirBodiesName)
{
    for (const NamingBody& b : NamingBodies()) {
        SCOPED_TRACE(b.name);
        auto movie = media_test::ReadTag(b.version, b.code, b.body);
        CTag* tag = media_test::FirstTag<CTag>(*movie);
        ASSERT_NE(tag, nullptr);
        ASSERT_FALSE(tag->HasOriginalBody()) << movie->Reports();
        const Uses uses = UsesOf(*tag);
        EXPECT_EQ(Text(uses), b.uses);

        CCollectingSink sink;
        CSWF later(nullptr, kAnyStyle, true);
        later.m_ReadBulkLater = true;
        const Bytes bytes = MakeMovie(b.version, {{b.code, b.body}});
        ASSERT_EQ(LoadMovie(later, bytes.data(), bytes.size(), &sink), LoadResult::Loaded);
        EXPECT_EQ(Text(UsesOf(*later.m_Tags->GetTag(0))), b.uses);

        tag->ForEachUsedCharacterId([](std::uint16_t& id, CharacterUse) { id += 100; });
        Uses renumbered = uses;
        for (auto& used : renumbered)
            used.first += 100;
        auto again = media_test::ReadTag(b.version, b.code, media_test::WrittenBody(*movie, b.code));
        CTag* reread = media_test::FirstTag<CTag>(*again);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(Text(UsesOf(*reread)), Text(renumbered));
    }
}

// A tag class no row names is never read from a movie. Every class the factory makes
// a tag of is the class of some code, but for the bases the families share, the raw
// tag, and the DefineFont3 class, which the table leaves to the DefineFont2 class.
TEST(TagTable, EveryTagClassIsTheClassOfACode)
{
    std::set<int> named = {ID_CTag,        ID_CAssetTag,   ID_CBitsLossLessTag, ID_CDefineSoundStreamHeadTag,
                           ID_CFontInfoTag, ID_CShapeTag,   ID_CTextTag,         ID_CUnKnownTag,
                           ID_CDefineFont3Tag};
    for (const TagInfo& row : GetTagTable())
        named.insert(row.classId);
    int tags = 0;
    for (int id = 0; id < ID_Count; ++id) {
        const SWFObjectPtr made = NewInstance(id, nullptr, kAnyStyle);
        if (!made || dynamic_cast<CTag*>(made.get()) == nullptr)
            continue;
        ++tags;
        EXPECT_TRUE(named.count(id)) << ClassName(id) << " is a tag class no row of the tag table names";
    }
    EXPECT_GT(tags, 60);
}
