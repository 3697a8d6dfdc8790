// From action list to node list to statements to text: labels, hand-offs, failures,
// cancellation and the caps.
#include "LowCore/actions/PushValues.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/StopException.h"
#include "as/engine/ASContext.h"
#include "as/engine/ASParser.h"
#include "as/entry/ASPipeline.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASStackActions.h"
#include "as/names/ASEval.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASJump.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/PcodeAssembler.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using as_test::Decompile;
using as_test::Statements;
using namespace AS;

namespace {

const std::string kError = std::string(kErrorComment) + "\n";
const char* const kNotDecoded = "ActionScript was not decoded.";

struct Nodes {
    as_test::WarningLog log;
    Context context{Tuning(), &log, 8};
    std::unique_ptr<CActionsItem> actions;

    SourceList Make(const std::string& pcode)
    {
        actions = testing_support::AssembleActions(pcode);
        return MakeActions(context, actions.get());
    }
};

const Label* LabelAt(const SourceList& list, std::size_t index)
{
    const Action* node = list.At(index);
    return node->Is(Label::instanceOfRegistrator) ? static_cast<const Label*>(node) : nullptr;
}

} // namespace

TEST(Pipeline, EmptyScriptGivesEmptyText)
{
    const auto result = Decompile("");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, "");
    EXPECT_TRUE(result.warnings.empty());
}

TEST(Pipeline, BranchTargetsBecomeLabelsWithOffsetsFromTheJumps)
{
    Nodes n;
    const SourceList list = n.Make(R"(
        jump L        // 0
        jump L        // 1
        L: play       // 2
        play; play    // 3 4
        B: play       // 5
        play; play; play; play   // 6 7 8 9
        jump B        // 10
        jump end      // 11
        end:)");
    ASSERT_EQ(list.Size(), 12u);
    const Label* forward = LabelAt(list, 2);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->m_Offsets, (std::vector<std::int64_t>{-2, -1}));
    EXPECT_EQ(forward->GetLoopOffset(), -1);
    const Label* loop = LabelAt(list, 5);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->m_Offsets, std::vector<std::int64_t>{5});
    EXPECT_EQ(loop->GetLoopOffset(), 5);
    EXPECT_EQ(static_cast<const Jump*>(list.GetUnlabeled(10))->m_Offset, -5);
    // A jump to the End record gets no label.
    EXPECT_EQ(static_cast<const Jump*>(list.GetUnlabeled(11))->m_Offset, 1);
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 10u, 11u})
        EXPECT_EQ(LabelAt(list, i), nullptr) << i;
}

TEST(Pipeline, ForwardJumpsSkipDeadCodeAndAJumpToTheEndEndsTheScript)
{
    const auto result = Decompile(R"(
        push "a"; getVariable; pop
        jump over
        push "dead"; getVariable; pop
        over: push "b"; getVariable; pop
        jump end
        push "c"; getVariable; pop
        end:)");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Statements(result.text), (std::vector<std::string>{"a", "b"}));
}

TEST(Pipeline, ABranchTargetOutsideTheScriptIsItsEndWithAWarning)
{
    const auto result = Decompile(R"(push "a"; getVariable; pop; jump +200; push "b"; getVariable; pop)");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Statements(result.text), std::vector<std::string>{"a"});
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"A branch target lies outside its script; the end of the script is used instead."});
}

// A branch that lands inside a record runs the bytes from there as the player reads
// them: they are read again from that byte, up to a record of the script. So do the
// bytes a tag holds past the script's End or past a record cut by the tag's end, where
// a branch lands or a function's body ends.
TEST(Pipeline, ABranchIntoARecordRunsItsBytesFromThere)
{
    const std::string unknown = "Unknown command was found and will be skipped.";
    // The body of the record after "jump +3", read as records: push "ok"; trace.
    const std::string hidden = "96 04 00 00 6F 6B 00 26";
    const struct {
        const char* what;
        std::string pcode;
        std::vector<std::string> statements;
        std::vector<std::string> warnings{};
    } rows[] = {
        {"forward, into a record the script skips as unknown",
         "jump +3; action 0xC0 " + hidden + R"(; push "end"; trace)",
         {"trace(\"ok\")", "trace(\"end\")"},
         {unknown}},
        // The integer's bytes read as jump +18 over "hidden".
        {"back into a push",
         R"(push "start"; trace; push i:301990553, ""; jump -11; push "hidden"; trace; push "end"; trace)",
         {"trace(\"start\")", "trace(\"end\")"}},
        {"an if, whose other way runs on",
         R"(push "start"; trace; push "c"; getVariable; if +3; action 0xC0 )" + hidden + R"(; push "end"; trace)",
         {"trace(\"start\")", "if (c)", "{", "trace(\"ok\")", "}", "trace(\"end\")"},
         {unknown}},
        // The reading's own jump lands inside the next record, read in turn.
        {"a reading whose branch lands inside another record",
         "jump +3; action 0xC0 99 02 00 03 00; action 0xC1 " + hidden + R"(; push "end"; trace)",
         {"trace(\"ok\")", "trace(\"end\")"},
         {unknown, unknown}},
        // The reading jumps back to the record it was read from, which the player skips.
        {"a reading that goes back into the script",
         "jump +3; action 0xC0 " + hidden + R"( 99 02 00 F0 FF; push "end"; trace)",
         {"trace(\"ok\")", "trace(\"end\")"},
         {unknown}},
        // The byte landed on is 0, the End action: the script ends there.
        {"onto a zero byte", R"(push "a"; getVariable; pop; jump +2; push "b"; getVariable; pop)", {"a"}},
        {"past the End, by a jump over a decoy",
         R"(push "start"; trace; jump X; push "decoy"; trace; end; X: push "real"; trace)",
         {"trace(\"start\")", "trace(\"real\")"}},
        {"past the End, by an if",
         R"(push "c"; getVariable; if X; push "no"; trace; end; X: push "yes"; trace)",
         {"if (c)", "{", "trace(\"yes\")", "}", "else", "{", "trace(\"no\")", "}"}},
        // The player runs the function's body up to its End, and the script on after it.
        {"past the End, after a function whose body holds it",
         R"(defineFunction f() -> L; push "ok"; trace; end; push "dead"; trace; L: push "start"; trace
            push 0, "f"; callFunction; pop)",
         {"function f()", "{", "trace(\"ok\")", "}", "trace(\"start\")", "f()"}},
        {"past the End, after two functions, one inside the other",
         R"(defineFunction f() -> F; defineFunction g() -> G; push "g"; trace; end; G: push "f"; trace
            F: push 0, "f"; callFunction; pop)",
         {"function f()", "{", "function g()", "{", "trace(\"g\")", "}", "trace(\"f\")", "}", "f()"}},
        {"past the bytes the tag holds",
         R"(push "a"; getVariable; pop; jump +40; end; push "b"; trace)",
         {"a"},
         {"A branch target lies outside its script; the end of the script is used instead."}},
        // A record whose length runs past the tag ends the script for the player, who
        // runs its bytes where a branch lands in them.
        {"into a record that runs past the tag, by a jump",
         R"(push "start"; trace; jump X; bytes 96 1A 00; X: push "real"; trace)",
         {"trace(\"start\")", "trace(\"real\")"}},
        {"into a record that runs past the tag, by the branch of a decoy condition",
         R"(push "start"; trace; push 1, 2; equals2; not; if X; push "decoy"; trace; bytes 96 1A 00
            X: push "real"; trace)",
         {"trace(\"start\")", "if (1 == 2)", "{", "trace(\"decoy\")", "}", "else", "{", "trace(\"real\")", "}"}},
    };
    for (const auto& row : rows) {
        const auto result = Decompile(row.pcode);
        EXPECT_TRUE(result.ok) << row.what;
        EXPECT_EQ(Statements(result.text), row.statements) << row.what << "\n" << result.text;
        EXPECT_EQ(result.warnings, row.warnings) << row.what;
    }
}

