// Loops and the statements that hold a block: while, do-while and endless loops with
// break and continue, for-in over both enumerations, with, tellTarget, ifFrameLoaded,
// try/catch/finally and throw, each in p-code as the compilers write it, and the
// malformed forms: blocks whose end falls inside an action, back edges that fit no
// loop.
#include "as/entry/ASPipeline.h"
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::ExpectLayout;

namespace {

struct Row {
    const char* pcode;
    const char* layout;
    std::vector<std::string> warnings{};
};

const Row kLoops[] = {
    // while: the test at the top, the jump back at the bottom.
    {R"(L: push "i"; getVariable; push 10; less2; not; if E; push "i"; getVariable; trace; jump L; E:)",
     "while (i < 10)\n{\ntrace(i);\n}", {}},
    // break and continue: jumps to the end and to the test.
    {R"(L: push "i"; getVariable; push 10; less2; not; if E
        push "i"; getVariable; push 5; equals2; not; if C; jump E; C:
        push "i"; getVariable; push 3; equals2; not; if D; jump L; D:
        push "i"; getVariable; trace; jump L; E: push "done"; trace)",
     "while (i < 10)\n{\nif (i == 5)\n{\nbreak;\n}\nif (i != 3)\n{\ntrace(i);\n}\n}\ntrace(\"done\");", {}},
    // A continue from inside a nested block, with statements after that block.
    {R"(L: push "c"; getVariable; not; if E
        push "a"; getVariable; not; if B; push "b"; getVariable; not; if T; jump L; T: push 1; trace
        B: push 2; trace; jump L; E:)",
     "while (c)\n{\nif (a)\n{\nif (b)\n{\ncontinue;\n}\ntrace(1);\n}\ntrace(2);\n}", {}},
    // do-while: the test at the bottom jumps back.
    {R"(L: push "i"; getVariable; trace; push "i", "i"; getVariable; increment; setVariable;
        push "i"; getVariable; push 10; less2; if L)",
     "do\n{\ntrace(i);\n++i;\n}\nwhile (i < 10);", {}},
    // A test at the top that jumps past a break is the loop's own condition.
    {R"(L: push "x"; getVariable; not; if N; jump E; N: push 1; trace; jump L; E: push 2; trace)",
     "while (!x)\n{\ntrace(1);\n}\ntrace(2);", {}},
    // while (true) as compilers write it, its test folded to false.
    {R"(L: push false; if E; push 1; trace; push "x"; getVariable; not; if N; jump E; N: jump L; E: push 2; trace)",
     "while (true)\n{\ntrace(1);\nif (x)\n{\nbreak;\n}\n}\ntrace(2);", {}},
    // Endless loops, one left by a break in the middle.
    {R"(L: push 1; trace; jump L)", "for (;;)\n{\ntrace(1);\n}", {}},
    {R"(L: push 1; trace; push "x"; getVariable; not; if N; jump E; N: push 2; trace; jump L; E: push 3; trace)",
     "for (;;)\n{\ntrace(1);\nif (x)\n{\nbreak;\n}\ntrace(2);\n}\ntrace(3);", {}},
    // for-in over a variable's value (Enumerate2) and over a name (Enumerate).
    {R"(push "o"; getVariable; enumerate2
        L: storeRegister 0; push null; equals2; if E
        push "k", r:0; setVariable; push "k"; getVariable; trace; jump L; E:)",
     "for (k in o)\n{\ntrace(k);\n}", {}},
    {R"(push "o"; enumerate
        L: storeRegister 0; push null; equals2; if E
        push "k", r:0; defineLocal; push "k"; getVariable; trace; jump L; E:)",
     "for (var k in o)\n{\ntrace(k);\n}", {}},
    // A break out of a for-in empties what is left of the enumeration first.
    {R"(push "o"; getVariable; enumerate2
        L: storeRegister 0; push null; equals2; if E
        push "k", r:0; setVariable; push "k"; getVariable; push "a"; equals2; not; if N
        X: push null; equals2; not; if X; jump E
        N: push "k"; getVariable; trace; jump L; E:)",
     "for (k in o)\n{\nif (k == \"a\")\n{\nbreak;\n}\ntrace(k);\n}", {}},
    // Loops inside conditionals and functions, and a loop inside a loop.
    {R"(push "c"; getVariable; not; if END
        L: push "i"; getVariable; push 3; less2; not; if END; push "i"; getVariable; trace; jump L; END:)",
     "if (c)\n{\nwhile (i < 3)\n{\ntrace(i);\n}\n}", {}},
    {R"(defineFunction f(n) { L: push "n"; getVariable; not; if E; push "n", "n"; getVariable; decrement;
        setVariable; jump L; E: push "n"; getVariable; return })",
     "function f(n)\n{\nwhile (n)\n{\n--n;\n}\nreturn n;\n}", {}},
    {R"(L: push "i"; getVariable; not; if E
        M: push "j"; getVariable; not; if N; push "j"; getVariable; trace; jump M; N:
        push 0; trace; jump L; E:)",
     "while (i)\n{\nwhile (j)\n{\ntrace(j);\n}\ntrace(0);\n}", {}},
    // The for loop of a function whose exit jumps to the end of the body, with and
    // without code after it, at the end of the body and at the end of a branch there.
    {R"(defineFunction2 f() regs=2 { push 0; storeRegister 1; pop
        L: push r:1, "arguments"; getVariable; push "length"; getMember; less2; not; if E
        push "arguments"; getVariable; push r:1; getMember; trace; push r:1, 1; add2; storeRegister 1; pop; jump L; E: })",
     "function f()\n{\nvar __reg1 = 0;\nwhile (__reg1 < arguments.length)\n{\ntrace(arguments[__reg1]);\n"
     "__reg1 = __reg1 + 1;\n}\n}", {}},
    {R"(defineFunction2 f() regs=2 { push 0; storeRegister 1; pop
        L: push r:1, "arguments"; getVariable; push "length"; getMember; less2; not; if E
        push "arguments"; getVariable; push r:1; getMember; trace; push r:1, 1; add2; storeRegister 1; pop; jump L
        E: push "done"; trace })",
     "function f()\n{\nvar __reg1 = 0;\nwhile (__reg1 < arguments.length)\n{\ntrace(arguments[__reg1]);\n"
     "__reg1 = __reg1 + 1;\n}\ntrace(\"done\");\n}", {}},
    {R"(defineFunction f() { push "c"; getVariable; not; if E
        L: push "i"; getVariable; push 3; less2; not; if E; push "i", "i"; getVariable; increment; setVariable; jump L
        E: })",
     "function f()\n{\nif (c)\n{\nwhile (i < 3)\n{\n++i;\n}\n}\n}", {}},
    // Code after the loop that the exit skips: the exit stays a return.
    {R"(defineFunction f() { L: push "i"; getVariable; push 3; less2; not; if E; push "i"; getVariable; trace
        push "i", "i"; getVariable; increment; setVariable; jump L; push "never"; trace; E: })",
     "function f()\n{\nfor (;;)\n{\nif (i >= 3)\n{\nreturn;\n}\ntrace(i);\n++i;\n}\ntrace(\"never\");\n}", {}},
};

