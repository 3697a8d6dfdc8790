// The tag table against the independent parser's names, and its character ids and
// classes against what the corpus movies hold.
#include "LowCore/core/TagTable.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/tests/support/TagChecks.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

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
            if (auto* sprite = dynamic_cast<CDefineSpriteTag*>(&tag))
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
