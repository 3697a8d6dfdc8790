#include "appbase/shared/JobLog.h"

namespace app {

LogStyle StyleFor(LogKind kind, double fontSize)
{
    LogStyle s;
    s.fontSize = fontSize;
    s.bold = kind == LogKind::Warning || kind == LogKind::CriticalError;
    if (kind == LogKind::Error || kind == LogKind::CriticalError)
        s.red = 0.4;
    return s;
}

void JobLog::Clear()
{
    const std::lock_guard lock(m_Mutex);
    m_Plain.clear();
    m_Local.clear();
}

void JobLog::Append(std::string plain, std::string local, LogKind kind)
{
    const std::lock_guard lock(m_Mutex);
    m_Plain.push_back(std::move(plain));
    m_Local.push_back({std::move(local), kind, StyleFor(kind, m_FontSize)});
}

void JobLog::AppendPlain(std::string plain)
{
    const std::lock_guard lock(m_Mutex);
    m_Plain.push_back(std::move(plain));
}

void JobLog::AppendLocal(std::string local, LogKind kind)
{
    AppendLocal(std::move(local), kind, StyleFor(kind, m_FontSize));
}

void JobLog::AppendLocal(std::string local, LogKind kind, const LogStyle& style)
{
    const std::lock_guard lock(m_Mutex);
    m_Local.push_back({std::move(local), kind, style});
}

std::vector<std::string> JobLog::Plain() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Plain;
}

std::vector<StyledLine> JobLog::Local() const
{
    return LocalFrom(0);
}

std::vector<StyledLine> JobLog::LocalFrom(std::size_t first) const
{
    const std::lock_guard lock(m_Mutex);
    if (first >= m_Local.size())
        return {};
    return {m_Local.begin() + static_cast<std::ptrdiff_t>(first), m_Local.end()};
}

std::size_t JobLog::LocalSize() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Local.size();
}

bool JobLog::HasPlain() const
{
    const std::lock_guard lock(m_Mutex);
    return !m_Plain.empty();
}

} // namespace app