// A pool index reads the pool the player last set on the way to it, wherever the
// pools stand in the list: also in bytes past a record cut by the tag's end; a
// function's pools stay in its body, and those of a with or a catch block in the
// block. Where ways that set different pools meet, a
// warning says so and the index reads the pool that a way sets after the others.
TEST(Pipeline, PoolIndexesReadThePoolSetLastOnTheirWay)
{
    const std::string mixed = "Ways that set different constant pools meet where a pool index is read: the text reads "
                              "it in the pool set after the others.";
    const struct {
        const char* what;
        const char* pcode;
        std::vector<std::string> statements;
        std::vector<std::string> warnings{};
    } rows[] = {
        {"a jump back into the real pool, after the decoy",
         R"(constantPool "decoy"; jump S; push "x"; trace; R: constantPool "real"; jump T
            S: push "s"; trace; jump R; T: push c:0; trace)",
         {"trace(\"s\")", "trace(\"real\")"}},
        {"the real pool past a record cut by the tag's end",
         R"(jump S; push "x"; trace; D: jump X; S: constantPool "decoy"; push "s"; trace; jump D
            T: push c:0; trace; push "end"; trace; bytes 96 40 00; X: constantPool "real"; jump T)",
         {"trace(\"s\")", "trace(\"real\")", "trace(\"end\")"}},
        {"a pool set in a function's body",
         R"(constantPool "a"; defineFunction f() { constantPool "b"; push c:0; trace }; push c:0; trace)",
         {"function f()", "{", "trace(\"b\")", "}", "trace(\"a\")"}},
        {"a decoy condition known from its literals: the arm that sets no pool is never taken",
         R"(constantPool "decoy"; push 1, 2; equals2; not; if X; push "d"; trace; jump T; X: constantPool "real"
            T: push c:0; trace)",
         {"if (1 == 2)", "{", "trace(\"d\")", "}", "trace(\"real\")"}},
        {"a condition on a variable, whose ways meet",
         R"(constantPool "decoy"; push "c"; getVariable; not; if X; push "d"; trace; jump T; X: constantPool "real"
            T: push c:0; trace)",
         {"if (c)", "{", "trace(\"d\")", "}", "trace(\"real\")"},
         {mixed}},
        {"a condition carried through a jump back decides the second branch",
         R"(push false, 1295334814, 1295334905; equals; not; if REAL
            BACK: if L6; constantPool "A", "B"
            L6: push 1, "c2", c:1, 1; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop
            push "chk: ", "this"; getVariable; push "c2"; getMember; typeOf; add2; trace; jump END
            REAL: constantPool "_parent", "smoke"; pushDuplicate; not; jump BACK
            END:)",
         {"if (1295334814 == 1295334905)", "{", "false", "this.attachMovie(\"smoke\" + 1, \"c2\", 1)",
          "trace(\"chk: \" + typeof this.c2)", "}", "else", "{", "for (;;)", "{", "false",
          "this.attachMovie(\"smoke\" + 1, \"c2\", 1)", "trace(\"chk: \" + typeof this.c2)", "break", "}", "}"},
         {"Stack underflow.",
          "A loop takes values from the stack that the code before it left there, as many as the rounds that run: the "
          "text cannot follow the stack through the loop.",
          "Incorrect \"if\" statement was found while decompiling ActionScript."}},
        {"x ^ x is never true: the arm that pops the decoy's index is the player's",
         R"(constantPool "B"; push c:0, 718859552; pushDuplicate; bitXor; if SKIP; pop
            SKIP: push 1, "c2", "smoke", 1; add2; push 3, "this"; getVariable; push "attachMovie"; callMethod; pop)",
         {"if (!(718859552 ^ 718859552))", "{", "\"B\"", "}", "this.attachMovie(\"smoke\" + 1, \"c2\", 1)"},
         {"Incorrect \"if\" statement was found while decompiling ActionScript."}},
        {"x & ~x is never true, and a dead arm reads its index as the bytes would",
         R"(constantPool "a"; push 718859552, -718859553; bitAnd; if D; jump E; D: constantPool "b"; push c:0; trace
            E: push c:0; trace)",
         {"if (718859552 & -718859553)", "{", "trace(\"b\")", "}", "trace(\"a\")"}},
        {"a loop that sets another pool each round",
         R"(constantPool "first"; push "i", 0; setVariable; L: push c:0; trace; constantPool "next"
            push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable; push 2; less2; if L)",
         {"i = 0", "do", "{", "trace(\"next\")", "++i", "}", "while (i < 2)"},
         {mixed}},
        {"a pool set in a try block, read in its catch block and after it",
         R"(constantPool "before"; try "e" { constantPool "intry"; push "x"; throw } catch { push c:0; trace }
            push c:0; trace)",
         {"try", "{", "throw \"x\"", "}", "catch (e)", "{", "trace(\"intry\")", "}", "trace(\"intry\")"},
         {mixed}},
        {"a pool set in a catch block, gone in the finally block",
         R"(constantPool "before"; try "e" { push "x"; throw } catch { constantPool "incatch"; push "y"; throw }
            finally { push c:0; trace })",
         {"try", "{", "throw \"x\"", "}", "catch (e)", "{", "throw \"y\"", "}", "finally", "{", "trace(\"before\")",
          "}"}},
        {"a pool set in a catch block left by its end",
         R"(constantPool "before"; try "e" { push "x"; throw } catch { constantPool "incatch" }
            finally { push c:0; trace }; push c:0; trace)",
         {"try", "{", "throw \"x\"", "}", "catch (e)", "{", "}", "finally", "{", "trace(\"before\")", "}",
          "trace(\"before\")"}},
        {"a pool set in a catch block, read in it",
         R"(constantPool "before"; try "e" { push "x"; throw } catch { constantPool "incatch"; push c:0; trace }
            push c:0; trace)",
         {"try", "{", "throw \"x\"", "}", "catch (e)", "{", "trace(\"incatch\")", "}", "trace(\"before\")"}},
        {"a pool set in a try block, read in the catch block of the try statement around it",
         R"(constantPool "before"; try "e" { try { constantPool "inner"; push "x"; throw } finally { push "f"; trace } }
            catch { push c:0; trace })",
         {"try", "{", "try", "{", "throw \"x\"", "}", "finally", "{", "trace(\"f\")", "}", "}", "catch (e)", "{",
          "trace(\"inner\")", "}"},
         {mixed}},
        {"a pool set in a function's body inside a try block",
         R"(constantPool "before"; try "e" { defineFunction f() { constantPool "inf"; push c:0; trace }
            push "x"; throw } catch { push c:0; trace })",
         {"try", "{", "function f()", "{", "trace(\"inf\")", "}", "throw \"x\"", "}", "catch (e)", "{",
          "trace(\"before\")", "}"}},
        {"a pool set in a with block, gone after it",
         R"(constantPool "before"; push "o"; getVariable; with { constantPool "inwith" }; push c:0; trace)",
         {"with (o)", "{", "}", "trace(\"before\")"}},
        {"a pool set in a with block, read in it and gone after it",
         R"(constantPool "before"; push "_root"; getVariable; with { constantPool "inwith"; push c:0; trace }
            push c:0; trace)",
         {"with (_root)", "{", "trace(\"inwith\")", "}", "trace(\"before\")"}},
        {"a pool set in a with block left by an exception",
         R"(constantPool "before"; try "e" { push "o"; getVariable; with { constantPool "inwith"; push "x"; throw } }
            catch { push c:0; trace }; push c:0; trace)",
         {"try", "{", "with (o)", "{", "throw \"x\"", "}", "}", "catch (e)", "{", "trace(\"before\")", "}",
          "trace(\"before\")"}},
        {"a branch into a function's body runs on past its end",
         R"(push "k", 1; setVariable; push "k"; getVariable; if INB; push 1
            defineFunction f() { push 0; INB: push 0 }
            if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"k = 1", "if (!k)", "{", "function f()", "{", "}", "", "}", "if (0)", "{", "trace(\"pt\")", "}", "else", "{",
          "trace(\"pf\")", "}", "trace(\"pt\")"},
         {mixed, "Incorrect \"if\" statement was found while decompiling ActionScript."}},
        {"a branch the player always takes into a function's body",
         R"(push true; if INB; push 1
            defineFunction2 f() regs=1 { push 0; INB: push 0 }
            if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"if (false)", "{", "function f()", "{", "}", "", "}", "if (0)", "{", "trace(\"pt\")", "}", "else", "{",
          "trace(\"pf\")", "}", "trace(\"pf\")"},
         {"Incorrect \"if\" statement was found while decompiling ActionScript."}},
        {"a jump out of a function's body entered from outside",
         R"(push true; if INB; push 1
            defineFunction f() { push 0; INB: push 0; jump X }
            push 1; X: if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"if (false)", "{", "function f()", "{", "}", "", "}", "if (0)", "{", "trace(\"pt\")", "}", "else", "{",
          "trace(\"pf\")", "}", "trace(\"pf\")"},
         {"Incorrect \"if\" statement was found while decompiling ActionScript."}},
        {"branches into a function nested in another, each after the function it holds",
         R"(constantPool "pa"; defineFunction f() { defineFunction f() { push 0; INB: constantPool "fz"; push 0 }
            push "k"; getVariable; if INB }; push "k"; getVariable; if INB; push c:0; trace)",
         {"function f()", "{", "function f()", "{", "}", "", "}", "trace(\"fz\")"},
         {mixed, "Loop statement wasn't properly decoded", "Loop statement wasn't properly decoded"}},
        {"a wait that skips a function",
         R"(push true; waitForFrame 65535, 2; defineFunction g() { push 0; pop }; push false
            if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"ifFrameLoaded (65536)", "{", "function g()", "{", "}", "", "}", "true", "if (true)", "{", "trace(\"pf\")",
          "}", "else", "{", "trace(\"pt\")", "}", "trace(\"pt\")"},
         {mixed}},
        {"a wait that skips a with block",
         R"(push true; waitForFrame 65535, 4; push "_root"; getVariable; with { push "w1"; trace; push "w2"; trace }
            push false; if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"ifFrameLoaded (65536)", "{", "with (_root)", "{", "}", "}", "trace(\"w1\")", "trace(\"w2\")", "if (true)",
          "{", "trace(\"pf\")", "}", "else", "{", "trace(\"pt\")", "}", "trace(\"pt\")"},
         {mixed}},
        {"a wait that skips a try statement",
         R"(push true, 65535; waitForFrame2 2; try "e" { push "t1"; trace; push "t2"; trace } catch { push "c"; trace }
            push false; if T; constantPool "pf"; push c:0; trace; jump J; T: constantPool "pt"; push c:0; trace
            J: push c:0; trace)",
         {"ifFrameLoaded (65535)",
          "{",
          "try",
          "{",
          "}",
          "catch (e)",
          "{",
          "}",
          "}",
          "trace(\"t1\")",
          "trace(\"t2\")",
          "trace(\"c\")",
          "if (true)",
          "{",
          "trace(\"pf\")",
          "}",
          "else",
          "{",
          "trace(\"pt\")",
          "}",
          "trace(\"pt\")"},
         {mixed, "A try block and its catch block leave the stack different, which the player keeps apart by the way "
                 "taken: the text reads on as when no exception is thrown."}},
        {"a pool set in a with block, read in a function defined there",
         R"(constantPool "before"; push "o"; getVariable
            with { constantPool "inwith"; defineFunction f() { push c:0; trace } }; push c:0; trace)",
         {"with (o)", "{", "function f()", "{", "trace(\"inwith\")", "}", "}", "trace(\"before\")"}},
    };
    for (const auto& row : rows) {
        const auto result = Decompile(row.pcode);
        EXPECT_TRUE(result.ok) << row.what;
        EXPECT_EQ(Statements(result.text), row.statements) << row.what << "\n" << result.text;
        EXPECT_EQ(result.warnings, row.warnings) << row.what;
    }
}

