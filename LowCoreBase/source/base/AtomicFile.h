#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Output files are written under an exclusively created temporary name in the
// target's own folder and renamed over the target once complete.

// Opens a new temporary file beside `target` for writing; its name goes to `tempPath`.
// Null when it cannot be created.
std::FILE* OpenTemporaryBeside(const std::string& target, std::string& tempPath);
// Gives the finished temporary file its real name (removing it when that fails).
bool PublishTemporary(const std::string& tempPath, const std::string& target);
void RemoveTemporary(const std::string& tempPath);

// Writes a whole file this way; false (and no file under `target`) on any failure.
bool WriteFileAtomically(const std::string& target, const void* data, std::size_t size);
