// Evaluation and calls, and the expression and statement nodes built on them:
// operators, comparisons, literals, built-in functions and movie control.
#include "as/engine/ASContext.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASComparisons.h"
#include "as/expressions/ASConstant.h"
#include "as/expressions/ASExpressionConvertor.h"
#include "as/names/ASEval.h"
#include "as/names/ASVariables.h"
#include "as/statements/ASConditional.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::Statements;

namespace {

const char* const kComputedDrag =
    "A startDrag's constraint flag is computed when it runs: the text chooses between the calls with and without "
    "bounds, and takes the four bounds from the stack either way, where the player leaves them there when the flag "
    "is false.";

struct Row {
    const char* pcode;
    std::vector<std::string> statements;
};

// Runs as_test::ExpectStatements on each row in turn. Rows do not share state, so one failing row
// does not hide the ones after it, and an empty vector checks nothing.
void ExpectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        as_test::ExpectStatements(row.pcode, row.statements);
}

// x = a, b, c as the variables the operator rows combine.
std::string Vars(const char* names)
{
    // Builds pcode that pushes "x" and then reads each character of `names` as a one-letter
    // variable. For example, Vars("ab") gives `push "x"; push "a"; getVariable; push "b";
    // getVariable`. The "x" sits under the operands, so a trailing setVariable assigns the
    // combined value to x. Each character is one name, so "aB" gives the names a and B, and an
    // empty string gives only the "x" push.
    std::string pcode = R"(push "x")";
    for (const char* c = names; *c != 0; ++c)
        pcode += std::string(R"(; push ")") + *c + R"("; getVariable)";
    return pcode;
}

} // namespace

// Arithmetic, bitwise and string operators: texts, and parentheses by priority with
// a strict right side.
TEST(ExpressionsGolden, ArithmeticBitwiseAndStringOperators)
{
    // Every entry is a binary operator, so each one fits the same three row shapes in the loop
    // below.
    const struct {
        const char* action;
        const char* text;
    } kOperators[] = {
        {"add2", "+"},    {"subtract", "-"},   {"multiply", "*"},
        {"divide", "/"},  {"modulo", "%"},   {"bitAnd", "&"},    {"bitOr", "|"},      {"bitXor", "^"},
        {"bitLShift", "<<"}, {"bitRShift", ">>"}, {"bitURShift", ">>>"},
    };
    // The three shapes are one operator, a left chain and a right chain. In the left chain c is
    // pushed after the first operator has combined a and b. In the right chain Vars("abc") pushes
    // a, b and c first, so the first operator combines b with c and the second combines a with
    // that result. That is why only the right chain keeps parentheses.
    for (const auto& op : kOperators) {
        // A std::string copy, so the `"x = a " + text` concatenations below are string additions
        // rather than pointer arithmetic.
        const std::string text = op.text;
        // Left-grouped chains need no parentheses, right-grouped ones keep them.
        ExpectRows({{(Vars("ab") + "; " + op.action + "; setVariable").c_str(), {"x = a " + text + " b"}},
                    {(Vars("ab") + "; " + op.action + R"(; push "c"; getVariable; )" + op.action + "; setVariable")
                         .c_str(),
                     {"x = a " + text + " b " + text + " c"}},
                    {(Vars("abc") + "; " + op.action + "; " + op.action + "; setVariable").c_str(),
                     {"x = a " + text + " (b " + text + " c)"}}});
    }
    // Parentheses appear only where a child binds less tightly than its parent, or binds equally
    // but sits on the right. Compare a / b * c with a / (b * c). `|` binds more loosely than both
    // `&` and `^`. The pushDuplicate / if / pop sequence is the branch form of ||: a is kept if it
    // is truthy, otherwise it is popped and b takes its place. The resulting || then needs
    // parentheses under +.
    ExpectRows({
        {(Vars("ab") + "; add2; push \"c\"; getVariable; multiply; setVariable").c_str(), {"x = (a + b) * c"}},
        {(Vars("abc") + "; divide; multiply; setVariable").c_str(), {"x = a * (b / c)"}},
        {(Vars("ab") + "; divide; push \"c\"; getVariable; multiply; setVariable").c_str(), {"x = a / b * c"}},
        {(Vars("abc") + "; multiply; divide; setVariable").c_str(), {"x = a / (b * c)"}},
        {(Vars("abc") + "; bitAnd; bitOr; setVariable").c_str(), {"x = a | b & c"}},
        {(Vars("ab") + "; bitOr; push \"c\"; getVariable; bitAnd; setVariable").c_str(), {"x = (a | b) & c"}},
        {(Vars("abc") + "; bitXor; bitOr; setVariable").c_str(), {"x = a | b ^ c"}},
        {(Vars("abc") + "; bitLShift; add2; setVariable").c_str(), {"x = a + (b << c)"}},
        {(Vars("a") + "; pushDuplicate; if L; pop; push \"b\"; getVariable; L: push \"c\"; getVariable; add2; "
                       "setVariable")
             .c_str(),
         {"x = (a || b) + c"}},
        // Literals and calls are never parenthesised as operands; negative numbers are.
        {R"(push "x", 1, 0, "f"; callFunction; multiply; setVariable)", {"x = 1 * f()"}},
        {R"(push "x", 2, -1; subtract; setVariable)", {"x = 2 - -1"}},
    });
    // An operator short of an operand takes undefined after a warning.
    const auto short1 = Decompile(R"(push "x"; getVariable; subtract; pop)");
    // The script pushes only one operand for subtract, so the deeper, left-hand operand is the
    // missing one. It is printed as undefined with an explanatory comment, and the pop turns the
    // expression into a statement.
    EXPECT_EQ(Statements(short1.text), std::vector<std::string>{"undefined /* a value this script did not push */ - x"});
    // Exactly one underflow warning is expected for the single missing value.
    EXPECT_EQ(short1.warnings, std::vector<std::string>{"Stack underflow."});
}