// However often branches land inside records, past the End or past a record that runs
// past the tag, the readings together read only a few times the bytes: the branches
// after that go to the end, with a warning.
TEST(Pipeline, ReadingsOfBytesFromInsideRecordsAreBounded)
{
    // What stands between the jumps and the record they land in: nothing, an End, or
    // a record whose length runs past the tag.
    const std::pair<const char*, int> ends[] = {{"", 0}, {"end\n", 1}, {"bytes 96 FF FF\n", 3}};
    for (const auto& [end, skipped] : ends) {
        // A thousand jumps, each to another offset of a record whose bytes read as a
        // record of 15,003 bytes from every third offset.
        std::string pcode;
        for (int i = 0; i < 1000; ++i)
            pcode += "jump +" + std::to_string(5000 + 3 + 12 * i - (5 * i + 5) + skipped) + "\n";
        pcode += std::string(end) + "action 0xC0";
        for (int i = 0; i < 10000; ++i)
            pcode += " C1 98 3A";
        pcode += "\npush \"end\"; trace";
        const auto result = Decompile(pcode);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(std::count(result.warnings.begin(), result.warnings.end(),
                             "Branches land inside actions more often than the script has bytes to read again: the "
                             "others are taken to the end of the script."),
                  1)
            << end;
    }
}

