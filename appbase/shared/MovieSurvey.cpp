/*
 * Looks over a movie's bytes before a job runs and turns what it finds into user-facing sentences.
 * `SurveyMovie` reads the header through `CHeaderItem`, then walks the top-level tag records only
 * by their lengths. It counts tags, `ShowFrame` and `DoABC` records, and notes where and how the
 * list stops. The other functions read only the `MovieSurvey` it fills: `MissingPartWarnings` and
 * `SurveyWarnings` give warning lines, and `NothingToUse` gives a reason when no tag can be used.
 */
#include "appbase/shared/MovieSurvey.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Str.h"

namespace app {

bool StartsAsReadableMovie(std::span<const std::uint8_t> data)
{
    // Only the signature bytes are checked: 'F' or 'C', then "WS". Nothing after the third byte is
    // looked at.
    return data.size() >= 3 && (data[0] == 'F' || data[0] == 'C') && data[1] == 'W' && data[2] == 'S';
}

MovieSurvey SurveyMovie(std::span<const std::uint8_t> data)
{
    MovieSurvey survey;
    // Read where the bytes lie; a compressed body is inflated into the stream's own.
    CSWFStream stream;
    // Empty or oversized data returns with `headerRead` false. Then every other field is left at
    // its default, and `NothingToUse` answers nothing.
    if (data.empty() || data.size() > CSWFStream::kMaxSize)
        return survey;
    stream.Assign(data.data(), static_cast<unsigned long>(data.size()));
    CHeaderItem header(nullptr, kAnyStyle);
    if (!header.ReadSWF(&stream))
        return survey;
    survey.headerRead = true;
    survey.bodyDamage = header.m_BodyDamage;
    survey.bodyGoesOn = header.m_BodyGoesOn;
    // This counts only a shortfall. For example, a header length of 1,000 on a 900-byte stream
    // gives 100 missing bytes; a longer stream gives 0.
    if (header.m_FileLength > stream.GetSize())
        survey.missingBytes = header.m_FileLength - stream.GetSize();

    std::uint16_t frameCount = 0;
    // When data stops right after the header, the frame count is cut, and it is reported like a
    // cut tag.
    if (!stream.ReadU16(&frameCount)) {
        survey.endsEarly = survey.lastTagCut = true;
        return survey;
    }
    survey.declaredFrames = frameCount;
    for (;;) {
        // The reader takes data that ends between two records for a list without its
        // End tag, and data that ends inside one for a cut.
        if (stream.GetDataRest() == 0) {
            survey.endsEarly = true;
            break;
        }
        std::uint16_t record = 0;
        std::uint32_t length = 0;
        // The low 6 bits of a record give its length. The value 0x3F means a 32-bit length
        // follows. For example, 0x0045 is code 1 with length 5, while 0x043F is code 16 with its
        // length read next.
        if (!stream.ReadU16(&record) || ((record & 0x3F) == 0x3F && !stream.ReadU32(&length))) {
            survey.endsEarly = survey.lastTagCut = true;
            break;
        }
        const unsigned code = record >> 6;
        if ((record & 0x3F) != 0x3F)
            length = record & 0x3F;
        // What remains after the record header. A body longer than this marks the last tag as cut.
        const std::uint64_t rest = static_cast<std::uint64_t>(stream.GetSize() - stream.GetPosition());
        if (length > rest) {
            survey.endsEarly = survey.lastTagCut = true;
            break;
        }
        if (code == SwfTag::End) {
            // Whatever is left after the End tag's own body counts as trailing bytes that no part
            // reads.
            survey.bytesAfterEnd = rest - length;
            break;
        }
        ++survey.tags;
        if (code == SwfTag::ShowFrame)
            ++survey.frames;
        if (code == SwfTag::DoABC || code == SwfTag::DoABC2)
            ++survey.actionScript3Blocks;
        // Bodies are skipped, not parsed, which keeps the walk cheap.
        stream.SetPosition(stream.GetPosition() + length);
    }
    return survey;
}

namespace {

std::string Bytes(std::uint64_t n)
{
    return Str::Counted(n, "byte", "bytes");
}

std::string Frames(std::uint32_t n)
{
    return Str::Counted(n, "frame", "frames");
}

} // namespace

std::vector<std::string> MissingPartWarnings(const MovieSurvey& survey)
{
    // The check warnings are added on their own. After them, at most one of the branches below
    // adds a warning, in priority order: announced bytes missing, then a cut tag, then no End tag,
    // then too few frames or bytes after End.
    std::vector<std::string> warnings;
    // Every byte of such a body inflated: what the check would vouch for is used.
    if (survey.bodyDamage == InflateDamage::CheckMissing)
        warnings.push_back("The movie's compressed body lacks its zlib check; it is used as it inflates, unchecked.");
    else if (survey.bodyDamage == InflateDamage::CheckWrong)
        warnings.push_back("The movie's compressed body fails its zlib check; it is used as it inflates, and some of "
                           "it may be wrong.");
    // The compressed twin of bytes after the End tag, and said beside whatever else
    // the header's length cuts off.
    if (survey.bodyGoesOn)
        warnings.push_back("The movie's compressed body inflates further than the length its header gives: the "
                           "bytes past that length are left unread.");
    const std::uint64_t missing = survey.missingBytes;
    // Missing bytes together with `Data` damage mean inflating stopped early, rather than the file
    // being short.
    if (missing > 0 && survey.bodyDamage == InflateDamage::Data) {
        warnings.push_back("The movie's compressed body is damaged: " + Bytes(missing) + " its header announces " +
                           Str::Agreeing(missing, "does", "do") + " not inflate; what precedes the damage is used.");
    } else if (missing > 0) {
        warnings.push_back("The movie ends early: " + Bytes(missing) + " its header announces " +
                           Str::Agreeing(missing, "is", "are") + " missing; what " +
                           Str::Agreeing(missing, "precedes it", "precedes them") + " is used.");
    } else if (survey.endsEarly && survey.lastTagCut) {
        warnings.push_back("The movie ends early: its last tag is cut off; what precedes it is used.");
    } else if (survey.endsEarly) {
        warnings.push_back("The movie's tag list stops without an End tag; every tag before that is used.");
    } else if (survey.frames < survey.declaredFrames || survey.bytesAfterEnd > 0) {
        std::string what;
        if (survey.frames < survey.declaredFrames)
            what = "its End tag comes after " + std::to_string(survey.frames) + " of the " +
                   Frames(survey.declaredFrames) + " its header gives";
        if (survey.bytesAfterEnd > 0)
            what += (what.empty() ? "" : ", and ") + Bytes(survey.bytesAfterEnd) + " after its End tag " +
                    Str::Agreeing(survey.bytesAfterEnd, "is", "are") + " left unread";
        warnings.push_back("The movie's tag list ends early: " + what + "; what precedes its End tag is used.");
    }
    return warnings;
}

std::vector<std::string> SurveyWarnings(const MovieSurvey& survey, const std::string& done)
{
    std::vector<std::string> warnings = MissingPartWarnings(survey);
    // The ActionScript 3 warning always comes after the missing-part warnings.
    if (survey.actionScript3Blocks > 0)
        warnings.push_back("ActionScript 3 is not " + done + ": the movie's ActionScript 3 code (" +
                           Str::Counted(survey.actionScript3Blocks, "block", "blocks") + ") is left out.");
    return warnings;
}

std::optional<std::string> NothingToUse(const MovieSurvey& survey)
{
    // Any tag read means something can be used. Without a header, there is no survey to judge by.
    if (!survey.headerRead || survey.tags > 0)
        return std::nullopt;
    // Said as the reader says it when the damage leaves not even the header.
    if (survey.bodyDamage == InflateDamage::Data)
        return "its compressed body is damaged before its first whole tag (code 0x" +
               Str::Format("%X", static_cast<unsigned>(kBadCompressed)) + ")";
    if (survey.endsEarly)
        return survey.lastTagCut ? "it is cut off before its first whole tag"
                                 : "no tag follows its header";
    // An empty movie that claims nothing more is whole.
    if (survey.declaredFrames == 0 && survey.bytesAfterEnd == 0)
        return std::nullopt;
    std::string why = "its tag list ends right after its header, though ";
    // For example, 3 declared frames and 1 trailing byte give both clauses, joined by " and ".
    if (survey.declaredFrames > 0)
        why += "the header gives " + Frames(survey.declaredFrames);
    if (survey.bytesAfterEnd > 0)
        why += (survey.declaredFrames > 0 ? " and " : "") +
               Str::Counted(survey.bytesAfterEnd, "byte follows", "bytes follow") + " its End tag";
    return why;
}

} // namespace app