// Comparisons with their opposites, logic and type operators.
TEST(ExpressionsGolden, ComparisonsLogicAndTypeOperators)
{
    // Each comparison is paired with the text it takes when a logical not is applied to it.
    const struct {
        const char* action;
        const char* text;
        const char* opposite;
    } kComparisons[] = {
        {"less2", "<", ">="},     {"equals2", "==", "!="},
        {"strictEquals", "===", "!=="}, {"greater", ">", "<="},
    };
    // One not flips a comparison to its opposite, and a second not restores the original text
    // rather than adding `!`.
    for (const auto& op : kComparisons) {
        const std::string base = Vars("ab") + "; " + op.action;
        ExpectRows({{(base + "; setVariable").c_str(), {std::string("x = a ") + op.text + " b"}},
                    {(base + "; not; setVariable").c_str(), {std::string("x = a ") + op.opposite + " b"}},
                    {(base + "; not; not; setVariable").c_str(), {std::string("x = a ") + op.text + " b"}}});
    }
    // A double not on a plain variable disappears entirely, while a single not on a sum needs
    // parentheses. In the && branch form the jump is taken when a is falsy, keeping a, and the
    // final not negates the whole &&. Comparison chains nest to the left without parentheses, and
    // `<` binds more tightly than `==`. For castOp the type is pushed before the value. The test
    // expects a _global-prefixed path to be written as is, while the other dotted path goes
    // through eval.
    ExpectRows({
        // Negation of what has no opposite.
        {(Vars("a") + "; not; setVariable").c_str(), {"x = !a"}},
        {(Vars("a") + "; not; not; setVariable").c_str(), {"x = a"}},
        {R"(push "x", 0, "f"; callFunction; not; setVariable)", {"x = !f()"}},
        {(Vars("ab") + "; add2; not; setVariable").c_str(), {"x = !(a + b)"}},
        {(Vars("a") + "; pushDuplicate; not; if L; pop; push \"b\"; getVariable; L: not; setVariable").c_str(),
         {"x = !(a && b)"}},
        // Comparisons of comparisons.
        {(Vars("ab") + "; less2; push \"c\"; getVariable; less2; setVariable").c_str(), {"x = a < b < c"}},
        {(Vars("abc") + "; less2; less2; setVariable").c_str(), {"x = a < (b < c)"}},
        {(Vars("abc") + "; equals2; equals2; setVariable").c_str(), {"x = a == (b == c)"}},
        {(Vars("ab") + "; less2; push \"c\"; getVariable; equals2; setVariable").c_str(), {"x = a < b == c"}},
        // typeof, instanceof and the cast.
        {(Vars("ab") + "; add2; typeOf; setVariable").c_str(), {"x = typeof (a + b)"}},
        {(Vars("a") + "; typeOf; setVariable").c_str(), {"x = typeof a"}},
        {(Vars("aB") + "; instanceOf; setVariable").c_str(), {"x = a instanceof B"}},
        {(Vars("abc") + "; instanceOf; instanceOf; setVariable").c_str(), {"x = a instanceof (b instanceof c)"}},
        {(Vars("ab") + "; instanceOf; not; setVariable").c_str(), {"x = !(a instanceof b)"}},
        {R"(push "x", "C"; getVariable; push "o"; getVariable; castOp; setVariable)", {"x = C(o)"}},
        {R"(push "x", "_global.C"; getVariable; push "o"; getVariable; castOp; setVariable)", {"x = _global.C(o)"}},
        {R"(push "x", "a.C"; getVariable; push "o"; getVariable; castOp; setVariable)", {"x = eval(\"a.C\")(o)"}},
    });
}