// A script of a million statements a = b + 1 takes some 400 MB of nodes. Budgets a
// statement for it and for other common shapes, a little above what they take, held
// under the factory's memory cap on scripts of 20,000 statements.
TEST(Pipeline, PlainStatementsStayWithinTheirNodeBudgets)
{
    constexpr std::size_t kStatements = 20000;
    struct Row {
        const char* pcode;
        const char* statement;
        std::size_t budget;
    };
    const Row rows[] = {
        {"push c:0, c:1; getVariable; push 1; add2; setVariable", "a = b + 1", 420},
        {"push c:0; getVariable; trace", "trace(a)", 275},
        {"push c:2; getVariable; push c:0, c:2; getVariable; push c:1; getMember; push 2; multiply; setMember",
         "o.a = o.b * 2", 780},
        {"push \"text\", c:0; getVariable; push 2, c:3; callFunction; pop", "f(a, \"text\")", 455},
    };
    for (const Row& row : rows) {
        std::string pcode = R"(constantPool "a", "b", "o", "f")";
        for (std::size_t i = 0; i < kStatements; ++i)
            pcode += std::string("\n") + row.pcode;
        Nodes n;
        n.context.m_Factory.LimitMemory(kStatements * row.budget);
        SourceList list = n.Make(pcode);
        StringStream out(Tuning().look);
        EXPECT_TRUE(Parse(list, out)) << row.statement;
        const std::vector<std::string> statements = Statements(out.str());
        EXPECT_EQ(statements.size(), kStatements) << row.statement;
        EXPECT_EQ(std::count(statements.begin(), statements.end(), row.statement),
                  static_cast<std::ptrdiff_t>(kStatements))
            << row.statement;
        EXPECT_TRUE(n.log.warnings.empty()) << row.statement;
    }
}

