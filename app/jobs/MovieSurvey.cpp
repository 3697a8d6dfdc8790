/*
 * Reads a movie's bytes just far enough to warn the user before a job. StartsAsReadableMovie
 * checks the signature; SurveyMovie reads the header, then steps over each top-level tag record,
 * counting ActionScript 3 blocks and noting where the list is cut off. SurveyWarnings turns that
 * survey into log lines, and no state is kept between calls.
 */
#include "app/jobs/MovieSurvey.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/movie/SWF.h"

namespace app {

bool StartsAsReadableMovie(std::span<const std::uint8_t> data)
{
    return data.size() >= 3 && (data[0] == 'F' || data[0] == 'C') && data[1] == 'W' && data[2] == 'S';
}

MovieSurvey SurveyMovie(std::span<const std::uint8_t> data)
{
    MovieSurvey survey;
    // Read where the bytes lie; a compressed body is inflated into the stream's own.
    CSWFStream stream;
    if (data.empty() || data.size() > CSWFStream::kMaxSize)
        return survey;
    stream.Assign(data.data(), static_cast<unsigned long>(data.size()));
    CHeaderItem header(nullptr, kAnyStyle);
    if (!header.ReadSWF(&stream))
        return survey;
    // Example: the header announces 1000 bytes but the stream holds 900, so missingBytes is 100.
    if (header.m_FileLength > stream.GetSize())
        survey.missingBytes = header.m_FileLength - stream.GetSize();

    std::uint16_t frameCount = 0;
    survey.endsEarly = !stream.ReadU16(&frameCount);
    while (!survey.endsEarly) {
        std::uint16_t record = 0;
        if (!stream.ReadU16(&record)) {
            survey.endsEarly = true;
            break;
        }
        // The upper 10 bits hold the tag code and the lower 6 a short length. For example, 0x0A3F
        // gives code 40 and length 63, which means a 32-bit length follows.
        const unsigned code = record >> 6;
        std::uint32_t length = record & 0x3F;
        if (length == 0x3F && !stream.ReadU32(&length)) {
            survey.endsEarly = true;
            break;
        }
        if (code == SwfTag::End)
            break;
        if (code == SwfTag::DoABC || code == SwfTag::DoABC2)
            ++survey.actionScript3Blocks;
        // A tag whose length runs past the bytes left marks the end as cut off instead of seeking
        // beyond the data.
        if (length > static_cast<std::uint64_t>(stream.GetSize() - stream.GetPosition())) {
            survey.endsEarly = true;
            break;
        }
        stream.SetPosition(stream.GetPosition() + length);
    }
    return survey;
}

std::vector<std::string> SurveyWarnings(const MovieSurvey& survey, const std::string& done)
{
    std::vector<std::string> warnings;
    // Missing bytes take precedence, so at most one ends-early warning is given.
    if (survey.missingBytes > 0)
        warnings.push_back("The movie ends early: " + std::to_string(survey.missingBytes) +
                           " bytes its header announces are missing; what precedes them is used.");
    else if (survey.endsEarly)
        warnings.push_back("The movie ends early: its last tag is cut off; what precedes it is used.");
    if (survey.actionScript3Blocks > 0)
        warnings.push_back("ActionScript 3 is not " + done + ": the movie's ActionScript 3 code (" +
                           std::to_string(survey.actionScript3Blocks) + (survey.actionScript3Blocks == 1 ? " block" : " blocks") +
                           ") is left out.");
    return warnings;
}

} // namespace app