const Row kBlocks[] = {
    // with: its block ends where its size says.
    {R"(push "o"; getVariable; with { push "x"; getVariable; trace }; push 1; trace)",
     "with (o)\n{\ntrace(x);\n}\ntrace(1);", {}},
    // tellTarget, both forms, and the target reset that ends it.
    {R"(setTarget "clip"; play; setTarget "")", "tellTarget(\"clip\")\n{\nplay();\n}", {}},
    {R"(push "t"; getVariable; setTarget2; stop; setTarget "")", "tellTarget(t)\n{\nstop();\n}", {}},
    // ifFrameLoaded: the actions the frame wait skips; a literal frame counts from 1.
    {R"(waitForFrame 5, 1; play; stop)", "ifFrameLoaded (6)\n{\nplay();\n}\nstop();", {}},
    {R"(push 7; waitForFrame2 1; play; stop)", "ifFrameLoaded (7)\n{\nplay();\n}\nstop();", {}},
    // try/catch/finally from the sizes of the Try record, catch by name or register.
    {R"(try "e" { push 1; trace; jump F } catch { push "e"; getVariable; trace; jump F } finally { F: push 2; trace };
        push 3; trace)",
     "try\n{\ntrace(1);\n}\ncatch (e)\n{\ntrace(e);\n}\nfinally\n{\ntrace(2);\n}\ntrace(3);", {}},
    {R"(try r:1 { push 1; throw; jump E } catch { push r:1; trace }; E: push 3; trace)",
     "try\n{\nthrow 1;\n}\ncatch (__reg1)\n{\ntrace(__reg1);\n}\ntrace(3);", {}},
    {R"(try { push 1; trace } finally { push 2; trace })", "try\n{\ntrace(1);\n}\nfinally\n{\ntrace(2);\n}", {}},
    // The catch code follows an unconditional jump, yet it is no dead code.
    {R"(try "e" { jump E } catch { push "caught"; trace }; E:)", "try\n{\n}\ncatch (e)\n{\ntrace(\"caught\");\n}", {}},
};

