/*
 * Routes FFmpeg's log output into the innermost CRetortLog alive on the calling thread. The
 * constructor installs Forward as the process-wide callback once and pushes itself onto a
 * per-thread chain. Forward drops anything milder than errors and hands the formatted text to Add,
 * which cuts it into lines for the sink. Logs on one thread must end in reverse order of creation,
 * since each destructor restores the log it replaced.
 */
#include "media/recoder/RetortLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// Innermost live log of this thread; while it is null, Forward discards everything.
thread_local CRetortLog* t_Log = nullptr;

constexpr std::size_t kLongestLine = 1024;

// What a log line comes from: the name of the codec, format or context that logged it.
const char* SourceOf(void* avcl)
{
    if (avcl == nullptr)
        return "";
    const AVClass* cls = *static_cast<AVClass**>(avcl);
    if (cls == nullptr || cls->item_name == nullptr)
        return "";
    const char* name = cls->item_name(avcl);
    return name != nullptr ? name : "";
}

void Forward(void* avcl, int level, const char* format, va_list args)
{
    CRetortLog* log = t_Log;
    // FFmpeg levels grow milder as they rise, so only AV_LOG_ERROR and the more severe levels get
    // through.
    if (log == nullptr || level > AV_LOG_ERROR)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    log->Add(SourceOf(avcl), text);
}

} // namespace

CRetortLog::CRetortLog(Sink sink, void* context) : m_Sink(sink), m_Context(context), m_Outer(t_Log)
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(Forward); });
    t_Log = this;
}

CRetortLog::~CRetortLog()
{
    if (!m_Line.empty() && m_Sink != nullptr)
        m_Sink(m_Context, m_Line.c_str());
    t_Log = m_Outer;
}

void CRetortLog::Add(const char* source, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            if (!m_Line.empty() && m_Sink != nullptr)
                m_Sink(m_Context, m_Line.c_str());
            m_Line.clear();
            continue;
        }
        if (m_Line.empty() && *source != '\0')
            m_Line = std::string(source) + ": ";
        // A line that never ends still comes out.
        if (m_Line.size() >= kLongestLine) {
            if (m_Sink != nullptr)
                m_Sink(m_Context, m_Line.c_str());
            m_Line.clear();
        }
        m_Line += *c;
    }
}
