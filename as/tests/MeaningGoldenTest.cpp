// Compiled forms whose plain text would mean something else than the bytecode does,
// in p-code with the text that keeps their meaning and the warnings that go with it:
// operators of version 4, paths, values left on the stack or read from an empty one,
// class actions, try blocks, literal counts, enumerations, scene offsets, tellTarget,
// registers on the timeline and declarations under names no identifier can write.
// (Key codes without names are in the distiller's key table.)
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::Statements;

namespace {

struct Row {
    int version;
    std::string pcode;
    std::vector<std::string> statements;
    std::vector<std::string> warnings = {};
};

void ExpectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const as_test::Decompiled result = Decompile(row.pcode, row.version);
        EXPECT_TRUE(result.ok) << row.pcode;
        EXPECT_EQ(Statements(result.text), row.statements) << "version " << row.version << ": " << row.pcode << "\n"
                                                            << result.text;
        EXPECT_EQ(result.warnings, row.warnings) << "version " << row.version << ": " << row.pcode;
    }
}

// x = a and b: the variables a, b (and c, d) pushed after the name x.
std::string Vars(const char* names)
{
    std::string pcode = R"(push "x")";
    for (const char* c = names; *c != 0; ++c)
        pcode += std::string(R"(; push ")") + *c + R"("; getVariable)";
    return pcode;
}

std::string Set(const std::string& operations)
{
    return operations + "; setVariable";
}

} // namespace

// The version-4 And and Or give the truth of both operands, both always evaluated:
// "and" and "or" in a movie of that version, a truth value in later ones.
TEST(MeaningGolden, VersionFourAndOr)
{
    ExpectRows({
        {4, Set(Vars("ab") + "; and"), {"x = a and b"}},
        {4, Set(Vars("ab") + "; or"), {"x = a or b"}},
        {4, Set(Vars("abc") + "; and; or"), {"x = a or b and c"}},
        {8, Set(Vars("ab") + "; and"), {"x = Boolean(a) && Boolean(b)"}},
        {8, Set(Vars("ab") + "; or"), {"x = Boolean(a) || Boolean(b)"}},
        {8, Set(R"(push "x", null, undefined; and)"), {"x = Boolean(null) && Boolean(undefined)"}},
        // Operands that are truth values already stay as they are; a relation may be
        // undefined, so it is made one.
        {8, Set(Vars("acd") + "; equals2; not; and"), {"x = Boolean(a) && c != d"}},
        {8, Set(Vars("ab") + "; less2; push \"c\"; getVariable; and"), {"x = Boolean(a < b) && Boolean(c)"}},
        {8, Set(Vars("a") + "; not; push \"b\"; getVariable; push \"c\"; getVariable; instanceOf; or"),
         {"x = !a || b instanceof c"}},
        // A right operand with an effect runs even when the left one is false.
        {8, Set(Vars("a") + R"(; push 0, "f"; callFunction; and)"), {"x = Boolean(Boolean(a) & Boolean(f()))"}},
        {8, Set(Vars("a") + R"(; push "y", 1; storeRegister 0; setVariable; push r:0; or)"),
         {"x = Boolean(Boolean(a) | Boolean(y = 1))"}},
        {8, Set(Vars("a") + R"(; push 0, "f"; callFunction; push 1; add2; and; push "b"; getVariable; multiply)"),
         {"x = Boolean(Boolean(a) & Boolean(f() + 1)) * b"}},
    });
}

