#pragma once

#include <filesystem>
#include <map>
#include <string>

// Runs the text judge over a Texts folder: the text each file shows as its own
// independent reader sees it (the file's UTF-16 text, Python's html.parser, unrtf),
// by file stem. Fails the current test when a file does not read or a page does not
// balance its tags.
std::map<std::string, std::wstring> JudgeTexts(const std::filesystem::path& folder);

// The text without white space (line structure differs between the formats).
std::wstring WithoutSpaces(const std::wstring& text);
