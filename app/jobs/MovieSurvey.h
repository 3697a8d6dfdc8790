#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace app {

// What a job tells the user about a movie before it works on it: how much of it is
// missing and what in it no job of this version turns into anything.
struct MovieSurvey {
    // Bytes the header promises beyond the end of the (inflated) file.
    std::uint64_t missingBytes = 0;
    // The top-level tag list stops before its End tag.
    bool endsEarly = false;
    // Blocks of ActionScript 3 bytecode.
    int actionScript3Blocks = 0;
};

// Whether the bytes start as a movie this version reads ("FWS" or "CWS"): a file that
// does not is no fault of the reader's.
bool StartsAsReadableMovie(std::span<const std::uint8_t> data);

// Walks the header and the top-level tag records of the movie bytes; it reads nothing
// else, so it is cheap next to a job.
MovieSurvey SurveyMovie(std::span<const std::uint8_t> data);

// The warnings a job logs for what the survey found (none for a sound movie); `done`
// is what the job does ("converted", "extracted").
std::vector<std::string> SurveyWarnings(const MovieSurvey& survey, const std::string& done);

} // namespace app
