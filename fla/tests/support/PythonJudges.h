#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fla_testing {

// Python's zlib, as an independent judge of our compressed payloads: the inflated
// bytes (the test fails when Python refuses them), and level-n compression.
std::vector<std::uint8_t> PythonInflate(const std::vector<std::uint8_t>& compressed);
std::vector<std::uint8_t> PythonCompress(const std::vector<std::uint8_t>& raw, int level);

// Runs a Python script over `input` with Debian's interpreter; its standard output, or
// an empty result and a failed test.
std::string RunPython(const std::string& script, const std::vector<std::string>& arguments, const std::string& input);

} // namespace fla_testing
