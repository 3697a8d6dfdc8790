// Components in a movie: the registration pattern of a component's init-clip script, and
// the parameters a placement passes in its construct or initialize handler.
#include "flaer/migrators/Component.h"

#include "LowCore/actions/ClipActions.h"
#include "LowCore/movie/SWF.h"
#include "fla/common/IdentifierGenerator.h"
#include "fla/component/SwfNode.h"
#include "fla/timeline/SwfParameter.h"
#include "testing/helpers/PcodeAssembler.h"

#include <gtest/gtest.h>

using testing_support::AssembleActions;

namespace {

constexpr std::uint32_t kLoad = 1u << 0, kInitialize = 1u << 9, kConstruct = 1u << 18;

// How the compiler registers a component's class for its exported sprite.
std::string Registration(const std::string& cls, const std::string& exportName)
{
    // The class is pushed first and fetched, then the export name, the argument count 2 and Object
    // are pushed. registerClass is called on Object and its result is popped.
    return "push \"" + cls + "\"; getVariable; push \"" + exportName +
           "\", 2, \"Object\"; getVariable; push \"registerClass\"; callMethod; pop";
}

struct Movie {
    // Each assembled action list and clip-action item is created against this one document.
    CSWF document{nullptr, kAnyStyle, true};

    // Add builds one clip-action record: it sets the 32-bit event mask, assembles the pcode into
    // actions and appends the record to the clip.
    void Add(CClipActionsItem& clip, std::uint32_t events, const std::string& pcode)
    {
        auto record = std::make_unique<CClipActionsRecordItem>(&document, kAnyStyle);
        record->m_EventFlags->SetFlags32(events);
        record->m_Actions = AssembleActions(pcode, &document);
        clip.m_ClipActionsRecords->Append(std::move(record));
    }
    // Clip adds the handlers in the order given, which matters when a later handler of the same
    // kind is meant to override an earlier one.
    std::unique_ptr<CClipActionsItem> Clip(const std::vector<std::pair<std::uint32_t, std::string>>& handlers)
    {
        auto clip = std::make_unique<CClipActionsItem>(&document, kAnyStyle);
        for (const auto& [events, pcode] : handlers)
            Add(*clip, events, pcode);
        return clip;
    }
};

} // namespace

// Detect returns the registered class name only for the exact action sequence made by Registration
// for the same export name. Any other sequence gives an empty string.
TEST(ComponentDetect, OnlyTheExactRegistrationOfTheExportNameCounts)
{
    Movie movie;
    const std::string exact = Registration("mx.controls.Button", "Button");
    struct Case {
        const char* what;
        std::string pcode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the pattern", exact, "mx.controls.Button"},
        {"another export name", Registration("mx.controls.Button", "CheckBox"), ""},
        {"strings from the constant pool",
         R"(constantPool "mx.controls.Button", "Button", "Object", "registerClass"
push c:0; getVariable; push c:1, 2, c:2; getVariable; push c:3; callMethod; pop)",
         ""},
        {"three arguments", R"(push "mx.controls.Button"; getVariable; push "Button", 3, "Object"; getVariable; push "registerClass"; callMethod; pop)", ""},
        {"another method", R"(push "mx.controls.Button"; getVariable; push "Button", 2, "Object"; getVariable; push "register"; callMethod; pop)", ""},
        {"another object", R"(push "mx.controls.Button"; getVariable; push "Button", 2, "Thing"; getVariable; push "registerClass"; callMethod; pop)", ""},
        {"an action more", exact + "; push 1; pop", ""},
        {"an action less", R"(push "mx.controls.Button"; getVariable; push "Button", 2, "Object"; getVariable; push "registerClass"; callMethod)", ""},
        {"a number for the class", R"(push 1; getVariable; push "Button", 2, "Object"; getVariable; push "registerClass"; callMethod; pop)", ""},
    };
    for (const Case& c : cases) {
        const auto actions = AssembleActions(c.pcode, &movie.document);
        EXPECT_EQ(Tavro::Component::Detect("Button", actions.get()), c.expected) << c.what;
    }
    // A null action list is accepted and simply gives no class.
    EXPECT_EQ(Tavro::Component::Detect("Button", nullptr), "");
}

