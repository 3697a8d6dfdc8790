#include "converter/classes/MessageInterface.h"

#include <algorithm>

namespace converter {

CMessageInterface::CMessageInterface(const app::AppServices& services) : m_Services(services) {}

void CMessageInterface::SetLogTable(LogTable* table)
{
    m_Table = table;
    m_Log = table ? &table->dataSource().logArray() : nullptr;
}

std::string CMessageInterface::AddLogLine(const char* format, va_list args, app::LogKind kind)
{
    std::string text = app::TranslatedFormat(m_Services.bundle, format, args);
    if (m_Log == nullptr)
        return text;
    m_Log->AppendLocal(text, kind);
    HandOverLog();
    return text;
}

void CMessageInterface::HandOverLog()
{
    LogTable* table = m_Table;
    ProgressIndicator* indicator = m_Progress;
    m_LogHandOff.Give(m_Services.main, [table, indicator] {
        // A console's steps come among the rows, each shown after the rows logged
        // before it; later rows wait for the next hand-off, which brings the steps
        // that come among them.
        const app::JobLog::TakenSteps taken = table->dataSource().logArray().TakeSteps();
        for (const app::LogStep& step : taken.steps) {
            table->reloadDataThrough(step.line);
            if (indicator != nullptr)
                indicator->setNumberValue(step.percent);
        }
        table->reloadDataThrough(taken.lines);
        if (taken.lines > 0)
            table->scrollRowToVisible(taken.lines - 1);
    });
}

void CMessageInterface::SetPercentDone(char percent)
{
    if (m_Progress == nullptr)
        return;
    // The engine counts its work done before the saving, which can still fail: the
    // full bar is the run's own to show once it has succeeded.
    const double value = std::min(static_cast<int>(static_cast<signed char>(percent)), 99);
    ProgressIndicator* indicator = m_Progress;
    if (m_Services.main.TakesReportsInStep()) {
        // The step goes into the log in its place among the rows, and is handed over
        // with them: the run goes on at once.
        if (m_Log != nullptr) {
            m_Log->AppendStep(static_cast<int>(value));
            HandOverLog();
        } else {
            m_Services.main.Perform([indicator, value] { indicator->setNumberValue(value); }, false);
        }
        return;
    }
    *m_Value = value;
    m_StepHandOff.Give(m_Services.main, [indicator, latest = m_Value] { indicator->setNumberValue(*latest); });
}

void CMessageInterface::FreeAfterTheJob(std::shared_ptr<void> object)
{
    if (m_Worker != nullptr)
        m_Worker->FreeAfterTheCompletion(std::move(object));
}

void CMessageInterface::SendMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddLogLine(format, args, app::LogKind::Message);
    va_end(args);
}

void CMessageInterface::SendWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddLogLine(format, args, app::LogKind::Warning);
    va_end(args);
}

void CMessageInterface::SendCriticalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AddLogLine(format, args, app::LogKind::CriticalError);
    va_end(args);
}

int CMessageInterface::SendError(const char* format, ...)
{
    if (m_Log == nullptr)
        return 1;
    va_list args;
    va_start(args, format);
    const std::string line = AddLogLine(format, args, app::LogKind::Error);
    va_end(args);
    if (app::AskYesNo(m_Services, platform::AlertRequest::Style::Warning, line,
                      m_Services.bundle.LocalizedString("ErrorCallbackMessage")))
        return 1;
    m_StoppedByAnswer = true;
    return 0;
}

void CMessageInterface::AskUser(AskUserMessage& answer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string question = app::TranslatedFormat(m_Services.bundle, format, args);
    va_end(args);
    answer.m_Answer = app::AskYesNo(m_Services, platform::AlertRequest::Style::Informational, question, "") ? 1 : 2;
}

} // namespace converter