// A list of nodes stands on its own once made: a caller may change or free the action
// list before the nodes are parsed.
TEST(Pipeline, NodesKeepTheOperandsTheirRecordsHadWhenMade)
{
    Nodes n;
    SourceList list = n.Make(R"(push "a", "first"; setVariable; push "b", 2; setVariable)");
    for (int r : {0, 2}) {
        auto* push = static_cast<CPushAction*>(n.actions->GetAction(r));
        static_cast<CPOString*>(push->m_Data->GetItem(0))->SetStr("changed");
    }
    n.actions.reset();
    StringStream out(Tuning().look);
    EXPECT_TRUE(Parse(list, out));
    EXPECT_EQ(Statements(out.str()), (std::vector<std::string>{"a = \"first\"", "b = 2"}));
}

TEST(Pipeline, UnknownActionsAreSkippedWithAWarning)
{
    const auto result = Decompile(R"(push "a"; getVariable; pop; action 0x2D; action 0xC0 01 02; push "b"; getVariable; pop)");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Statements(result.text), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(result.warnings, std::vector<std::string>(2, "Unknown command was found and will be skipped."));
}

TEST(Pipeline, AFailureWhileTheNodesAreMadeGivesTheErrorComment)
{
    // In a version 4 movie the float 16384 reads as a property value of no known class.
    const auto result = Decompile(R"(push "a"; getVariable; pop; push "mc", f:16384; getProperty; pop)", 4);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, kError);
    EXPECT_EQ(result.warnings, std::vector<std::string>{kNotDecoded});
    // MakeActions itself answers an empty list to its other callers.
    Nodes n;
    CSWF document(nullptr, kAnyStyle, true);
    document.m_Header->m_Version = 4;
    const auto actions = testing_support::AssembleActions(R"(push f:16384)", &document);
    EXPECT_EQ(MakeActions(n.context, actions.get()).Size(), 0u);
}

TEST(Pipeline, TooDeeplyNestedExpressionsEndTheScriptWithTheErrorComment)
{
    const auto deep = Decompile(as_test::TooDeeplyNestedScript());
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.text, kError);
    // The cap that refused the script is named before the usual warning.
    EXPECT_EQ(deep.warnings, (std::vector<std::string>{"The script is nested too deeply to be decompiled.", kNotDecoded}));

    const auto shallow = Decompile(R"(push "x", 1, 1, 1; add2; add2; setVariable)");
    EXPECT_EQ(Statements(shallow.text), std::vector<std::string>{"x = 1 + (1 + 1)"});
}

// Below the values an enumeration leaves, the running script has as many as it has: a
// count asks for up to billions of them. A call takes a bounded number, each read from
// the array the stack is kept in, with the warning a count past the stack gives; an
// implementsOp likewise.
TEST(Pipeline, ACountBelowValuesKeptInAnArrayTakesABoundedNumberOfThem)
{
    for (const char* pcode :
         {R"(push "o"; getVariable; enumerate2; push 2000000000, "Object"; newObject; trace)",
          R"(push "o"; getVariable; enumerate2; push 2000000000; push "C"; getVariable; implementsOp)"}) {
        SCOPED_TRACE(pcode);
        const auto result = Decompile(pcode);
        EXPECT_TRUE(result.ok);
        EXPECT_NE(std::find(result.warnings.begin(), result.warnings.end(), "Stack underflow."), result.warnings.end());
        EXPECT_LT(result.text.size(), std::size_t{1} << 20);
    }
}

namespace {

// A statement that fails while it is written, after writing part of its text.
class FailingStatement : public Action {
public:
    void OnParse(Parser& parser) override { parser.AddStatement(this); }
    void OnWrite(StringStream& out) const override
    {
        out << "partial";
        throw std::runtime_error("write failed");
    }
};

} // namespace

namespace {

std::string NestedFunctions(int depth)
{
    std::string pcode;
    for (int i = 0; i < depth; ++i)
        pcode += "\ndefineFunction2 f" + std::to_string(i) + "() regs=1 {";
    pcode += "\npush 1; trace";
    for (int i = 0; i < depth; ++i)
        pcode += " }";
    return pcode;
}

std::string NestedIfs(int depth)
{
    std::string pcode = R"(constantPool "c")";
    for (int i = 0; i < depth; ++i)
        pcode += "\npush c:0; getVariable; not; if E" + std::to_string(i);
    for (int i = depth - 1; i >= 0; --i)
        pcode += "\npush " + std::to_string(i) + "; trace; E" + std::to_string(i) + ":";
    return pcode;
}

std::string NestedLoops(int depth)
{
    std::string pcode = R"(constantPool "c")";
    for (int i = 0; i < depth; ++i)
        pcode += "\nW" + std::to_string(i) + ": push c:0; getVariable; not; if X" + std::to_string(i);
    pcode += "\npush 1; trace";
    for (int i = depth - 1; i >= 0; --i)
        pcode += "\njump W" + std::to_string(i) + "; X" + std::to_string(i) + ":";
    return pcode;
}

// Runs `job` on a thread of `stackBytes` of stack and waits for it.
template <typename Job>
void OnThreadWithStack(std::size_t stackBytes, Job job)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            (*static_cast<Job*>(data))();
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(started, 0);
    if (started == 0)
        pthread_join(thread, nullptr);
}

// Decompiles on a thread of `stackBytes` of stack: running out of it kills the test
// program, where the cap must refuse the script instead.
as_test::Decompiled DecompileOnSmallStack(const CActionsItem* actions, std::size_t stackBytes)
{
    as_test::Decompiled result;
    OnThreadWithStack(stackBytes, [&] { result = Decompile(actions); });
    return result;
}

} // namespace