// DecodeParams reads only construct and initialize handlers, so the load handler's assignment is
// ignored. It keeps assignments of literal values and skips the computed one and the trace.
TEST(ComponentParams, AssignmentsBecomeTypedParameters)
{
    Movie movie;
    Fla::CIdentifierGenerator identifiers;
    // label = "Go"; count = 3; ratio = 0.5; enabled = true; items[0] = "a"; items[2] = "c";
    // and statements that are no parameter assignments.
    const auto clip = movie.Clip({{kLoad, R"(push "ignored", 1; setVariable)"},
                                  {kInitialize, R"(push "label", "Go"; setVariable
push "count", 3; setVariable
push "ratio", 0.5; setVariable
push "enabled", true; setVariable
push "items"; getVariable; push 0, "a"; setMember
push "items"; getVariable; push 2, "c"; setMember
push "computed", "x"; getVariable; setVariable
push 1; trace)"}});
    std::vector<Fla::CSwfParameter> params;
    // DecodeParams returns true because a parameter handler exists, and it appends new parameters
    // in the order they are first assigned.
    ASSERT_TRUE(Tavro::Component::DecodeParams(params, clip.get(), 8, identifiers));
    struct Expected {
        std::string name;
        Fla::CSwfParameter::Type type;
        std::vector<std::string> values;
    };
    const std::vector<Expected> expected = {
        {"label", Fla::CSwfParameter::String, {"Go"}},
        {"count", Fla::CSwfParameter::Number, {"3"}},
        {"ratio", Fla::CSwfParameter::Number, {"0.5"}},
        {"enabled", Fla::CSwfParameter::Boolean, {"true"}},
        {"items", Fla::CSwfParameter::Array, {"a", "", "c"}},
    };
    ASSERT_EQ(params.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(params[i].m_Name, expected[i].name);
        EXPECT_EQ(params[i].m_Type, expected[i].type) << expected[i].name;
        EXPECT_EQ(params[i].m_Values, expected[i].values) << expected[i].name;
    }
}

// Construct handlers are used over the initialize one, and among them the later assignment wins,
// so label ends up as "last".
TEST(ComponentParams, ConstructWinsAndKnownParametersKeepTheirKind)
{
    Movie movie;
    Fla::CIdentifierGenerator identifiers;
    const auto clip = movie.Clip({{kConstruct, R"(push "label", "first"; setVariable)"},
                                  {kInitialize, R"(push "label", "from initialize"; setVariable)"},
                                  {kConstruct, R"(push "label", "last"; setVariable
push "data"; getVariable; push 1, "b"; setMember
push "align", "right"; setVariable)"}});
    // What the page gave: an array with defaults, and a list of choices.
    std::vector<Fla::CSwfParameter> params;
    // Page parameters created beforehand keep their position, type and identifier, and values are
    // decoded into them.
    Fla::CSwfParameter& data = params.emplace_back(identifiers);
    data.m_Name = "data";
    data.m_Type = Fla::CSwfParameter::Array;
    data.m_Values = {"x", "y", "z"};
    Fla::CSwfParameter& align = params.emplace_back(identifiers);
    align.m_Name = "align";
    align.m_Type = Fla::CSwfParameter::List;
    align.m_Values = {"", "left", "right"};
    const auto alignIdentifier = align.m_Identifier;

    ASSERT_TRUE(Tavro::Component::DecodeParams(params, clip.get(), 8, identifiers));
    ASSERT_EQ(params.size(), 3u);
    // Assigning data[1] replaces the page's default array entirely rather than patching it.
    EXPECT_EQ(params[0].m_Values, (std::vector<std::string>{"", "b"})); // the defaults are gone
    EXPECT_EQ(params[1].m_Type, Fla::CSwfParameter::List);
    // "right" sits at index 2 of align's choices, so the List stays a List with that index
    // selected.
    EXPECT_EQ(params[1].m_Selected, 2u);
    EXPECT_EQ(params[1].m_Identifier, alignIdentifier);
    // label was not among the page's parameters, so it is appended after them.
    EXPECT_EQ(params[2].m_Name, "label");
    EXPECT_EQ(params[2].m_Values, std::vector<std::string>{"last"});
}

// A clip that has only a load handler, or no clip at all, makes DecodeParams return false. The
// caller's parameters are left untouched.
TEST(ComponentParams, WithoutAHandlerNothingIsDecoded)
{
    Movie movie;
    Fla::CIdentifierGenerator identifiers;
    std::vector<Fla::CSwfParameter> params;
    Fla::CSwfParameter& data = params.emplace_back(identifiers);
    data.m_Type = Fla::CSwfParameter::Array;
    data.m_Values = {"kept"};
    const auto load = movie.Clip({{kLoad, R"(push "label", "Go"; setVariable)"}});
    EXPECT_FALSE(Tavro::Component::HasParameterHandler(load.get()));
    EXPECT_FALSE(Tavro::Component::DecodeParams(params, load.get(), 8, identifiers));
    EXPECT_FALSE(Tavro::Component::DecodeParams(params, nullptr, 8, identifiers));
    EXPECT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].m_Values, std::vector<std::string>{"kept"});
}

// An index of two billion or of minus one must not grow the array past the cap. The array ends at
// kMaxParameterIndex plus one entries, with the value written at 4095 last.
TEST(ComponentParams, ArrayIndexesAreCapped)
{
    Movie movie;
    Fla::CIdentifierGenerator identifiers;
    const auto clip = movie.Clip({{kInitialize, R"(push "items"; getVariable; push 2000000000, "far"; setMember
push "items"; getVariable; push -1, "before"; setMember
push "items"; getVariable; push 4095, "last"; setMember)"}});
    std::vector<Fla::CSwfParameter> params;
    ASSERT_TRUE(Tavro::Component::DecodeParams(params, clip.get(), 8, identifiers));
    ASSERT_EQ(params.size(), 1u);
    ASSERT_EQ(params[0].m_Values.size(), Tavro::Component::kMaxParameterIndex + 1);
    EXPECT_EQ(params[0].m_Values.back(), "last");
}

// GetItemsToIgnore collects the names of the root and, at every depth, of its children, includes
// and export-after nodes into one set.
TEST(ComponentParts, EveryNodeOfTheTreeIsIgnored)
{
    const auto node = [](const std::string& name) {
        Fla::CSwfNode n;
        n.m_Name = name;
        return n;
    };
    Fla::CSwfNode inner = node("Inner");
    Fla::CSwfNode border = node("Border");
    border.m_Includes.Insert(inner);
    Fla::CSwfNode skin = node("ButtonSkin");
    skin.m_Includes.Insert(border);
    skin.m_ExportAfter.Insert(node("UIObject"));
    Fla::CSwfNode root = node("Button");
    root.m_Children.Insert(skin);
    root.m_Children.Insert(node("Arrow"));
    EXPECT_EQ(Tavro::Component::GetItemsToIgnore(root),
              (std::set<std::string>{"Arrow", "Border", "Button", "ButtonSkin", "Inner", "UIObject"}));
}
