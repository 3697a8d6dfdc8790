#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What python3-yaswfp says of stand-alone movies (judges/standalone.py): per file,
// "ok frames=N bounds=WxH places=N defines=N", or the first thing wrong with it. A
// missing parser fails the current test.
std::map<std::string, std::string> JudgeStandalone(const std::vector<std::filesystem::path>& movies);

// What judges/frames.py says of the frame movies in `folder` made of `original`: per
// frame movie "ok depths=N" or the first difference from the original's frame, and
// for the original itself "frames=N" or why it was not judged.
std::map<std::string, std::string> JudgeFrames(const std::filesystem::path& original,
                                               const std::filesystem::path& folder);

// The number after `key=` in a verdict, -1 when it has none.
long long VerdictField(const std::string& verdict, const std::string& key);

// Every file below `folder` whose name ends with `suffix`.
std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder, const std::string& suffix);

// Judges every movie and FLA document below an extraction's folder: each movie must
// pass the parser (shapes and sprites on a stage of some size, morphs in 257 frames),
// the images, sounds and videos that ffprobe finds a stream in must decode in ffmpeg,
// and every document must open in the compound-file readers. Answers how many movies
// of each group folder passed, and the number of documents as "fla". A verdict equal
// to `excused` (what the parser says of the extracted movie itself) is no failure.
std::map<std::string, std::size_t> JudgeExtraction(const std::filesystem::path& folder,
                                                   const std::string& excused = {});
