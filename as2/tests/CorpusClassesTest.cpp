// The ActionScript 2 classes of the real-world corpus: every init-clip script of a
// sprite exported as "__Packages." and a class name, laid out as the authoring tool
// compiles a class (its first test reads _global), rebuilds into a class or interface
// of that name, and every class text parses (acorn) as a class head and its members
// once the types are set aside. Scripts of other layouts (another compiler's classes,
// which test the bare name and keep the constructor in register 0; calls that only
// register a class) stay plain scripts, without a warning.
#include "AS2Definition.h"
#include "AS2Distiller.h"
#include "support/ASStringStream.h"
#include "ASTestSupport.h"
#include "ScriptSyntax.h"
#include "SwfTestSupport.h"
#include "TestSupport.h"
#include "actions/ActionTags.h"
#include "actions/Actions.h"
#include "actions/OperandActions.h"
#include "actions/PushValues.h"
#include "base/Str.h"
#include "display/ControlTags.h"
#include "movie/SWF.h"
#include "movie/StringItems.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char kPackages[] = "__Packages.";

// The class names the compiler gave the sprites it exported under "__Packages.", by
// sprite id.
std::map<std::uint16_t, std::string> ExportedClasses(const CSWF& movie)
{
    std::map<std::uint16_t, std::string> classes;
    const CTagsItem* tags = movie.m_Tags.get();
    for (int i = 0; tags != nullptr && i < tags->GetSize(); ++i) {
        const CTag* tag = tags->GetTag(i);
        if (tag->GetClassID() != ID_CExportAssetsTag)
            continue;
        const CAssetsItem* assets = static_cast<const CAssetTag*>(tag)->m_Assets.get();
        for (int k = 0; assets != nullptr && k < assets->GetSize(); ++k) {
            const auto* asset = static_cast<const CAssetItem*>(assets->GetItem(k));
            const std::string name = Str::DecodeMovieText(asset->GetStr(), movie.m_Header->m_Version);
            if (name.rfind(kPackages, 0) == 0)
                classes[asset->m_CharacterID] = name.substr(sizeof kPackages - 1);
        }
    }
    return classes;
}

// Whether the script starts as the authoring tool compiles a class: after the constant
// pool, a push of "_global" alone and a GetVariable.
bool TestsGlobal(const CActionsItem* actions)
{
    int first = 0;
    std::vector<std::string> pool;
    if (actions == nullptr || actions->GetSize() < 2)
        return false;
    if (const auto* constants = dynamic_cast<const CConstantPoolAction*>(actions->GetAction(0))) {
        first = 1;
        for (int i = 0; constants->m_ConstantPool && i < constants->m_ConstantPool->GetSize(); ++i)
            pool.push_back(static_cast<const CStringMainItem*>(constants->m_ConstantPool->GetItem(i))->GetStr());
    }
    const auto* push = dynamic_cast<const CPushAction*>(actions->GetAction(first));
    if (push == nullptr || !push->m_Data || push->m_Data->GetSize() != 1 || first + 1 >= actions->GetSize() ||
        actions->GetAction(first + 1)->GetClassID() != ID_CGetVariableAction)
        return false;
    const CSWFItem* value = push->m_Data->GetItem(0);
    std::string text;
    if (const auto* string = dynamic_cast<const CPOString*>(value))
        text = string->GetStr();
    else if (const auto* index = dynamic_cast<const CPODictionaryU8*>(value); index && index->m_Index < pool.size())
        text = pool[index->m_Index];
    else if (const auto* wide = dynamic_cast<const CPODictionaryU16*>(value); wide && wide->m_Index < pool.size())
        text = pool[wide->m_Index];
    return text == "_global";
}

} // namespace

TEST(CorpusClasses, EveryExportedClassRebuildsAndItsTextParses)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    std::vector<std::string> texts;
    std::vector<std::string> places;
    std::size_t movies = 0;
    std::size_t otherLayouts = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        const auto exported = ExportedClasses(*movie.swf);
        if (exported.empty())
            continue;
        ++movies;
        const std::string relative = std::filesystem::relative(path, testing_support::CorpusDir()).string();
        as_test::WarningLog log;
        const AS2::Distiller distiller{AS::Tuning(), &log, movie.swf->m_Header->m_Version};
        AS2::OopInfo classes;
        std::size_t found = 0;
        const CTagsItem* tags = movie.swf->m_Tags.get();
        for (int i = 0; i < tags->GetSize(); ++i) {
            const CTag* tag = tags->GetTag(i);
            if (tag->GetClassID() != ID_CDoInitActionsTag)
                continue;
            const auto* init = static_cast<const CDoInitActionsTag*>(tag);
            const auto name = exported.find(init->m_SpriteID);
            if (name == exported.end())
                continue;
            ++found;
            const std::string where = relative + ": " + name->second;
            const bool rebuilt = distiller.Distill(classes, init, init->m_SpriteID);
            if (!TestsGlobal(init->m_Actions.get())) {
                ++otherLayouts;
                EXPECT_FALSE(rebuilt) << where << ": rebuilt from another layout";
                continue;
            }
            if (!rebuilt) {
                ADD_FAILURE() << where << ": not rebuilt";
                continue;
            }
            const AS2::Definition* definition = classes.Get(init->m_SpriteID);
            ASSERT_NE(definition, nullptr) << where;
            EXPECT_EQ(definition->m_Name, name->second) << where;
            AS::StringStream out(AS::LookTuning(), 0);
            definition->WriteImpl(out);
            texts.push_back(out.str());
            places.push_back(where);
        }
        EXPECT_EQ(found, exported.size()) << relative << ": a class without its init-clip script";
        EXPECT_TRUE(log.warnings.empty()) << relative << ": " << log.warnings.front();
    }
    std::vector<std::string> mapped;
    for (const std::string& text : texts)
        mapped.push_back(testing_support::MapClassFile(text));
    const std::vector<std::string> errors = testing_support::AcornErrors(mapped);
    std::size_t parsed = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (errors[i].empty())
            ++parsed;
        else
            ADD_FAILURE() << places[i] << ": acorn: " << errors[i] << "\n" << texts[i] << "\n" << mapped[i];
    }
    std::printf("%zu movies with exported classes, %zu classes rebuilt, %zu of them parse with acorn; %zu scripts "
                "of other layouts left plain\n",
                movies, texts.size(), parsed, otherLayouts);
    EXPECT_GE(texts.size(), 10u);
}
