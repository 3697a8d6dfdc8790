// What the flow of known values makes of literals run through the player's actions: the
// value on top, and whether an If on it branches.
#include "as/entry/ASKnownValues.h"

#include "LowCore/actions/ActionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using AS::KnownStack;
using AS::KnownValue;

namespace {

// A push of values, or an action by its code.
struct Step {
    // Implicit on purpose, so a step list can name SwfAction codes, or a raw number such as 0x6F,
    // directly; the code is cut to 8 bits.
    Step(int action) : code(static_cast<std::uint8_t>(action)) {}
    // Explicit, so a vector never turns into a step by accident; such a step keeps the default
    // Push code, which is how Ran tells it apart from an action.
    explicit Step(std::vector<KnownValue> values) : pushed(std::move(values)) {}
    std::vector<KnownValue> pushed;
    // A step built from the Push code itself carries no values, so Ran runs it as a push of
    // nothing.
    std::uint8_t code = SwfAction::Push;
};

// Exists because the vector constructor is explicit; it keeps push steps short inside brace lists.
Step Pushed(std::vector<KnownValue> values)
{
    return Step(std::move(values));
}

// Starts from an empty stack and applies each step in order under the given player version, so
// earlier steps decide what later actions find below them.
KnownStack Ran(const std::vector<Step>& steps, int version)
{
    KnownStack stack;
    for (const Step& step : steps) {
        if (step.code == SwfAction::Push) {
            // The count of pushed values is cast to 8 bits, so one step must push at most 255
            // values.
            const AS::StackEffect push{AS::StackEffect::Operation::Push, 0,
                                       static_cast<std::uint8_t>(step.pushed.size())};
            stack.Apply(push, step.pushed.data(), version);
        } else {
            // Only a push carries literal values; any other action takes its effect from the
            // action table and gets no data.
            stack.Apply(AS::EffectOf(step.code), nullptr, version);
        }
    }
    return stack;
}

KnownValue N(double n)
{
    return KnownValue::Number(n);
}

KnownValue B(bool b)
{
    return KnownValue::Boolean(b);
}

// A default KnownValue is one not known; it serves both as an expected result and as a pushed
// value the flow cannot know.
const KnownValue kUnknown{};

} // namespace