// A parser nested in another takes stack, some kinds of nesting several KB a level:
// a script nested deeper than half a megabyte of stack allows is refused with the
// reason, on a thread with that little stack, and shallower ones still decompile.
TEST(Pipeline, NestingTooDeepForASmallStackIsRefusedWithItsReason)
{
    constexpr std::size_t kSmallStack = 512 * 1024;
    const struct {
        const char* what;
        std::string pcode;
        bool decompiles;
    } cases[] = {
        {"functions 8 deep", NestedFunctions(8), true},
        {"ifs 20 deep", NestedIfs(20), true},
        {"loops 20 deep", NestedLoops(20), true},
        {"functions 200 deep", NestedFunctions(200), false},
        {"functions 2000 deep", NestedFunctions(2000), false},
        {"ifs 250 deep", NestedIfs(250), false},
        {"loops 300 deep", NestedLoops(300), false},
    };
    for (const auto& c : cases) {
        // The test's assembler recurses once a level, and instrumented builds take far
        // more stack a frame: it runs on a stack no depth here reaches.
        decltype(testing_support::AssembleActions(c.pcode)) actions;
        OnThreadWithStack(std::size_t{256} << 20, [&] { actions = testing_support::AssembleActions(c.pcode); });
        ASSERT_TRUE(actions) << c.what;
        const auto result = DecompileOnSmallStack(actions.get(), kSmallStack);
        EXPECT_EQ(result.ok, c.decompiles) << c.what;
        if (c.decompiles) {
            EXPECT_NE(result.text.find("trace("), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(result.text, kError) << c.what;
            EXPECT_EQ(result.warnings,
                      (std::vector<std::string>{"The script is nested too deeply to be decompiled.", kNotDecoded}))
                << c.what;
        }
    }
}

namespace {

// A block statement as its opening and its closing p-code, "#" standing for its level.
struct Wrapper {
    const char* head;
    const char* tail;
};

std::string Numbered(const std::string& text, int level)
{
    std::string out;
    for (const char c : text)
        out += c == '#' ? std::to_string(level) : std::string(1, c);
    return out;
}

// `levels` wrappers, taken in turn from `kinds`, each inside the one before around
// `inner`.
std::string Nest(int levels, const std::vector<Wrapper>& kinds, const std::string& inner)
{
    std::string heads, tails;
    for (int i = 0; i < levels; ++i) {
        const Wrapper& kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        heads += Numbered(kind.head, i) + "\n";
        tails = Numbered(kind.tail, i) + "\n" + tails;
    }
    return heads + inner + "\n" + tails;
}

// The script that sets x to the value `pcode` leaves.
std::string Assigned(const std::string& pcode)
{
    return "push \"x\"\n" + pcode + "\nsetVariable";
}

// `count` copies of `link`, one after the other.
std::string Repeated(int count, const std::string& link)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += Numbered(link, i) + "\n";
    return out;
}

const Wrapper kIfElse{R"(push "c"; getVariable; not; if E#)", "jump D#; E#: push #; trace; D#:"};
const Wrapper kIf{R"(push "c"; getVariable; not; if E#)", "push #; trace; E#:"};
const Wrapper kWhile{R"(W#: push "c"; getVariable; not; if X#)", "jump W#; X#:"};
const Wrapper kDoWhile{"D#: push #; trace", R"(push "c"; getVariable; if D#)"};
const Wrapper kForIn{R"(push "o"; getVariable; enumerate2; L#: storeRegister 0; push null; equals2; if E#
                        push "k#", r:0; setVariable)",
                     "jump L#; E#:"};
const Wrapper kWith{R"(push "o"; getVariable; with {)", "}"};
const Wrapper kTry{R"(try "e" {)", R"(} catch { push "e"; getVariable; trace })"};
const Wrapper kTellTarget{R"(setTarget "t#")", ""};
const Wrapper kIfFrameLoaded{"waitForFrame 1, W#", "W#:"};
const Wrapper kFunction{"defineFunction f#() {", "}"};
const Wrapper kFunction2{"defineFunction2 f#() regs=1 {", "}"};
const Wrapper kFunctionValue{R"(push "x"; defineFunction () {)", "}; setVariable"};

} // namespace