// The string comparisons and the string addition have their words in every version;
// the number comparisons and the number addition of version 4 keep their operators in
// that version and compare or add the numbers in later ones.
TEST(MeaningGolden, StringAndNumberOperatorsOfVersionFour)
{
    ExpectRows({
        {4, Set(Vars("ab") + "; stringEquals"), {"x = a eq b"}},
        {4, Set(Vars("ab") + "; stringEquals; not"), {"x = a ne b"}},
        {4, Set(Vars("ab") + "; stringLess"), {"x = a lt b"}},
        {4, Set(Vars("ab") + "; stringLess; not"), {"x = a ge b"}},
        {4, Set(Vars("ab") + "; stringAdd"), {"x = a add b"}},
        {4, Set(R"(push "x", "ab", "cd"; stringAdd)"), {"x = \"ab\" add \"cd\""}},
        {4, Set(Vars("ab") + "; equals"), {"x = a == b"}},
        {4, Set(Vars("ab") + "; equals; not"), {"x = a != b"}},
        {4, Set(Vars("ab") + "; less"), {"x = a < b"}},
        {4, Set(Vars("ab") + "; add"), {"x = a + b"}},
        {8, Set(Vars("ab") + "; stringEquals"), {"x = a eq b"}},
        {8, Set(Vars("ab") + "; stringGreater"), {"x = a gt b"}},
        {8, Set(Vars("ab") + "; stringGreater; not"), {"x = a le b"}},
        {8, Set(Vars("ab") + "; stringAdd"), {"x = a add b"}},
        {8, Set(Vars("abc") + "; stringAdd; stringAdd"), {"x = a add (b add c)"}},
        // Two literals, one of them a string: + joins them the same way.
        {8, Set(R"(push "x", "ab", "cd"; stringAdd)"), {"x = \"ab\" + \"cd\""}},
        {8, Set(R"(push "x", "ab", 1; stringAdd)"), {"x = \"ab\" + 1"}},
        {8, Set(R"(push "x", 1, 2; stringAdd)"), {"x = 1 add 2"}},
        // The version-4 equality converts its right operand first.
        {8, Set(Vars("ab") + "; equals"), {"x = Number(b) == Number(a)"}},
        {8, Set(Vars("ab") + "; equals; not"), {"x = Number(b) != Number(a)"}},
        {8, Set(Vars("a") + R"(; push "16"; equals)"), {"x = Number(a) == Number(\"16\")"}},
        {8, Set(Vars("a") + "; push 16; equals"), {"x = Number(a) == 16"}},
        // Numbers that are not numbers compare false, where < would give undefined.
        {8, Set(Vars("ab") + "; less"), {"x = Boolean(Number(a) < Number(b))"}},
        {8, Set(Vars("ab") + "; less; not"), {"x = Number(a) >= Number(b)"}},
        {8, Set(Vars("ab") + "; add"), {"x = Number(a) + Number(b)"}},
        {8, Set(Vars("abc") + "; add; add"), {"x = Number(a) + (Number(b) + Number(c))"}},
        {8, Set(Vars("ab") + "; add; push \"c\"; getVariable; add"), {"x = Number(a) + Number(b) + Number(c)"}},
        {8, Set(R"(push "x", 1, 2; add)"), {"x = 1 + 2"}},
        {5, Set(R"(push "x", "ab", "cd"; add)"), {"x = Number(\"ab\") + Number(\"cd\")"}},
    });
}

// A movie of version 4 has no NaN and no Infinity: the names read variables there,
// so the values print as a literal too large for a number and a difference of two.
TEST(MeaningGolden, NumbersVersionFourHasNoNameFor)
{
    ExpectRows({
        {4, R"(push "x", NaN; setVariable)", {"x = 1e999 - 1e999"}},
        {4, R"(push "x", Infinity; setVariable; push "y", -Infinity; setVariable)", {"x = 1e999", "y = -1e999"}},
        {4, R"(push "x", 2, NaN; multiply; setVariable)", {"x = 2 * (1e999 - 1e999)"}},
        {4, R"(push 3, NaN; subtract; trace)", {"trace(3 - (1e999 - 1e999))"}},
        {4, R"(push NaN, 3; subtract; trace)", {"trace(1e999 - 1e999 - 3)"}},
        {5, R"(push "x", NaN; setVariable; push "y", -Infinity; setVariable)", {"x = NaN", "y = -Infinity"}},
    });
}

