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
    vexa::tree::as::read_strings(CActionsView(actions.get()), held, 8);
    for (auto* strings : {&held.strings, &held.starts}) {
        std::sort(strings->begin(), strings->end());
        strings->erase(std::unique(strings->begin(), strings->end()), strings->end());
    }
    return held;
}

// A script, the strings it holds and those that may start a name, each sorted.
struct Case {
    const char* what;
    std::string pcode;
    std::vector<std::string> strings;
    std::vector<std::string> starts;
};

void ExpectStrings(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const held_strings held = Strings(c.pcode);
        EXPECT_EQ(held.strings, c.strings);
        EXPECT_EQ(held.starts, c.starts);
    }
}

} // namespace

// Constant pools and pushes, function bodies included, numbers as the player writes
// them; a name the script makes by joining strings may begin with the left-hand start
// of a join, followed through where the script keeps it, with what is joined to a
// start that may be empty, and with every string the walk does not follow to a use
// that starts no name.
TEST(ScriptNames, AScriptHoldsTheStringsOfEveryListAndTheStartsOfItsJoins)
{
    ExpectStrings({
        {"no join",
         R"(constantPool "a", "b"; push c:0; getVariable; push 1, "name"; defineFunction f() { push "inner"; trace }; pop)",
         {"1", "a", "b", "inner", "name"},
         {}},
        {"numbers",
         R"(push 7, 0.5, 0.00001, 1e-6, 1e21, -2.5f, 1.2345678901234568e17, "x"; stop)",
         {"-2.5", "0.00001", "0.5", "1.23456789012346e+17", "1e+21", "1e-6", "7", "x"},
         {}},
        {"two strings added", R"(push "Th", "ing"; add2; pop)", {"Th", "ing"}, {"Th"}},
        {"added as strings", R"(push "Th"; push "ing"; stringAdd; pop)", {"Th", "ing"}, {"Th"}},
        {"added as numbers", R"(push "Th", "ing"; add; pop)", {"Th", "ing"}, {}},
        // The member's name is read on what the walk does not know.
        {"a join of a join begins with its first",
         R"(push "snd_", "a"; getVariable; add2; push "_x"; add2; push "m"; getMember; pop)",
         {"_x", "a", "m", "snd_"},
         {"m", "snd_"}},
        {"an empty start", R"(push "", "snd_"; add2; push "x"; add2; pop)", {"", "snd_", "x"}, {"snd_"}},
        {"a start kept in a variable, a register and a member",
         R"(push "p", "snd_"; defineLocal
push "q"; storeRegister 1; pop
push "this"; getVariable; push "m", "mus_"; setMember
push "w", "p"; getVariable; push "word"; getVariable; add2; defineLocal
push r:1, "x"; add2; pop
push "this"; getVariable; push "m"; getMember; push "y"; add2; pop)",
         {"m", "mus_", "p", "q", "snd_", "this", "w", "word", "x", "y"},
         {"mus_", "q", "snd_", "y"}},
        {"either of two strings a condition chooses",
         R"(push "c"; getVariable; if b
push "a_"; jump j
b: push "b_"
j: push "n"; getVariable; add2; pop)",
         {"a_", "b_", "c", "n"},
         {"a_", "b_"}},
        {"a parameter of a function that joins, and what it is handed",
         R"(defineFunction2 f(r1:prefix) regs=2 { push r:1, "x"; add2; return }
push "snd_", 1, "f"; callFunction; pop
push "m", 1; add2; pop)",
         {"1", "f", "m", "snd_", "x"},
         {"m", "snd_", "x"}},
        {"a register of another function",
         R"(defineFunction2 f() regs=2 { push "snd_"; storeRegister 1; pop }
defineFunction2 g() regs=2 { push r:1, 2; add2; pop })",
         {"2", "snd_"},
         {"2"}},
        {"the names of members a for-in hands out",
         R"(push "o", "snd_a", 1, 1; initObject; defineLocal
push "o"; getVariable; enumerate2
loop: storeRegister 0; push null; equals2; if end
push "k", r:0; defineLocal
push "k"; getVariable; push "_mc"; add2; pop
jump loop
end:)",
         {"1", "_mc", "k", "o", "snd_a"},
         {"1", "_mc", "snd_a"}},
        {"concat and join",
         R"(push "b", 1, "a_"; push "concat"; callMethod; pop
push "", 1, "d", "c_", 2; initArray; push "join"; callMethod; pop)",
         {"", "1", "2", "a_", "b", "c_", "concat", "d", "join"},
         {"a_", "c_", "d"}},
        {"a string only named",
         R"(push "_x"; getVariable; push 1; add2; push "m"; getVariable; pop)",
         {"1", "_x", "m"},
         {"1"}},
        {"uses that start no name",
         R"(push "t"; trace
push "a"; getVariable; push "b"; equals2; pop
push "c", 2; multiply; pop
push "this"; getVariable; push "m"; getMember; pop
push "pre_", "i"; getVariable; add2; pop)",
         {"2", "a", "b", "c", "i", "m", "pre_", "t", "this"},
         {"pre_"}},
        {"what other scripts may read, and literals' elements",
         R"(push "a", "arr_", 1; initArray; setVariable
push "o", "k", "obj_", 1; initObject; setVariable
push "g", "glob_"; setVariable
defineFunction f() { push "ret_"; return }
push "thrown_"; throw)",
         {"1", "a", "arr_", "g", "glob_", "k", "o", "obj_", "ret_", "thrown_"},
         {"arr_", "glob_", "obj_", "ret_", "thrown_"}},
        {"handed to a function the script defines, and to one it does not",
         R"(defineFunction2 shown(r1:s) regs=2 { push r:1; trace }
push "seen_", 1, "shown"; callFunction; pop
push "unseen_", 1, "other"; callFunction; pop)",
         {"1", "other", "seen_", "shown", "unseen_"},
         {"unseen_"}},
        {"a function's local",
         R"(defineFunction f() { push "t", "local_"; defineLocal; push "t"; getVariable; trace })",
         {"local_", "t"},
         {}},
        {"a function's local, where a name the script makes may read it",
         R"(defineFunction f() { push "t", "local_"; defineLocal; push "t", "x"; add2; getVariable; trace })",
         {"local_", "t", "x"},
         {"local_", "t"}},
        {"a register scripts share, and a function's own",
         R"(push "shared_"; storeRegister 1; pop
defineFunction2 f() regs=2 { push "own_"; storeRegister 1; pop; push r:1; trace })",
         {"own_", "shared_"},
         {"shared_"}},
        {"what a method is called on, which it may answer with",
         R"(push 0, 1, "obj_"; push "substr"; callMethod; push "2"; add2; pop)",
         {"0", "1", "2", "obj_", "substr"},
         {"0", "2", "obj_"}},
        {"a member's name on what the walk does not know",
         R"(push 0, "f"; callFunction; push "name_"; getMember; pop
push "this"; getVariable; push "known_"; getMember; pop)",
         {"0", "f", "known_", "name_", "this"},
         {"name_"}},
        {"a member's name on what the player puts in a function's first registers",
         R"(defineFunction2 f() regs=3 preloadThis preloadRoot { push r:1, "this_"; getMember; push r:2, "root_"; getMember; add2; pop })",
         {"root_", "this_"},
         {}},
        // The player reads the index in "real_", set on the way there after "decoy_".
        {"a pool index read in the pool set last on its way",
         R"(constantPool "decoy_"; jump A; B: push c:0, 1; add2; pop; jump E; A: constantPool "real_"; jump B; E:)",
         {"1", "decoy_", "real_"},
         {"real_"}},
        // The catch block takes the stack as it was where the try block began.
        {"a value a catch block takes from before the try block",
         R"(push "caught_"; try "e" { push "x"; throw } catch { push "y"; add2; pop })",
         {"caught_", "x", "y"},
         {"caught_", "x"}},
        {"a value a branch back carries",
         R"(L: push "carried_", "c"; getVariable; not; if L; pop)",
         {"c", "carried_"},
         {"carried_"}},
        {"parts joined by join",
         R"(push "x", 0, "parts"; getVariable; push "join"; callMethod; pop)",
         {"0", "join", "parts", "x"},
         {}},
        {"stop", R"(stop)", {}, {}},
    });
}

