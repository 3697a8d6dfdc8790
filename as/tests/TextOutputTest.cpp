// Options, the indenting text sink, blocks and braces, literal escaping, names and
// number literals.
#include "as/engine/ASContext.h"
#include "as/engine/ASWriting.h"
#include "as/expressions/ASArithmetic.h"
#include "as/expressions/ASCalls.h"
#include "as/expressions/ASConstant.h"
#include "as/names/ASEval.h"
#include "as/statements/ASBlock.h"
#include "as/support/ASStringStream.h"
#include "as/support/ASText.h"
#include "as/tests/ASTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace AS;

namespace {

// A statement whose text is given.
class TextStatement : public Action {
public:
    // Writes fixed text and parses nothing, so block layout can be tested without any bytecode.
    explicit TextStatement(std::string text) : m_Text(std::move(text)) {}
    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override { out << m_Text; }

private:
    std::string m_Text;
};

// A compound statement: a header, then its block (child 0).
class Compound : public Action {
public:
    // AddSlots(1) reserves child 0 for the body. The header is written as given, and the body
    // block decides its own braces, line breaks and indent.
    explicit Compound(std::string header) : m_Header(std::move(header)) { AddSlots(1); }
    void OnParse(Parser&) override {}
    void OnWrite(StringStream& out) const override
    {
        out << m_Header;
        GetChild(0)->Write(out);
    }

private:
    std::string m_Header;
};

// Hand-made statements are owned here through `owned`, while blocks come from the context's
// factory. MakeBlock defaults to automatic braces.
struct Script {
    as_test::WarningLog log;
    Context context{Tuning(), &log, 8};
    std::vector<std::unique_ptr<Action>> owned;

    Action* Text(const std::string& text) { return owned.emplace_back(new TextStatement(text)).get(); }
    Block* MakeBlock(std::initializer_list<Action*> statements, std::uint8_t braces = Block::BRACES_AUTO)
    {
        Block* block = context.m_Factory.Make<Block>();
        block->m_Braces = braces;
        for (Action* statement : statements)
            block->AppendChild(statement);
        return block;
    }
    Action* If(Block* body)
    {
        Action* compound = owned.emplace_back(new Compound("if (a) ")).get();
        compound->SetChild(0, body);
        return compound;
    }
    // Writes a tree from a given starting indent level and returns the text.
    std::string Write(Action* top, const LookTuning& look, unsigned long level = 0)
    {
        StringStream out(look, level);
        top->Write(out);
        return out.str();
    }
};

// Builds a look from its four layout options; the tab size defaults to 4.
LookTuning Look(bool nextLine, bool single, bool tabs, std::uint8_t tabSize = 4)
{
    LookTuning look;
    look.bracesOnNextLine = nextLine;
    look.bracesForSingleStatement = single;
    look.useTabs = tabs;
    look.tabSize = tabSize;
    return look;
}

} // namespace

TEST(Tuning, DefaultsAreThoseOfTheOptions)
{
    const Tuning tuning;
    EXPECT_EQ(tuning.look.tabSize, 4);
    EXPECT_TRUE(tuning.look.bracesOnNextLine);
    EXPECT_TRUE(tuning.look.bracesForSingleStatement);
    EXPECT_FALSE(tuning.look.useTabs);
    EXPECT_EQ(tuning.decoding.argToRegBinding, 1);
    EXPECT_FALSE(tuning.decoding.useProperty);
    EXPECT_TRUE(tuning.decoding.as2Enabled);
    EXPECT_TRUE(tuning.decoding.normalizeIfInLoops);
    EXPECT_TRUE(tuning.decoding.normalizeIfInFunctions);
}

