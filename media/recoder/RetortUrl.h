#pragma once

#include <filesystem>
#include <string>

// The recoder's inputs and outputs are URLs of FFmpeg's file protocol, which takes everything
// after "file:" as the path. "file://" followed by a relative path would therefore name a file
// at the root, so paths are made absolute before they become URLs. Empty when that fails.
std::string FileUrlFromPath(const std::filesystem::path& path);

// The path that FFmpeg's file protocol opens for `url`: what follows "file:", or the whole
// text when it has no such prefix.
std::string PathOfFileUrl(const std::string& url);