// A dotted name read or written by name: the player resolves the whole path against
// each scope in turn, so only a path whose first name every scope resolves alike
// reads as a chain of members.
TEST(MeaningGolden, DottedPaths)
{
    ExpectRows({
        {8, R"(push "a.b.c"; getVariable; trace)", {"trace(eval(\"a.b.c\"))"}},
        {8, R"(push "a.b"; getVariable; push "c"; getMember; trace)", {"trace(eval(\"a.b\").c)"}},
        {8, R"(push "this.a.b"; getVariable; trace)", {"trace(this.a.b)"}},
        {8, R"(push "_root.a"; getVariable; trace)", {"trace(_root.a)"}},
        {8, R"(push "_global.a"; getVariable; trace)", {"trace(_global.a)"}},
        {8, R"(push "_level0.a"; getVariable; trace)", {"trace(_level0.a)"}},
        {8, R"(push "_levels.a"; getVariable; trace)", {"trace(eval(\"_levels.a\"))"}},
        {8, R"(push "a.b.c.d", 1; setVariable)", {"set(\"a.b.c.d\", 1)"}},
        {8, R"(push "_root.b", 1; setVariable)", {"_root.b = 1"}},
        {8, R"(push "a.b", "a.b"; getVariable; increment; setVariable)", {"set(\"a.b\", (eval(\"a.b\") + 1))"}},
        // Source deletes no path: the chain of members is the nearest form.
        {8, R"(push "o.a"; delete2; trace)", {"trace((delete o.a))"}},
    });
}

// A declaration under a name no identifier can write (a path, a name with its type as
// one compiler stores it) never costs the script: on the timeline the player sets the
// variable of that name, in a function the local is one no variable read reaches.
TEST(MeaningGolden, DeclarationsUnderNamesNoIdentifierWrites)
{
    const std::string onTimeline =
        "A variable is declared under a name no identifier can write: the text sets it by that name with set().";
    const std::string inFunction = "A local variable is declared under a name no identifier can write, which no "
                                   "variable read reaches: the text keeps its value only.";
    const std::string typed = R"(push "myformat:TextFormat", 0, "TextFormat"; newObject; defineLocal)";
    const std::string inside = R"(defineFunction2 f() regs=1 { push "myformat:TextFormat", 0, "TextFormat"; newObject;
                            defineLocal; push "myformat"; getVariable; trace; push "t:T"; defineLocal2 })";
    const std::string function = R"(defineFunction2 "/:f1"() regs=1 { push 1; trace }; push 0, "f1"; callFunction; pop)";
    ExpectRows({
        {8, typed, {"set(\"myformat:TextFormat\", new TextFormat())"}, {onTimeline}},
        {8, R"(push "/:ghi"; defineLocal2)", {"set(\"/:ghi\", undefined)"}, {onTimeline}},
        {8, R"(push "a", "b"; getVariable; push 1; add2; defineLocal)", {"var a = b + 1"}},
    });
    as_test::ExpectLayout(inside,
                          "function f()\n{\n/* var \"myformat:TextFormat\" = */ new TextFormat();\n"
                          "trace(myformat);\n/* var \"t:T\" */;\n}",
                          {inFunction, inFunction});
    as_test::ExpectLayout(function, "set(\"/:f1\", function ()\n{\ntrace(1);\n}\n);\nf1();",
                          {"A function is defined under a name no identifier can write: the text sets it by that "
                           "name with set()."});
    // The texts stay source that an ECMAScript reader takes.
    std::vector<std::string> texts;
    for (const std::string& pcode : {typed, inside, function})
        texts.push_back(Decompile(pcode, 8).text);
    as_test::ExpectAcornReads(texts);
}