TEST(TextOutput, BlocksFollowTheLookOptions)
{
    struct Case {
        LookTuning look;
        int statements;
        const char* text;
    };
    // The header ends in a space, so a brace on the same line reads "if (a) {", and one on the
    // next line leaves "if (a) " followed by a line break. A single statement goes unbraced only
    // when bracesForSingleStatement is off, and two statements always get braces. With tabs on, a
    // tab size of 7 still writes one tab, and a tab size of 0 writes no indent.
    const Case cases[] = {
        {Look(true, true, false), 1, "if (a) \n{\n    b = 1;\n}\n\n"},
        {Look(true, true, false), 2, "if (a) \n{\n    b = 1;\n    c();\n}\n\n"},
        {Look(false, true, false), 1, "if (a) {\n    b = 1;\n}\n\n"},
        {Look(false, true, false), 2, "if (a) {\n    b = 1;\n    c();\n}\n\n"},
        {Look(true, false, false), 1, "if (a) \n    b = 1;\n\n"},
        {Look(true, false, false), 2, "if (a) \n{\n    b = 1;\n    c();\n}\n\n"},
        // Without a brace the statement still starts its own line.
        {Look(false, false, false), 1, "if (a) \n    b = 1;\n\n"},
        {Look(false, false, false), 2, "if (a) {\n    b = 1;\n    c();\n}\n\n"},
        {Look(true, true, true, 7), 1, "if (a) \n{\n\tb = 1;\n}\n\n"},
        {Look(false, false, true), 1, "if (a) \n\tb = 1;\n\n"},
        {Look(true, true, false, 2), 1, "if (a) \n{\n  b = 1;\n}\n\n"},
        {Look(true, true, false, 0), 2, "if (a) \n{\nb = 1;\nc();\n}\n\n"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Script, so no level or node carries over.
        Script s;
        Block* body = c.statements == 1 ? s.MakeBlock({s.Text("b = 1")}) : s.MakeBlock({s.Text("b = 1"), s.Text("c()")});
        Block* top = s.MakeBlock({s.If(body)}, Block::BRACES_NONE);
        EXPECT_EQ(s.Write(top, c.look), c.text) << int(c.look.bracesOnNextLine) << int(c.look.bracesForSingleStatement)
                                                << int(c.look.useTabs) << int(c.look.tabSize) << " " << c.statements;
    }
}

TEST(TextOutput, NestedBlocksIndentByLevelAndReturnToIt)
{
    Script s;
    Block* inner = s.MakeBlock({s.Text("x()")});
    Block* outer = s.MakeBlock({s.If(inner), s.Text("y()")});
    Block* top = s.MakeBlock({s.If(outer)}, Block::BRACES_NONE);
    // The stream starts at level 1, so the top statement is already indented 4 spaces. Each nested
    // block adds 4 more, and the level ends back at 1.
    StringStream out(Look(false, true, false), 1);
    top->Write(out);
    EXPECT_EQ(out.str(), "    if (a) {\n        if (a) {\n            x();\n        }\n\n        y();\n    }\n\n");
    EXPECT_EQ(out.GetLevel(), 1u);
}

TEST(TextOutput, IndentationStopsAtSixtyFourLevels)
{
    // Blocks opened 70 deep: the statements below level 64 are indented as at 64,
    // and the levels still count, so the way back out ends at the level it began.
    for (const bool tabs : {false, true}) {
        // The level starts at 1 with 3-space units. At level 70 the indent is min(70, 64) = 64
        // units, or 192 spaces.
        StringStream out(Look(true, true, tabs, 3), 1);
        const std::string unit = tabs ? "\t" : "   ";
        const auto indent = [&](unsigned long level) {
            std::string text;
            for (unsigned long i = 0; i < std::min(level, 64ul); ++i)
                text += unit;
            return text;
        };
        std::string expected;
        for (unsigned long level = 1; level <= 70; ++level) {
            // Each pass writes a statement at the current level and then opens a block, which
            // raises the level by one.
            out.WriteStatementBegin() << "s";
            out.WriteStatementEnd();
            out.WriteBlockBegin(true);
            expected += indent(level) + "s;\n\n" + indent(level) + "{\n";
        }
        // The blocks are closed in reverse, and each closing brace sits at its block's opening
        // level.
        for (unsigned long level = 70; level >= 1; --level) {
            out.WriteBlockEnd(true);
            expected += indent(level) + "}\n";
        }
        // The final statement lands at level 1, showing the levels past 64 were still counted.
        out.WriteStatementBegin() << "t";
        out.WriteStatementEnd();
        expected += indent(1) + "t;\n";
        EXPECT_EQ(out.str(), expected) << tabs;
        EXPECT_EQ(out.GetLevel(), 1u);
    }
}

TEST(TextOutput, EmptyAndSilentStatements)
{
    Script s;
    // A statement that writes nothing still ends with ";".
    EXPECT_EQ(s.Write(s.MakeBlock({s.Text(""), s.Text("a()")}, Block::BRACES_NONE), LookTuning()), ";\na();\n");
    // An empty block leaves the outer statement mark set: ";" alone, not indented.
    EXPECT_EQ(s.Write(s.MakeBlock({s.If(s.MakeBlock({}))}, Block::BRACES_NONE), LookTuning(), 1),
              "    if (a) \n    {\n    }\n;\n");
    // The top-level block has neither braces nor a level of its own.
    EXPECT_EQ(s.Write(s.MakeBlock({s.Text("a()"), s.Text("b()")}, Block::BRACES_NONE), LookTuning()),
              "a();\nb();\n");
    // BRACES_ALWAYS gives braces to a single statement even when the look would leave them off.
    // The brace still goes on its own line because bracesOnNextLine is on.
    EXPECT_EQ(s.Write(s.MakeBlock({s.Text("a()")}, Block::BRACES_ALWAYS), Look(true, false, false)),
              "\n{\n    a();\n}\n");
}

TEST(TextOutput, ExpressionStatementsNeverReadAsBlocksOrDeclarations)
{
    Script s;
    ActionFactory& f = s.context.m_Factory;
    // The children are appended as value, then name, and print as `a: 1`. The object is wrapped in
    // parentheses so the statement cannot read as a block.
    Action* object = f.Fabricate(ActionInitObject::instanceOfRegistrator);
    object->AppendChild(Constant::FromInt(f, 1));
    object->AppendChild(Constant::FromString(f, "a"));
    Action* functionCall = FunctionCall::Create(f, "functionName");
    EXPECT_EQ(s.Write(s.MakeBlock({object, functionCall}, Block::BRACES_NONE), LookTuning()),
              "({a: 1});\nfunctionName();\n");
}

TEST(TextOutput, OperandsTakeParenthesesByPriorityAndSide)
{
    Script s;
    ActionFactory& f = s.context.m_Factory;
    auto name = [&](const char* n) { return Eval::Evaluate(f, Constant::FromString(f, n)); };
    auto minus = [&](Action* l, Action* r) {
        Action* node = f.Fabricate(ActionSubtract::instanceOfRegistrator);
        node->SetChild(0, l);
        node->SetChild(1, r);
        return node;
    };
    // A right operand of the same priority is parenthesised, since subtraction groups to the left;
    // a left operand is not.
    EXPECT_EQ(s.Write(minus(name("a"), minus(name("b"), name("c"))), LookTuning()), "a - (b - c)");
    EXPECT_EQ(s.Write(minus(minus(name("a"), name("b")), name("c")), LookTuning()), "a - b - c");

    StringStream out{LookTuning()};
    Action* sum = minus(name("a"), name("b"));
    // At priority 15 only the right side is parenthesised, and at 14 neither is.
    // WriteWithParentheses always wraps its operand.
    WriteChild(out, sum, 15, false);
    out << ' ';
    WriteChild(out, sum, 15, true);
    out << ' ';
    WriteChild(out, sum, 14, true);
    out << ' ';
    WriteWithParentheses(sum, out, true);
    EXPECT_EQ(out.str(), "a - b (a - b) a - b (a - b)");
}

TEST(StringLiterals, EscapeTheCharactersThatEndOrBreakALiteral)
{
    const Escaper& e = Escaper::GetInstance();
    // Quotes, the backslash, newline, carriage return and tab become escapes. Other control bytes
    // and multi-byte characters pass unchanged, and a NUL ends the text.
    EXPECT_EQ(e.EscapeString("q\"a'b\\n\nr\rt\t"), R"(q\"a\'b\\n\nr\rt\t)");
    EXPECT_EQ(e.EscapeString("\x01\xC3\xA9"), "\x01\xC3\xA9");
    EXPECT_EQ(e.EscapeString(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(e.EscapeString("a\xE2\x80\xA8" "b\xE2\x80\xA9"), "a\\u2028b\\u2029");
    EXPECT_EQ(e.EscapeString("\xE2\x80\xA7"), "\xE2\x80\xA7");
    EXPECT_EQ(e.EscapeString("\"x\xE2\x80\xA9"), "\\\"x\\u2029");
    EXPECT_EQ(e.EscapeString("\xE2\x80"), "\xE2\x80");
}

TEST(Names, IdentifierTest)
{
    struct Case {
        const char* text;
        bool identifier;
        bool plain;
    };
    // Dotted paths and names holding `this` count as identifiers but not plain ones; `this` is
    // accepted only at the start of a path. Reserved words fail both checks, alone or after a dot,
    // but a near miss such as wish or Typeof passes.
    const Case cases[] = {
        {"_root.clip", true, false}, {"$x", true, true},       {"x1", true, true},        {"\xC3\xA9t\xC3\xA9", true, true},
        {"1a", false, false},        {"a b", false, false},    {"a-b", false, false},     {"a:b", false, false},
        {"", false, false},          {"a..b", false, false},   {".a", false, false},      {"a.", false, false},
        {"a.1b", false, false},      {"if", false, false},     {"a.if", false, false},    {"null", false, false},
        {"true", false, false},      {"this", true, false},    {"this.x", true, false},   {"a.this", false, false},
        {"a\x01", false, false},     {"a\xFF", false, false},  {"super", true, true},     {"_global", true, true},
        // The longest reserved word, words of the same first letter and length as one,
        // and a reserved word as a prefix.
        {"ifFrameLoaded", false, false}, {"ifFrameLoadex", true, true}, {"onClipEvent", false, false},
        {"tellTarget", false, false}, {"with", false, false}, {"wish", true, true}, {"iff", true, true},
        {"a.instanceof", false, false}, {"voids", true, true}, {"do", false, false}, {"d", true, true},
        // The first and last words in order, and words that share first letter and length.
        {"add", false, false}, {"and", false, false}, {"adx", true, true}, {"while", false, false},
        {"ge", false, false}, {"gt", false, false}, {"gx", true, true}, {"void", false, false},
        {"var", false, false}, {"vas", true, true}, {"typeof", false, false}, {"Typeof", true, true},
    };
    // Beyond ASCII the characters decide, not their bytes: the replacement character of
    // a name that was no UTF-8, spaces, symbols and characters beyond the Basic
    // Multilingual Plane stand in no name; marks and digits follow a letter only; bytes
    // that are no well-formed UTF-8 (cut short, overlong, a surrogate) stand in none.
    const Case characters[] = {
        {"\xEF\xBF\xBD", false, false},
        {"a\xEF\xBF\xBD", false, false},
        {"a.\xEF\xBF\xBD", false, false},
        {"a\xC2\xA0z", false, false},
        {"a\xE2\x80\xA8", false, false},
        {"\xC2\xA9", false, false},
        {"\xE2\x80\xA6", false, false},
        {"\xF0\x9F\x98\x8B", false, false},
        {"\xE2\xB8\xAF", false, false},
        {"\xCC\x81x", false, false},
        {"x\xCC\x81", true, true},
        {"\xD9\xA0", false, false},
        {"x\xD9\xA0", true, true},
        {"\xC2\xB7", false, false},
        {"x\xC2\xB7", true, true},
        {"\xE6\x84\x9B", true, true},
        {"\xD0\xB4\xD0\xB0", true, true},
        {"\xE3\x82\x9B", true, true},
        {"_root.\xE6\x84\x9B", true, false},
        {"a\xC3", false, false},
        {"\xC0\xAF", false, false},
        {"\xE0\x80\xAF", false, false},
        {"\xED\xA0\x80", false, false},
        {"\xF4\x90\x80\x80", false, false},
        {"\x80", false, false},
    };
    // Both tables go through the same two checks, identifier and plain.
    for (const auto& table : {std::vector<Case>(std::begin(cases), std::end(cases)),
                              std::vector<Case>(std::begin(characters), std::end(characters))}) {
        for (const Case& c : table) {
            EXPECT_EQ(IsCorrectIdentifier(c.text), c.identifier) << c.text;
            EXPECT_EQ(IsPlainIdentifier(c.text), c.plain) << c.text;
        }
    }
}

// Every character of the Basic Multilingual Plane that a name may start with or hold
// makes a name an ECMAScript reader takes.
TEST(Names, EveryCharacterANameHoldsReads)
{
    // Only the 2-byte and 3-byte UTF-8 forms are built, which covers 0x80 through 0xFFFF. For 0xE9
    // the bytes are 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    const auto utf8 = [](char32_t c) {
        std::string text;
        if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        text += static_cast<char>(0x80 | (c & 0x3F));
        return text;
    };
    std::vector<std::string> texts;
    std::size_t starting = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        // Surrogate code points are skipped because UTF-8 may not encode them.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string character = utf8(c);
        // A character that is a plain name by itself counts as a start character. Each character
        // is also tried after `x`, to collect those that may follow.
        if (IsPlainIdentifier(character)) {
            texts.push_back("var " + character + ";");
            ++starting;
        }
        if (IsPlainIdentifier("x" + character))
            texts.push_back("var x" + character + ";");
    }
    // Letters of many scripts start names; more characters still follow in them.
    EXPECT_GT(starting, 40000u);
    // Start characters almost all follow as well, so more than twice the start count shows many
    // characters that may follow but not start.
    EXPECT_GT(texts.size(), 2 * starting);
    // Acorn must accept every one of these declarations.
    as_test::ExpectAcornReads(texts);
}

TEST(Names, BuiltInNames)
{
    // The check is exact and case-sensitive: "_Root" and "Global" fail, as do the empty name and a
    // suffixed "this2".
    for (const char* name : {"this", "super", "arguments", "_parent", "_root", "_global"})
        EXPECT_TRUE(IsFunctionBuiltInArg(name)) << name;
    for (const char* name : {"Global", "this2", "", "_Root"})
        EXPECT_FALSE(IsFunctionBuiltInArg(name)) << name;
}

TEST(NumberLiterals, ShortestFormThatReadsBackExactly)
{
    const double inf = std::numeric_limits<double>::infinity();
    // FormatDouble gives the shortest text that reads back to the same double, as with
    // 0.30000000000000004. It writes exponents with a sign and at least two digits, keeps the sign
    // of -0, and names NaN and the infinities. FormatFixed always writes six decimals.
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(FormatDouble(100), "100");
    EXPECT_EQ(FormatDouble(1e21), "1e+21");
    EXPECT_EQ(FormatDouble(1e-7), "1e-07");
    EXPECT_EQ(FormatDouble(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(FormatDouble(123456789), "123456789");
    EXPECT_EQ(FormatDouble(-0.0), "-0");
    EXPECT_EQ(FormatDouble(std::nan("")), "NaN");
    EXPECT_EQ(FormatDouble(inf), "Infinity");
    EXPECT_EQ(FormatDouble(-inf), "-Infinity");
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(13.0f), "13");
    EXPECT_EQ(FormatFloat(static_cast<float>(-inf)), "-Infinity");
    EXPECT_EQ(FormatFixed(1.5), "1.500000");
    EXPECT_EQ(FormatFixed(2), "2.000000");
}
