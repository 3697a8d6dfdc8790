#include "core/SWFMessageSinks.h"

#include "base/Str.h"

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

std::string CCollectingSink::Describe(const SWFReport& r)
{
    if (r.code == 0)
        return r.text;
    std::string line = Str::Format("0x%04X level %d value %d", r.code, r.level, r.value);
    if (!r.sender.empty())
        line += " from " + r.sender;
    if (!r.text.empty())
        line += ": " + r.text;
    return line;
}