const std::string kInsideAction = "A block ends inside an action; it is taken to end at the next action.";
const std::string kOutside = "A branch target lies outside its script; the end of the script is used instead.";

// Malformed blocks and back edges: each prints, bounded, with what went wrong said.
const Row kMalformed[] = {
    {R"(push "o"; getVariable; with size=2; gotoFrame 3; stop)", "with (o)\n{\ngotoAndStop(4);\n}\nstop();",
     {kInsideAction}},
    {R"(push "o"; getVariable; with size=500; play; stop)", "with (o)\n{\nplay();\nstop();\n}", {kOutside}},
    {R"(try "e" try=T catch=500; push "ab"; trace; T: push 2; trace)",
     "try\n{\ntrace(\"ab\");\n}\ncatch (e)\n{\ntrace(2);\n}", {kOutside, kOutside}},
    // Two ways back to the start of a body: a do-while would send the first to its test.
    {R"(L: push 1; trace; push "c"; getVariable; if L; push "d"; getVariable; if L)",
     "for (;;)\n{\ntrace(1);\nif (c)\n{\ncontinue;\n}\nif (d)\n{\ncontinue;\n}\nbreak;\n}", {}},
    // A loop entered in its middle has no form in source: the back edge is dropped
    // with a warning and the rest prints.
    {R"(push "a"; getVariable; if M; L: push 1; trace; M: push 2; trace; push "c"; getVariable; if L)",
     "if (!a)\n{\ntrace(1);\n}\ntrace(2);", {"Loop statement wasn't properly decoded"}},
    // A for-in whose body is empty.
    {R"(push "o"; getVariable; enumerate2; L: storeRegister 0; push null; equals2; if E; jump L; E:)",
     "for (__reg0 in o)\n{\n}", {}},
};

} // namespace

TEST(LoopsGolden, EveryLoopPrintsItsLayout)
{
    for (const Row& row : kLoops)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}

TEST(LoopsGolden, EveryBlockStatementPrintsItsLayout)
{
    for (const Row& row : kBlocks)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}

TEST(LoopsGolden, MalformedBlocksAndBackEdgesPrintWithTheirWarnings)
{
    for (const Row& row : kMalformed)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}