// The walk follows the ways the player takes: a pool the player never sets, because a
// way jumps over it or a branch lands inside it, and actions it never runs start no
// name; an action the player does not know is one it steps over; a frame handed to the
// player's gotoAndStop or gotoAndPlay is only a frame. Where the ways out of a with
// block meet, either pool may start one.
TEST(ScriptNames, PoolsAndActionsThePlayerNeverRunsStartNoNames)
{
    // The bytes of the decoy pool from the seventh on read as push c:0, 1; add2; pop.
    const std::string hidden = R"(96 07 00 08 00 07 01 00 00 00 47 17)";
    ExpectStrings({
        {"a pool jumped over",
         R"(constantPool "real_"; jump A; constantPool "decoy_"; A: push c:0, 1; add2; pop)",
         {"1", "decoy_", "real_"},
         {"real_"}},
        {"a pool a branch lands inside, whose bytes the player runs from there",
         "constantPool \"real_\"; jump +7; action 0x88 01 00 \"d\" 00 " + hidden + "; push c:0, 2; add2; pop",
         {"2", "d", "real_"},
         {"real_"}},
        {"a pool only a branch back sets",
         R"(L: push c:0, 1; add2; pop; constantPool "next_"; push "c"; getVariable; if L)",
         {"1", "c", "next_"},
         {"next_"}},
        {"actions after a jump", R"(push "v"; jump E; push "dead_"; setVariable; E: pop)", {"dead_", "v"}, {}},
        {"actions after a function's return",
         R"(defineFunction f() { push "r_"; return; push "dead_", 1, "g"; callFunction; pop })",
         {"1", "dead_", "g", "r_"},
         {"r_"}},
        {"an action the player does not know",
         R"(constantPool "a_"; push c:0, 5; action 0x6F; setVariable; push c:0; getVariable; trace
push "b_", 6; action 0xC0 01 02; setVariable)",
         {"5", "6", "a_", "b_"},
         {"5", "6"}},
        {"frames handed to gotoAndStop and gotoAndPlay",
         R"(push "big", 1, "this"; getVariable; push "gotoAndStop"; callMethod; pop
push "end", 1, "gotoAndPlay"; callFunction; pop)",
         {"1", "big", "end", "gotoAndPlay", "gotoAndStop", "this"},
         {}},
        {"a gotoAndStop the script defines",
         R"(defineFunction2 gotoAndStop(r1:f) regs=2 { push r:1, "_x"; add2; return }
push "big", 1, "gotoAndStop"; callFunction; pop)",
         {"1", "_x", "big", "gotoAndStop"},
         {"_x", "big"}},
        {"the pools in force after a with block",
         R"(constantPool "before_"; push "o"; getVariable; with { constantPool "inwith_"; push c:0, 1; add2; pop }
push c:0, 2; add2; pop)",
         {"1", "2", "before_", "inwith_", "o"},
         {"before_", "inwith_"}},
    });
}

