// Conditionals: if, if-else, else-if chains, conditional expressions, && and ||,
// values that differ between the branches, and the if statement's layout.
#include "as/engine/ASContext.h"
#include "as/entry/ASPipeline.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/statements/ASBlock.h"
#include "as/statements/ASConditional.h"
#include "as/statements/ASFunction.h"
#include "as/statements/ASLoop.h"
#include "as/support/ASLimits.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using as_test::Decompile;
using as_test::ExpectLayout;

namespace {

const std::string kIncorrectIf = "Incorrect \"if\" statement was found while decompiling ActionScript.";

struct Row {
    const char* pcode;
    const char* layout;
    std::vector<std::string> warnings{};
};

const Row kRows[] = {
    // if, compiled as a jump over the then-part on the negated condition.
    {R"(push "c"; getVariable; not; if L; push 1; trace; L: push 2; trace)", "if (c)\n{\ntrace(1);\n}\ntrace(2);"},
    {R"(push "a"; getVariable; push "b"; getVariable; less2; not; if L; push 1; trace; L:)",
     "if (a < b)\n{\ntrace(1);\n}"},
    // if-else: the two parts come back in source order.
    {R"(push "c"; getVariable; not; if E; push 1; trace; jump END; E: push 2; trace; END:)",
     "if (c)\n{\ntrace(1);\n}\nelse\n{\ntrace(2);\n}"},
    {R"(push "a"; getVariable; push "b"; getVariable; equals2; not; if E; push 1; trace; jump END; E: push 2; trace;
        END:)",
     "if (a == b)\n{\ntrace(1);\n}\nelse\n{\ntrace(2);\n}"},
    // An equality stays as it is, and so does the order of the parts.
    {R"(push "a"; getVariable; push "b"; getVariable; equals2; if E; push 1; trace; jump END; E: push 2; trace; END:)",
     "if (a == b)\n{\ntrace(2);\n}\nelse\n{\ntrace(1);\n}"},
    // else-if chains.
    {R"(push "a"; getVariable; not; if E1; push 1; trace; jump END; E1: push "b"; getVariable; not; if E2; push 2;
        trace; jump END; E2: push 3; trace; END:)",
     "if (a)\n{\ntrace(1);\n}\nelse if (b)\n{\ntrace(2);\n}\nelse\n{\ntrace(3);\n}"},
    // An if whose branch target is the next action is its condition alone.
    {R"(push 0, "f"; callFunction; if L; L:)", "f();"},
    // Only an else-part: the condition is turned.
    {R"(push "c"; getVariable; if L; push 1; trace; L:)", "if (!c)\n{\ntrace(1);\n}"},
    // Conditional expressions.
    {R"(push "x", "c"; getVariable; not; if E; push 1; jump END; E: push 2; END: setVariable)", "x = c ? 1 : 2;"},
    {R"(push "x", "c"; getVariable; not; if E; push 1; jump END; E: push "d"; getVariable; not; if E2; push 2;
        jump END; E2: push 3; END: setVariable)",
     "x = c ? 1 : (d ? 2 : 3);"},
    {R"(push "x", "c"; getVariable; not; if E; push "y", 1; setVariable; push 1; jump END; E: push 2; END: setVariable)",
     "x = c ? (y = 1, 1) : 2;"},
    // && and ||, from the duplicate-and-branch shape.
    {R"(push "x", "a"; getVariable; pushDuplicate; if L; pop; push "b"; getVariable; L: setVariable)", "x = a || b;"},
    {R"(push "x", "a"; getVariable; pushDuplicate; not; if L; pop; push "b"; getVariable; L: setVariable)",
     "x = a && b;"},
    {R"(push "x", "a"; getVariable; pushDuplicate; not; not; if L; pop; push "b"; getVariable; L: setVariable)",
     "x = a || b;"},
    {R"(push "x", 0, "f"; callFunction; pushDuplicate; if L; pop; push "b"; getVariable; L: setVariable)",
     "x = f() || b;"},
    // A right operand that leaves a statement is not that shape: the statement stays.
    {R"(push "x", "a"; getVariable; pushDuplicate; if L; pop; push "y", 1; setVariable; push "b"; getVariable;
        L: setVariable)",
     "x = a || (y = 1, b);"},
    {R"(push "x", "a"; getVariable; pushDuplicate; if L; pop; push "y", 1; defineLocal; push "b"; getVariable;
        L: setVariable)",
     "var __local0;\nif (a)\n{\n__local0 = a;\n}\nelse\n{\nvar y = 1;\n__local0 = b;\n}\nx = __local0;"},
    {R"(push "x", 0, "f"; callFunction; pushDuplicate; if L; pop; push "y", 1; defineLocal; push "b"; getVariable;
        L: setVariable)",
     "var __local0 = f();\nvar __local1;\nif (__local0)\n{\n__local1 = __local0;\n}\nelse\n{\nvar y = 1;\n"
     "__local1 = b;\n}\nx = __local1;"},
    // The right operand is read once, as the code its If falls through to, with what
    // the operand read on its own would be: a conditional at its end, the local a
    // value with an effect went through let go again, the Pop of && in the branch, the
    // operands that run to the end of the script read where they lie.
    {R"(push "x", "a"; getVariable; pushDuplicate; if L; pop; push "c"; getVariable; not; if E; push 1; jump D;
        E: push 2; D: L: setVariable)",
     "x = a || (c ? 1 : 2);"},
    {R"(push "x", 0, "f"; callFunction; pushDuplicate; if L; pop; push "c"; getVariable; not; if E; push 1; jump D;
        E: push "d"; getVariable; not; if E2; push 2; jump D; E2: push 3; D: L: setVariable)",
     "x = f() || (c ? 1 : (d ? 2 : 3));"},
    {R"(push "x", 0, "f"; callFunction; pushDuplicate; not; if L; pop; push "b"; getVariable; L: setVariable)",
     "x = f() && b;"},
    {R"(push "a"; getVariable; pushDuplicate; if L; pop; push "b"; getVariable; pushDuplicate; if L; pop;
        push "c"; getVariable; L: trace)",
     "trace(a || (b || c));"},
    {R"(push "a"; getVariable; pushDuplicate; not; if L; pop; push "b"; getVariable; pushDuplicate; not; if L; pop;
        push "c"; getVariable; L: trace)",
     "trace(a && (b && c));"},
    // A right operand whose code does not all run is tried on its own.
    {R"(push "x", "a"; getVariable; pushDuplicate; if L; pop; push "b"; getVariable; jump L; push 1; trace;
        L: setVariable)",
     "x = a || b;"},
    {R"(push "x", 0, "f"; callFunction; pushDuplicate; not; if L; pop; push 1; trace; push "b"; getVariable;
        L: setVariable)",
     "var __local0 = f();\nvar __local1;\nif (__local0)\n{\n__local0;\ntrace(1);\n__local1 = b;\n}\nelse\n{\n"
     "__local1 = __local0;\n}\nx = __local1;"},
    // Branches whose values differ and that hold statements go through locals.
    {R"(push "x", "c"; getVariable; not; if E; push 1; trace; push 1; jump END; E: push 2; END: setVariable)",
     "var __local0;\nif (c)\n{\ntrace(1);\n__local0 = 1;\n}\nelse\n{\n__local0 = 2;\n}\nx = __local0;"},
    {R"(push "c"; getVariable; not; if E; push 1; trace; push 1, 2; jump END; E: push 3, 4; END: add2; trace)",
     "var __local0;\nvar __local1;\nif (c)\n{\ntrace(1);\n__local0 = 1;\n__local1 = 2;\n}\nelse\n{\n__local0 = 3;\n"
     "__local1 = 4;\n}\ntrace(__local0 + __local1);"},
    // A Pop moved past the point where the branches meet ends the last statement of
    // the branch that left a value.
    {R"(push "c"; getVariable; not; if L; push 0, "f"; callFunction; L: pop)", "if (c)\n{\nf();\n}"},
    {R"(push "c"; getVariable; not; if L; push 0, "g"; callFunction; push 0, "f"; callFunction; L: pop)",
     "if (c)\n{\ng();\nf();\n}"},
    // Branches that leave different numbers of values are an if statement.
    {R"(push "c"; getVariable; not; if L; push 1; L: push 2; trace)", "!c;\ntrace(2);", {kIncorrectIf}},
    // Code both branches run (a case that falls into the next) is written in both.
    {R"(push "c"; getVariable; if C0; push "d"; getVariable; if C1; jump END; C0: push 0; trace; C1: push 1; trace;
        END:)",
     "if (c)\n{\ntrace(0);\ntrace(1);\n}\nelse if (d)\n{\ntrace(1);\n}"},
};

} // namespace

