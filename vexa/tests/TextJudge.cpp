/*
 * Runs the Python text judge over a folder of exported texts and decodes each output line, a stem,
 * a tab, then hex pairs of UTF-8 bytes, into a map by stem; WithoutSpaces lets texts from
 * different formats be compared.
 */
#include "vexa/tests/TextJudge.h"

#include "testing/helpers/TestSupport.h"

#include "LowCoreBase/base/Str.h"

#include <gtest/gtest.h>

#include <sstream>

std::map<std::string, std::wstring> JudgeTexts(const std::filesystem::path& folder)
{
    std::map<std::string, std::wstring> out;
    // Returns an empty map when the unrtf check fails.
    if (!testing_support::RequireTool("unrtf", "unrtf"))
        return out;
    const auto run = testing_support::RunCommand(
        {testing_support::SystemPython(), (testing_support::SourceDir() / "vexa/tests/judges/text.py").string(),
         folder.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string bytes;
        // Two hex digits make one byte; a lone trailing digit is dropped, so "41e" gives just
        // 0x41.
        for (std::size_t i = tab + 1; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        out[line.substr(0, tab)] = Str::ConvertUtf8ToUnicode(bytes);
    }
    return out;
}

std::wstring WithoutSpaces(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n' && c != L'\u00A0')
            out += c;
    return out;
}