// A condition the player computes from literals alone takes one way: the pools, the
// code and the stack of the arm it never takes start no name. The first If always
// branches, its value carried through a jump back decides the second; x ^ x and
// x & ~x never hold, so the pop the player runs takes the decoy's index away. Where a
// value the walk does not know decides, both ways are taken as before.
TEST(ScriptNames, ConditionsDecidedByLiteralsTakeThePlayersWayOnly)
{
    const std::string attach =
        R"(push 1, "c2", c:1, 1; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop)";
    ExpectStrings(
        {
            {"a value carried through a jump back",
             R"(push false, 1295334814, 1295334905; equals; not; if REAL
BACK: if L6; constantPool "A", "B"
L6: )" + attach + R"(; jump END
REAL: constantPool "_parent", "smoke"; pushDuplicate; not; jump BACK
END:)",
             {"1", "1295334814", "1295334905", "3", "A", "B", "_parent", "attachMovie", "c2", "smoke", "this"},
             {"1", "c2", "smoke"}},
            {"x ^ x",
             R"(constantPool "B", "smoke"; push c:0, 718859552; pushDuplicate; bitXor; if SKIP; pop
SKIP: )" + attach,
             {"1", "3", "718859552", "B", "attachMovie", "c2", "smoke", "this"},
             {"1", "c2", "smoke"}},
            {"x & ~x, over a value stored under another name",
             R"(constantPool "B", "smoke"; push "v", c:0, 718859552, -718859553; bitAnd; if SKIP; pop; push 0
SKIP: setVariable
)" + attach,
             {"-718859553", "0", "1", "3", "718859552", "B", "attachMovie", "c2", "smoke", "this", "v"},
             {"0", "1", "c2", "smoke"}},
            {"a condition on a variable",
             R"(constantPool "B", "smoke"; push c:0, "x"; getVariable; if SKIP; pop
SKIP: )" + attach,
             {"1", "3", "B", "attachMovie", "c2", "smoke", "this", "x"},
             {"1", "B", "c2", "smoke"}},
        });
}