// A value with an effect that nothing takes from the stack still ran: it stays a
// statement where it was made. A value read from an empty stack is one an earlier
// script left there; the text says so where it is read. Values a loop leaves on the
// stack, one set a round, go to the front of an array where the round makes them,
// and the code after reads the array as its stack; so do those a loop inside it kept
// in an array. A loop that takes values the code before it left cannot be followed,
// and the text says so.
TEST(MeaningGolden, ValuesLeftOnTheStackAndReadFromAnEmptyOne)
{
    const std::string underflow = "Stack underflow.";
    ExpectRows({
        {8, R"(push 0, "f"; callFunction)", {"f()"}},
        {8, R"(push 0, "f"; callFunction; push "a"; trace)", {"f()", "trace(\"a\")"}},
        {8, R"(push "a"; trace; push 0, "f"; callFunction; push 0, "g"; callFunction; push "b"; trace)",
         {"trace(\"a\")", "f()", "g()", "trace(\"b\")"}},
        {8, R"(push 0, "o"; getVariable; push "m"; callMethod; push 1; add2; push "b"; trace)",
         {"o.m() + 1", "trace(\"b\")"}},
        {8, R"(push "o"; getVariable; push "x"; delete)", {"delete o.x"}},
        {8, R"(push "x", 1; storeRegister 0; setVariable; push r:0)", {"x = 1"}},
        // What has no effect leaves nothing.
        {8, R"(push "a"; getVariable; push 1; trace)", {"trace(1)"}},
        {8, R"(trace)", {"trace(undefined /* a value this script did not push */)"}, {underflow}},
        {8, R"(push "x"; getVariable; subtract; setVariable)",
         {"set(undefined /* a value this script did not push */, undefined /* a value this script did not push */ "
          "- x)"},
         {underflow, underflow}},
    });
    as_test::ExpectLayout(R"(defineFunction2 g() regs=1 { push 0, "f"; callFunction; push 2; trace })",
                          "function g()\n{\nf();\ntrace(2);\n}");
    as_test::ExpectLayout(R"(push 0; storeRegister 1; pop; L: push r:1, 1; add2; storeRegister 1; push r:1, 3; less2
                             if L; push 3; initArray; trace)",
                          "var __reg1 = 0;\nvar __local0 = [];\ndo\n{\n__local0.unshift(__reg1 = __reg1 + 1);\n}\n"
                          "while (__reg1 < 3);\ntrace([__local0[0], __local0[1], __local0[2]]);",
                          {"A register of a frame or clip script is written as a variable, which on the timeline is "
                           "one the movie never had."});
    // A value made before the test that leaves the loop is there after the last round
    // too; values the code before the loop left lie below the rounds' values.
    as_test::ExpectLayout(R"(push "below"; L: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable
                             push "i"; getVariable; push 3; less2; not; if E; push "body"; trace; jump L
                             E: trace; trace; trace; trace)",
                          "var __local0 = [];\n__local0.push(\"below\");\nfor (;;)\n{\n__local0.unshift(i++);\n"
                          "if (i >= 3)\n{\nbreak;\n}\ntrace(\"body\");\n}\ntrace(__local0[0]);\n"
                          "trace(__local0[1]);\ntrace(__local0[2]);\ntrace(__local0[3]);");
    // A loop inside the loop keeps its values in an array, which the round leaves whole
    // from the value it reads next on, with the earlier rounds' values below.
    as_test::ExpectLayout(
        R"(push "j", 0; setVariable
                             O: push "i", 0; setVariable
                             I: push "i"; getVariable; push "i", "i"; getVariable; increment; setVariable
                             push "i"; getVariable; push 2; less2; if I; trace; push "v"
                             push "j", "j"; getVariable; increment; setVariable; push "j"; getVariable; push 2; less2
                             if O; trace; trace)",
        "j = 0;\nvar __local1 = [];\ndo\n{\ni = 0;\nvar __local0 = [];\ndo\n{\n__local0.unshift(i++);\n}\n"
        "while (i < 2);\n__local0 = __local0.concat(__local1);\n__local1 = __local0.slice(1);\n"
        "trace(__local0[0]);\n__local1.unshift(\"v\");\n++j;\n}\nwhile (j < 2);\ntrace(__local1[0]);\n"
        "trace(__local1[1]);");
    as_test::ExpectLayout(R"(push 1, 2, 3; L: trace; push "c"; getVariable; if L)", "do\n{\ntrace(3);\n}\nwhile (c);",
                          {"A loop takes values from the stack that the code before it left there, as many as the "
                           "rounds that run: the text cannot follow the stack through the loop."});
}

