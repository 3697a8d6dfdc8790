#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Judges many compound files with three independent readers: python3-olefile with
// defects of the "incorrect" level raised (one run for all files), then olecfinfo and
// gsf list for each. Answers, per file, an empty text when every reader opened it
// without a complaint and all list the same streams, else what went wrong. A missing
// reader fails the current test with a message naming its Debian package.
std::map<std::string, std::string> JudgeCompoundFiles(const std::vector<std::filesystem::path>& files);

} // namespace testing_support