// Where the records say one way and the player may take another, the walk takes both: a
// branch out of a with block ends the block, and the player runs on at its end; a
// wait's skip counts an action with a body as one, body and all; a function's body cut
// short by the end of the block around it runs whole when it is called.
TEST(ScriptNames, TheWaysThePlayerTakesPastWhatTheRecordsSayStartNames)
{
    const std::string attach =
        R"(push 1, "c2", "clip", 2; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop)";
    const std::vector<std::string> starts = {"1", "c2", "clip"};
    std::string far;
    for (int k = 0; k < 230; ++k)
        far += "push \"pad\"; trace\n";
    const std::string skipped = R"(push "w1"; trace; push "w2"; trace)";
    std::vector<Case> cases = {
        {"a jump out of a with block that sets a pool",
         R"(constantPool "x"; push "_root"; getVariable; with { constantPool "w"; jump L15 }
)" + attach + R"(
L15: push c:0; trace)",
         {"1", "2", "3", "_root", "attachMovie", "c2", "clip", "this", "w", "x"},
         starts},
        {"a jump 2,000 bytes out of a with block that sets no pool",
         R"(push "_root"; getVariable; with { jump L15 }
)" + attach + "\n" +
             far + R"(L15: push "end"; trace)",
         {"1", "2", "3", "_root", "attachMovie", "c2", "clip", "end", "pad", "this"},
         starts},
        {"a wait that skips a with block and a jump",
         R"(push "_root"; getVariable; waitForFrame 65535, 2; with { )" + skipped + R"( }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         {"1", "2", "3", "_root", "attachMovie", "c2", "clip", "end", "this", "w1", "w2"},
         starts},
        {"a wait that skips a function and a jump",
         R"(waitForFrame 65535, 2; defineFunction f() { )" + skipped + R"( }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         {"1", "2", "3", "attachMovie", "c2", "clip", "end", "this", "w1", "w2"},
         starts},
        {"a wait that skips a try statement and a jump",
         R"(waitForFrame2 2; try { push "w1"; trace } finally { push "w2"; trace }; jump L20
)" + attach + R"(
L20: push "end"; trace)",
         {"1", "2", "3", "attachMovie", "c2", "clip", "end", "this", "w1", "w2"},
         starts},
        // The with block's 15 bytes and the outer function's hold the inner function's
        // record and its first push.
        {"a function's body that runs on past the with block around it",
         R"(push "_root"; getVariable; action 0x94 0F 00
defineFunction f() { push "a"; trace; )" +
             attach + " }",
         {"1", "2", "3", "_root", "a", "attachMovie", "c2", "clip", "this"},
         starts},
        {"a function's body that runs on past the function around it",
         R"(action 0x9B 67 00 00 00 0F 00
defineFunction f() { push "a"; trace; )" +
             attach + " }",
         {"1", "2", "3", "a", "attachMovie", "c2", "clip", "this"},
         starts},
    };
    ExpectStrings(cases);
}

