// The ActionScript 2 classes of the real-world corpus: every init-clip script of a
// sprite exported as "__Packages." and a class name rebuilds into a class or interface
// of that name, whichever compiler laid it out (the authoring tool tests _global.Name
// and keeps the constructor in register 1, another compiler tests the bare Name and
// keeps it in register 0), and every class text parses (acorn) as a class head and its
// members once the types are set aside, with no member declared twice. The only
// scripts left plain are those that register a class defined in another script of the
// movie.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Str.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "as2/classes/AS2Classes.h"
#include "as2/classes/AS2Definition.h"
#include "as2/classes/AS2Distiller.h"
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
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

// The classes a script registers when it does nothing but Object.registerClass("symbol",
// Class) calls; nothing when it does anything else.
std::optional<std::vector<std::string>> RegisteredClasses(const CActionsItem* actions, int version)
{
    AS::StringStream out(AS::LookTuning(), 0);
    if (!AS::MakeActionsAndParse(actions, out, AS::Tuning(), nullptr, version))
        return std::nullopt;
    static const std::regex call(R"(Object\.registerClass\("[^"]*", ([A-Za-z_$][\w$.]*)\);)");
    std::vector<std::string> classes;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.empty())
            continue;
        if (!std::regex_match(line, match, call))
            return std::nullopt;
        classes.push_back(match[1]);
    }
    if (classes.empty())
        return std::nullopt;
    return classes;
}

// The names a class declares more than once: a variable, a plain method and a getter
// or setter share one name space, though one getter and one setter may share a name.
std::vector<std::string> TwiceDeclared(const AS2::Class& definition)
{
    std::map<std::string, std::multiset<std::string>> kinds;  // name -> "var", "function", "get", "set"
    for (const AS2::MemberVariable& variable : definition.m_Variables)
        kinds[variable.m_Name].insert("var");
    for (const AS2::MemberFunction& function : definition.m_Functions) {
        const std::string name = function.GetName();
        const bool accessor = name.rfind("get ", 0) == 0 || name.rfind("set ", 0) == 0;
        kinds[accessor ? name.substr(4) : name].insert(accessor ? name.substr(0, 3) : "function");
    }
    std::vector<std::string> twice;
    for (const auto& [name, declared] : kinds) {
        const bool accessorPair = declared == std::multiset<std::string>{"get", "set"};
        if (declared.size() > 1 && !accessorPair)
            twice.push_back(name);
    }
    return twice;
}

} // namespace

TEST(CorpusClasses, EveryExportedClassRebuildsAndItsTextParses)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    std::vector<std::string> texts;
    std::vector<std::string> places;
    std::size_t movies = 0;
    std::size_t registering = 0;
    for (const auto& path : testing_support::CorpusMovies()) {
        testing_support::ReadMovie movie(testing_support::ReadBytes(path));
        if (!movie.ok)
            continue;
        const auto exported = ExportedClasses(*movie.swf);
        if (exported.empty())
            continue;
        ++movies;
        const std::string relative = std::filesystem::relative(path, testing_support::CorpusDir()).string();
        const int version = movie.swf->m_Header->m_Version;
        as_test::WarningLog log;
        const AS2::Distiller distiller{AS::Tuning(), &log, version};
        AS2::OopInfo classes;
        std::set<std::string> defined;
        std::vector<std::pair<std::string, std::string>> registered;  // class, where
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
            if (!distiller.Distill(classes, init, init->m_SpriteID)) {
                const auto calls = RegisteredClasses(init->m_Actions.get(), version);
                if (!calls) {
                    ADD_FAILURE() << where << ": not rebuilt";
                    continue;
                }
                ++registering;
                for (const std::string& registeredClass : *calls)
                    registered.emplace_back(registeredClass, where);
                continue;
            }
            const AS2::Definition* definition = classes.Get(init->m_SpriteID);
            ASSERT_NE(definition, nullptr) << where;
            EXPECT_EQ(definition->m_Name, name->second) << where;
            defined.insert(definition->m_Name);
            if (definition->m_Kind == AS2::Definition::kClass) {
                EXPECT_EQ(TwiceDeclared(*static_cast<const AS2::Class*>(definition)), std::vector<std::string>{})
                    << where << ": members declared twice";
            }
            AS::StringStream out(AS::LookTuning(), 0);
            definition->WriteImpl(out);
            texts.push_back(out.str());
            places.push_back(where);
        }
        EXPECT_EQ(found, exported.size()) << relative << ": a class without its init-clip script";
        for (const auto& [registeredClass, where] : registered)
            EXPECT_EQ(defined.count(registeredClass), 1u) << where << ": registers " << registeredClass
                                                          << ", which no script of the movie defines";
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
                "that register classes left plain\n",
                movies, texts.size(), parsed, registering);
    EXPECT_GE(texts.size(), 10u);
}
