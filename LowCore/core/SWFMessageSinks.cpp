#include "LowCore/core/SWFMessageSinks.h"

#include "LowCore/core/Compression.h"
#include "LowCoreBase/base/Str.h"

int CCollectingSink::MaxLevel() const
{
    int level = 0;
    for (const auto& r : m_Reports)
        level = std::max(level, r.level);
    return level;
}

int CCollectingSink::Count(int code) const
{
    int n = 0;
    for (const auto& r : m_Reports)
        n += r.code == code ? 1 : 0;
    return n;
}

void CCollectingSink::OnText(const std::string& text)
{
    m_Reports.push_back({0, 0, 0, {}, text});
}

void CCollectingSink::OnCode(const CLowCoreObject* sender, int code, int value, int level, const std::string& text)
{
    m_Reports.push_back({code, value, level, sender ? sender->GetClassName() : "", text});
}

const char* CodeInWords(int code)
{
    switch (code) {
    case kLeftOver: return "bytes are left over after an item";
    case kNoData: return "the data ends early";
    case kBadCompressed: return "the compressed body is damaged";
    case kFoundCompressed: return "the body is compressed";
    case kBadFileLength: return "the header's file length does not match the file";
    case kBadSignature: return "the file does not start with a SWF signature";
    case kNoWS: return "the signature lacks its \"WS\"";
    case kListStopped: return "a list stops before its end";
    case kReserved: return "a reserved value is set";
    case kDumpCut: return "a block of data is cut short";
    case kUnknownSize: return "an item's size is not known";
    case kNoBody: return "nothing follows the header";
    case kCompressedOldVersion: return "the movie is compressed but older than version 6";
    case kBadValue: return "a value is out of its range";
    case kUnknownTag: return "a tag is of an unknown kind";
    case kUnknownAction: return "an action is of an unknown kind";
    case kMoreFrames: return "the movie has more frames than its header says";
    case kFewerFrames: return "the movie has fewer frames than its header says";
    case kCompressFailed: return "the body cannot be compressed";
    case kCannotCreate: return "an object cannot be made";
    case kItemReadFailed: return "an item cannot be read";
    case kItemWriteFailed: return "an item cannot be written";
    case kFontTooShort: return "a font's data is too short";
    case kBadBranch: return "a jump leads outside its actions";
    default: return "the movie holds something unexpected";
    }
}

namespace {

// Data that lacks only its check inflated whole: it says so in its text.
bool LacksOnlyItsCheck(const SWFReport& r)
{
    return r.code == kBadCompressed && r.text == kCheckMissingReport;
}

// A compressed body refused for its size, not for damage, carries the reason in its
// text; damage has none.
bool RefusedForSize(const SWFReport& r)
{
    return r.code == kBadCompressed && !r.text.empty() && !LacksOnlyItsCheck(r);
}

// The signature, the version and the length itself.
constexpr int kLengthFieldEnd = 8;

// A header length that leaves no room after the header is refused for that: the file
// may well be just that long, so the length is no mismatch.
bool RefusedAsShort(const SWFReport& r)
{
    return r.code == kBadFileLength && r.value >= 0 && r.value <= kLengthFieldEnd;
}

} // namespace

std::string CCollectingSink::Describe(const SWFReport& r)
{
    if (r.code == 0)
        return r.text;
    // Words first; the numbers after them are for a report to the developers.
    std::string line = RefusedForSize(r)   ? "the compressed body is too large"
                       : RefusedAsShort(r) ? "the header's file length leaves no room for a movie"
                                           : CodeInWords(r.code);
    // Some texts open with their own space (" %d").
    const std::size_t from = r.text.find_first_not_of(' ');
    if (from != std::string::npos)
        line += ": " + r.text.substr(from);
    line += Str::Format(" (code 0x%04X, level %d, value %d", r.code, r.level, r.value);
    if (!r.sender.empty())
        line += ", in " + r.sender;
    return line + ")";
}

std::string DescribeReadFailure(const CCollectingSink& sink)
{
    const SWFReport* worst = nullptr;
    const SWFReport* compressedBody = nullptr;
    for (const SWFReport& r : sink.Reports()) {
        if (r.code != 0 && (!worst || r.level > worst->level))
            worst = &r;
        if (r.code == kBadCompressed && !LacksOnlyItsCheck(r) && !compressedBody)
            compressedBody = &r;
    }
    // What follows a damaged compressed body was read from the part that inflated:
    // whatever failed there, the damage is the cause.
    if (compressedBody)
        worst = compressedBody;
    if (!worst)
        return "it is not a SWF movie";
    std::string why = std::string("its header or tags are damaged: ") + CodeInWords(worst->code);
    switch (worst->code) {
    case kBadSignature: why = "it is not a SWF movie, or one compressed in a way this version does not read"; break;
    case kBadCompressed:
        why = RefusedForSize(*worst) ? "its compressed body is too large: " + worst->text : "its compressed body is damaged";
        break;
    case kNoData: why = "it ends before its header or tags are complete"; break;
    case kNoBody: why = worst->text.empty() ? "nothing follows its header" : "nothing follows its header: " + worst->text; break;
    case kBadFileLength:
        // The header's length refused: the report's text gives it.
        if (!worst->text.empty())
            why = worst->text;
        break;
    default: break;
    }
    return why + Str::Format(" (code 0x%X)", static_cast<unsigned>(worst->code));
}
