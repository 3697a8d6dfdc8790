#pragma once

#include <filesystem>
#include <string>

// The one way a name that comes from a movie (class and package names, labels, event
// texts, component class names) becomes a file or folder name.
namespace FileNames {

// Valid UTF-8 (ill-formed bytes become U+FFFD); '/', NUL, control characters and
// DEL become '_'; "", "." and ".." become "_" (and "__"); at most 255 bytes, cut at
// a character boundary.
std::string SanitizeComponent(const std::string& name);

// Whether `path` lies inside `folder`, judged on both paths made absolute and
// normalised (no ".." may climb out).
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path);

} // namespace FileNames