// Calls, method calls, new and the array and object literals.
TEST(ExpressionsGolden, CallsAndObjectConstruction)
{
    // Calls pop the name, then the count, then the arguments. So in `push 2, 1, 2, "f"` the count
    // is 2 and the value pushed last before the count becomes the first argument, giving f(1, 2).
    // An empty or undefined method name calls the object itself. A string count "1" counts as 1,
    // and null, undefined and -3 all take no arguments, leaving "x" for setVariable. Arrays and
    // objects follow the same rule: [1, 2, 3] comes from `push 3, 2, 1, 3`. Object pairs are
    // pushed key first and appear in push order.
    ExpectRows({
        // Arguments in source order.
        {R"(push 2, 1, 2, "f"; callFunction; pop)", {"f(1, 2)"}},
        {R"(push 0, "f"; callFunction; pop)", {"f()"}},
        {R"(push 0, "a:b"; callFunction; pop)", {R"(eval("a:b")())"}},
        {R"(push 1, 1, "o"; getVariable; push "m"; callMethod; pop)", {"o.m(1)"}},
        {R"(push 1, 1, "o"; getVariable; push "n"; getVariable; callMethod; pop)", {"o[n](1)"}},
        {R"(push 0, "o"; getVariable; push ""; callMethod; pop)", {"o()"}},
        {R"(push 0, "o"; getVariable; push undefined; callMethod; pop)", {"o()"}},
        // Counts given as other literals.
        {R"(push "x", 1, "1", "f"; callFunction; setVariable)", {"x = f(1)"}},
        {R"(push "x", null, "f"; callFunction; setVariable)", {"x = f()"}},
        {R"(push "x", undefined, "f"; callFunction; setVariable)", {"x = f()"}},
        {R"(push "x", -3, "f"; callFunction; setVariable)", {"x = f()"}},
        // new.
        {R"(push "x", "2", "1", 2, "Pt"; newObject; setVariable)", {R"(x = new Pt("1", "2"))"}},
        {R"(push "x", 0, "a:b"; newObject; setVariable)", {R"(x = new (eval("a:b"))())"}},
        {R"(push "x", 0, "o"; getVariable; push "C"; newMethod; setVariable)", {"x = new o.C()"}},
        {R"(push "x", 0, 0, "f"; callFunction; push "C"; newMethod; setVariable)", {"x = new (f().C)()"}},
        // Array literals.
        {R"(push "x", 3, 2, 1, 3; initArray; setVariable)", {"x = [1, 2, 3]"}},
        {R"(push "x", 0; initArray; setVariable)", {"x = []"}},
        // Object literals: keys that are no plain name or unsigned number are quoted and
        // escaped; other literals stand as their text.
        {R"(push "x", "a", 1, "b", 2, 2; initObject; setVariable)", {"x = {a: 1, b: 2}"}},
        {R"(push "x", 0; initObject; setVariable)", {"x = {}"}},
        {R"(push "x", "my key", 1, 1; initObject; setVariable)", {R"(x = {"my key": 1})"}},
        {"push \"x\", \"say \\\"hi\\\"\\n\", 1, 1; initObject; setVariable", {R"(x = {"say \"hi\"\n": 1})"}},
        {R"(push "x", "if", 1, 1; initObject; setVariable)", {R"(x = {"if": 1})"}},
        {R"(push "x", 7, 1, 1.5, 2, 2; initObject; setVariable)", {"x = {7: 1, 1.5: 2}"}},
        {R"(push "x", -1, 1, true, 2, null, 3, NaN, 4, 4; initObject; setVariable)",
         {R"(x = {"-1": 1, "true": 2, "null": 3, "NaN": 4})"}},
    });
}

