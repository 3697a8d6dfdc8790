// Components in conversion: a sprite that registers a component class becomes a compiled
// clip when the store holds its package, and a symbol whose instances carry their
// parameters when it does not.
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/core/TagTable.h"
#include "as2/classes/AS2Definition.h"
#include "fla/component/PicSwf.h"
#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/PicFrame.h"
#include "fla/timeline/PicLayer.h"
#include "flaer/convert/Convert.h"
#include "swc/store/db.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

constexpr std::uint32_t kLoad = 1u << 0, kConstruct = 1u << 18;

void Append(Bytes& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A PlaceObject2 of `id` at `depth` whose clip actions are the given handlers.
testing_support::TagRecord PlaceWithHandlers(std::uint16_t depth, std::uint16_t id,
                                             const std::vector<std::pair<std::uint32_t, std::string>>& handlers)
{
    Bytes body = {0x82};
    Append(body, depth, 2);
    Append(body, id, 2);
    Append(body, 0, 2);
    std::uint32_t all = 0;
    for (const auto& handler : handlers)
        all |= handler.first;
    Append(body, all, 4);
    for (const auto& [events, pcode] : handlers) {
        const Bytes actions = testing_support::AssemblePcode(pcode).bytes;
        Append(body, events, 4);
        Append(body, static_cast<std::uint32_t>(actions.size()), 4);
        body.insert(body.end(), actions.begin(), actions.end());
    }
    Append(body, 0, 4);
    return {SwfTag::PlaceObject2, body};
}

testing_support::TagRecord InitAction(std::uint16_t sprite, const std::string& pcode)
{
    Bytes body;
    Append(body, sprite, 2);
    const Bytes actions = testing_support::AssemblePcode(pcode).bytes;
    body.insert(body.end(), actions.begin(), actions.end());
    return {SwfTag::DoInitAction, body};
}

const std::string kRegisterButton = R"(push "mx.controls.Button"; getVariable
push "Button", 2, "Object"; getVariable; push "registerClass"; callMethod; pop)";
const std::string kParameters = R"(push "label", "Go"; setVariable
push "labelPlacement", "right"; setVariable
push "items"; getVariable; push 1, "b"; setMember)";

// Sprite 3 is the component "Button"; sprite 4, exported as "ButtonSkin", is one of its
// parts; both are placed, the component with its parameters.
MovieBuilder ComponentMovie(const std::string& handlerPcode = kParameters, std::uint32_t events = kConstruct,
                            const std::string& registration = kRegisterButton, std::uint8_t version = 7)
{
    MovieBuilder movie(version);
    movie.Sprite(3, {testing_support::TagRecord{SwfTag::ShowFrame, {}}}).Export(3, "Button");
    movie.Sprite(4, {testing_support::TagRecord{SwfTag::ShowFrame, {}}}).Export(4, "ButtonSkin");
    const auto init = InitAction(3, registration);
    movie.Tag(init.code, init.body);
    const auto place = PlaceWithHandlers(1, 3, {{events, handlerPcode}});
    movie.Tag(place.code, place.body);
    movie.Place(2, 4).Show();
    return movie;
}

// A store folder holding the packages of testing/swc_catalogs.py, or none.
struct Store {
    explicit Store(bool withPackages)
    {
        if (withPackages) {
            const auto r = testing_support::RunCommand(
                {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_catalogs.py").string(),
                 dir.Path().string()});
            EXPECT_EQ(r.status, 0) << r.err;
        }
        swc::db::path_to_db::set(dir.Path().string());
    }
    TempDir dir;
};

struct Converted {
    explicit Converted(const MovieBuilder& builder, const Tavro::Tuning& tuning = Tavro::Tuning())
        : movie(builder.Read())
    {
        ok = Tavro::Convert(movie->swf.get(), tuning, &messages, "movie_as", fla, classes, version);
        EXPECT_TRUE(ok) << messages.All();
    }

    const Fla::CPicFrame& Frame(std::size_t layer) const
    {
        return *fla->GetFirstPage()->m_Timeline.GetLayers()[layer]->GetFrame(0);
    }
    std::vector<std::string> SymbolNames() const
    {
        std::vector<std::string> names;
        for (const auto& symbol : fla->m_Symbols)
            names.push_back(symbol->m_Entry.m_Name);
        return names;
    }

    CRecordingInterface messages;
    std::unique_ptr<testing_support::ReadMovie> movie;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;
    Fla::CStream::Version version = Fla::CStream::Version1;
    bool ok = false;
};