// A branch from outside into a function's body runs its bytes in place: on past the
// body's end, with what it leaves on the stack and in the registers, and out along its
// jumps. A condition after the function is known only where every way to it is.
TEST(ScriptNames, ABodyEnteredFromOutsideRunsOnPastItsEnd)
{
    const auto attach = [](const std::string& depth, const std::string& name) {
        return "push " + depth + ", \"c" + depth + "\", " + name +
               "; add2; push 3, \"this\"; getVariable; push \"attachMovie\"; callMethod; pop";
    };
    const std::string arms = "if T; constantPool \"pf\", \"zzF\"; " + attach("1", "\"fz\", 9") +
                             "; jump J\nT: constantPool \"pt\", \"zzT\"; " + attach("1", "\"tq\", 7") +
                             "\nJ: " + attach("2", "c:0, 2");
    ExpectStrings(
        {
            {"a condition on a variable",
             R"(push "k", 1; setVariable; push "k"; getVariable; if INB; push 1
defineFunction f() { push 0; INB: push 0 }
)" + arms,
             {"0", "1", "2", "3", "7", "9", "attachMovie", "c1", "c2", "fz", "k", "pf", "pt", "this", "tq", "zzF",
              "zzT"},
             {"0", "1", "2", "c1", "c2", "fz", "pf", "pt", "tq"}},
            {"a branch the player always takes, into a function of the second kind",
             R"(push true; if INB; push 1
defineFunction2 f() regs=1 { push 0; INB: push 0 }
)" + arms,
             {"0", "1", "2", "3", "7", "9", "attachMovie", "c1", "c2", "fz", "pf", "pt", "this", "tq", "zzF", "zzT"},
             {"1", "2", "c1", "c2", "fz", "pf"}},
            {"a jump out of the body",
             R"(push true; if INB; push 1
defineFunction f() { push 0; INB: push 0; jump X }
push 1; X: )" + arms,
             {"0", "1", "2", "3", "7", "9", "attachMovie", "c1", "c2", "fz", "pf", "pt", "this", "tq", "zzF", "zzT"},
             {"1", "2", "c1", "c2", "fz", "pf"}},
            {"a string the body leaves on the stack",
             R"(push "k"; getVariable; if INB; push "a"
defineFunction f() { push "x"; INB: push "fz" }
)" + attach("1", "9"),
             {"1", "3", "9", "a", "attachMovie", "c1", "fz", "k", "this", "x"},
             {"1", "a", "c1", "fz", "x"}},
            {"a string the body leaves in a register",
             R"(push "k"; getVariable; if INB
defineFunction2 f() regs=2 { push 0; INB: push "fz"; storeRegister 1; pop }
)" + attach("1", "r:1, 9"),
             {"0", "1", "3", "9", "attachMovie", "c1", "fz", "k", "this"},
             {"0", "1", "9", "c1", "fz"}},
            {"a string the body carries out along a jump",
             R"(push "k"; getVariable; if INB
defineFunction f() { push 0; INB: push "fz"; jump X; push "dead" }
push "a"; X: )" + attach("1", "9"),
             {"0", "1", "3", "9", "a", "attachMovie", "c1", "dead", "fz", "k", "this"},
             {"0", "1", "a", "c1", "fz"}},
        });
}

// Functions nested three deep, the innermost body setting a pool; each level around it,
// and the script, branch into that body, before the function they hold or after it,
// where the innermost is met first and each level's on top of those met before. Every
// level runs on in place past its end, out to the script, where an index read after
// them may read that pool: the same in with and try blocks.
TEST(ScriptNames, BranchesIntoNestedBodiesRunEveryLevelAroundThemInPlace)
{
    const auto branch = [](const std::string& label) { return "push \"k\"; getVariable; if " + label + "\n"; };
    const std::string function = "defineFunction f() {\n";
    const std::string innermost = function + "push 0; IN: constantPool \"fz\"; push 0 }\n";
    const std::string use =
        R"(push 1, "c1", c:0, 9; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod)";
    const auto nested = [&](const std::string& open, const std::string& close, bool before) {
        std::string level = innermost;
        for (int depth = 0; depth < 3; ++depth) {
            const std::string body = open + level + close;
            level = before ? branch("IN") + body : body + branch("IN");
            if (depth < 2)
                level = function + level + "}\n";
        }
        return "constantPool \"pa\"\n" + level + use;
    };
    const std::vector<std::string> strings = {"0", "1", "3", "9", "attachMovie", "c1", "fz", "k", "pa", "this"};
    const std::vector<std::string> starts = {"0", "1", "c1", "fz", "pa"};
    std::vector<std::string> withStrings = strings;
    withStrings.insert(withStrings.begin() + 8, "o");
    ExpectStrings({
        {"each branch after the function its level holds", nested("", "", false), strings, starts},
        {"each branch before the function its level holds", nested("", "", true), strings, starts},
        {"each function in a try block", nested("try {\n", "}\n", false), strings, starts},
        {"each function in a with block", nested("push \"o\"; getVariable; with {\n", "}\n", false), withStrings,
         starts},
        // Four deep: the first branch meets the outer two, the second the innermost, and
        // the third, from the outermost, both of those and the one between.
        {"a branch whose way meets the functions two branches met before",
         "constantPool \"pa\"\n" + branch("IN2") + function + function + "push 0; IN2: push 0; pop\n" + function +
             innermost + branch("IN") + "}\n}\n" + branch("IN") + "}\n" + use,
         strings, starts},
    });
}