// The built-in functions, each with its argument rule.
TEST(ExpressionsGolden, BuiltInFunctions)
{
    // startDrag pops the target, then the lock flag, then the constrain flag, and takes four
    // bounds only when that flag is set. With 0 no bounds are read. With 1 or true the bounds 1,
    // 2, 3, 4 are printed in the order they were pushed.
    ExpectRows({
        {R"(push "t"; getTime; setVariable)", {"t = getTimer()"}},
        {R"(push "n", "abc"; stringLength; setVariable)", {R"(n = length("abc"))"}},
        {R"(push "n", 1.5; toInteger; setVariable)", {"n = int(1.5)"}},
        {R"(push "n", 10; random; setVariable)", {"n = random(10)"}},
        {R"(push "n", "abc"; mbStringLength; setVariable)", {R"(n = mblength("abc"))"}},
        {R"(push "n", "a"; charToAscii; setVariable)", {R"(n = ord("a"))"}},
        {R"(push "n", 65; asciiToChar; setVariable)", {"n = chr(65)"}},
        {R"(push "n", "a"; mbCharToAscii; setVariable)", {R"(n = mbord("a"))"}},
        {R"(push "n", 65; mbAsciiToChar; setVariable)", {"n = mbchr(65)"}},
        {R"(push "n", "o"; getVariable; targetPath; setVariable)", {"n = targetPath(o)"}},
        {R"(push "n", "1"; toNumber; setVariable)", {R"(n = Number("1"))"}},
        {R"(push "n", 1; toString; setVariable)", {"n = String(1)"}},
        {R"(push "s", "abc", 1, 3; stringExtract; setVariable)", {R"(s = substring("abc", 1, 3))"}},
        {R"(push "s", "abc", 1, 3; mbStringExtract; setVariable)", {R"(s = mbsubstring("abc", 1, 3))"}},
        // Procedures are statements of their own.
        {R"(push "mc"; removeSprite)", {R"(removeMovieClip("mc"))"}},
        {R"(push "hi"; trace)", {R"(trace("hi"))"}},
        {R"(push "f"; call)", {R"(call("f"))"}},
        {R"(push "mc", "copy", 3; cloneSprite)", {R"(duplicateMovieClip("mc", "copy", 3))"}},
        {R"(push 0, true, "mc"; startDrag)", {R"(startDrag("mc", true))"}},
        {R"(push 1, 2, 3, 4, 1, false, "mc"; startDrag)", {R"(startDrag("mc", false, 1, 2, 3, 4))"}},
        {R"(push 1, 2, 3, 4, true, true, "mc"; startDrag)", {R"(startDrag("mc", true, 1, 2, 3, 4))"}},
        {R"(endDrag)", {"stopDrag()"}},
        // A built-in result is an operand like any call.
        {R"(push "n", 10; random; push 1; add2; setVariable)", {"n = random(10) + 1"}},
    });
    // A constrain value computed when it runs chooses between the two calls.
    const auto drag = Decompile(R"(push 1, 2, 3, 4, "c"; getVariable; push 1, "mc"; startDrag; push "b"; trace)");
    // The stack holds 1, 2, 3, 4, c, 1, "mc", so the target is mc, the lock is 1 and the constrain
    // flag is the computed c.
    EXPECT_TRUE(drag.ok);
    // Both branches of the conditional appear, and trace("b") follows unharmed, showing the four
    // bounds were consumed on both paths.
    EXPECT_EQ(Statements(drag.text), (std::vector<std::string>{R"(c ? startDrag("mc", 1, 1, 2, 3, 4) : startDrag("mc", 1))",
                                                               R"(trace("b"))"}));
    EXPECT_EQ(drag.warnings, std::vector<std::string>{kComputedDrag});
}