// An array or object literal whose count the player refuses (below 0, past the 32-bit
// range, more values than the stack holds) takes nothing and gives undefined.
TEST(MeaningGolden, LiteralCountsThePlayerRefuses)
{
    const std::string refused =
        "The player refuses the count of an array or object literal: it takes nothing from the stack and gives "
        "undefined.";
    ExpectRows({
        {8, R"(push "a", "b", "c", 4294967297.0; initArray; trace; trace; trace; trace)",
         {"trace(undefined)", "trace(\"c\")", "trace(\"b\")", "trace(\"a\")"}, {refused}},
        {8, R"(push "a", "b", 3; initArray; trace; trace; trace)",
         {"trace(undefined)", "trace(\"b\")", "trace(\"a\")"}, {refused}},
        {8, R"(push "a", -1; initArray; trace; trace)", {"trace(undefined)", "trace(\"a\")"}, {refused}},
        {8, R"(push 1, "a", 2; initObject; trace; trace)", {"trace(undefined)", "trace(\"a\")"}, {refused}},
        {8, R"(push "b", 2, 1; initArray; trace; trace)", {"trace([2])", "trace(\"b\")"}},
        {8, R"(push "a", 1, 1; initObject; trace)", {"trace({a: 1})"}},
        {8, R"(push "a", 2147483647.0; initArray; trace)", {"trace(undefined)"}, {refused}},
    });
}

// Extends makes the prototype an object of the parent's prototype without running the
// parent's constructor; implements has no statement in a plain script.
TEST(MeaningGolden, ClassActions)
{
    const std::string interfaces = "A plain script has no statement that gives a class its interfaces: the text names "
                                   "them in a comment, and instanceof does not see them there.";
    ExpectRows({
        {7, R"(push "Sub"; getVariable; push "Base"; getVariable; extends)",
         {"Sub.prototype = {__proto__: Base.prototype, constructor: Base, __constructor__: Base}",
          "ASSetPropFlags(Sub.prototype, [\"constructor\", \"__constructor__\"], 1)"}},
        {7, R"(push "_global"; getVariable; push "a"; getMember; push "Sub"; getMember;
               push "_global"; getVariable; push "Base"; getMember; extends)",
         {"_global.a.Sub.prototype = {__proto__: _global.Base.prototype, constructor: _global.Base, "
          "__constructor__: _global.Base}",
          "ASSetPropFlags(_global.a.Sub.prototype, [\"constructor\", \"__constructor__\"], 1)"}},
        // Classes given by calls run once, in the order the action took them: the
        // subclass inside the call that hides the names, the superclass in a local.
        {7, R"(push 0, "sub"; callFunction; push "Base"; getVariable; extends)",
         {"ASSetPropFlags(sub().prototype = {__proto__: Base.prototype, constructor: Base, __constructor__: Base}, "
          "[\"constructor\", \"__constructor__\"], 1)"}},
        {7, R"(push "_global"; getVariable; push "Sub"; defineFunction2 () regs=1 { }; storeRegister 0; setMember;
               push r:0, "Base"; getVariable; extends)",
         {"ASSetPropFlags((_global.Sub = function ()", "{", "}",
          ").prototype = {__proto__: Base.prototype, constructor: Base, __constructor__: Base}, [\"constructor\", "
          "\"__constructor__\"], 1)"}},
        {7, R"(push 0, "sub"; callFunction; push 0, "base"; callFunction; extends)",
         {"var __local0 = base()",
          "ASSetPropFlags(sub().prototype = {__proto__: __local0.prototype, constructor: __local0, __constructor__: "
          "__local0}, [\"constructor\", \"__constructor__\"], 1)"}},
        {7, R"(push "I2"; getVariable; push "I1"; getVariable; push 2, "C"; getVariable; implementsOp)",
         {"/* C implements I1, I2 */"}, {interfaces}},
        {7, R"(push "a*/b"; getVariable; push 1, "C"; getVariable; implementsOp)",
         {"/* C implements eval(\"a* /b\") */"}, {interfaces}},
        // What the comment names runs once before it, in the order it was pushed.
        {7, R"(push 0, "i"; callFunction; push 1, 0, "c"; callFunction; implementsOp)",
         {"var __local0 = i()", "var __local1 = c()", "/* __local1 implements __local0 */"}, {interfaces}},
        // A count computed when the script runs takes as many values as it says then:
        // the stack goes into an array, the interfaces come off its front, and the
        // code after reads what is left.
        {7, R"(push "below", "I2"; getVariable; push "I1"; getVariable; push "n"; getVariable; push "C"; getVariable;
               implementsOp; trace)",
         {"var __local0 = [I1, I2, \"below\"]", "var __local1 = __local0.splice(0, n)",
          "/* C implements __local1 */", "trace(__local0[0])"},
         {interfaces}},
        {7, R"(push 0, "f"; callFunction; push "I"; getVariable; push 0, "n"; callFunction; push 0, "c"; callFunction;
               implementsOp; pop; trace)",
         {"var __local0 = f()", "var __local1 = [I, __local0]", "var __local2 = __local1.splice(0, n())",
          "var __local3 = c()", "/* __local3 implements __local2 */", "trace(__local1[1])"},
         {interfaces}},
    });
}

