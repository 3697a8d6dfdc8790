#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fla_testing {

using Streams = std::map<std::string, std::vector<std::uint8_t>>;

// Checks a compound file with the three independent readers: python3-olefile (defects of
// the "incorrect" level raise, lesser ones must not appear), olecfinfo and gsf. Each must
// open it without a complaint and list exactly `streams`; olefile and gsf must also give
// back every stream's bytes.
void ExpectReadersAgree(const std::filesystem::path& file, const Streams& streams);

// Every stream of each file as olefile reads it, in one run. Nothing is judged here: the
// authoring tool's own files carry a transaction signature that olefile notes.
std::map<std::string, Streams> ReadWithOlefile(const std::vector<std::filesystem::path>& files);
Streams ReadWithOlefile(const std::filesystem::path& file);

std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes);

} // namespace fla_testing
