#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// The one way a name that comes from a movie (a class or package name, a label, an
// event text, a resource name) becomes a component of a file name: valid UTF-8 (bad
// bytes become U+FFFD), no '/', no control characters (C0, DEL, C1) and therefore no
// NUL, never empty, "." or "..", and at most `maxBytes` bytes (cut at a character
// boundary). Replaced characters become '_'.
std::string SanitizeFileName(const std::string& name, std::size_t maxBytes = 255);

// The longest start of `name` of at most `maxBytes` bytes that does not end within a
// UTF-8 character.
std::string CutAtCharacter(const std::string& name, std::size_t maxBytes);

// Whether `path` lies inside `folder` (strictly below it), judged on both paths
// normalised as text; relative paths are taken from the same place.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);