TEST(ConditionalsGolden, EveryRowPrintsItsLayout)
{
    for (const Row& row : kRows)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}

// An if with or without else is followed by one empty line, like every compound
// statement.
TEST(ConditionalsGolden, LayoutOfIfAndElse)
{
    EXPECT_EQ(Decompile(R"(push "a"; getVariable; not; if L; push "b", 1; setVariable; L:)").text,
              "if (a) \n{\n    b = 1;\n}\n\n");
    EXPECT_EQ(Decompile(R"(push "c"; getVariable; not; if E; push 1; trace; jump END; E: push "d"; getVariable; not;
                           if E2; push 2; trace; jump END; E2: push 3; trace; END:)")
                  .text,
              "if (c) \n{\n    trace(1);\n}\nelse if (d) \n{\n    trace(2);\n}\nelse \n{\n    trace(3);\n}\n\n");
    AS::Tuning bare;
    bare.look.bracesForSingleStatement = false;
    bare.look.bracesOnNextLine = false;
    EXPECT_EQ(Decompile(R"(push "c"; getVariable; not; if E; push 1; trace; jump END; E: push 2; trace; END:)", 8,
                        bare)
                  .text,
              "if (c) \n    trace(1);\nelse \n    trace(2);\n\n");
}

// Written without braces around single statements, a then-block keeps its braces
// wherever its text would end in an if without else: inside the bare body of a loop,
// with, tellTarget or ifFrameLoaded, or any nesting of them, that if would take the
// else. A body of several statements, or an inner if that has its own else, needs
// none.
TEST(ConditionalsGolden, AnElseStaysWithItsIfAcrossBareBodies)
{
    AS::Tuning bare;
    bare.look.bracesForSingleStatement = false;
    const std::string tail = "\nELSE: push \"z\"; trace\nEND:";
    const Row rows[] = {
        {R"(push "a"; getVariable; not; if ELSE
            L: push "x"; getVariable; not; if LEND; push "b"; getVariable; not; if SKIP; push "y"; trace
            SKIP: jump L; LEND: jump END)",
         "if (a)\n{\nwhile (x)\nif (b)\ntrace(\"y\");\n}\nelse\ntrace(\"z\");"},
        {R"(push "a"; getVariable; not; if ELSE; push "o"; getVariable; with W
            push "b"; getVariable; not; if W; push "y"; trace; W: jump END)",
         "if (a)\n{\nwith (o)\nif (b)\ntrace(\"y\");\n}\nelse\ntrace(\"z\");"},
        {R"(push "a"; getVariable; not; if ELSE; setTarget "c"; push "b"; getVariable; not; if W; push "y"; trace
            W: setTarget ""; jump END)",
         "if (a)\n{\ntellTarget(\"c\")\nif (b)\ntrace(\"y\");\n}\nelse\ntrace(\"z\");"},
        {R"(push "a"; getVariable; not; if ELSE; waitForFrame 3, W; push "b"; getVariable; not; if W; push "y"; trace
            W: jump END)",
         "if (a)\n{\nifFrameLoaded (4)\nif (b)\ntrace(\"y\");\n}\nelse\ntrace(\"z\");"},
        // Nested: an else-if chain whose last else holds a with around a loop.
        {R"(push "a"; getVariable; not; if ELSE; push "b"; getVariable; not; if E2; push "q"; trace; jump END
            E2: push "o"; getVariable; with W; L: push "x"; getVariable; not; if W; push "b"; getVariable; not; if L
            push "y"; trace; jump L; W: jump END)",
         "if (a)\n{\nif (b)\ntrace(\"q\");\nelse\nwith (o)\nwhile (x)\nif (b)\ntrace(\"y\");\n}\nelse\n"
         "trace(\"z\");"},
        // The inner if has an else of its own, or the body holds two statements.
        {R"(push "a"; getVariable; not; if ELSE; L: push "x"; getVariable; not; if LEND; push "b"; getVariable; not
            if S2; push "y"; trace; jump J; S2: push "w"; trace; J: jump L; LEND: jump END)",
         "if (a)\nwhile (x)\nif (b)\ntrace(\"y\");\nelse\ntrace(\"w\");\nelse\ntrace(\"z\");"},
        {R"(push "a"; getVariable; not; if ELSE; push "o"; getVariable; with W; push "b"; getVariable; not; if S
            push "y"; trace; S: push "v"; trace; W: jump END)",
         "if (a)\nwith (o)\n{\nif (b)\ntrace(\"y\");\ntrace(\"v\");\n}\nelse\ntrace(\"z\");"},
    };
    std::vector<std::string> texts;
    for (const Row& row : rows) {
        const std::string pcode = row.pcode + tail;
        ExpectLayout(pcode, row.layout, row.warnings, bare, 6);
        texts.push_back(Decompile(pcode, 6, bare).text);
    }
    as_test::ExpectAcornReads({texts[0], texts[1], texts[4], texts[5], texts[6]});
}