// Loops nested deeply inside each other print in full, each at its own level.
// Loops laid out with the test last and entered by a jump to it (jump MID; TOP: body;
// MID: entry; if (test) goto TOP) run the entry first: a bare test gives a while loop,
// an entry with statements a loop that leaves after them; nested ones and ones that
// hold blocks alike.
TEST(LoopsGolden, LoopsEnteredInTheMiddleRunTheirEntryFirst)
{
    const Row rows[] = {
        {R"(push "i", 0; setVariable; jump MID; TOP: push "i"; getVariable; trace; push "i", "i"; getVariable; increment;
            setVariable; MID: push "i"; getVariable; push 3; less2; if TOP; push "end"; trace)",
         "i = 0;\nwhile (i < 3)\n{\ntrace(i);\n++i;\n}\ntrace(\"end\");"},
        {R"(push "i", 0; setVariable; jump MID; TOP: push "i"; getVariable; trace
            MID: push "i", "i"; getVariable; increment; setVariable; push "i"; getVariable; push 3; less2; if TOP
            push "end"; trace)",
         "i = 0;\nfor (;;)\n{\n++i;\nif (i >= 3)\n{\nbreak;\n}\ntrace(i);\n}\ntrace(\"end\");"},
        // Entered in the middle of a loop entered so.
        {R"(jump M1; T1: push "j", 0; setVariable; jump M2; T2: push "j"; getVariable; trace; push "j", "j"; getVariable;
            increment; setVariable; M2: push "j"; getVariable; push 2; less2; if T2
            M1: push "i"; getVariable; push 2; less2; if T1)",
         "while (i < 2)\n{\nj = 0;\nwhile (j < 2)\n{\ntrace(j);\n++j;\n}\n}"},
        // In a function: the test reads a register.
        {R"(defineFunction2 f() regs=2 { push 0; storeRegister 1; pop; jump M; T: push r:1; trace; push r:1; increment;
            storeRegister 1; pop; M: push r:1, 3; less2; if T; push "done"; trace })",
         "function f()\n{\nvar __reg1 = 0;\nwhile (__reg1 < 3)\n{\ntrace(__reg1);\n++__reg1;\n}\ntrace(\"done\");\n}"},
        // An unconditional jump back: the loop leaves only by its own break.
        {R"(push "i", 0; setVariable; jump MID; TOP: push "i"; getVariable; trace; push "i"; getVariable; push 2; greater;
            not; if MID; jump OUT; MID: push "i", "i"; getVariable; increment; setVariable; jump TOP; OUT: push "end"; trace)",
         "i = 0;\ndo\n{\n++i;\ntrace(i);\n}\nwhile (i <= 2);\ntrace(\"end\");"},
        // A body that always leaves never loops: it runs once after its entry.
        {R"(push "a"; trace; jump MID; TOP: push "b"; trace; jump OUT; MID: push "c"; trace; jump TOP; OUT: push "d"; trace)",
         "trace(\"a\");\ntrace(\"c\");\ntrace(\"b\");\ntrace(\"d\");"},
        // Blocks stay whole in the body or the entry; one that ends the body, even with
        // a return, runs on into the entry.
        {R"(push "i", 0; setVariable; jump MID; TOP: defineFunction2 f() regs=1 { push "f"; trace }
            push "i", "i"; getVariable; increment; setVariable; push "o"; getVariable; with { push "i"; getVariable; trace }
            defineFunction2 g() regs=1 { push 1; return }
            MID: push "i"; getVariable; push 2; less2; if TOP; push "end"; trace)",
         "i = 0;\nwhile (i < 2)\n{\nfunction f()\n{\ntrace(\"f\");\n}\n++i;\nwith (o)\n{\ntrace(i);\n}\n"
         "function g()\n{\nreturn 1;\n}\n}\ntrace(\"end\");"},
        {R"(push "i", 0; setVariable; jump MID; TOP: push "i"; getVariable; trace
            MID: try "e" { push "i", "i"; getVariable; increment; setVariable } catch { push "e"; getVariable; trace }
            push "i"; getVariable; push 3; less2; if TOP; push "end"; trace)",
         "i = 0;\nfor (;;)\n{\ntry\n{\n++i;\n}\ncatch (e)\n{\ntrace(e);\n}\nif (i >= 3)\n{\nbreak;\n}\n"
         "trace(i);\n}\ntrace(\"end\");"},
    };
    for (const Row& row : rows)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}

