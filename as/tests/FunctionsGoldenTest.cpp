// Function definitions and return: headers, registers bound to parameters and
// preloads, the old-style prologue and epilogue, jumps out of the body, return
// normalisation, nested and anonymous functions.
#include "as/statements/ASConditional.h"
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::ExpectLayout;

namespace {

const std::string kBeyondCount =
    "A function uses registers past the count it declares; they are those of the code around it.";
const std::string kRenamed = "A parameter kept in a register is written under the register's name: its own is "
                             "taken or cannot stand in source.";

struct Row {
    const char* pcode;
    const char* layout;
    std::vector<std::string> warnings{};
    int binding = 1;
};

const Row kRows[] = {
    // Registers named after the parameters they hold.
    {R"(defineFunction2 f(r1:a, r2:b) regs=3 { push r:1, r:2; add2; return })",
     "function f(a, b)\n{\nreturn a + b;\n}"},
    // An anonymous function is a value; the statement around it goes on on a new line.
    {R"(push "g"; defineFunction2 (r1:x) regs=2 { push r:1; trace }; setVariable)",
     "g = function (x)\n{\ntrace(x);\n}\n;"},
    {R"(push "o"; getVariable; push "m"; defineFunction2 () regs=1 { push 1; return }; setMember)",
     "o.m = function ()\n{\nreturn 1;\n}\n;"},
    {R"(defineFunction2 () regs=1 { }; push 1, "f"; callFunction; pop)", "f(function ()\n{\n}\n);"},
    // Preloads take registers 1, 2, ... in their order; the rest of the registers are
    // declared on their first store.
    {R"(defineFunction2 f() regs=4 preloadRoot preloadThis { push r:1, "x"; getMember; push r:2, "y"; getMember; add2;
        storeRegister 3; pop; push r:3; trace })",
     "function f()\n{\nvar __reg3 = this.x + _root.y;\ntrace(__reg3);\n}"},
    {R"(defineFunction2 f() regs=7 preloadGlobal preloadParent preloadRoot preloadSuper preloadArguments preloadThis {
        push r:1, r:2, r:3, r:4, r:5, r:6, 6; initArray; trace })",
     "function f()\n{\ntrace([_global, _parent, _root, super, arguments, this]);\n}"},
    // A parameter in a register replaces a preload there.
    {R"(defineFunction2 f(r1:a) regs=2 preloadThis { push r:1; trace })", "function f(a)\n{\ntrace(a);\n}"},
    // Registers past the count are those of the code around the function: preloads
    // and parameters there are dropped, and such registers are never declared.
    {R"(defineFunction2 f() regs=2 preloadThis preloadRoot { push r:1, r:2; add2; trace })",
     "function f()\n{\ntrace(this + __reg2);\n}", {kBeyondCount}},
    {R"(defineFunction2 f(r3:a) regs=2 { push 5; storeRegister 3; pop; push r:3; trace })",
     "function f(a)\n{\n__reg3 = 5;\ntrace(__reg3);\n}", {kBeyondCount}},
    // A name that two parameters hold is the later one's in source; a register
    // parameter that would lose its value, or whose name cannot stand, is named
    // after its register.
    {R"(defineFunction2 f(r1:a, r2:a) regs=3 { push r:1, r:2; add2; return })",
     "function f(__reg1 /* \"a\" */, a)\n{\nreturn __reg1 + a;\n}", {kRenamed}},
    {R"(defineFunction2 f(r1:a, a) regs=2 { push r:1, "a"; getVariable; add2; return })",
     "function f(__reg1 /* \"a\" */, a)\n{\nreturn __reg1 + a;\n}", {kRenamed}},
    {R"(defineFunction2 f(r1:"my arg", r2:"this") regs=3 { push r:1, r:2; add2; return })",
     "function f(__reg1 /* \"my arg\" */, __reg2 /* \"this\" */)\n{\nreturn __reg1 + __reg2;\n}", {kRenamed}},
    // A store into the register of a preloaded this makes it an ordinary register.
    {R"(defineFunction2 f() regs=2 preloadThis { push r:1; trace; push 5; storeRegister 1; pop; push r:1; trace })",
     "function f()\n{\ntrace(this);\nvar __reg1 = 5;\ntrace(__reg1);\n}"},
    // Old-style functions read their parameters by name.
    {R"(defineFunction f(a, b) { push "a"; getVariable; push "b"; getVariable; add2; return })",
     "function f(a, b)\n{\nreturn a + b;\n}"},
    // The pushes that save registers and the pairs that restore them go together.
    {R"(defineFunction f(a) { push r:1, r:2; push "a"; getVariable; storeRegister 1; pop; push r:1; trace;
        storeRegister 2; pop; storeRegister 1; pop })",
     "function f(a)\n{\nvar __reg1 = a;\ntrace(__reg1);\n}"},
    {R"(defineFunction f(a) { push r:1, r:2; push "a"; getVariable; storeRegister 1; pop; push r:1; trace;
        storeRegister 2; pop; storeRegister 1; pop })",
     "function f(a)\n{\ntrace(a);\n}", {}, 2},
    {R"(defineFunction f() { push r:1, "x"; getVariable; storeRegister 1; pop; push r:1; trace; storeRegister 1; pop })",
     "function f()\n{\nvar __reg1 = x;\ntrace(__reg1);\n}"},
    // A body that only starts by reading a register keeps that read.
    {R"(defineFunction f() { push r:1; trace })", "function f()\n{\ntrace(undefined);\n}"},
    // Jumps out of the body are returns; conditional returns with more statements
    // after them become an if on the opposite condition.
    {R"(defineFunction f() { push "a"; getVariable; push "b"; getVariable; less2; if END; push 0, "x"; callFunction;
        pop; END: })",
     "function f()\n{\nif (a >= b)\n{\nx();\n}\n}"},
    {R"(defineFunction f() { push "c"; getVariable; if END; push 0, "x"; callFunction; pop; END: })",
     "function f()\n{\nif (c)\n{\nreturn;\n}\nx();\n}"},
    {R"(defineFunction f() { push "c"; getVariable; not; if E; push 1; trace; jump END; E: push 2; trace; END: })",
     "function f()\n{\nif (c)\n{\ntrace(1);\n}\nelse\n{\ntrace(2);\n}\n}"},
    {R"(defineFunction f() { push 1; trace; jump END; push 2; trace; END: })", "function f()\n{\ntrace(1);\n}"},
    // Leaving through the end returns nothing, whatever stands on the stack.
    {R"(defineFunction f() { push 1; push "c"; getVariable; if END; pop; END: })",
     "function f()\n{\nif (c)\n{\nreturn;\n}\n1;\n}"},
    // A return of an explicit undefined, and one with nothing on the stack.
    {R"(defineFunction f() { push undefined; return })", "function f()\n{\nreturn undefined;\n}"},
    {R"(defineFunction f() { return })", "function f()\n{\nreturn;\n}"},
    // Register 0 used in the body is declared first; in a nested function it does
    // not count.
    {R"(defineFunction2 f(r1:d) regs=2 { push r:1; storeRegister 0; push 1; strictEquals; push r:0; add2; return })",
     "function f(d)\n{\nvar __reg0;\nreturn ((__reg0 = d) === 1) + __reg0;\n}"},
    {R"(defineFunction f() { defineFunction g() { push 5; storeRegister 0; pop; push 1; trace; push r:0; trace };
        push 1; return })",
     "function f()\n{\nfunction g()\n{\nvar __reg0;\n__reg0 = 5;\ntrace(1);\ntrace(__reg0);\n}\nreturn 1;\n}"},
    // Register 0 read before any store holds nothing yet.
    {R"(defineFunction f() { push r:0; trace })", "function f()\n{\ntrace(undefined);\n}"},
    // Stores into register 0 read back at once fold away.
    {R"(defineFunction f() { push 1; storeRegister 0; pop; push "y", r:0, 1; add2; storeRegister 0; setVariable;
        push r:0; return })",
     "function f()\n{\nreturn y = 1 + 1;\n}"},
    {R"(defineFunction f() { })", "function f()\n{\n}\n;"},
    // A store read twice keeps its assignment, in the function's own register 0.
    {R"(defineFunction2 f() regs=1 { push 0, "Object"; newObject; storeRegister 0; pop; push r:0, "a", 1; setMember;
        push r:0; return }; push r:0; trace)",
     "function f()\n{\nvar __reg0;\n(__reg0 = new Object()).a = 1;\nreturn __reg0;\n}\ntrace(undefined);"},
};

} // namespace