TEST(ConditionalsGolden, IfNodesWrittenDirectly)
{
    using namespace AS;
    as_test::WarningLog log;
    Context context{Tuning(), &log, 8};
    ActionFactory& f = context.m_Factory;
    auto text = [](const Action* node) {
        StringStream out{LookTuning()};
        node->Write(out);
        return out.str();
    };
    Action* c = Eval::Evaluate(f, Constant::FromString(f, "c"));
    // A missing then-block is the empty statement.
    EXPECT_EQ(text(IfThenElse::Make(f, c, nullptr, nullptr)), "if (c) \n{\n    ;\n}\n");
    Block* body = f.Make<Block>();
    body->AppendChild(Constant::FromInt(f, 1));
    // Without a condition only a block is written.
    EXPECT_EQ(text(IfThenElse::Make(f, nullptr, nullptr, body)), "\n{\n    1;\n}\n");

    // Written without braces around single statements, every branch stays one
    // statement: an empty block is the empty statement, an empty function body
    // leaves no ";" of its own, and an if without else before an else keeps braces.
    LookTuning bare;
    bare.bracesForSingleStatement = false;
    auto bareText = [&](const Action* node) {
        StringStream out{bare};
        node->Write(out);
        return out.str();
    };
    Block* one = f.Make<Block>();
    one->AppendChild(Constant::FromInt(f, 2));
    EXPECT_EQ(bareText(IfThenElse::Make(f, c, f.Make<Block>(), one)), "if (c) \n    ;\nelse \n    2;\n");
    FunctionDefinition* empty = FunctionDefinition::Create(f);
    empty->SetHeader(FunctionHeader{"g", {}});
    Block* declares = f.Make<Block>();
    declares->AppendChild(empty);
    EXPECT_EQ(bareText(IfThenElse::Make(f, c, declares, one)),
              "if (c) \n    function g()\n    {\n    }\n\nelse \n    2;\n");
    Block* open = f.Make<Block>();
    open->AppendChild(IfThenElse::Make(f, Eval::Evaluate(f, Constant::FromString(f, "d")), body, nullptr));
    EXPECT_EQ(bareText(IfThenElse::Make(f, c, open, one)),
              "if (c) \n{\n    if (d) \n        1;\n\n}\nelse \n    2;\n");

    // The test for an if that only breaks, continues or returns.
    Block* breaks = f.Make<Block>();
    breaks->AppendChild(f.Make<Break>());
    Action* ifBreak = IfThenElse::Make(f, c, breaks, nullptr);
    for (int mask = 0; mask < 8; ++mask)
        EXPECT_EQ(CheckIfStatement(ifBreak, mask) != nullptr, (mask & CHECK_BREAK) != 0) << mask;
    Block* returns = f.Make<Block>();
    returns->AppendChild(f.Make<Return>());
    EXPECT_NE(CheckIfStatement(IfThenElse::Make(f, c, returns, nullptr), CHECK_RETURN), nullptr);
    EXPECT_EQ(CheckIfStatement(IfThenElse::Make(f, c, returns, body), CHECK_RETURN), nullptr);
    EXPECT_EQ(CheckIfStatement(IfThenElse::Make(f, c, body, nullptr), 7), nullptr);
    EXPECT_EQ(CheckIfStatement(IfThenElse::Make(f, c, nullptr, nullptr), 7), nullptr);
    EXPECT_EQ(CheckIfStatement(nullptr, 7), nullptr);
}

