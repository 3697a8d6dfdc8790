#include "app/jobs/MessageInterface.h"

#include "LowCoreBase/base/StopException.h"
#include "LowCoreBase/base/Str.h"

#include <cstring>

namespace app {

namespace {

// The conversion engine sends these itself; the Convert job writes its own instead.
bool IsJobFrameLine(const std::string& line)
{
    return line == "Starting conversion..." || line == "File conversion finished.";
}

} // namespace

CMessageInterface::CMessageInterface(const AppServices& services) : m_Services(services) {}

std::string CMessageInterface::Translated(const char* format, va_list args) const
{
    return TranslatedFormat(m_Services.bundle, format, args);
}

bool CMessageInterface::LogLine(const char* format, va_list args, LogKind kind)
{
    va_list copy;
    va_copy(copy, args);
    const std::string plain = Str::FormatV(format, copy);
    va_end(copy);
    if (IsJobFrameLine(plain))
        return false;
    m_Log->Append(plain, Translated(format, args), kind);
    // A window looks for new lines itself, at its own pace, while the job runs. A
    // console takes them a moment later, those logged meanwhile with them: a job that
    // logs a line per object does not wake it for each.
    if (m_Services.main.TakesReportsInStep())
        HandOverLog();
    return m_Worker != nullptr && m_Worker->IsCancelled();
}

void CMessageInterface::HandOverLog()
{
    MessageDelegate* delegate = m_Delegate;
    m_LogHandOff.Give(
        m_Services.main, [delegate] { delegate->reloadLogArray(); }, true);
}

void CMessageInterface::AddLogMessage(const char* format, va_list args, LogKind kind)
{
    if (LogLine(format, args, kind))
        throw stop_exception();
}

void CMessageInterface::SetPercentDone(char percent)
{
    if (m_Delegate == nullptr)
        return;
    MessageDelegate* delegate = m_Delegate;
    const int value = static_cast<signed char>(percent);
    if (m_Services.main.TakesReportsInStep()) {
        // The step goes into the log in its place among the lines, and is handed over
        // with them: the job goes on at once.
        if (m_Log != nullptr) {
            m_Log->AppendStep(value);
            HandOverLog();
        } else {
            m_Services.main.Perform([delegate, value] { delegate->setProgress(value); }, false);
        }
        return;
    }
    // The furthest step reported is the one handed over: steps that come together never
    // take the bar back, as they would not one by one.
    int furthest = m_Percent->load();
    while (value > furthest && !m_Percent->compare_exchange_weak(furthest, value)) {
    }
    m_StepHandOff.Give(m_Services.main, [delegate, latest = m_Percent] { delegate->setProgress(*latest); });
}

void CMessageInterface::FreeAfterTheJob(std::shared_ptr<void> object)
{
    if (m_Worker != nullptr)
        m_Worker->FreeAfterTheCompletion(std::move(object));
}

void CMessageInterface::StopIfCancelled()
{
    if (m_Worker != nullptr && m_Worker->IsCancelled())
        throw stop_exception();
}

void CMessageInterface::SendMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool stop = IsBound() && LogLine(format, args, LogKind::Message);
    va_end(args);
    if (stop)
        throw stop_exception();
}

void CMessageInterface::SendWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool stop = IsBound() && LogLine(format, args, LogKind::Warning);
    va_end(args);
    if (stop)
        throw stop_exception();
}

void CMessageInterface::SendCriticalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool stop = IsBound() && LogLine(format, args, LogKind::CriticalError);
    va_end(args);
    if (stop)
        throw stop_exception();
}

int CMessageInterface::SendError(const char* format, ...)
{
    if (!IsBound())
        return 0;
    va_list args;
    va_start(args, format);
    const std::string title = Translated(format, args);
    const bool stop = LogLine(format, args, LogKind::Error);
    va_end(args);
    // A cancelled job stops here, without an alert.
    if (stop)
        throw stop_exception();
    const bool goOn = AskYesNo(m_Services, platform::AlertRequest::Style::Warning, title,
                               m_Services.bundle.LocalizedString("ErrorCallbackMessage"));
    return goOn ? 1 : 0;
}

void CMessageInterface::AskUser(AskUserMessage& answer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string question = Translated(format, args);
    va_end(args);
    answer.m_Answer = AskYesNo(m_Services, platform::AlertRequest::Style::Informational, question, "") ? 1 : 2;
}

} // namespace app