TEST(FunctionsGolden, EveryRowPrintsItsLayout)
{
    for (const Row& row : kRows) {
        AS::Tuning tuning;
        tuning.decoding.argToRegBinding = row.binding;
        ExpectLayout(row.pcode, row.layout, row.warnings, tuning);
    }
}

TEST(FunctionsGolden, NamedFunctionsAreDeclarationsFollowedByAnEmptyLine)
{
    const auto named = Decompile(R"(defineFunction2 f(r1:a, r2:b) regs=3 { push r:1, r:2; add2; return }; push 1; trace)");
    EXPECT_EQ(named.text, "function f(a, b)\n{\n    return a + b;\n}\n\ntrace(1);\n");
    const auto anonymous = Decompile(R"(push "g"; defineFunction2 (r1:x) regs=2 { push r:1; trace }; setVariable)");
    EXPECT_EQ(anonymous.text, "g = function (x)\n{\n    trace(x);\n}\n;\n");
    AS::Tuning sameLine;
    sameLine.look.bracesOnNextLine = false;
    const auto braces = Decompile(R"(push "g"; defineFunction (x) { push "x"; getVariable; trace }; setVariable)", 8,
                                  sameLine);
    EXPECT_EQ(braces.text, "g = function (x){\n    trace(x);\n}\n;\n");
}