TEST(ConditionalsGolden, ConditionalsOverSharedValuesStayBounded)
{
    // Each step makes c ? v : v + 1 over the value v so far: a tree that doubles.
    std::string pcode = R"(push "x", 0)";
    for (int i = 0; i < 40; ++i)
        pcode += R"(; push "c"; getVariable; if L)" + std::to_string(i) + "; push 1; add2; L" + std::to_string(i) + ":";
    pcode += "; setVariable";
    const auto result = Decompile(pcode);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, std::string(AS::kErrorComment) + "\n");
    // A few steps stay well inside the budget and print in full.
    std::string shorter = R"(push "x", 0)";
    for (int i = 0; i < 3; ++i)
        shorter += R"(; push "c"; getVariable; if L)" + std::to_string(i) + "; push 1; add2; L" + std::to_string(i) + ":";
    ExpectLayout(shorter + "; setVariable", "x = c ? (c ? (c ? 0 : 0 + 1) : (c ? 0 : 0 + 1) + 1) : "
                                            "(c ? (c ? 0 : 0 + 1) : (c ? 0 : 0 + 1) + 1) + 1;");
    // Twenty steps print far more nodes than the script made, though fewer than the
    // tree may hold: the text is refused as it passes its bound, not once written.
    std::string twenty = R"(push "x", 0)";
    for (int i = 0; i < 20; ++i)
        twenty +=
            R"(; push "c"; getVariable; if L)" + std::to_string(i) + "; push 1; add2; L" + std::to_string(i) + ":";
    const auto refused = Decompile(twenty + "; setVariable");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, std::string(AS::kErrorComment) + "\n");
    EXPECT_EQ(refused.warnings,
              (std::vector<std::string>{"The script is too large to be written.", "ActionScript was not decoded."}));
}