// The nestings the decompiler refuses as too deep, at the top of a script: a ?: chain
// nested in one of its values (c0 ? a : c1 ? b : ... as compiled), a chain of && or ||,
// blocks nested in one another, functions nested in one another or in turn with
// blocks (each level counted, block or function), and an else-if chain laid out with
// its else parts first, each ending where a jump goes on to the end of the one around
// it; and chains that print in full however long, their links all jumping to one end.
// Each is written at the last count and refused, with its reason, from the next.
TEST(Pipeline, NestingsAreRefusedFromTheirDepth)
{
    const std::vector<Wrapper> blocks = {kIfElse, kWhile, kDoWhile, kForIn, kWith, kTry, kIf};
    constexpr int kNone = 0;
    // Levels of the kinds in turn around one statement.
    const auto levels = [](std::vector<Wrapper> kinds) -> std::function<std::string(int)> {
        return [kinds](int n) { return Nest(n, kinds, "push 0; trace"); };
    };
    const struct {
        const char* what;
        std::function<std::string(int)> make;
        int written;
        int refused;
    } cases[] = {
        {"?: links nested in the value when false",
         [](int n) {
             return Assigned(Nest(n, {{R"(push "c"; getVariable; if T#)", "jump E#; T#: push #; E#:"}}, "push 0"));
         },
         252, 253},
        {"?: links nested in the value when true",
         [](int n) {
             return Assigned(Nest(n, {{R"(push "c"; getVariable; not; if E#)", "jump D#; E#: push #; D#:"}}, "push 0"));
         },
         252, 253},
        {"&& operands as compiled",
         [](int n) {
             return Assigned("push \"a\"; getVariable\n" +
                             Repeated(n - 1, R"(pushDuplicate; not; if L#; pop; push "a"; getVariable; L#:)"));
         },
         253, 254},
        {"|| operands nested in the right one",
         [](int n) {
             return Assigned(Nest(n - 1, {{R"(push "a"; getVariable; pushDuplicate; if L#; pop)", "L#:"}},
                                  R"(push "a"; getVariable)"));
         },
         253, 254},
        {"if-else levels", [](int n) { return Nest(n, {kIfElse}, "push 0; trace"); }, 126, 127},
        {"if levels", [](int n) { return Nest(n, {kIf}, "push 0; trace"); }, 126, 127},
        {"while levels", [](int n) { return Nest(n, {kWhile}, "push 0; trace"); }, 126, 127},
        {"do-while levels", [](int n) { return Nest(n, {kDoWhile}, "push 0; trace"); }, 126, 127},
        {"for-in levels", [](int n) { return Nest(n, {kForIn}, "push 0; trace"); }, 126, 127},
        {"with levels", [](int n) { return Nest(n, {kWith}, "push 0; trace"); }, 126, 127},
        {"try levels", [](int n) { return Nest(n, {kTry}, "push 0; trace"); }, 126, 127},
        {"tellTarget levels", [](int n) { return Nest(n, {kTellTarget}, "push 0; trace") + R"(setTarget "")"; }, 126,
         127},
        {"ifFrameLoaded levels", [](int n) { return Nest(n, {kIfFrameLoaded}, "push 0; trace") + "stop"; }, 126, 127},
        {"levels of blocks of every kind in turn", [&](int n) { return Nest(n, blocks, "push 0; trace"); }, 126, 127},
        {"function levels", levels({kFunction}), 84, 85},
        {"DefineFunction2 levels", levels({kFunction2}), 84, 85},
        {"levels of functions assigned", levels({kFunctionValue}), 84, 85},
        {"if blocks around functions", levels({kIf, kFunction}), 126, 127},
        {"while blocks around functions", levels({kWhile, kFunction}), 126, 127},
        {"do-while blocks around functions", levels({kDoWhile, kFunction}), 126, 127},
        {"with blocks around functions", levels({kWith, kFunction}), 126, 127},
        {"try blocks around functions", levels({kTry, kFunction}), 126, 127},
        {"with blocks around DefineFunction2", levels({kWith, kFunction2}), 126, 127},
        {"if blocks around functions assigned", levels({kIf, kFunctionValue}), 101, 102},
        {"while blocks around functions assigned", levels({kWhile, kFunctionValue}), 100, 101},
        {"else-if links, else parts first, nested ends",
         [](int n) {
             return Nest(n, {{R"(push "c"; getVariable; if T#)", "jump D#; T#: play; D#:"}}, "stop");
         },
         255, 256},
        {"?: links to one end",
         [](int n) {
             return Assigned(Repeated(n, R"(push "c"; getVariable; not; if T#; push #; jump END; T#:)") +
                             R"(push "z"; END:)");
         },
         1000, kNone},
        {"else-if links as compiled, to one end",
         [](int n) { return Repeated(n, R"(push "c"; getVariable; not; if E#; play; jump END; E#:)") + "stop; END:"; },
         1000, kNone},
        {"else-if links, else parts first, to one end",
         [](int n) {
             return Repeated(n, R"(push "c"; getVariable; if T#)") + "stop\n" + Repeated(n, "jump END; T#: play") +
                    "END:";
         },
         1000, kNone},
    };
    for (const auto& c : cases) {
        // An instrumented build takes more stack a level, and the bound on the stack the
        // parsers take may refuse a script before its nesting does.
#ifndef QUENBY_SANITIZE
        const auto written = Decompile(c.make(c.written));
        EXPECT_TRUE(written.ok) << c.what << " " << c.written << ": " << testing::PrintToString(written.warnings);
        EXPECT_EQ(written.warnings, std::vector<std::string>{}) << c.what;
#endif
        if (c.refused == kNone)
            continue;
        const auto refused = Decompile(c.make(c.refused));
        EXPECT_FALSE(refused.ok) << c.what << " " << c.refused;
        EXPECT_EQ(refused.warnings,
                  (std::vector<std::string>{"The script is nested too deeply to be decompiled.", kNotDecoded}))
            << c.what;
    }
}

TEST(Pipeline, AFailureWhileWritingDropsThePartialTextForTheComment)
{
    Nodes n;
    SourceList list = n.Make(R"(push "a"; getVariable; pop)");
    FailingStatement failing;
    list.Append(&failing);
    StringStream out{LookTuning()};
    out << "on (press)";
    out.WriteBlockBegin(true);
    EXPECT_FALSE(Parse(list, out));
    EXPECT_EQ(out.str(), "on (press)\n{\n    " + kError);
    EXPECT_EQ(out.GetLevel(), 1u);
    EXPECT_EQ(n.log.warnings, std::vector<std::string>{kNotDecoded});
}

TEST(Pipeline, TheCommentStandsOnItsOwnLineAfterTextWithoutALineEnd)
{
    as_test::WarningLog log;
    StringStream out{LookTuning()};
    out << "#initclip 1";
    const auto actions = testing_support::AssembleActions(as_test::TooDeeplyNestedScript());
    EXPECT_FALSE(MakeActionsAndParse(actions.get(), out, Tuning(), &log, 8));
    EXPECT_EQ(out.str(), "#initclip 1\n" + kError);
}