TEST(LoopsGolden, DeeplyNestedLoopsPrintInFull)
{
    constexpr int kDepth = 40;
    std::string pcode;
    std::string layout;
    for (int i = 0; i < kDepth; ++i) {
        const std::string n = std::to_string(i);
        pcode += "L" + n + ": push \"v" + n + "\"; getVariable; not; if E" + n + "\n";
        layout += "while (v" + n + ")\n{\n";
    }
    pcode += "push 0; trace\n";
    layout += "trace(0);\n";
    for (int i = kDepth; i-- > 0;) {
        const std::string n = std::to_string(i);
        pcode += "jump L" + n + "; E" + n + ":\n";
        layout += i > 0 ? "}\n" : "}";
    }
    ExpectLayout(pcode, layout);
}

// A function's body is a script of its own: a branch in the body of a function that a
// loop holds never leaves the function for the loop. One that would goes to the
// function's end, and so does one into bytes that end the function, as in a loop read
// from the bytes past a record cut by the tag's end.
TEST(LoopsGolden, ABranchInAFunctionALoopHoldsStaysTheFunctions)
{
    const std::string unknown = "Unknown command was found and will be skipped.";
    const Row rows[] = {
        {R"(push "i", 0; setVariable; L: push "i"; getVariable; push 2; less2; not; if E
            defineFunction2 f() regs=1 -> FE; push "i"; getVariable; if E; push "in f"; trace
            FE: push 0, "f"; callFunction; pop; push "i", "i"; getVariable; increment; setVariable; jump L
            E: push "end"; trace)",
         "i = 0;\nwhile (i < 2)\n{\nfunction f()\n{\nif (i)\n{\nreturn;\n}\ntrace(\"in f\");\n}\nf();\n++i;\n}\n"
         "trace(\"end\");"},
        {R"(push "i", 0; setVariable; jump L; bytes 96 40 00
            L: push "i"; getVariable; push 2; less2; not; if E
            defineFunction2 f() regs=1 { push "i"; getVariable; if +3; action 0xC0 96 04 00 00 "ok" 00 26 00
            push "in f"; trace }
            push 0, "f"; callFunction; pop; push "i", "i"; getVariable; increment; setVariable; jump L
            E: push "end"; trace)",
         "i = 0;\nwhile (i < 2)\n{\nfunction f()\n{\nif (i)\n{\ntrace(\"ok\");\n}\nelse\n{\ntrace(\"in f\");\n}\n}\n"
         "f();\n++i;\n}\ntrace(\"end\");",
         {unknown}},
    };
    std::vector<std::string> texts;
    for (const Row& row : rows) {
        ExpectLayout(row.pcode, row.layout, row.warnings);
        texts.push_back(Decompile(row.pcode).text);
    }
    as_test::ExpectAcornReads(texts);
}

// The structures that used to give up a whole script where the rest could print: a
// loop after an enumeration that is no for-in, counts of arguments, array elements
// and interfaces computed when the script runs (as junk branches that join with
// different counts leave them). Each prints with what it could not say warned.
TEST(LoopsGolden, StructuresThatGaveUpTheWholeScriptPrintTheRest)
{
    const std::string computed =
        "A call or literal takes a count of values computed when it runs: the text takes none of them.";
    const Row rows[] = {
        {R"(push 1; trace; push "o"; getVariable; enumerate2; L: push "c"; getVariable; not; if E; push 3; trace;
            jump L; E: pop; push 2; trace)",
         "trace(1);\nvar __local0 = [];\nfor (var __local1 in o)\n{\n__local0.push(__local1);\n}\n"
         "__local0.push(undefined);\nwhile (c)\n{\ntrace(3);\n}\ntrace(2);",
         {"Incorrect for-in loop"}},
        {R"(push 1; trace; push "x", "c"; getVariable; if M; push 1; jump N; M: push 2; N: push "f"; callFunction;
            trace; push 2; trace)",
         "trace(1);\ntrace(f());\ntrace(2);",
         {computed}},
        {R"(push 1; trace; push "n"; getVariable; initArray; trace; push "n"; getVariable; initObject; trace; push 2;
            trace)",
         "trace(1);\ntrace([]);\ntrace({});\ntrace(2);",
         {computed, computed}},
    };
    for (const Row& row : rows)
        ExpectLayout(row.pcode, row.layout, row.warnings);
}