// Where the walk cannot place the player's ways, every string may start a name: here a
// thousand jumps land inside one record, at as many offsets, more than the readings of
// its bytes may read. With one jump, which the readings follow, the traced string
// starts none.
TEST(ScriptNames, WhereTheReadingsOfBytesRunOutEveryStringMayStartAName)
{
    const auto script = [](int jumps) {
        std::string pcode;
        for (int i = 0; i < jumps; ++i)
            pcode += "jump +" + std::to_string(5000 + 3 + 12 * i - (5 * i + 5)) + "\n";
        pcode += "action 0xC0";
        for (int i = 0; i < 10000; ++i)
            pcode += " C1 98 3A";
        return pcode + "\npush \"end\"; trace";
    };
    EXPECT_EQ(Strings(script(1000)).starts, std::vector<std::string>{"end"});
    EXPECT_EQ(Strings(script(1)).starts, std::vector<std::string>{});
}

// A script whose strings may go more ways than the walk keeps is not followed: a join in
// it may begin with any of its strings. Here a register may hold any of 63 variables,
// the first set to "snd_", and is set into many variables, the first of which a join
// begins with: each such variable is 64 more ways.
TEST(ScriptNames, AJoinOfAScriptWhoseStringsGoTooManyWaysMayBeginWithAnyOfItsStrings)
{
    struct Case {
        const char* what;
        int variables;
        bool every;
    };
    const std::vector<Case> cases = {
        {"some 256,000 ways", 4000, false},
        {"some 262,400 ways", 4100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pcode =
            "push \"x0\", \"snd_\"; setVariable\npush \"x0\"; getVariable; toString; storeRegister 1; pop\n";
        for (int k = 1; k < 63; ++k) {
            const std::string n = std::to_string(k);
            pcode += "push \"c\"; getVariable; if l" + n + "\npush \"x" + n +
                     "\"; getVariable; toString; storeRegister 1; pop\nl" + n + ":\n";
        }
        for (int k = 0; k < c.variables; ++k)
            pcode += "push \"v" + std::to_string(k) + "\", r:1; setVariable\n";
        pcode += "push \"v0\"; getVariable; push \"_y\"; add2; pop";
        const held_strings held = Strings(pcode);
        EXPECT_EQ(held.strings.size(), static_cast<std::size_t>(66 + c.variables));
        EXPECT_EQ(held.starts, c.every ? held.strings : (std::vector<std::string>{"_y", "snd_"}));
    }
}

// What an init-clip script defines: the last member of each path it sets, outside the
// members of what it defines itself and the packages it only makes; the whole paths;
// what it declares; the symbols it registers a class for and the properties it adds,
// not the other strings it hands to calls, unless it calls a function it cannot name.
// A member named as the script runs leaves every string outside its function bodies,
// all of them registered where the script registers a class.
TEST(ScriptNames, AnInitClipDefinesThePathsItSets)
{
    struct Case {
        const char* what;
        const char* pcode;
        std::vector<std::string> leaves;
        std::vector<std::string> paths;
        std::string className;
        std::vector<std::string> registered = {};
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
         "reset",
         {"HeroClip"}},
        {"a class registered for a symbol exported under a number",
         R"(push "C"; getVariable; push 7, 2, "Object"; getVariable; push "registerClass"; callMethod; pop)",
         {"7"},
         {},
         "",
         {"7"}},
        {"a symbol attached, a property added to _global",
         R"(push 1, "thing", "TestAsset", 3; push "this"; getVariable; push "attachMovie"; callMethod; pop
push null, null, "version", 3, "_global"; getVariable; push "addProperty"; callMethod; pop)",
         {"version"},
         {},
         ""},
        {"a call of a function the script names as it runs",
         R"(push "Sym", 1, "reg", "ister"; add2; callFunction; pop)",
         {"Sym"},
         {},
         ""},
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
        {"a member named as the script runs, beside a class registered",
         R"(push "_global"; getVariable; push "Sec", "ret"; add2; push 1; setMember
push "C"; getVariable; push "Sym", 2, "Object"; getVariable; push "registerClass"; callMethod; pop)",
         {"C", "Object", "Sec", "Sym", "_global", "registerClass", "ret"},
         {},
         "",
         {"C", "Object", "Sec", "Sym", "_global", "registerClass", "ret"}},
        {"a trace and nothing set", R"(push "init"; trace)", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto actions = testing_support::AssembleActions(c.pcode);
        const defined_names names = vexa::tree::as::read_defined_names(CActionsView(actions.get()));
        EXPECT_EQ(names.leaves, c.leaves);
        EXPECT_EQ(names.paths, c.paths);
        EXPECT_EQ(names.class_name, c.className);
        EXPECT_EQ(names.registered, c.registered);
    }
}