const Fla::CSwfParameter* Parameter(const std::vector<Fla::CSwfParameter>& params, const std::string& name)
{
    for (const Fla::CSwfParameter& p : params)
        if (p.m_Name == name)
            return &p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

} // namespace

// With the package stored, sprite 3 becomes one compiled-clip page, and the document rises to
// version 2 or above with ActionScript 2. Sprite 4's export name is among the component's parts,
// so it is not made a symbol either.
TEST(ComponentConversion, AStoredComponentBecomesACompiledClipAndItsPartsAreSkipped)
{
    // The Store is constructed before the conversion so the package folder is already set when
    // Convert looks the class up.
    const Store store(true);
    const Converted c(ComponentMovie());
    ASSERT_EQ(c.fla->m_SwfPages.GetSize(), 1u);
    const Fla::CSwfPage& page = **c.fla->m_SwfPages.begin();
    EXPECT_EQ(page.m_ClassName, "mx.controls.Button");
    EXPECT_EQ(page.m_PageId, "Button");
    EXPECT_GE(c.version, Fla::CStream::Version2);
    EXPECT_EQ(c.fla->m_ActionScriptVersion, 2);
    // Neither the component's sprite nor its part becomes a symbol.
    EXPECT_EQ(c.SymbolNames(), std::vector<std::string>{});

    const Fla::CPicFrame& frame = c.Frame(0);
    ASSERT_EQ(frame.m_Placements.GetSize(), 1u);
    // The placement at depth 1 must now be a compiled-clip instance that points at the one page
    // and not a sprite.
    const auto* instance = dynamic_cast<const Fla::CPicSwf*>(frame.m_Placements[0]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->m_Page, &page);
    // The page's parameters, with the values the placement passed.
    ASSERT_EQ(instance->m_Parameters.size(), page.m_Parameters.size() + 1);
    const Fla::CSwfParameter* label = Parameter(instance->m_Parameters, "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_Values, std::vector<std::string>{"Go"});
    const Fla::CSwfParameter* placement = Parameter(instance->m_Parameters, "labelPlacement");
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->m_Type, Fla::CSwfParameter::List);
    // A List parameter holds the page's choices, and m_Selected indexes the one the placement
    // assigned.
    EXPECT_EQ(placement->m_Values.at(placement->m_Selected), "right");
    const Fla::CSwfParameter* items = Parameter(instance->m_Parameters, "items");
    ASSERT_NE(items, nullptr);
    // Only items[1] was assigned, so slot 0 is filled with an empty string.
    EXPECT_EQ(items->m_Values, (std::vector<std::string>{"", "b"}));
    EXPECT_TRUE(c.Frame(1).m_Placements.GetSize() == 0) << "the part placed on its own is skipped too";
}

// An empty store folder cannot match the registered class, so no page is made, the ActionScript
// version stays 1 and both sprites become symbols.
TEST(ComponentConversion, WithoutAPackageTheSpriteIsAnInstanceWithParameters)
{
    const Store store(false);
    const Converted c(ComponentMovie());
    EXPECT_EQ(c.fla->m_SwfPages.GetSize(), 0u);
    EXPECT_EQ(c.fla->m_ActionScriptVersion, 1);
    EXPECT_EQ(c.SymbolNames(), (std::vector<std::string>{"Sprite 3", "Sprite 4"}));
    const auto* instance = dynamic_cast<const Fla::CPicSprite*>(c.Frame(0).m_Placements[0]);
    ASSERT_NE(instance, nullptr);
    // The construct handler held nothing but assignments, so it leaves no script behind; it is
    // kept only as parameters.
    EXPECT_EQ(instance->m_Script.m_Source, "");
    ASSERT_EQ(instance->m_Parameters.size(), 3u);
    EXPECT_EQ(instance->m_Parameters[0].m_Name, "label");
    EXPECT_EQ(instance->m_Parameters[0].m_Type, Fla::CSwfParameter::String);
    // Without a page there is no List type, so labelPlacement keeps its value as a plain one-value
    // parameter.
    EXPECT_EQ(instance->m_Parameters[1].m_Values, std::vector<std::string>{"right"});
    EXPECT_EQ(instance->m_Parameters[2].m_Type, Fla::CSwfParameter::Array);
    // The symbol lists the parameters too.
    EXPECT_EQ(c.fla->m_Symbols[0]->m_Entry.m_Parameters.size(), 3u);
}