// An exception that leaves a try block takes the stack back to what it held when the
// block began: the catch block is read without what the try block pushed. The finally
// block and the code after the statement are read on the way without an exception
// when the try block may end that way, else on the exception's way. A pushed value
// with an effect stays a statement where it was made.
TEST(MeaningGolden, TheStackAcrossTry)
{
    const std::string apart = "A try block and its catch block leave the stack different, which the player keeps "
                              "apart by the way taken: the text reads on as when no exception is thrown.";
    as_test::ExpectLayout(R"(push "outer"; try "e" { push "inner" } catch { trace } finally { trace }; trace)",
                          "try\n{\n}\ncatch (e)\n{\ntrace(\"outer\");\n}\nfinally\n{\ntrace(\"inner\");\n}\n"
                          "trace(\"outer\");",
                          {apart});
    as_test::ExpectLayout(R"(try "e" { push 0, "f"; callFunction } catch { push "caught"; trace })",
                          "try\n{\nf();\n}\ncatch (e)\n{\ntrace(\"caught\");\n}");
    // A block that leaves nothing changes nothing.
    as_test::ExpectLayout(R"(push "v"; try "e" { push "a"; trace } catch { push "e"; getVariable; trace })",
                          "try\n{\ntrace(\"a\");\n}\ncatch (e)\n{\ntrace(e);\n}");
    // A try block that always throws leaves nothing after it: its values are gone on
    // every way on, and the one with an effect ran before the throw.
    as_test::ExpectLayout(R"(push "kept"; try "e" { push 0, "f"; callFunction; push "gone", "x"; throw }
                             catch { push "e"; getVariable; trace }; trace)",
                          "try\n{\nf();\nthrow \"x\";\n}\ncatch (e)\n{\ntrace(e);\n}\ntrace(\"kept\");");
    as_test::ExpectLayout(R"(push "kept"; try "e" { push "gone"; push "c"; getVariable; if T; push "y"; throw
                             T: push "z"; throw } catch { }; trace)",
                          "try\n{\nif (!c)\n{\nthrow \"y\";\n}\nthrow \"z\";\n}\ncatch (e)\n{\n}\n"
                          "trace(\"kept\");");
    as_test::ExpectLayout(R"(push "kept"; try { push "gone"; push "x"; throw } finally { trace })",
                          "try\n{\nthrow \"x\";\n}\nfinally\n{\ntrace(\"kept\");\n}");
    // One that may end either way keeps them for after, and says what the text reads.
    as_test::ExpectLayout(R"(push "kept"; try "e" { push "left"; push "c"; getVariable; if T; push "x"; throw; T: }
                             catch { }; trace)",
                          "try\n{\nif (!c)\n{\nthrow \"x\";\n}\n}\ncatch (e)\n{\n}\ntrace(\"left\");",
                          {apart});
}

