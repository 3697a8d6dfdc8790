#pragma once

#include "LowCoreBase/base/Interface.h"

#include <atomic>
#include <string>

// Base of the interfaces that programs hand to a job they can cancel. Each log call
// is first logged and then, while the job is marked cancelled, throws a new
// stop_exception, so every later log call throws again and the engine cannot
// swallow the cancellation for good. Progress and questions never throw.
class CCancellableInterface : public CInterface {
public:
    enum class Kind { Message, Warning, Error, CriticalError };

    void Cancel() { m_Cancelled.store(true); }
    bool IsCancelled() const { return m_Cancelled.load(); }

    void SendMessage(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void SendWarning(const char* format, ...) override QUENBY_PRINTF(2, 3);
    int SendError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void AskUser(AskUserMessage& answer, const char* format, ...) override QUENBY_PRINTF(3, 4);
    void SendCriticalError(const char* format, ...) override QUENBY_PRINTF(2, 3);
    void StopIfCancelled() override;

protected:
    // `format` is the untranslated key, `text` the formatted line.
    virtual void Log(Kind kind, const char* format, const std::string& text) = 0;
    // Whether the job goes on after an error; asked only while not cancelled.
    virtual bool ContinueAfterError(const std::string&) { return true; }
    // Stores the answer in `answer`; leaving the preset 3 reads as yes.
    virtual void Ask(AskUserMessage&, const std::string&) {}

private:
    std::atomic<bool> m_Cancelled{false};
};