// Each case runs its steps, then checks the top value and what an If on it would do.
TEST(KnownValues, ActionsOnLiteralsLeaveWhatThePlayerComputes)
{
    using namespace SwfAction;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Step> steps;
        KnownValue top;
        // 1 an If on it branches, 0 it runs on, -1 both.
        int branches;
        // Cases run under version 8 unless they name another; the last three use 4 to show the
        // older rules.
        int version = 8;
    };
    const std::vector<Case> cases = {
        {"different numbers are not equal",
         {Pushed({B(false), N(1295334814), N(1295334905)}), Equals, Not},
         B(true),
         1},
        {"the value below stays for a jump back",
         {Pushed({B(false), N(1), N(2)}), Equals, Not, Pop, PushDuplicate, Not},
         B(true),
         1},
        {"x ^ x", {Pushed({N(718859552)}), PushDuplicate, BitXor}, N(0), 0},
        {"x & ~x", {Pushed({N(718859552), N(-718859553)}), BitAnd}, N(0), 0},
        {"x | 0", {Pushed({N(5), N(0)}), BitOr}, N(5), 1},
        {"a shift into the sign bit", {Pushed({N(1), N(31)}), BitLShift}, N(-2147483648.0), 1},
        {"an arithmetic shift keeps the sign", {Pushed({N(-16), N(2)}), BitRShift}, N(-4), 1},
        {"an unsigned shift", {Pushed({N(-1), N(28)}), BitURShift}, N(15), 1},
        {"a shift by its count's low five bits", {Pushed({N(1), N(33)}), BitLShift}, N(2), 1},
        {"a fraction is not taken to 32 bits here", {Pushed({N(1.5), N(1)}), BitAnd}, kUnknown, -1},
        {"nor a number past 32 bits", {Pushed({N(4294967296.0), N(1)}), BitAnd}, kUnknown, -1},
        {"the value pushed first is the left operand", {Pushed({N(5), N(3)}), Subtract}, N(2), 1},
        {"less2", {Pushed({N(2), N(3)}), Less2}, B(true), 1},
        {"greater", {Pushed({N(2), N(3)}), Greater}, B(false), 0},
        {"a boolean is a number to equals2", {Pushed({N(1), B(true)}), Equals2}, B(true), 1},
        {"but not to strictEquals", {Pushed({N(1), B(true)}), StrictEquals}, B(false), 0},
        {"add2 of numbers", {Pushed({N(2), N(-2)}), Add2}, N(0), 0},
        {"multiply", {Pushed({N(3), N(4)}), Multiply}, N(12), 1},
        {"NaN decides nothing", {Pushed({N(nan)})}, N(nan), -1},
        {"nor does its negation", {Pushed({N(nan)}), Not}, kUnknown, -1},
        {"a comparison with NaN decides nothing", {Pushed({N(nan), N(1)}), Less2}, kUnknown, -1},
        {"-0 is false", {Pushed({N(-0.0)})}, N(-0.0), 0},
        {"what a variable holds is not known", {Pushed({kUnknown}), GetVariable, Not}, kUnknown, -1},
        {"nor what a call answers, nor the values under it",
         {Pushed({N(1), N(0), kUnknown}), CallFunction},
         kUnknown,
         -1},
        {"a swap", {Pushed({N(1), N(0)}), StackSwap}, N(1), 1},
        {"a swap brings up what is not known", {Pushed({N(1)}), StackSwap}, kUnknown, -1},
        {"an action the player does not know leaves nothing known", {Pushed({N(1)}), 0x6F}, kUnknown, -1},
        {"an action taking one value leaves the one below", {Pushed({N(0), N(7)}), Trace}, N(0), 0},
        {"version 4 leaves numbers for truth", {Pushed({N(1), N(2)}), Equals}, N(0), 0, 4},
        {"version 4 negates to a number", {Pushed({N(0)}), Not}, N(1), 1, 4},
        {"version 4 has no bitwise actions of its own", {Pushed({N(1), N(1)}), BitXor}, kUnknown, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KnownStack stack = Ran(c.steps, c.version);
        const KnownValue top = stack.FromTop(0);
        // On a mismatch the kind and number of the top are printed, since KnownValue has no
        // printer here.
        EXPECT_TRUE(top.Same(c.top)) << static_cast<int>(top.kind) << " " << top.number;
        EXPECT_EQ(AS::Branches(top), c.branches);
    }
}

// The stack keeps the values nearest the top: a deeper one is no longer known, and two
// ways agree only on the values the same at the same depth.
TEST(KnownValues, TheStackKeepsItsTopAndWaysAgreeOnWhatTheyShare)
{
    // Nine values, one more than the test shows the stack can hold once it compares Size with
    // kDepth.
    std::vector<KnownValue> nine;
    for (int k = 0; k < 9; ++k)
        nine.push_back(N(k));
    KnownStack deep = Ran({Pushed(nine)}, 8);
    EXPECT_EQ(deep.Size(), KnownStack::kDepth);
    // Popping the kDepth values that were kept reaches the dropped one, which reads as not known.
    for (std::size_t k = 0; k < KnownStack::kDepth; ++k)
        deep.Pop();
    EXPECT_FALSE(deep.FromTop(0).Known());

    // Stacks 1,2,3 and 9,2,4: from the top 3 and 4 differ, 2 and 2 agree, and 1 and 9 differ, so
    // after Meet only depth 1 stays known.
    KnownStack a = Ran({Pushed({N(1), N(2), N(3)})}, 8);
    const KnownStack b = Ran({Pushed({N(9), N(2), N(4)})}, 8);
    a.Meet(b);
    EXPECT_FALSE(a.FromTop(0).Known());
    EXPECT_TRUE(a.FromTop(1).Same(N(2)));
    EXPECT_FALSE(a.FromTop(2).Known());

    // Stacks are lined up from the top: 3 meets 3 and 2 meets 2, and the extra 5 has no partner,
    // so the result equals the two-value stack and hashes the same.
    KnownStack shorter = Ran({Pushed({N(2), N(3)})}, 8);
    shorter.Meet(Ran({Pushed({N(5), N(2), N(3)})}, 8));
    EXPECT_TRUE(shorter == Ran({Pushed({N(2), N(3)})}, 8));
    EXPECT_EQ(shorter.Hash(), Ran({Pushed({N(2), N(3)})}, 8).Hash());
}
