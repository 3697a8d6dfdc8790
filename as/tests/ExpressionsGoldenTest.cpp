// Evaluation and calls, and the expression and statement nodes built on them:
// operators, comparisons, literals, built-in functions and movie control.
#include "ASArithmetic.h"
#include "ASComparisons.h"
#include "ASConditional.h"
#include "ASConstant.h"
#include "ASContext.h"
#include "ASEval.h"
#include "ASExpressionConvertor.h"
#include "ASStringStream.h"
#include "ASVariables.h"
#include "ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::Statements;

namespace {

struct Row {
    const char* pcode;
    std::vector<std::string> statements;
};

const Row kRows[] = {
    // Calls take their arguments in source order.
    {R"(push 2, 1, 2, "f"; callFunction; pop)", {"f(1, 2)"}},
    {R"(push 0, "f"; callFunction; pop)", {"f()"}},
    {R"(push 0, "a:b"; callFunction; pop)", {R"(eval("a:b")())"}},
    {R"(push 1, 1, "o"; getVariable; push "m"; callMethod; pop)", {"o.m(1)"}},
    {R"(push 1, 1, "o"; getVariable; push "n"; getVariable; callMethod; pop)", {"o[n](1)"}},
    {R"(push 0, "o"; getVariable; push ""; callMethod; pop)", {"o()"}},
    {R"(push 0, "o"; getVariable; push undefined; callMethod; pop)", {"o()"}},
    {R"(push "x", "2", "1", 2, "Pt"; newObject; setVariable)", {R"(x = new Pt("1", "2"))"}},
    {R"(push "x", 0, "a:b"; newObject; setVariable)", {R"(x = new (eval("a:b"))())"}},
    {R"(push "x", 0, "o"; getVariable; push "C"; newMethod; setVariable)", {"x = new o.C()"}},
    {R"(push "x", 0, 0, "f"; callFunction; push "C"; newMethod; setVariable)", {"x = new (f().C)()"}},
    {R"(push "x", 3, 2, 1, 3; initArray; setVariable)", {"x = [1, 2, 3]"}},
    {R"(push "x", 0; initArray; setVariable)", {"x = []"}},
    {R"(push "x", "a", 1, "b", 2, 2; initObject; setVariable)", {"x = {a: 1, b: 2}"}},
    {R"(push "x", "my key", 1, 1; initObject; setVariable)", {R"(x = {"my key": 1})"}},
    {R"(push "x", 0; initObject; setVariable)", {"x = {}"}},
    {R"(push "x", 1, "1", "f"; callFunction; setVariable)", {"x = f(1)"}},
    {R"(push "x", null, "f"; callFunction; setVariable)", {"x = f()"}},
    // Operators keep the parentheses their grouping needs.
    {R"(push "x", "a"; getVariable; push "b"; getVariable; push "c"; getVariable; subtract; subtract; setVariable)",
     {"x = a - (b - c)"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; subtract; push "c"; getVariable; subtract; setVariable)",
     {"x = a - b - c"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; add2; push "c"; getVariable; multiply; setVariable)",
     {"x = (a + b) * c"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; push "c"; getVariable; bitAnd; bitOr; setVariable)",
     {"x = a | b & c"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; bitOr; push "c"; getVariable; bitAnd; setVariable)",
     {"x = (a | b) & c"}},
    // Comparisons and negation: a negated comparison is its opposite.
    {R"(push "x", "a"; getVariable; push "b"; getVariable; less2; not; setVariable)", {"x = a >= b"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; less2; not; not; setVariable)", {"x = a < b"}},
    {R"(push "x", "a"; getVariable; not; not; setVariable)", {"x = a"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; add2; not; setVariable)", {"x = !(a + b)"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; greater; not; setVariable)", {"x = a <= b"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; strictEquals; not; setVariable)", {"x = a !== b"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; equals2; push "c"; getVariable; equals2; setVariable)",
     {"x = a == b == c"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; push "c"; getVariable; equals2; equals2; setVariable)",
     {"x = a == (b == c)"}},
    {R"(push "x", "a"; getVariable; push "b"; getVariable; add2; typeOf; setVariable)", {"x = typeof (a + b)"}},
    {R"(push "x", "a"; getVariable; push "B"; getVariable; instanceOf; setVariable)", {"x = a instanceof B"}},
    {R"(push "x", 1, 2; and; setVariable)", {"x = 0 != 1 & 0 != 2"}},
    {R"(push "x", 1, 2; or; setVariable)", {"x = 0 != 1 | 0 != 2"}},
    {R"(push "x", "C"; getVariable; push "o"; getVariable; castOp; setVariable)", {"x = C(o)"}},
    // Built-in functions and procedures.
    {R"(push "t"; getTime; setVariable)", {"t = getTimer()"}},
    {R"(push "hi"; trace)", {R"(trace("hi"))"}},
    {R"(push "s", "abc", 1, 3; stringExtract; setVariable)", {R"(s = substring("abc", 1, 3))"}},
    {R"(push "n", "abc"; mbStringLength; setVariable)", {R"(n = mblength("abc"))"}},
    {R"(push "n", 1.5; toInteger; setVariable)", {"n = int(1.5)"}},
    {R"(push "mc", "copy", 3; cloneSprite)", {R"(duplicateMovieClip("mc", "copy", 3))"}},
    {R"(push 0, true, "mc"; startDrag)", {R"(startDrag("mc", true))"}},
    {R"(push 1, 2, 3, 4, 1, false, "mc"; startDrag)", {R"(startDrag("mc", false, 1, 2, 3, 4))"}},
    {R"(push 1, 2, 3, 4, true, true, "mc"; startDrag)", {R"(startDrag("mc", true, 1, 2, 3, 4))"}},
    {R"(endDrag)", {"stopDrag()"}},
    // Movie control: a following play or stop is taken into the goto.
    {R"(gotoFrame 4; play)", {"gotoAndPlay(5)"}},
    {R"(gotoFrame 4; stop)", {"gotoAndStop(5)"}},
    {R"(gotoFrame 0)", {"gotoAndStop(1)"}},
    {R"(gotoFrame 65535; nextFrame)", {"gotoAndStop(65536)", "nextFrame()"}},
    {R"(gotoFrame 4; play; play)", {"gotoAndPlay(5)", "play()"}},
    {R"(gotoLabel "intro")", {R"(gotoAndStop("intro"))"}},
    {R"(push "n"; getVariable; gotoFrame2 play)", {"gotoAndPlay(n)"}},
    {R"(push "n"; getVariable; gotoFrame2 play; stop)", {"gotoAndStop(n)"}},
    {R"(prevFrame; toggleQuality; stopSounds)", {"prevFrame()", "toggleHighQuality()", "stopAllSounds()"}},
    {R"(getURL "u", "_blank")", {R"(getURL("u", "_blank"))"}},
    {R"(push "u", "t"; getURL2 post loadTarget)", {R"(loadMovie("u", "t", "POST"))"}},
    {R"(push "u", "t"; getURL2 loadVariables)", {R"(loadVariables("u", "t"))"}},
    {R"(push "u", "t"; getURL2 flags=0xC3)", {R"(loadVariables("u", "t", "POST"))"}},
    {R"(push "u", "t"; getURL2 get)", {R"(getURL("u", "t", "GET"))"}},
    // Class actions and throw.
    {R"(push "Sub"; getVariable; push "Base"; getVariable; extends)", {"Sub.prototype = new Base()"}},
    {R"(push "e"; getVariable; throw)", {"throw e"}},
    {R"(push "I2"; getVariable; push "I1"; getVariable; push 2, "C"; getVariable; implementsOp)", {}},
};

} // namespace

TEST(ExpressionsGolden, EveryRowPrintsItsStatements)
{
    for (const Row& row : kRows) {
        as_test::ExpectStatements(row.pcode, row.statements);
    }
}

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
    const auto computed = Decompile(R"(push "n"; getVariable; push "f"; callFunction; pop)");
    EXPECT_FALSE(computed.ok);
    EXPECT_EQ(computed.warnings, std::vector<std::string>{"ActionScript was not decoded."});