TEST(Pipeline, CancellationAlwaysReachesTheCaller)
{
    // The last one warns while parsing: a for-in loop of no known shape.
    for (const char* pcode : {"add; pop", "action 0x2D",
                              R"(push "o"; enumerate; L: pushDuplicate; push null; equals2; if E; pop; jump L; E: pop)"}) {
        as_test::WarningLog log;
        log.Cancel();
        StringStream out{LookTuning()};
        const auto actions = testing_support::AssembleActions(pcode);
        EXPECT_THROW(MakeActionsAndParse(actions.get(), out, Tuning(), &log, 8), stop_exception) << pcode;
    }
}

TEST(Pipeline, ABackwardIfThatNoLoopTookIsDroppedWithAWarning)
{
    Nodes n;
    SourceList list = n.Make(R"(push "a"; getVariable; pop; push "c"; getVariable; if +0; push "b"; getVariable; pop)");
    // As the loop parser would leave it: a branch back without its label.
    auto* branch = static_cast<ActionIf*>(list.GetUnlabeled(5));
    branch->m_Offset = -2;
    list.m_Items[5] = branch;
    StringStream out{LookTuning()};
    EXPECT_TRUE(Parse(list, out));
    EXPECT_EQ(Statements(out.str()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(n.log.warnings, std::vector<std::string>{"Loop statement wasn't properly decoded"});
}

TEST(SourceList, RangesAndLabels)
{
    Nodes n;
    const SourceList list = n.Make("play; stop; nextFrame; prevFrame; play");
    EXPECT_EQ(SourceList(list, 1, 3).Size(), 2u);
    EXPECT_EQ(SourceList(list, 2, SourceList::END).Size(), 3u);
    EXPECT_THROW(SourceList(list, 3, 2), std::out_of_range);
    EXPECT_THROW(SourceList(list, 0, 6), std::out_of_range);
    SourceList part(n.context);
    part.Add(list, 3, 99);
    part.Add(list, 7, 9);
    EXPECT_EQ(part.Size(), 2u);
    part.RemoveFirst(5);
    EXPECT_EQ(part.Size(), 0u);
    SourceList copy(list);
    copy.RemoveLast(2);
    EXPECT_EQ(copy.Size(), 3u);
    EXPECT_THROW(copy.GetUnlabeled(3), std::out_of_range);

    // Replacing a labelled node keeps the label and its offsets.
    copy.AddLabel(0, 2);
    const Label* label = LabelAt(copy, 2);
    ASSERT_NE(label, nullptr);
    Action* play = list.At(0);
    copy.SetUnlabeled(2, play);
    EXPECT_EQ(copy.At(2), label);
    EXPECT_EQ(copy.GetUnlabeled(2), play);
    copy.SetUnlabeled(1, play);
    EXPECT_EQ(copy.At(1), play);
    // Targets outside the list get no label.
    copy.AddLabel(1, -2);
    copy.AddLabel(1, 2);
    EXPECT_EQ(LabelAt(copy, 0), nullptr);
}

TEST(SourceList, RemoveExternalJumpsMakesACutOutListSelfContained)
{
    Nodes n;
    const SourceList whole = n.Make("play; jump +0; play; jump +0; play");
    SourceList list(whole, 0, SourceList::END);
    auto* early = static_cast<Jump*>(list.GetUnlabeled(1));
    auto* late = static_cast<Jump*>(list.GetUnlabeled(3));
    early->m_Offset = -3;
    late->m_Offset = 4;
    Label* label = n.context.m_Factory.Make<Label>();
    label->SetLabeled(list.At(0));
    label->AddOffset(6);
    label->AddOffset(1);
    list.m_Items[0] = label;
    list.RemoveExternalJumps();
    EXPECT_EQ(early->m_Offset, -1);
    EXPECT_EQ(late->m_Offset, 2);
    EXPECT_EQ(label->m_Offsets, std::vector<std::int64_t>{1});
}

TEST(Label, OffsetsStaySortedAndGiveTheLoopOffset)
{
    Nodes n;
    Label* label = n.context.m_Factory.Make<Label>();
    EXPECT_EQ(label->GetLoopOffset(), -1);
    for (std::int64_t offset : {3, -2, 6, 3, -7})
        label->AddOffset(offset);
    EXPECT_EQ(label->m_Offsets, (std::vector<std::int64_t>{-7, -2, 3, 3, 6}));
    EXPECT_EQ(label->GetLoopOffset(), 6);
    label->RemoveOffset(6);
    label->RemoveOffset(3);
    label->RemoveOffset(42);
    EXPECT_EQ(label->m_Offsets, (std::vector<std::int64_t>{-7, -2, 3}));
    label->RemoveOffset(3);
    EXPECT_EQ(label->GetLoopOffset(), -1);
}

TEST(Pipeline, DecompilationsOnTwoThreadsAtOnceGiveTheTextsOfOneAtATime)
{
    const std::string pcode = R"(
        constantPool "a", "b", "trace"
        push c:0; getVariable; trace
        push c:1, c:0; getVariable; push 1; add2; setVariable
        push 2, 1, 2, c:2; callFunction; pop
        play; stop; push "t"; getTime; setVariable
        push "s", "abc", 1, 2; stringExtract; setVariable)";
    const std::string expected = Decompile(pcode).text;
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> texts(2);
    auto work = [&](std::size_t slot) {
        std::string last;
        for (int i = 0; i < 300; ++i) {
            const auto result = Decompile(pcode);
            if (result.text != expected)
                last = result.text;
        }
        texts[slot] = last;
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(texts, std::vector<std::string>(2));
}

TEST(Pipeline, AGotoDoesNotTakeAPlayThatABranchLandsOn)
{
    Nodes n;
    SourceList list = n.Make("gotoFrame 4; play; gotoFrame 1; stop");
    list.AddLabel(0, 1);
    StringStream out{LookTuning()};
    EXPECT_TRUE(Parse(list, out));
    EXPECT_EQ(Statements(out.str()), (std::vector<std::string>{"gotoAndStop(5)", "play()", "gotoAndStop(2)"}));
}
