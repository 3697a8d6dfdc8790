#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CSWFStream;

// What a user may hand to the jobs, how the movie is taken out of it, and what comes
// out of it. This system keeps no file type codes: a Mac projector is known by the
// trailer at its end.
namespace app {

// Movies (or the part of a file taken as one) larger than this are not loaded.
inline constexpr std::uint64_t kMaxMovieBytes = 256u << 20;

// The bytes of the SWF movie held by the file at `path`: the whole file for ".swf"
// and ".flv", the movie before the trailer for a projector. Nothing when the file
// cannot be read or is none of these. A movie followed by more than any movie may
// be is read as far as its header says it goes, and `note` says so; when its header
// gives a length that cannot be taken, nothing is read and `note` gives the reason.
// `poll` is called between pieces of a long read; a job that is cancelled throws
// from it.
using LoadPoll = std::function<void()>;
std::optional<std::vector<std::uint8_t>> dataWithContentsOfSWF(const std::string& path, std::string* note = nullptr,
                                                               const LoadPoll& poll = {});
// The same, read into memory of the caller's: `destination` is given the movie's length
// and answers where its bytes go (null when it has no room). False when the movie
// could not be read.
using MovieDestination = std::function<std::uint8_t*(std::size_t size)>;
bool readContentsOfSWF(const std::string& path, const MovieDestination& destination, std::string* note = nullptr,
                       const LoadPoll& poll = {});
// The same, read into `stream`, which then holds the movie alone, from its start. Its
// memory is written first by the file's bytes, not filled before they come.
bool readContentsOfSWF(const std::string& path, CSWFStream& stream, std::string* note = nullptr,
                       const LoadPoll& poll = {});

// Whether the file is accepted as an input: a ".swf", an ".exe", or a Mac projector.
bool isCorrectFile(const std::string& path);
// Whether the name alone says the file is a movie or a Windows projector (".swf" or
// ".exe", in any case).
bool isMovieName(const std::string& path);

struct ProposedOutputs {
    std::string outputFile;   // the FLA of the Convert job
    std::string outputFolder; // the folder of the Extract job
};
// For /Movies/intro.swf: /Movies/intro_conv.fla and /Movies/intro; for a movie whose
// name has no extension, /Movies/Intro: /Movies/Intro_conv.fla and /Movies/Intro_objects,
// since the folder may never be the movie itself.
ProposedOutputs ProposeOutputs(const std::string& input);

// The path of an FLA document chosen by name: another extension (or none) is kept, and
// ".fla" follows it; a name ending in ".fla" in any case stays as it is.
std::string WithDocumentExtension(const std::string& path);

} // namespace app
