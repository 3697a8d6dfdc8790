// Names, members, properties, declarations, deletion, increments and assignments
// decompiled from assembled scripts.
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using as_test::Decompile;
using as_test::Statements;

namespace {

struct Row {
    const char* pcode;
    const char* text;
    bool useProperty = false;
    int version = 8;
};

// Each script leaves exactly one statement.
const Row kRows[] = {
    {R"(push "x"; getVariable; pop)", "x"},
    {R"(push "my var"; getVariable; pop)", R"(eval("my var"))"},
    {R"(push 5; getVariable; pop)", "eval(5)"},
    {R"(push "a"; getVariable; push "b"; getMember; pop)", "a.b"},
    {R"(push "a"; getVariable; push "b c"; getMember; pop)", R"(a["b c"])"},
    {R"(push "a"; getVariable; push 1; getMember; pop)", "a[1]"},
    {R"(push "a", "b"; getMember; pop)", R"("a".b)"},
    {R"(push "x", 1; setVariable)", "x = 1"},
    // The player resolves a dotted path against each scope in turn.
    {R"(push "a.b", 1; setVariable)", R"(set("a.b", 1))"},
    {R"(push "_root.b", 1; setVariable)", "_root.b = 1"},
    {R"(push "a:b", 1; setVariable)", R"(set("a:b", 1))"},
    {R"(push "x", "x"; getVariable; increment; setVariable)", "++x"},
    {R"(push "y", "x"; getVariable; push "x", "x"; getVariable; increment; setVariable; setVariable)", "y = x++"},
    {R"(push "y", "i", "i"; getVariable; increment; storeRegister 0; setVariable; push r:0; setVariable)",
     "y = ++i"},
    {R"(push "a", "b", 5; storeRegister 0; setVariable; push r:0; setVariable)", "a = b = 5"},
    {R"(push "", 0; getProperty; pop)", "_x"},
    {R"(push "mc", 0; getProperty; pop)", "mc._x"},
    {R"(push "_root.mc", 6, 50; setProperty)", "_root.mc._alpha = 50"},
    {R"(push "/mc", 6, 50; setProperty)", R"(eval("/mc")._alpha = 50)"},
    {R"(push "", 0; getProperty; pop)", R"(getProperty("", _x))", true},
    {R"(push "_root.mc", 6, 50; setProperty)", R"(setProperty("_root.mc", _alpha, 50))", true},
    // Decrements fold the same way.
    {R"(push "x", "x"; getVariable; decrement; setVariable)", "--x"},
    // Members are assigned and deleted; a reserved word is no bare name.
    {R"(push "o"; getVariable; push "m", 1; setMember)", "o.m = 1"},
    {R"(push "o"; getVariable; push "m"; delete; pop)", "delete o.m"},
    {R"(push "v"; delete2; pop)", "delete v"},
    {R"(push "if", 1; setVariable)", R"(set("if", 1))"},
    // Names source cannot assign, which old movies still set by name.
    {R"(push "this", 1; setVariable)", R"(set("this", 1))"},
    {R"(push "_global", 1; setVariable)", R"(set("_global", 1))"},
    {R"(push "my var", 1; setVariable)", R"(set("my var", 1))"},
    {R"(push "this.x", 1; setVariable)", "this.x = 1"},
    {R"(push "_global.x", 1; setVariable)", "_global.x = 1"},
    {R"(push "this"; getVariable; pop)", "this"},
    {R"(push ""; getVariable; pop)", R"(eval(""))"},
    {R"(push "a..b"; getVariable; pop)", R"(eval("a..b"))"},
    {R"(push "o"; getVariable; push "a.b"; getMember; pop)", R"(o["a.b"])"},
    // Declarations name the variable bare.
    {R"(push "v", 3; defineLocal)", "var v = 3"},
    {R"(push "v"; defineLocal2)", "var v"},
    // SWF 4 pushes the property index as a float that reads as the property itself.
    {R"(push "mc", f:13; getProperty; pop)", "mc._name", false, 4},
    {R"(push "mc", f:13; getProperty; pop)", "mc._name", false, 8},
    // An index outside the table keeps the call form, which is exact.
    {R"(push "mc", 25; getProperty; pop)", R"(getProperty("mc", 25))"},
    {R"(push "mc", 25, 1; setProperty)", R"(setProperty("mc", 25, 1))"},
};

} // namespace

TEST(VariablesGolden, EveryRowPrintsItsStatement)
{
    for (const Row& row : kRows) {
        AS::Tuning tuning;
        tuning.decoding.useProperty = row.useProperty;
        as_test::ExpectStatements(row.pcode, {row.text}, row.version, tuning);
    }
}

TEST(VariablesGolden, ComputedPropertyIsReportedAndKeepsTheCallForm)
{
    const auto result = Decompile(R"(push "mc", "n"; getVariable; getProperty; pop)");
    EXPECT_EQ(Statements(result.text), std::vector<std::string>{R"(getProperty("mc", n))"});
    EXPECT_EQ(result.warnings, std::vector<std::string>{"Calculable properties are not allowed."});
}

TEST(VariablesGolden, LocalsAreNumberedAcrossTheScriptInOrderOfCreation)
{
    // Duplicating a call result needs a local each time.
    const auto result = Decompile(R"(
        push 0, "f"; callFunction; pushDuplicate; pop; pop
        push 0, "g"; callFunction; pushDuplicate; pop; pop
        push "h"; getVariable; pushDuplicate; pop; pop)");
    EXPECT_EQ(Statements(result.text),
              (std::vector<std::string>{"var __local0 = f()", "__local0", "__local0", "var __local1 = g()", "__local1",
                                        "__local1", "h", "h"}));
}