// If a handler does anything beyond plain assignments, its parameters are not decoded. The whole
// handler stays as the instance's script, and its first assignment is printed back as source.
TEST(ComponentConversion, ClipActionsThatAreMoreThanParametersStayAScript)
{
    const Store store(false);
    struct Case {
        const char* what;
        std::string pcode;
        std::uint32_t events;
    };
    const Case cases[] = {
        {"a call among the assignments", kParameters + "\npush 1; trace", kConstruct},
        {"a construct handler that also runs on load", kParameters, kConstruct | kLoad},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const Converted c(ComponentMovie(test.pcode, test.events));
        const auto* instance = dynamic_cast<const Fla::CPicSprite*>(c.Frame(0).m_Placements[0]);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->m_Parameters.empty());
        EXPECT_NE(instance->m_Script.m_Source.find("label = \"Go\";"), std::string::npos) << instance->m_Script.m_Source;
    }
}

// A compiled clip's instance holds parameters only: a placement whose clip events do
// more loses that script, and the log says so once for the placement.
TEST(ComponentConversion, AKnownComponentsPlacementSaysItsScriptIsLeftOut)
{
    // With the package stored, each case still yields a page and a label parameter; only the
    // warning list differs.
    const Store store(true);
    const std::string dropped = "Component Button (sprite #3): the clip-event script of its placement is left out; "
                                "only its parameters are kept.";
    struct Case {
        const char* what;
        std::string pcode;
        std::uint32_t events;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"parameters alone", kParameters, kConstruct, {}},
        {"a call among the assignments", kParameters + "\npush 1; trace", kConstruct, {dropped}},
        {"a construct handler that also runs on load", kParameters, kConstruct | kLoad, {dropped}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const Converted c(ComponentMovie(test.pcode, test.events));
        ASSERT_EQ(c.fla->m_SwfPages.GetSize(), 1u);
        const auto* instance = dynamic_cast<const Fla::CPicSwf*>(c.Frame(0).m_Placements[0]);
        ASSERT_NE(instance, nullptr);
        EXPECT_NE(Parameter(instance->m_Parameters, "label"), nullptr);
        // Texts keeps every warning in order, so a repeated warning would fail the comparison
        // against a list with one entry.
        EXPECT_EQ(c.messages.Texts("warning"), test.warnings);
    }
}

// Each class name is stored in the registration pcode in place of mx.controls.Button, so only the
// class lookup changes.
TEST(ComponentConversion, APackageThatCannotFillAPageLeavesNoPage)
{
    // All four cases fall back to the plain-sprite result: no page, ActionScript 1, two symbols
    // and three decoded parameters.
    const Store store(true);
    // Stored, but their catalogs name an entry the package lacks, or nest too deep; and
    // names that are no class names, which must not reach the file system at all.
    for (const std::string cls : {"mx.missing.Icon", "mx.Deep", "../mx.controls.Button", "mx/controls/Button"}) {
        SCOPED_TRACE(cls);
        const std::string registration = "push \"" + cls + R"("; getVariable
push "Button", 2, "Object"; getVariable; push "registerClass"; callMethod; pop)";
        const Converted c(ComponentMovie(kParameters, kConstruct, registration));
        EXPECT_EQ(c.fla->m_SwfPages.GetSize(), 0u);
        EXPECT_EQ(c.fla->m_ActionScriptVersion, 1);
        EXPECT_EQ(c.SymbolNames(), (std::vector<std::string>{"Sprite 3", "Sprite 4"}));
        const auto* instance = dynamic_cast<const Fla::CPicSprite*>(c.Frame(0).m_Placements[0]);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->m_Parameters.size(), 3u);
    }
}

// fileType 1 starts the document at authoring version 6. A page needs a raise, so the conversion
// asks a question, and the recorded answer code decides the result.
TEST(ComponentConversion, RefusingAuthoringVersionSevenKeepsTheSprite)
{
    const Store store(true);
    Tavro::Tuning tuning;
    tuning.fla.fileType = 1; // authoring version 6, asked before raising
    CRecordingInterface unused;
    // The movie is built once, but it is read again on each pass so that each conversion starts
    // from a fresh parse.
    const auto movie = ComponentMovie();
    struct Answer {
        std::uint16_t code;
        std::size_t pages;
    };
    // Answer 2 refuses the raise and keeps Version1 with sprite symbols. Answer 3 leads to one
    // page at Version2 and no symbols.
    for (const Answer answer : {Answer{2, 0}, Answer{3, 1}}) {
        SCOPED_TRACE(answer.code);
        const auto read = movie.Read();
        CRecordingInterface messages;
        // m_Answers holds the replies the recording interface gives, in order, to the questions it
        // is asked.
        messages.m_Answers = {answer.code};
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version = Fla::CStream::Version1;
        ASSERT_TRUE(Tavro::Convert(read->swf.get(), tuning, &messages, "movie_as", fla, classes, version));
        EXPECT_EQ(fla->m_SwfPages.GetSize(), answer.pages);
        EXPECT_EQ(version, answer.pages ? Fla::CStream::Version2 : Fla::CStream::Version1);
        // The symbol list is empty exactly when the page replaced both sprites.
        EXPECT_EQ(fla->m_Symbols.IsEmpty(), answer.pages == 1);
    }
}

