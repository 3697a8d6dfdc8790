// The names a script may reach things by: the strings of its actions, and what an
// init-clip script leaves defined, read by a walk of its actions.
#include "vexa/tree/as/names.h"

#include "testing/helpers/PcodeAssembler.h"

#include "LowCore/actions/ActionTags.h"

#include <gtest/gtest.h>

#include <algorithm>

using vexa::tree::as::defined_names;
using vexa::tree::as::held_strings;

namespace {

held_strings Strings(const std::string& pcode)
{
    const auto actions = testing_support::AssembleActions(pcode);
    held_strings held;
    vexa::tree::as::read_strings(CActionsView(actions.get()), held);
    std::sort(held.strings.begin(), held.strings.end());
    return held;
}

} // namespace

// Constant pools and pushes, function bodies included; a script joins strings when it
// adds them or names concat or join.
TEST(ScriptNames, AScriptHoldsTheStringsOfEveryListAndJoinsWhenItAddsThem)
{
    struct Case {
        const char* pcode;
        std::vector<std::string> strings;
        bool joins;
    };
    const std::vector<Case> cases = {
        {R"(constantPool "a", "b"; push c:0; getVariable; push 1, "name"; defineFunction f() { push "inner"; trace }; pop)",
         {"a", "b", "inner", "name"},
         false},
        {R"(push "Th", "ing"; add2; pop)", {"Th", "ing"}, true},
        {R"(push "Th"; push "ing"; stringAdd; pop)", {"Th", "ing"}, true},
        {R"(push "x", 0, "parts"; getVariable; push "join"; callMethod; pop)", {"join", "parts", "x"}, true},
        {R"(stop)", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pcode);
        const held_strings held = Strings(c.pcode);
        EXPECT_EQ(held.strings, c.strings);
        EXPECT_EQ(held.joins, c.joins);
    }
}

// What an init-clip script defines: the last member of each path it sets, outside the
// members of what it defines itself and the packages it only makes; the whole paths;
// what it declares; the strings it hands to calls. A member named as the script runs
// leaves every string outside its function bodies.
TEST(ScriptNames, AnInitClipDefinesThePathsItSets)
{
    struct Case {
        const char* what;
        const char* pcode;
        std::vector<std::string> leaves;
        std::vector<std::string> paths;
        std::string className;
    };
    const std::vector<Case> cases = {
        {"a class on _global and a method of its prototype",
         R"(push "_global"; getVariable; push "Greeter"; defineFunction (name) { push "this"; getVariable; push "name", "name"; getVariable; setMember }; setMember
push "_global"; getVariable; push "Greeter"; getMember; push "prototype"; getMember; push "hello"; defineFunction () { push "hello"; trace }; setMember)",
         {"Greeter"},
         {},
         "Greeter"},
        {"a class in a package made only when missing, its prototype in a register, extending another",
         R"(push "_global"; getVariable; push "game"; getMember; not; not; if made
push "_global"; getVariable; push "game", 0, "Object"; newObject; setMember
made: push "_global"; getVariable; push "game"; getMember; push "Hero"; getMember; not; not; if done
push "_global"; getVariable; push "game"; getMember; push "Hero"; defineFunction () { }; storeRegister 1; setMember
push r:1; push "_global"; getVariable; push "game"; getMember; push "Actor"; getMember; extends
push r:1, "prototype"; getMember; storeRegister 2; pop
push r:2, "jump"; defineFunction () { push "snd_jump"; trace }; setMember
push 1, null; push r:2; push 3, "ASSetPropFlags"; callFunction; pop
done:)",
         {"Hero"},
         {"game.Hero"},
         "game.Hero"},
        {"a method added to a built-in class",
         R"(push "MovieClip"; getVariable; push "prototype"; getMember; push "fadeOut"; defineFunction () { }; setMember)",
         {"fadeOut"},
         {"MovieClip.prototype.fadeOut"},
         "MovieClip.prototype.fadeOut"},
        {"a class registered for a symbol, a variable set, a function declared",
         R"(push "Hero"; getVariable; push "HeroClip", 2, "Object"; getVariable; push "registerClass"; callMethod; pop
push "lives", 3; setVariable
defineFunction reset() { })",
         {"HeroClip", "lives", "reset"},
         {},
         "reset"},
        {"a value chosen by a condition, each way leaving one on the stack",
         R"(push "_global"; getVariable; push "Mode", "fast"; getVariable; if yes
push 1; jump set
yes: push 2
set: setMember)",
         {"Mode"},
         {},
         ""},
        {"a property added to the prototype it makes",
         R"(push "_global"; getVariable; push "Box"; defineFunction () { }; storeRegister 1; setMember
push r:1, "prototype"; getMember; storeRegister 2; pop
push null, null, "size", 3, r:2, "addProperty"; callMethod; pop)",
         {"Box"},
         {},
         "Box"},
        {"a member of what a call answers",
         R"(push 0, "getRoot"; callFunction; push "score", 0; setMember)",
         {"score"},
         {},
         ""},
        {"a member named as the script runs",
         R"(push "_global"; getVariable; push "Sec", "ret"; add2; push 1; setMember
defineFunction f() { push "inner"; pop })",
         {"Sec", "_global", "ret"},
         {},
         ""},
        {"a trace and nothing set", R"(push "init"; trace)", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto actions = testing_support::AssembleActions(c.pcode);
        const defined_names names = vexa::tree::as::read_defined_names(CActionsView(actions.get()));
        EXPECT_EQ(names.leaves, c.leaves);
        EXPECT_EQ(names.paths, c.paths);
        EXPECT_EQ(names.class_name, c.className);
    }
}