// Cases that fall into the next one as compiled: tests first, each an If to its case,
// then the cases, each running on into the next. A case's branch runs every case after
// it, which the other branch runs too, so each is written again in every case before
// it: the text grows with the square of the cases. A switch of a few hundred cases is
// written in full; past the bound on what a script may repeat, the script is refused
// rather than written with a case missing from a way that runs it.
TEST(ConditionalsGolden, CodeBothBranchesRunIsRepeatedWithinABound)
{
    const auto fallingThrough = [](int cases) {
        std::string pcode;
        for (int i = 0; i < cases; ++i)
            pcode += "push \"c" + std::to_string(i) + "\"; getVariable; if C" + std::to_string(i) + "\n";
        pcode += "jump END\n";
        for (int i = 0; i < cases; ++i)
            pcode += "C" + std::to_string(i) + ": push " + std::to_string(i) + "; trace\n";
        return pcode + "END:";
    };
    const auto traces = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("trace("); at != std::string::npos; at = text.find("trace(", at + 1))
            ++count;
        return count;
    };
    ExpectLayout(fallingThrough(3), "if (c0)\n{\ntrace(0);\ntrace(1);\ntrace(2);\n}\nelse if (c1)\n{\ntrace(1);\n"
                                    "trace(2);\n}\nelse if (c2)\n{\ntrace(2);\n}");
    constexpr std::size_t kCases = 300;
    const auto written = Decompile(fallingThrough(kCases));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.warnings, std::vector<std::string>{});
    EXPECT_EQ(traces(written.text), kCases * (kCases + 1) / 2);

    const auto refused = Decompile(fallingThrough(1100));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, std::string(AS::kErrorComment) + "\n");
    EXPECT_EQ(refused.warnings, (std::vector<std::string>{"The script repeats too much of its code to be decompiled.",
                                                          "ActionScript was not decoded."}));
}