// A movie for Flash Player 8 asks for authoring version 8 first; a component needs only
// version 7, which is asked about in its turn. Each refusal says once what it leaves out.
TEST(ComponentConversion, AFlash8MovieStillAsksForWhatItsComponentNeeds)
{
    // A version-8 movie under fileType 1 triggers a first question about authoring version 8.
    const Store store(true);
    Tavro::Tuning tuning;
    tuning.fla.fileType = 1;
    const auto movie = ComponentMovie(kParameters, kConstruct, kRegisterButton, 8);
    const std::string playerLine = "Kept below Flash 8, the document publishes the movie for an older player than "
                                   "its own, and its scripts may run differently.";
    const struct {
        std::vector<std::uint16_t> answers;
        std::size_t pages;
        Fla::CStream::Version version;
        std::vector<std::string> warnings;
    } cases[] = {
        {{1}, 1, Fla::CStream::Version3, {}},
        {{2, 1}, 1, Fla::CStream::Version2, {playerLine}},
        {{2, 2}, 0, Fla::CStream::Version1,
         {playerLine, "Kept below Flash 7, the document holds components as plain movie clips."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        const auto read = movie.Read();
        CRecordingInterface messages;
        messages.m_Answers = c.answers;
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version = Fla::CStream::Version1;
        ASSERT_TRUE(Tavro::Convert(read->swf.get(), tuning, &messages, "movie_as", fla, classes, version));
        // The number of questions asked must equal the number of scripted answers, so no question
        // goes unanswered and none is asked twice.
        EXPECT_EQ(messages.m_Asked, c.answers.size());
        EXPECT_EQ(fla->m_SwfPages.GetSize(), c.pages);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(messages.Texts("warning"), c.warnings) << messages.All();
    }
}

TEST(ComponentConversion, SavedDocumentsReadBackWithTheirParameters)
{
    // The test returns early, passing, when the system Python is missing, because both the store
    // build and the read-back need it.
    if (!testing_support::RequireTool(testing_support::SystemPython(), "python3"))
        return;
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        // Both stores are run through the full save-to-disk path. true gives a compiled clip, and
        // false gives a sprite with parameters.
        const Store store(stored);
        TempDir out;
        CRecordingInterface messages;
        Tavro::Tuning tuning;
        tuning.fla.fileType = 3;
        const auto movie = ComponentMovie().Read();
        ASSERT_TRUE(ConvertSwfToFla(movie->swf.get(), out.Path().c_str(), "movie.fla", tuning, &messages))
            << messages.All();
        // UnreadTimelines must find no timeline that fails to read back from the saved file.
        EXPECT_EQ(flaer_testing::UnreadTimelines({out / "movie.fla"}), std::vector<std::string>{});
        // The inline script loads the document with the repository's fla_records reader. It then
        // walks every dict and list and prints the class plus the label and items values of each
        // object that has parameters.
        const auto r = testing_support::RunCommand(
            {testing_support::SystemPython(), "-c",
             "import sys; sys.path.insert(0, sys.argv[1]); import fla_records\n"
             "d = fla_records.read_document(sys.argv[2])\n"
             "def walk(o):\n"
             "    if isinstance(o, dict):\n"
             "        if o.get('parameters'): print(o['class'], ' '.join('%s=%s' % (p['name'], '|'.join(p['values'])) "
             "for p in o['parameters'] if p['name'] in ('label', 'items')))\n"
             "        [walk(v) for v in o.values()]\n"
             "    elif isinstance(o, list): [walk(v) for v in o]\n"
             "walk(d if isinstance(d, dict) else d.__dict__)\n",
             (testing_support::SourceDir() / "testing").string(), (out / "movie.fla").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Exactly one object carries parameters, and items prints as an empty first value and "b",
        // joined by a bar.
        EXPECT_EQ(r.out, std::string(stored ? "CPicSwf" : "CPicSprite") + " label=Go items=|b\n");
    }
}