// The scene offset of a goto is added to a frame that is not a literal, as a number:
// the player adds it to the frame a label names too, which no text can.
TEST(MeaningGolden, SceneOffsetOfAComputedFrame)
{
    const std::string label = "A goto's scene offset is added to a frame computed when it runs: the text adds it to "
                              "a frame number, but a frame label given there reads as no number.";
    ExpectRows({
        {8, R"(push "n"; getVariable; gotoFrame2 play bias=10)", {"gotoAndPlay(Number(n) + 10)"}, {label}},
        {8, R"(push "n"; getVariable; push 1; add2; gotoFrame2 bias=4)", {"gotoAndStop(Number(n + 1) + 4)"}, {label}},
        {8, R"(push "n"; getVariable; push 2; multiply; gotoFrame2 bias=4)", {"gotoAndStop(n * 2 + 4)"}, {label}},
        {8, R"(push "n"; getVariable; gotoFrame2 play)", {"gotoAndPlay(n)"}},
        {8, R"(push 3; gotoFrame2 bias=4)", {"gotoAndStop(7)"}},
        // In version 4, + adds numbers.
        {4, R"(push "n"; getVariable; gotoFrame2 bias=2)", {"gotoAndStop(n + 2)"}, {label}},
    });
}

// A target set back to a _target read earlier is the target the read ran in, whatever
// was set between.
TEST(MeaningGolden, TargetSetBackToAReadOfTarget)
{
    // Read inside a, set back after the reset: the rest still runs in a.
    as_test::ExpectLayout(R"(setTarget "a"; push "x"; trace; push "_target"; getVariable; setTarget "";
                            setTarget2; push "z"; trace; setTarget "")",
                          "tellTarget(\"a\")\n{\ntrace(\"x\");\ntrace(\"z\");\n}");
    // The compiled form of nested blocks: read in a before b, back to a after b.
    as_test::ExpectLayout(R"(setTarget "a"; push "x"; trace; push "_target"; getVariable; setTarget "b";
                            push "y"; trace; setTarget ""; setTarget2; push "z"; trace; setTarget "")",
                          "tellTarget(\"a\")\n{\ntrace(\"x\");\ntellTarget(\"b\")\n{\ntrace(\"y\");\n}\n"
                          "trace(\"z\");\n}");
    // Read in a, whose block ended before: a opens again.
    as_test::ExpectLayout(R"(setTarget "a"; push "_target"; getVariable; push "x"; trace; setTarget "";
                            push "w"; trace; setTarget2; push "z"; trace; setTarget "")",
                          "tellTarget(\"a\")\n{\ntrace(\"x\");\n}\ntrace(\"w\");\ntellTarget(\"a\")\n{\n"
                          "trace(\"z\");\n}");
    // Read on the timeline itself: back there.
    as_test::ExpectLayout(R"(push "_target"; getVariable; setTarget "a"; push "x"; trace; setTarget "";
                            setTarget2; push "z"; trace)",
                          "tellTarget(\"a\")\n{\ntrace(\"x\");\n}\ntrace(\"z\");");
    // The property read of movies of versions 4 and 5 is a read of _target alike.
    for (const int version : {4, 5}) {
        const std::string index = version == 4 ? "11.0f" : "11";
        as_test::ExpectLayout("setTarget \"clip2\"; push \"\", " + index +
                                  R"(; getProperty; setTarget ""; setTarget2; push "_name"; getVariable; trace;
                                  setTarget "")",
                              "tellTarget(\"clip2\")\n{\ntrace(_name);\n}", {}, AS::Tuning(), version);
    }
}