TEST(FunctionsGolden, ReturnsAreNormalisedOnlyWhenAskedAndWhenMoreFollows)
{
    const char* pcode = R"(defineFunction f() { push "a"; getVariable; push "b"; getVariable; less2; if END;
        push 0, "x"; callFunction; pop; END: })";
    AS::Tuning off;
    off.decoding.normalizeIfInFunctions = false;
    ExpectLayout(pcode, "function f()\n{\nif (a < b)\n{\nreturn;\n}\nx();\n}", {}, off);
    // A body of a single conditional return stays as it is.
    ExpectLayout(R"(defineFunction f() { push "a"; getVariable; push "b"; getVariable; less2; if END; END: })",
                 "function f()\n{\nif (a < b)\n{\nreturn;\n}\n}");
    // Every conditional return takes the statements after it, from the last up.
    ExpectLayout(R"(defineFunction f() { push "a"; getVariable; push "b"; getVariable; less2; if END; push 1; trace;
        push "c"; getVariable; push "d"; getVariable; equals2; if END; push 2; trace; END: })",
                 "function f()\n{\nif (a >= b)\n{\ntrace(1);\nif (c != d)\n{\ntrace(2);\n}\n}\n}");
}

TEST(FunctionsGolden, LongRunsOfGuardsPrintInFull)
{
    // Guards: a return in a function, or a continue in a loop, under a condition and
    // followed by a statement. Up to the cap each turns into an if on the opposite
    // condition around the statements after it, inside the one before; a longer run
    // stays as written, flat, and prints every guard however long it is. The text
    // reads as ECMAScript to acorn.
    struct Shape {
        const char* head;
        const char* guard; // # stands for the guard's number
        const char* tail;
        const char* layoutHead;
        const char* name;
        const char* jump;
    };
    const Shape shapes[] = {
        {"defineFunction2 f(r1:x) regs=2 {", "push r:1, #; strictEquals; if R; push #; trace", "R: }",
         "function f(x)\n{", "x", "return"},
        {R"(constantPool "c"; L: push c:0; getVariable; not; if E)",
         "push c:0; getVariable; push #; strictEquals; if L; push #; trace", "jump L; E:", "while (c)\n{", "c",
         "continue"},
    };
    std::vector<std::string> texts;
    for (const Shape& shape : shapes) {
        for (const std::size_t n : {AS::kMaxTurnedGuards, AS::kMaxTurnedGuards + 1, std::size_t{300}, std::size_t{1000}}) {
            std::string pcode = shape.head;
            std::string layout = shape.layoutHead;
            const std::string name = shape.name;
            for (std::size_t i = 0; i < n; ++i) {
                const std::string k = std::to_string(i);
                std::string guard = shape.guard;
                for (std::size_t at = guard.find('#'); at != std::string::npos; at = guard.find('#'))
                    guard.replace(at, 1, k);
                pcode += "\n" + guard;
                if (n <= AS::kMaxTurnedGuards)
                    layout += "\nif (" + name + " !== " + k + ")\n{\ntrace(" + k + ");";
                else
                    layout += "\nif (" + name + " === " + k + ")\n{\n" + shape.jump + ";\n}\ntrace(" + k + ");";
            }
            if (n <= AS::kMaxTurnedGuards)
                for (std::size_t i = 0; i < n; ++i)
                    layout += "\n}";
            pcode += std::string("\n") + shape.tail;
            layout += "\n}";
            ExpectLayout(pcode, layout);
            texts.push_back(Decompile(pcode).text);
        }
    }
    as_test::ExpectAcornReads(texts);
}

TEST(FunctionsGolden, ABodyRunningPastTheScriptEndsWithIt)
{
    const auto past = Decompile(R"(push 1; trace; defineFunction f() size=200; push 2; trace)");
    EXPECT_TRUE(past.ok);
    EXPECT_EQ(as_test::Layout(past.text), "trace(1);\nfunction f()\n{\ntrace(2);\n}");
    EXPECT_EQ(past.warnings,
              std::vector<std::string>{"A branch target lies outside its script; the end of the script is used instead."});
}

