#include "ASTestSupport.h"

#include "ASPipeline.h"
#include "ASStringStream.h"
#include "PcodeAssembler.h"
#include "movie/SWF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace as_test {

int WarningLog::Count(const std::string& text) const
{
    return static_cast<int>(std::count(warnings.begin(), warnings.end(), text));
}

void WarningLog::Log(Kind, const char*, const std::string& text)
{
    warnings.push_back(text);
}

Decompiled Decompile(const CActionsItem* actions, int version, const AS::Tuning& tuning)
{
    WarningLog log;
    AS::StringStream out(tuning.look);
    Decompiled result;
    result.ok = AS::MakeActionsAndParse(actions, out, tuning, &log, version);
    result.text = out.str();
    result.warnings = log.warnings;
    return result;
}

Decompiled Decompile(const std::string& pcode, int version, const AS::Tuning& tuning)
{
    CSWF document(nullptr, 255, true);
    document.m_Header->m_Version = static_cast<std::uint8_t>(version);
    const auto actions = testing_support::AssembleActions(pcode, &document);
    return Decompile(actions.get(), version, tuning);
}

void ExpectStatements(const std::string& pcode, const std::vector<std::string>& statements, int version,
                      const AS::Tuning& tuning)
{
    const Decompiled result = Decompile(pcode, version, tuning);
    EXPECT_TRUE(result.ok) << pcode;
    EXPECT_EQ(Statements(result.text), statements) << pcode << "\n" << result.text;
    EXPECT_TRUE(result.warnings.empty()) << pcode << ": " << result.warnings.front();
}

std::vector<std::string> Statements(const std::string& text)
{
    std::vector<std::string> statements;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line = line.substr(start);
        if (!line.empty() && line.back() == ';')
            line.pop_back();
        statements.push_back(line);
    }
    return statements;
}

std::string TooDeeplyNestedScript()
{
    std::string pcode = R"(push "x")";
    for (int i = 0; i < 300; ++i)
        pcode += "; push 1";
    pcode += "; push 1";
    for (int i = 0; i < 300; ++i)
        pcode += "; add2";
    return pcode + "; setVariable";
}

} // namespace as_test