// A value of _target read in a block and used after it, on the script's own timeline,
// names the block's target; used where another clip is the target, the text cannot
// name it and says so.
TEST(MeaningGolden, TargetReadInABlockAndUsedElsewhere)
{
    const std::string elsewhere = "A value of _target is used where another clip is the target than where it was "
                                  "read: the text reads _target where it is used, which names that clip.";
    as_test::ExpectLayout(R"(push "n: "; setTarget "clip2"; push "_target"; getVariable; setTarget ""; add2; trace)",
                          "tellTarget(\"clip2\")\n{\n}\ntrace(\"n: \" + clip2._target);");
    as_test::ExpectLayout(R"(setTarget "/a/b"; push "_target"; getVariable; setTarget ""; push "t"; stackSwap; setVariable)",
                          "tellTarget(\"/a/b\")\n{\n}\nt = eval(\"/a/b\")._target;");
    AS::Tuning calls;
    calls.decoding.useProperty = true;
    as_test::ExpectLayout(R"(setTarget "clip2"; push "", 11; getProperty; setTarget ""; trace)",
                          "tellTarget(\"clip2\")\n{\n}\ntrace(getProperty(\"clip2\", _target));", {}, calls, 5);
    // Used inside its own block, it stays.
    as_test::ExpectLayout(R"(setTarget "clip2"; push "_target"; getVariable; trace; setTarget "")",
                          "tellTarget(\"clip2\")\n{\ntrace(_target);\n}");
    as_test::ExpectLayout(R"(setTarget "a"; push "_target"; getVariable; setTarget ""; setTarget "b"; trace; setTarget "")",
                          "tellTarget(\"a\")\n{\n}\ntellTarget(\"b\")\n{\ntrace(_target);\n}", {elsewhere});
    as_test::ExpectLayout(R"(push "_target"; getVariable; setTarget "b"; trace; setTarget "")",
                          "tellTarget(\"b\")\n{\ntrace(_target);\n}", {elsewhere});
}

// An enumeration outside a for-in loop pushes its object's names above the end marker
// undefined (of Enumerate2 as of Enumerate), as many as the object has when the script
// runs: the stack goes into an array, names, the marker and the values below, which
// the code after reads one by one. A register on the timeline is a variable there.
TEST(MeaningGolden, EnumerationOutsideAForInAndRegistersOnTheTimeline)
{
    const std::string spill = "var __local0 = [];\nfor (var __local1 in o)\n{\n__local0.push(__local1);\n}\n";
    as_test::ExpectLayout(R"(push "o"; getVariable; enumerate2; trace; trace)",
                          spill + "__local0.push(undefined);\ntrace(__local0[0]);\ntrace(__local0[1]);");
    as_test::ExpectLayout(R"(push "o"; enumerate; push "k"; stackSwap; setVariable)",
                          spill + "__local0.push(undefined);\nk = __local0[0];");
    // The values below go in after the marker, top first; one with an effect ran before.
    as_test::ExpectLayout(R"(push 0, "f"; callFunction; push "b"; push "o"; getVariable; enumerate2; pop; pop; subtract;
                             trace)",
                          "var __local0 = f();\nvar __local1 = [];\nfor (var __local2 in o)\n{\n"
                          "__local1.push(__local2);\n}\n__local1.push(undefined, \"b\", __local0);\n"
                          "trace(__local1[3] - __local1[2]);");
    // A second enumeration takes what the first left.
    as_test::ExpectLayout(R"(push "o"; getVariable; enumerate2; push "p"; getVariable; enumerate2; trace)",
                          spill + "__local0.push(undefined);\nvar __local2 = [];\nfor (var __local3 in p)\n{\n"
                                  "__local2.push(__local3);\n}\n__local2.push(undefined);\n"
                                  "__local2 = __local2.concat(__local0.slice(0));\ntrace(__local2[0]);");
    ExpectRows({
        {8, R"(push 1; storeRegister 1; pop; push "y", r:1; setVariable)", {"var __reg1 = 1", "y = __reg1"},
         {"A register of a frame or clip script is written as a variable, which on the timeline is one the movie "
          "never had."}},
    });
    as_test::ExpectLayout(R"(defineFunction2 f() regs=2 { push 1; storeRegister 1; pop; push r:1; trace })",
                          "function f()\n{\nvar __reg1 = 1;\ntrace(__reg1);\n}");
}