// Movie control, gotos and URLs.
TEST(ExpressionsGolden, MovieControlAndUrls)
{
    // gotoFrame is zero-based: 4 prints as 5, 0 as 1, and 65535 as 65536. A single following play
    // or stop is merged into the goto, but a second play or a nextFrame stays a statement of its
    // own. A stop after gotoFrame2 play turns the call into gotoAndStop. A bias is added to a
    // literal frame: 3 + 10 = 13 and 1.5 + 10 = 11.5. In the branch row the play is a jump target,
    // so it is not merged, and since `if L` jumps when c is true the body runs under !c.
    ExpectRows({
        {R"(nextFrame; prevFrame; play; stop; toggleQuality; stopSounds)",
         {"nextFrame()", "prevFrame()", "play()", "stop()", "toggleHighQuality()", "stopAllSounds()"}},
        // A following play or stop is taken into the goto, once.
        {R"(gotoFrame 4; play)", {"gotoAndPlay(5)"}},
        {R"(gotoFrame 4; stop)", {"gotoAndStop(5)"}},
        {R"(gotoFrame 0)", {"gotoAndStop(1)"}},
        {R"(gotoFrame 65535; nextFrame)", {"gotoAndStop(65536)", "nextFrame()"}},
        {R"(gotoFrame 4; play; play)", {"gotoAndPlay(5)", "play()"}},
        {R"(gotoLabel "intro")", {R"(gotoAndStop("intro"))"}},
        {R"(gotoLabel "intro"; play)", {R"(gotoAndPlay("intro"))"}},
        {R"(push "n"; getVariable; gotoFrame2 play)", {"gotoAndPlay(n)"}},
        {R"(push "n"; getVariable; gotoFrame2)", {"gotoAndStop(n)"}},
        {R"(push "n"; getVariable; gotoFrame2 play; stop)", {"gotoAndStop(n)"}},
        // A scene offset counts from a literal frame number.
        {R"(push 3; gotoFrame2 play bias=10)", {"gotoAndPlay(13)"}},
        {R"(push 1.5; gotoFrame2 bias=10)", {"gotoAndStop(11.5)"}},
        // A goto never swallows a play that a branch lands on.
        {R"(push "c"; getVariable; if L; gotoFrame 1; L: play)", {"if (!c)", "{", "gotoAndStop(2)", "}", "play()"}},
        // URLs, with the sending method and the load forms.
        {R"(getURL "u", "_blank")", {R"(getURL("u", "_blank"))"}},
        {R"(push "u", "t"; getURL2)", {R"(getURL("u", "t"))"}},
        {R"(push "u", "t"; getURL2 get)", {R"(getURL("u", "t", "GET"))"}},
        {R"(push "u", "t"; getURL2 post loadTarget)", {R"(loadMovie("u", "t", "POST"))"}},
        {R"(push "u", "t"; getURL2 loadVariables)", {R"(loadVariables("u", "t"))"}},
        {R"(push "u", "t"; getURL2 flags=0xC3)", {R"(loadVariables("u", "t", "POST"))"}},
        {R"(push "u"; getVariable; push "_level1"; getURL2 loadTarget)", {R"(loadMovie(u, "_level1"))"}},
    });
    // A scene offset that a frame label cannot take is reported.
    const auto label = Decompile(R"(push "intro"; gotoFrame2 play bias=10)");
    // The label is kept and the bias of 10 is dropped, with one warning explaining why.
    EXPECT_EQ(Statements(label.text), std::vector<std::string>{"gotoAndPlay(\"intro\")"});
    EXPECT_EQ(label.warnings,
              std::vector<std::string>{"A goto's scene offset cannot be written with a frame label; it is left out."});
}

// The thrown value is the expression popped from the stack.
TEST(ExpressionsGolden, Throw)
{
    // A single-row list, so the throw text is checked in isolation.
    ExpectRows({
        {R"(push "e"; getVariable; throw)", {"throw e"}},
    });
}

// The first statement feeds an || result into an && form. The second nests an || inside the right
// side of an &&, with M2 and M1 marking the same point. Both results must keep the grouping that
// the nesting implies.
TEST(ExpressionsGolden, ShortCircuitOperatorsKeepTheirGrouping)
{
    const auto result = Decompile(R"(
        push "x", "a"; getVariable; pushDuplicate; if L1; pop; push "b"; getVariable
        L1: pushDuplicate; not; if L2; pop; push "c"; getVariable; L2: setVariable
        push "y", "a"; getVariable; pushDuplicate; not; if M1; pop; push "b"; getVariable; pushDuplicate; if M2; pop;
        push "c"; getVariable; M2: M1: setVariable)");
    EXPECT_TRUE(result.ok) << result.text;
    EXPECT_EQ(Statements(result.text), (std::vector<std::string>{"x = (a || b) && c", "y = a && (b || c)"}));
}

