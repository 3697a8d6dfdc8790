#pragma once

#include "LowCore/core/Compression.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

// What a program tells the user about a movie before it works on it: how much of it is
// missing and what in it no job of this version turns into anything.
struct MovieSurvey {
    // The header read; nothing below is known otherwise.
    bool headerRead = false;
    // Bytes the header promises beyond the end of the (inflated) file.
    std::uint64_t missingBytes = 0;
    // How the compressed body is damaged: whether it inflates only in part, or whole
    // with its check missing or wrong.
    InflateDamage bodyDamage = InflateDamage::None;
    // The top-level tag list stops before its End tag.
    bool endsEarly = false;
    // It stops inside a tag record, rather than between two.
    bool lastTagCut = false;
    // The frames the header gives, and the ShowFrame tags before the list's end.
    std::uint32_t declaredFrames = 0;
    std::uint32_t frames = 0;
    // The tags before the list's end, the End tag not counted.
    std::uint64_t tags = 0;
    // Bytes that follow the End tag, which nothing reads.
    std::uint64_t bytesAfterEnd = 0;
    // The compressed body inflates further than the header's length, which nothing
    // reads either; how much further is not known.
    bool bodyGoesOn = false;
    // Blocks of ActionScript 3 bytecode.
    int actionScript3Blocks = 0;
};

// Whether the bytes start as a movie this version reads ("FWS" or "CWS"): a file that
// does not is no fault of the reader's.
bool StartsAsReadableMovie(std::span<const std::uint8_t> data);

// Walks the header and the top-level tag records of the movie bytes; it reads nothing
// else, so it is cheap next to a job.
MovieSurvey SurveyMovie(std::span<const std::uint8_t> data);

// The warnings for the parts of the movie that are missing or left unread (none for a
// whole movie).
std::vector<std::string> MissingPartWarnings(const MovieSurvey& survey);

// The warnings a job logs for what the survey found: the missing parts, then what no
// job turns into anything; `done` is what the job does ("converted", "extracted").
std::vector<std::string> SurveyWarnings(const MovieSurvey& survey, const std::string& done);

// Why nothing of a movie that read can be used, when that is so: its tag list holds
// no tag, though its header or its bytes say it should.
std::optional<std::string> NothingToUse(const MovieSurvey& survey);

} // namespace app
