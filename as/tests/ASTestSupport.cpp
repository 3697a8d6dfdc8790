#include "as/tests/ASTestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "as/entry/ASPipeline.h"
#include "as/support/ASStringStream.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/ScriptSyntax.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace as_test {

int WarningLog::Count(const std::string& text) const
{
    // Only whole warnings equal to `text` count; a warning that merely contains it does not.
    return static_cast<int>(std::count(warnings.begin(), warnings.end(), text));
}

void WarningLog::Log(Kind, const char*, const std::string& text)
{
    // The kind and the second argument are dropped; warnings keep the order they were reported in.
    warnings.push_back(text);
}

namespace {

Decompiled DecompileView(const CActionsView& actions, int version, const AS::Tuning& tuning)
{
    WarningLog log;
    AS::StringStream out(tuning.look);
    Decompiled result;
    // The text is whatever reached `out`, even when decoding fails and `ok` is false.
    result.ok = AS::MakeActionsAndParse(actions, out, tuning, &log, version);
    result.text = out.str();
    result.warnings = log.warnings;
    return result;
}

} // namespace

Decompiled Decompile(const CActionsItem* actions, int version, const AS::Tuning& tuning)
{
    return DecompileView(CActionsView(actions), version, tuning);
}

Decompiled Decompile(const std::string& pcode, int version, const AS::Tuning& tuning)
{
    CSWF document(nullptr, kAnyStyle, true);
    document.m_Header->m_Version = static_cast<std::uint8_t>(version);
    const auto actions = testing_support::AssembleActions(pcode, &document);
    // The run on the list is the one returned; the run on the bytes only has to agree with it.
    const Decompiled result = Decompile(actions.get(), version, tuning);
    // A frame script a tag keeps as its bytes is decompiled a record at a time, or
    // read whole when a branch lands inside a record: either way as its list is, with
    // the bytes the tag holds past it.
    CSWFStream bytes;
    // When the list cannot be written, no comparison is made and the result stands alone.
    if (actions->WriteSWF(&bytes)) {
        CActionsView view(&document, bytes.GetData(), bytes.GetSize());
        if (const std::string* held = actions->HeldBytes())
            view.SetHeldBytes(reinterpret_cast<const std::uint8_t*>(held->data()), held->size());
        const Decompiled kept = DecompileView(view, version, tuning);
        EXPECT_EQ(kept.text, result.text) << pcode;
        EXPECT_EQ(kept.ok, result.ok) << pcode;
        EXPECT_EQ(kept.warnings, result.warnings) << pcode;
    }
    return result;
}

void ExpectStatements(const std::string& pcode, const std::vector<std::string>& statements, int version,
                      const AS::Tuning& tuning)
{
    const Decompiled result = Decompile(pcode, version, tuning);
    EXPECT_TRUE(result.ok) << pcode;
    EXPECT_EQ(Statements(result.text), statements) << pcode << "\n" << result.text;
    // gtest builds the message only on failure, that is when warnings is non-empty, so front()
    // always has an element to read.
    EXPECT_TRUE(result.warnings.empty()) << pcode << ": " << result.warnings.front();
}

namespace {

// The lines of a text without leading and trailing blanks, empty lines left out.
std::vector<std::string> TrimmedLines(const std::string& text)
{
    std::vector<std::string> trimmed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Only spaces and tabs count as blanks; a line made only of them gives npos and is
        // dropped.
        const auto start = line.find_first_not_of(" \t");
        if (start != std::string::npos)
            trimmed.push_back(line.substr(start, line.find_last_not_of(" \t") + 1 - start));
    }
    return trimmed;
}

} // namespace

std::vector<std::string> Statements(const std::string& text)
{
    std::vector<std::string> statements = TrimmedLines(text);
    for (std::string& statement : statements) {
        // back() always has a character, since TrimmedLines never keeps an empty line. At most one
        // trailing ";" is removed.
        if (statement.back() == ';')
            statement.pop_back();
    }
    return statements;
}

std::string TooDeeplyNestedScript()
{
    std::string pcode = R"(push "x")";
    // 301 ones end up on the stack; each add2 adds the top two, so 300 additions nest each inside
    // the next before the result is assigned to x.
    for (int i = 0; i < 300; ++i)
        pcode += "; push 1";
    pcode += "; push 1";
    for (int i = 0; i < 300; ++i)
        pcode += "; add2";
    return pcode + "; setVariable";
}

std::string Layout(const std::string& text)
{
    std::string layout;
    for (const std::string& line : TrimmedLines(text))
        layout += (layout.empty() ? "" : "\n") + line;
    return layout;
}

void ExpectLayout(const std::string& pcode, const std::string& layout, const std::vector<std::string>& warnings,
                  const AS::Tuning& tuning, int version)
{
    const Decompiled result = Decompile(pcode, version, tuning);
    EXPECT_TRUE(result.ok) << pcode << "\n" << result.text;
    EXPECT_EQ(Layout(result.text), layout) << pcode << "\n" << result.text;
    EXPECT_EQ(result.warnings, warnings) << pcode;
}

void ExpectAcornReads(const std::vector<std::string>& texts)
{
    if (!testing_support::RequireTool("node", "nodejs and node-acorn"))
        return;
    const std::vector<std::string> errors = testing_support::AcornErrors(texts);
    // acorn gives one error per text, empty when the text parsed; ASSERT stops before mismatched
    // sizes are indexed.
    ASSERT_EQ(errors.size(), texts.size());
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i], "") << texts[i].substr(0, 2000);
}

} // namespace as_test