TEST(ConditionalsGolden, LongElseIfChainsAndSwitchesPrintInFull)
{
    // Else-if chains, of plain and of compound conditions, and switches (their
    // tests first, then the case bodies each ending in a break) of more links than the nesting cap would allow if each
    // link sat inside the one before; in a function body too, where the jumps past
    // the chain are returns that say nothing. Every link prints, and the text is
    // ECMAScript as acorn reads it.
    const bool judge = testing_support::RequireTool("node", "nodejs and node-acorn");
    std::vector<std::string> texts;
    for (const int n : {100, 300}) {
        std::string chain = R"(constantPool "c")";
        std::string compound = R"(constantPool "c", "d")";
        std::string compoundLayout;
        std::string switched = R"(constantPool "c"; push c:0; getVariable; storeRegister 0; push 0; strictEquals; if C0)";
        std::string function = "defineFunction2 f(r1:x) regs=2 {";
        std::string chainLayout;
        std::string switchLayout;
        std::string functionLayout = "function f(x)\n{";
        for (int i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            chain += "\npush c:0; getVariable; push " + k + "; strictEquals; not; if E" + k + "; push " + k +
                     "; trace; jump END; E" + k + ":";
            compound += "\npush c:0; getVariable; push " + k + "; strictEquals; pushDuplicate; not; if A" + k +
                        "; pop; push c:1; getVariable; A" + k + ": not; if E" + k + "; push " + k + "; trace; jump END; E" + k + ":";
            compoundLayout += (i > 0 ? "\nelse if (c === " : "if (c === ") + k + " && d)\n{\ntrace(" + k + ");\n}";
            function += "\npush r:1, " + k + "; strictEquals; not; if E" + k + "; push " + k + "; trace; jump R; E" + k + ":";
            if (i > 0)
                switched += "\npush r:0, " + k + "; strictEquals; if C" + k;
            const std::string link = (i > 0 ? "\nelse if (" : "if (");
            chainLayout += link + "c === " + k + ")\n{\ntrace(" + k + ");\n}";
            switchLayout += link + (i > 0 ? "__reg0" : "(__reg0 = c)") + " === " + k + ")\n{\ntrace(" + k + ");\n}";
            functionLayout += (i > 0 ? "\nelse if (x === " : "\nif (x === ") + k + ")\n{\ntrace(" + k + ");\n}";
        }
        chain += "\nEND:";
        compound += "\nEND:";
        function += "\npush \"end\"; trace\nR: }";
        functionLayout += "\nelse\n{\ntrace(\"end\");\n}\n}";
        switched += "\njump END";
        for (int i = 0; i < n; ++i)
            switched += "\nC" + std::to_string(i) + ": push " + std::to_string(i) + "; trace; jump END";
        switched += "\nEND:";
        ExpectLayout(chain, chainLayout);
        ExpectLayout(compound, compoundLayout);
        ExpectLayout(switched, switchLayout);
        ExpectLayout(function, functionLayout);
        for (const std::string* pcode : {&chain, &compound, &switched, &function})
            texts.push_back(Decompile(*pcode).text);
    }
    if (!judge)
        return;
    const std::vector<std::string> errors = testing_support::AcornErrors(texts);
    ASSERT_EQ(errors.size(), texts.size());
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], "") << texts[i];
}