TEST(ExpressionsGolden, CountsThatAreNotLiteralsOrExceedTheStack)
{
    // A count known only when the script runs takes no values: the script prints on,
    // the values pushed for the call left where they were (with an effect, they stay
    // statements).
    const std::string computedCount =
        "A call or literal takes a count of values computed when it runs: the text takes none of them.";
    // Here the count is the value of n, so the call takes no arguments. f() becomes a statement
    // through the pop, and trace(1) prints normally after it.
    const auto computed = Decompile(R"(push "n"; getVariable; push "f"; callFunction; pop; push 1; trace)");
    EXPECT_TRUE(computed.ok);
    EXPECT_EQ(Statements(computed.text), (std::vector<std::string>{"f()", "trace(1)"}));
    EXPECT_EQ(computed.warnings, std::vector<std::string>{computedCount});
    // The newMethod count is the result of n(), which is only known at run time. g() is left on
    // the stack untaken and the count n() is not printed inside the call, but because both have
    // effects they appear as their own statements before trace(new o.m()). Only one warning is
    // expected for the whole script.
    const auto effects = Decompile(R"(push 0, "g"; callFunction; push 0, "n"; callFunction; push "o"; getVariable;
                                      push "m"; newMethod; trace; push 2; trace)");
    EXPECT_TRUE(effects.ok);
    EXPECT_EQ(Statements(effects.text), (std::vector<std::string>{"g()", "n()", "trace(new o.m())", "trace(2)"}));
    EXPECT_EQ(effects.warnings, std::vector<std::string>{computedCount});

    // A count far larger than the stack takes the values that are there (1, then "x") and the call
    // underflows. setVariable then finds no name, so the statement prints as set() with a
    // missing-value placeholder. Exactly two underflow warnings are expected, not one per missing
    // argument.
    const auto huge = Decompile(R"(push "x", 1, 2000000000, "f"; callFunction; setVariable)");
    EXPECT_TRUE(huge.ok);
    EXPECT_EQ(Statements(huge.text),
              std::vector<std::string>{R"(set(undefined /* a value this script did not push */, f(1, "x")))"});
    EXPECT_EQ(huge.warnings, (std::vector<std::string>{"Stack underflow.", "Stack underflow."}));

    // A negative count is treated as zero, so "x" stays on the stack and becomes the assignment
    // target.
    const auto negative = Decompile(R"(push "x", -3, "f"; callFunction; setVariable)");
    EXPECT_EQ(Statements(negative.text), std::vector<std::string>{"x = f()"});

    // A computed constrain value with no bounds under it.
    const auto drag = Decompile(R"(push "c"; getVariable; push 1, "mc"; startDrag)");
    // The placeholder text that stands for each value the script did not push.
    const std::string missing = "undefined /* a value this script did not push */";
    EXPECT_EQ(Statements(drag.text), std::vector<std::string>{"c ? startDrag(\"mc\", 1, " + missing + ", " + missing +
                                                              ", " + missing + ", " + missing +
                                                              ") : startDrag(\"mc\", 1)"});
    EXPECT_EQ(drag.warnings, (std::vector<std::string>{"Stack underflow.", "Stack underflow.", "Stack underflow.",
                                                       "Stack underflow.", kComputedDrag}));
}

namespace {

// A fixture for building nodes directly. Members initialise in declaration order, so log must stay
// above context, which stores its address, and context must stay above f, which refers into it.
struct Nodes {
    as_test::WarningLog log;
    AS::Context context{AS::Tuning(), &log, 8};
    AS::ActionFactory& f = context.m_Factory;

    // Writes a node with the default LookTuning and returns the resulting text.
    std::string Text(const AS::Action* node)
    {
        AS::StringStream out{AS::LookTuning()};
        node->Write(out);
        return out.str();
    }
    // Wraps a string constant in Eval. The tests below show it prints as a bare name when the text
    // allows, and as eval("...") otherwise.
    AS::Action* Name(const std::string& name) { return AS::Eval::Evaluate(f, AS::Constant::FromString(f, name)); }
};

} // namespace