    const auto huge = Decompile(R"(push "x", 1, 2000000000, "f"; callFunction; setVariable)");
    EXPECT_TRUE(huge.ok);
    EXPECT_EQ(Statements(huge.text), std::vector<std::string>{R"(set(undefined, f(1, "x")))"});
    EXPECT_EQ(huge.warnings, (std::vector<std::string>{"Stack underflow.", "Stack underflow."}));

    const auto negative = Decompile(R"(push "x", -3, "f"; callFunction; setVariable)");
    EXPECT_EQ(Statements(negative.text), std::vector<std::string>{"x = f()"});

    const auto drag = Decompile(R"(push "c"; getVariable; push 1, "mc"; startDrag)");
    EXPECT_FALSE(drag.ok);
}

namespace {

struct Nodes {
    as_test::WarningLog log;
    AS::Context context{AS::Tuning(), &log, 8};
    AS::ActionFactory& f = context.m_Factory;

    std::string Text(const AS::Action* node)
    {
        AS::StringStream out{AS::LookTuning()};
        node->Write(out);
        return out.str();
    }
    AS::Action* Name(const std::string& name) { return AS::Eval::Evaluate(f, AS::Constant::FromString(f, name)); }
};

} // namespace

TEST(EvalAndCall, WrittenForms)
{
    using namespace AS;
    Nodes n;
    EXPECT_EQ(n.Text(n.Name("x")), "x");
    EXPECT_EQ(n.Text(n.Name("my var")), R"(eval("my var"))");
    EXPECT_EQ(n.Text(Eval::Evaluate(n.f, Constant::FromInt(n.f, 5))), "eval(5)");
    EXPECT_EQ(n.Text(Eval::Evaluate(n.f, n.Name("x"))), "eval(x)");

    FunctionCall* call = FunctionCall::Create(n.f, "f");
    EXPECT_EQ(n.Text(call), "f()");
    call->AppendChild(Constant::FromInt(n.f, 1));
    call->AppendChild(Constant::FromInt(n.f, 2));
    EXPECT_EQ(n.Text(call), "f(1, 2)");
    FunctionCall* odd = FunctionCall::Create(n.f, "a:b");
    odd->AppendChild(Constant::FromInt(n.f, 1));
    EXPECT_EQ(n.Text(odd), R"(eval("a:b")(1))");

    // A callee that binds less tightly than a call, and a comma among the arguments,
    // keep their parentheses.
    Action* sum = n.f.Fabricate(ActionAdd2::instanceOfRegistrator);
    sum->SetChild(0, n.Name("a"));
    sum->SetChild(1, n.Name("b"));
    FunctionCall* computed = FunctionCall::Create(n.f, sum);
    Action* comma = n.f.Fabricate(Comma::instanceOfRegistrator);
    comma->SetChild(0, n.Name("c"));
    comma->SetChild(1, n.Name("d"));
    computed->AppendChild(comma);
    EXPECT_EQ(n.Text(computed), "(a + b)((c, d))");
}

