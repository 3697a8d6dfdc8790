// Literals, the constant pool and the actions that move values on the stack.
#include "as/engine/ASContext.h"
#include "as/expressions/ASConstant.h"
#include "as/support/ASStringStream.h"
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using as_test::Decompile;
using as_test::Statements;

namespace {

struct Row {
    int version;
    const char* pcode;
    std::vector<std::string> statements;
};

// Version 4 reads pushed decimal text as a number, leading space and sign included, so "42" prints
// as 42 there but as "42" in version 5, and "12abc" stays a string. The same lone non-UTF-8 byte
// prints as a two-byte sequence at version 5 and as a three-byte replacement at version 8.
// Duplicated call results go through a `__local` temporary so the call runs once, while a
// duplicated literal is simply written twice.
const Row kRows[] = {
    // SWF 4 pushes numbers as text: a whole decimal number prints as that number.
    {4, R"(push "x", "42"; setVariable)", {"x = 42"}},
    {4, R"(push "x", " -7"; setVariable)", {"x = -7"}},
    {4, R"(push "x", "1.5"; setVariable)", {"x = 1.5"}},
    {4, R"(push "x", "12345678901"; setVariable)", {"x = 12345678901"}},
    {4, R"(push "x", "12abc"; setVariable)", {R"(x = "12abc")"}},
    {4, R"(push "x", "abc"; setVariable)", {R"(x = "abc")"}},
    {5, R"(push "x", "42"; setVariable)", {R"(x = "42")"}},
    // Registers never stored read as undefined; indexes beyond the pool as "".
    {8, R"(push "x", r:3; setVariable)", {"x = undefined"}},
    {8, R"(constantPool "a", "b", "c"; push "x", c16:300; setVariable)", {R"(x = "")"}},
    {8, R"(constantPool "a", "b"; push c:0, c:1; setVariable)", {R"(a = "b")"}},
    {8, R"(push "x", 0.1f; setVariable)", {"x = 0.1"}},
    {8, R"(push "x", 1e21; setVariable)", {"x = 1e+21"}},
    {8, R"(push "x", d:100; setVariable)", {"x = 100"}},
    {8, R"(push "x", Infinity; setVariable)", {"x = Infinity"}},
    {8, R"(push "x", -Infinity; setVariable)", {"x = -Infinity"}},
    {8, R"(push "x", NaN; setVariable)", {"x = NaN"}},
    {8, R"(push "x", -5; setVariable)", {"x = -5"}},
    {8, R"(push "x", true; setVariable)", {"x = true"}},
    {8, R"(push "x", null; setVariable)", {"x = null"}},
    {8, R"(push "x", "a\"b\n"; setVariable)", {R"(x = "a\"b\n")"}},
    // Pool and pushed strings keep their characters.
    {8, R"(constantPool "gr\xC3\xBC\xC3\x9F"; push "x", c:0; setVariable)", {"x = \"gr\xC3\xBC\xC3\x9F\""}},
    {8, R"(push "x", "caf\xC3\xA9"; setVariable)", {"x = \"caf\xC3\xA9\""}},
    {5, R"(push "x", "caf\xE9"; setVariable)", {"x = \"caf\xC3\xA9\""}},
    {8, R"(push "x", "caf\xE9"; setVariable)", {"x = \"caf\xEF\xBF\xBD\""}},
    // The compiled forms of || and &&.
    {8, R"(push "r", "x"; getVariable; pushDuplicate; if L; pop; push "y"; getVariable; L: setVariable)",
     {"r = x || y"}},
    {8, R"(push "r", "x"; getVariable; pushDuplicate; not; if L; pop; push "y"; getVariable; L: setVariable)",
     {"r = x && y"}},
    {8, R"(push "r", "x"; getVariable; pushDuplicate; not; not; if L; pop; push "y"; getVariable; L: setVariable)",
     {"r = x || y"}},
    {8,
     R"(push "r", "a"; getVariable; pushDuplicate; not; if L1; pop; push "b"; getVariable; L1: pushDuplicate; if L2;
        pop; push "c"; getVariable; L2: setVariable)",
     {"r = a && b || c"}},
    // A call result is kept in a local before it is duplicated; names and literals are not.
    {8, R"(push "x", 0, "f"; callFunction; pushDuplicate; add2; setVariable)",
     {"var __local0 = f()", "x = __local0 + __local0"}},
    {8, R"(push "x", 5; pushDuplicate; pop; setVariable)", {"5", "x = 5"}},
    {8, R"(push "a", "b"; stackSwap; setVariable)", {R"(b = "a")"}},
    // Pop drops undefined and keeps calls.
    {8, R"(push undefined; pop; push 0, "f"; callFunction; pop)", {"f()"}},
    {8, R"(pop; pop)", {}},
};

} // namespace

TEST(StackGolden, EveryRowPrintsItsStatements)
{
    for (const Row& row : kRows) {
        as_test::ExpectStatements(row.pcode, row.statements, row.version);
    }
}

TEST(StackGolden, UnderflowSuppliesUndefinedWithOneWarningEach)
{
    // subtract needs two operands but only x was pushed. The missing one becomes undefined with an
    // inline note, it is written as the left operand, and one warning is logged.
    const auto result = Decompile(R"(push "x"; getVariable; subtract; pop)");
    EXPECT_EQ(Statements(result.text), std::vector<std::string>{"undefined /* a value this script did not push */ - x"});
    EXPECT_EQ(result.warnings, std::vector<std::string>{"Stack underflow."});
}

namespace {

struct ConstantFixture {
    as_test::WarningLog log;
    AS::Context context{AS::Tuning(), &log, 8};