TEST(EvalAndCall, WrittenForms)
{
    using namespace AS;
    Nodes n;
    EXPECT_EQ(n.Text(n.Name("x")), "x");
    EXPECT_EQ(n.Text(n.Name("my var")), R"(eval("my var"))");
    // A number constant is never a name, so it keeps the eval form.
    EXPECT_EQ(n.Text(Eval::Evaluate(n.f, Constant::FromInt(n.f, 5))), "eval(5)");
    // Evaluating an expression that is already a variable read prints as eval(x) rather than x.
    EXPECT_EQ(n.Text(Eval::Evaluate(n.f, n.Name("x"))), "eval(x)");

    FunctionCall* call = FunctionCall::Create(n.f, "f");
    EXPECT_EQ(n.Text(call), "f()");
    call->AppendChild(Constant::FromInt(n.f, 1));
    call->AppendChild(Constant::FromInt(n.f, 2));
    EXPECT_EQ(n.Text(call), "f(1, 2)");
    // A name that cannot be written bare also forces the callee through eval.
    FunctionCall* odd = FunctionCall::Create(n.f, "a:b");
    odd->AppendChild(Constant::FromInt(n.f, 1));
    EXPECT_EQ(n.Text(odd), R"(eval("a:b")(1))");

    // A callee that binds less tightly than a call, and a comma among the arguments,
    // keep their parentheses.
    Action* sum = n.f.Fabricate(ActionAdd2::instanceOfRegistrator);
    // SetChild index 0 is the left operand and index 1 is the right.
    sum->SetChild(0, n.Name("a"));
    sum->SetChild(1, n.Name("b"));
    // A call whose callee is an expression rather than a name.
    FunctionCall* computed = FunctionCall::Create(n.f, sum);
    Action* comma = n.f.Fabricate(Comma::instanceOfRegistrator);
    comma->SetChild(0, n.Name("c"));
    comma->SetChild(1, n.Name("d"));
    computed->AppendChild(comma);
    // The sum callee is parenthesised, and the comma argument gets its own parentheses so it is
    // not read as two arguments.
    EXPECT_EQ(n.Text(computed), "(a + b)((c, d))");
}

TEST(ExpressionConvertor, NegatesAndSimplifiesConditions)
{
    using namespace AS;
    Nodes n;
    ExpressionConvertor convertor(n.f);
    // Fabricates a node of the given code and sets its children in list order, starting at index
    // 0.
    auto node = [&](ActionCode code, std::initializer_list<Action*> children) {
        Action* made = n.f.Fabricate(code);
        std::size_t i = 0;
        for (Action* child : children)
            made->SetChild(i++, child);
        return made;
    };
    Action* a = n.Name("a");
    Action* b = n.Name("b");
    Action* less = node(ActionLess2::instanceOfRegistrator, {a, b});
    // Invert uses the opposite comparison where one exists, and `!` otherwise.
    EXPECT_EQ(n.Text(convertor.Invert(less)), "a >= b");
    EXPECT_EQ(n.Text(convertor.Invert(a)), "!a");
    // For a plain variable no simpler negation exists, so nullptr is returned.
    EXPECT_EQ(convertor.InvertWithSimplification(a), nullptr);
    Action* notNot = node(ActionLogicalNot::instanceOfRegistrator, {node(ActionLogicalNot::instanceOfRegistrator, {a})});
    // Both nots are removed and the original node itself is returned, which is why pointers are
    // compared here.
    EXPECT_EQ(convertor.Simplify(notNot), a);
    // The not is folded into the comparison.
    EXPECT_EQ(n.Text(convertor.Simplify(node(ActionLogicalNot::instanceOfRegistrator, {less}))), "a >= b");
    // c ? t : c is c && t; c ? c : f is c || f; a comma repeating c is taken apart.
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, b, n.Name("a")}))), "a && b");
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, n.Name("a"), b}))), "a || b");
    Action* comma = node(Comma::instanceOfRegistrator, {n.Name("a"), b});
    // The comma's first element repeats the condition, so it is dropped before the pattern reduces
    // to &&.
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, comma, n.Name("a")}))), "a && b");
    Action* kept = node(Conditional::instanceOfRegistrator, {a, b, n.Name("c")});
    // When no pattern applies, Simplify returns the same node unchanged.
    EXPECT_EQ(convertor.Simplify(kept), kept);
    EXPECT_EQ(n.Text(kept), "a ? b : c");
}
