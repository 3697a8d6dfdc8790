/*
 * Collects plain text and coded reports into one list, then turns them into readable lines and
 * into one sentence on why a movie failed to read.
 */
#include "core/SWFMessageSinks.h"

#include "base/Str.h"

int CCollectingSink::MaxLevel() const
{
    // Starts at 0, so an empty sink, or one holding only plain text, gives level 0.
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
    // Code 0 marks a plain text entry; Describe returns its text as is, and DescribeReadFailure
    // never picks it as the worst report.
    m_Reports.push_back({0, 0, 0, {}, text});
}

void CCollectingSink::OnCode(const CLowCoreObject* sender, int code, int value, int level, const std::string& text)
{
    m_Reports.push_back({code, value, level, sender ? sender->GetClassName() : "", text});
}

std::string CCollectingSink::Describe(const SWFReport& r)
{
    if (r.code == 0)
        return r.text;
    // Code 0x12 at level 4 with value 3 gives "0x0012 level 4 value 3", followed by the sender and
    // the text when they are present.
    std::string line = Str::Format("0x%04X level %d value %d", r.code, r.level, r.value);
    if (!r.sender.empty())
        line += " from " + r.sender;
    if (!r.text.empty())
        line += ": " + r.text;
    return line;
}

std::string DescribeReadFailure(const CCollectingSink& sink)
{
    const SWFReport* worst = nullptr;
    // Keeps the first report at the highest level, because the strict comparison stops a later
    // report of equal level from replacing it.
    for (const SWFReport& r : sink.Reports())
        if (r.code != 0 && (!worst || r.level > worst->level))
            worst = &r;
    // With no coded report at all, only text or nothing, the fallback sentence is given.
    if (!worst)
        return "it is not a SWF movie";
    std::string why = "its header or tags are damaged";
    switch (worst->code) {
    case kBadSignature: why = "it is not a SWF movie, or one compressed in a way this version does not read"; break;
    case kBadCompressed:
        // A body refused for its size says so in the report's text.
        why = worst->text.empty() ? "its compressed body is damaged" : "its compressed body is too large: " + worst->text;
        break;
    case kNoData: why = "it ends before its header or tags are complete"; break;
    default: break;
    }
    // The code follows in hex, so kNoData yields the "ends before" sentence followed by its code
    // in parentheses.
    return why + Str::Format(" (0x%X)", static_cast<unsigned>(worst->code));
}