TEST(ConditionalsGolden, LongChainsOfConditionalExpressionsPrintInFull)
{
    // c === 0 ? 0 : c === 1 ? 1 : ... : "z" of more links than the nesting cap would
    // allow if each sat inside the one before, assigned and as the condition of an
    // if. Each link prints as the value when false of the one before, in
    // parentheses as a short chain prints, and the text is ECMAScript as acorn reads
    // it.
    std::vector<std::string> texts;
    for (const int n : {300, 900}) {
        std::string chain;
        std::string layout;
        for (int i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            chain += "\npush c:0; getVariable; push " + k + "; strictEquals; not; if T" + k + "; push " + k +
                     "; jump END; T" + k + ":";
            layout += (i > 0 ? "(c === " : "c === ") + k + " ? " + k + " : ";
        }
        chain += "\npush \"z\"; END:";
        layout += "\"z\"" + std::string(static_cast<std::size_t>(n - 1), ')');
        const std::string assigned = R"(constantPool "c"; push "x")" + chain + "; setVariable";
        const std::string tested = R"(constantPool "c")" + chain + "; not; if E; push 1; trace; E:";
        ExpectLayout(assigned, "x = " + layout + ";");
        ExpectLayout(tested, "if (" + layout + ")\n{\ntrace(1);\n}");
        // Acorn itself runs out of stack on some 900 nested parentheses.
        if (n > 300)
            continue;
        texts.push_back(Decompile(assigned).text);
        texts.push_back(Decompile(tested).text);
    }
    as_test::ExpectAcornReads(texts);
}

TEST(ConditionalsGolden, ChainsInFunctionsLoseOnlyTheReturnsThatSayNothing)
{
    // The jumps past the chain to the end of the body are returns that go; a link
    // whose block holds nothing else turns, as a lone if would, into an if on the
    // opposite condition around the rest of the chain.
    ExpectLayout(R"(defineFunction2 f(r1:x) regs=2 {
        push r:1, 0; strictEquals; not; if E0; push 0; trace; jump R
        E0: push r:1, 1; strictEquals; not; if E1; jump R
        E1: push r:1, 2; strictEquals; not; if E2; push 2; trace; jump R
        E2: push 3; trace
        R: })",
                 "function f(x)\n{\nif (x === 0)\n{\ntrace(0);\n}\nelse if (x !== 1)\n{\nif (x === 2)\n{\ntrace(2);\n}"
                 "\nelse\n{\ntrace(3);\n}\n}\n}");
}

TEST(ConditionalsGolden, DeepNestingIsIndentedNoDeeperThanTheCap)
{
    // Ifs nested a hundred and twenty deep, each holding a call before the next:
    // lines more than 64 levels deep stay at 64, so the text grows with the number
    // of lines and not with their depth as well. It still reads as ECMAScript.
    const int depth = 120;
    std::string pcode = R"(constantPool "c")";
    for (int i = 0; i < depth; ++i)
        pcode += "\npush c:0; getVariable; not; if N" + std::to_string(i) + "; push " + std::to_string(i) + "; trace";
    for (int i = depth; i-- > 0;)
        pcode += "\nN" + std::to_string(i) + ":";
    const auto result = Decompile(pcode);
    ASSERT_TRUE(result.ok) << result.text;
    std::size_t lines = 0;
    std::size_t deepest = 0;
    std::size_t start = 0;
    while (start < result.text.size()) {
        const std::size_t end = std::min(result.text.find('\n', start), result.text.size());
        const std::string line = result.text.substr(start, end - start);
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent != std::string::npos) {
            ++lines;
            deepest = std::max(deepest, indent);
            // A call k levels deep (k + 1 counting its if) is indented by both.
            if (line.find("trace(") == indent) {
                const int k = std::stoi(line.substr(indent + 6));
                EXPECT_EQ(indent, static_cast<std::size_t>(std::min(k + 1, 64)) * 4) << line;
            }
        }
        start = end + 1;
    }
    EXPECT_EQ(deepest, 64u * 4u);
    EXPECT_LE(result.text.size(), lines * (64 * 4 + 16));
    if (testing_support::RequireTool("node", "nodejs and node-acorn")) {
        EXPECT_EQ(testing_support::AcornErrors({result.text}), std::vector<std::string>{""});
    }
}