    // Every numeric field is filled from the same number, so whichever field the kind reads holds
    // it. For example, Make(KIND_FLOAT, 1.5) sets m_Float 1.5, m_Double 1.5, m_Integer 1 and
    // m_Small 1.
    AS::Constant* Make(std::int32_t kind, double number = 0, const std::string& text = {})
    {
        AS::ConstantValue value;
        value.m_Kind = kind;
        value.m_String = text;
        value.m_Float = static_cast<float>(number);
        value.m_Double = number;
        value.m_Integer = static_cast<std::int32_t>(number);
        value.m_Small = static_cast<std::uint16_t>(number);
        return AS::Constant::FromValue(context.m_Factory, value);
    }
};

} // namespace

TEST(Constant, ConversionsByKind)
{
    using namespace AS;
    ConstantFixture f;
    struct Case {
        Constant* constant;
        const char* text;
        int integer;
        bool truth;
    };
    const double nan = std::nan("");
    // Strings convert through their leading digits: " 12abc" gives 12, and "99999999999" clamps to
    // the int maximum. Doubles print with six decimals, and 1e300 clamps as well; its text is not
    // checked. NaN converts to 0 yet tests true. A string is true when it is non-empty, and a
    // number when it is non-zero.
    const Case cases[] = {
        {f.Make(KIND_STRING, 0, " 12abc"), " 12abc", 12, true},
        {f.Make(KIND_STRING, 0, ""), "", 0, false},
        {f.Make(KIND_STRING, 0, "99999999999"), "99999999999", std::numeric_limits<int>::max(), true},
        {f.Make(KIND_DOUBLE, 2), "2.000000", 2, true},
        {f.Make(KIND_DOUBLE, -1.5), "-1.500000", -1, true},
        {f.Make(KIND_DOUBLE, nan), "nan", 0, true},
        {f.Make(KIND_DOUBLE, 1e300), nullptr, std::numeric_limits<int>::max(), true},
        {f.Make(KIND_FLOAT, 1.5), "1.500000", 1, true},
        {f.Make(KIND_FLOAT, 0), "0.000000", 0, false},
        {f.Make(KIND_NULL), "null", 0, false},
        {f.Make(KIND_UNDEFINED), "undefined", 0, false},
        {f.Make(KIND_BOOLEAN, 1), "true", 1, true},
        {f.Make(KIND_BOOLEAN, 0), "false", 0, false},
        {f.Make(KIND_INTEGER, -5), "-5", -5, true},
        {f.Make(KIND_INTEGER, 0), "0", 0, false},
    };
    for (const Case& c : cases) {
        if (c.text != nullptr) {
            EXPECT_EQ(c.constant->ToString(), c.text);
        }
        EXPECT_EQ(c.constant->ToInt(), c.integer) << c.constant->ToString();
        EXPECT_EQ(c.constant->ToBool(), c.truth) << c.constant->ToString();
    }
    // Register and pool constants hold an index rather than a value, and every conversion of them
    // throws.
    for (std::int32_t kind : {KIND_REGISTER, KIND_POOL8, KIND_POOL16}) {
        Constant* c = f.Make(kind, 1);
        EXPECT_THROW(c->ToString(), std::exception);
        EXPECT_THROW(c->ToInt(), std::exception);
        EXPECT_THROW(c->ToBool(), std::exception);
    }
}

TEST(Constant, WrittenFormAndPriorityByKind)
{
    using namespace AS;
    ConstantFixture f;
    auto text = [](const Constant* c) {
        StringStream out{LookTuning()};
        c->Write(out);
        return out.str();
    };
    // A double is written in its short form, so 2 rather than 2.000000. Register and pool
    // constants write nothing by themselves.
    EXPECT_EQ(text(f.Make(KIND_DOUBLE, 2)), "2");
    EXPECT_EQ(text(f.Make(KIND_REGISTER, 2)), "");
    EXPECT_EQ(text(f.Make(KIND_POOL16, 2)), "");
    Constant* name = f.Make(KIND_STRING, 0, "a b");
    EXPECT_EQ(text(name), "\"a b\"");
    // Turning off quoting writes the string bare, even with a space in it.
    name->SetQuoted(false);
    EXPECT_EQ(text(name), "a b");
    // A non-negative number gets priority 26. A negative one, -0.0 included, gets 17, so it can be
    // parenthesised where a leading minus would bind wrongly. NaN counts as non-negative.
    EXPECT_EQ(f.Make(KIND_INTEGER, 5)->GetPriority(), 26);
    EXPECT_EQ(f.Make(KIND_INTEGER, -5)->GetPriority(), 17);
    EXPECT_EQ(f.Make(KIND_DOUBLE, -0.0)->GetPriority(), 17);
    EXPECT_EQ(f.Make(KIND_DOUBLE, std::nan(""))->GetPriority(), 26);
}

TEST(Constant, EqualByKindAndValue)
{
    using namespace AS;
    ConstantFixture f;
    // Equality needs the same kind and value: integer 1 and double 1 differ, two pool indexes of
    // 300 match, and NaN never equals NaN.
    EXPECT_TRUE(*f.Make(KIND_STRING, 0, "a") == *f.Make(KIND_STRING, 0, "a"));
    EXPECT_FALSE(*f.Make(KIND_STRING, 0, "a") == *f.Make(KIND_STRING, 0, "b"));
    EXPECT_FALSE(*f.Make(KIND_INTEGER, 1) == *f.Make(KIND_DOUBLE, 1));
    EXPECT_TRUE(*f.Make(KIND_NULL) == *f.Make(KIND_NULL));
    EXPECT_TRUE(*f.Make(KIND_POOL16, 300) == *f.Make(KIND_POOL16, 300));
    EXPECT_FALSE(*f.Make(KIND_DOUBLE, std::nan("")) == *f.Make(KIND_DOUBLE, std::nan("")));
}