// Parameters and locals under names no identifier can write (empty, keywords,
// operator characters, this, a path, one name twice) get names the text makes, with
// their own in a comment; the reads and writes by name that reach them take the new
// name, those that do not (a path, this, an empty name) stay as they were. The texts
// parse as ECMAScript.
TEST(FunctionsGolden, ParametersAndLocalsUnderNamesNoIdentifierWrites)
{
    const std::string parameters = "A parameter is named with a text no identifier can write: the text names it __p "
                                   "and its place, with its own name in a comment.";
    const std::string local = "A local variable is declared under a name no identifier can write: the text names it "
                              "__local and a number, with its own name in a comment.";
    const Row rows[] = {
        {R"(defineFunction f("", ">&", "function", "this", "http://a*/", split, "1$") {
            push ">&"; getVariable; trace; push "function", 3; setVariable; push "function"; getVariable; trace
            push "this"; getVariable; trace; push "http://a*/"; getVariable; trace; push ""; getVariable; trace
            push "split"; getVariable; push "1$"; getVariable; add2; trace })",
         "function f(__p0 /* \"\" */, __p1 /* \">&\" */, __p2 /* \"function\" */, __p3 /* \"this\" */, "
         "__p4 /* \"http://a* /\" */, split, __p6 /* \"1$\" */)\n{\ntrace(__p1);\n__p2 = 3;\ntrace(__p2);\ntrace(this);\n"
         "trace(eval(\"http://a*/\"));\ntrace(eval(\"\"));\ntrace(split + __p6);\n}",
         {parameters}},
        // Of two parameters of one name, reads reach the later; a name the text makes
        // is not one a parameter has already.
        {R"(defineFunction f("+&", "__p0", "+&") { push "+&", "+&"; getVariable; increment; setVariable;
            push "+&"; getVariable; return })",
         "function f(__p0_ /* \"+&\" */, __p0, __p2 /* \"+&\" */)\n{\n++__p2;\nreturn __p2;\n}",
         {parameters}},
        // A parameter of the newer action outside the registers is read by name; one in
        // a register by its register.
        {R"(defineFunction2 g(r1:"+&", "case", r2:x) regs=3 { push r:1; trace; push "case"; getVariable; trace
            push "+&"; getVariable; trace })",
         "function g(__reg1 /* \"+&\" */, __p1 /* \"case\" */, x)\n{\ntrace(__reg1);\ntrace(__p1);\n"
         "trace(eval(\"+&\"));\n}",
         {kRenamed, parameters}},
        // Compilers leave parameters in registers without names: nothing to say.
        {R"(defineFunction2 f(r1:"", r2:"") regs=3 { push r:1, r:2; add2; return })",
         "function f(__reg1, __reg2)\n{\nreturn __reg1 + __reg2;\n}",
         {kRenamed}},
        // A local: reads after the declaration reach it, also from a function inside.
        {R"(defineFunction h() { push "-"; getVariable; trace; push "-", 5; defineLocal; push "-"; getVariable; trace
            defineFunction k() { push "-"; getVariable; trace }; push 0, "k"; callFunction; pop }
            push "-"; getVariable; trace)",
         "function h()\n{\ntrace(eval(\"-\"));\nvar __local0 /* \"-\" */ = 5;\ntrace(__local0);\n"
         "function k()\n{\ntrace(__local0);\n}\nk();\n}\ntrace(eval(\"-\"));",
         {local}},
        // Names judged by their characters: one that was no UTF-8 holds the replacement
        // character, one holds a no-break space; letters beyond ASCII stay.
        {R"(defineFunction f("\xFF", "\xC3\xA9t\xC3\xA9", "a\xC2\xA0z") { push "\xFF"; getVariable
            push "a\xC2\xA0z"; getVariable; add2; push "\xC3\xA9t\xC3\xA9"; getVariable; add2; trace })",
         "function f(__p0 /* \"\xEF\xBF\xBD\" */, \xC3\xA9t\xC3\xA9, __p2 /* \"a\xC2\xA0z\" */)\n{\n"
         "trace(__p0 + __p2 + \xC3\xA9t\xC3\xA9);\n}",
         {parameters}},
    };
    std::vector<std::string> texts;
    for (const Row& row : rows) {
        ExpectLayout(row.pcode, row.layout, row.warnings);
        texts.push_back(Decompile(row.pcode).text);
    }
    as_test::ExpectAcornReads(texts);
}