TEST(ExpressionConvertor, NegatesAndSimplifiesConditions)
{
    using namespace AS;
    Nodes n;
    ExpressionConvertor convertor(n.f);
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
    EXPECT_EQ(n.Text(convertor.Invert(less)), "a >= b");
    EXPECT_EQ(n.Text(convertor.Invert(a)), "!a");
    EXPECT_EQ(convertor.InvertWithSimplification(a), nullptr);
    Action* notNot = node(ActionLogicalNot::instanceOfRegistrator, {node(ActionLogicalNot::instanceOfRegistrator, {a})});
    EXPECT_EQ(convertor.Simplify(notNot), a);
    EXPECT_EQ(n.Text(convertor.Simplify(node(ActionLogicalNot::instanceOfRegistrator, {less}))), "a >= b");
    // c ? t : c is c && t; c ? c : f is c || f; a comma repeating c is taken apart.
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, b, n.Name("a")}))), "a && b");
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, n.Name("a"), b}))), "a || b");
    Action* comma = node(Comma::instanceOfRegistrator, {n.Name("a"), b});
    EXPECT_EQ(n.Text(convertor.Simplify(node(Conditional::instanceOfRegistrator, {a, comma, n.Name("a")}))), "a && b");
    Action* kept = node(Conditional::instanceOfRegistrator, {a, b, n.Name("c")});
    EXPECT_EQ(convertor.Simplify(kept), kept);
    EXPECT_EQ(n.Text(kept), "a ? b : c");
}
