#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>

// A yes/no question's answer. The asker presets 3 and reads bit 0 as yes; an
// interface that asks stores 1 (yes) or 2 (no), one that does not ask leaves 3.
struct AskUserMessage {
    std::uint16_t m_Answer = 3;
    std::string m_Text;

    bool IsYes() const { return (m_Answer & 1) != 0; }
};

#define QUENBY_PRINTF(f, a) __attribute__((format(printf, f, a)))

// The openings by which a program tells some lines of an engine's messages from the
// rest, reading their formats: every line of the kind opens its format with one, the
// literals joined by the compiler, so that a format stays one literal whose arguments
// the compiler checks.
// A full disk.
#define QUENBY_DISK_FULL_OPENING "The disk is full: "
// A file or folder that could not be made, named first ("Cannot create \"NAME\" ...").
#define QUENBY_CANNOT_CREATE_OPENING "Cannot create \""
// A bitmap's damage, the bitmap named by its character id ("Bitmap #ID: what." or
// "Bitmap #ID is what.").
#define QUENBY_BITMAP_OPENING "Bitmap #"

// The one callback interface from every engine to the program that runs it.
// Formats are printf formats and, at the same time, the keys of their translations,
// so engines pass literal formats only.
class CInterface {
public:
    virtual ~CInterface() = default;
    // Progress of the job, 0 to 100.
    virtual void SetPercentDone(char percent) = 0;
    virtual void SendMessage(const char* format, ...) QUENBY_PRINTF(2, 3) = 0;
    virtual void SendWarning(const char* format, ...) QUENBY_PRINTF(2, 3) = 0;
    // Nonzero when the job is to go on.
    virtual int SendError(const char* format, ...) QUENBY_PRINTF(2, 3) = 0;
    virtual void AskUser(AskUserMessage& answer, const char* format, ...) QUENBY_PRINTF(3, 4) = 0;
    virtual void SendCriticalError(const char* format, ...) QUENBY_PRINTF(2, 3) = 0;
    // For long work that logs nothing for a while (reading a movie, building its
    // tree): stops the job there, as the next log call would, once it is cancelled.
    virtual void StopIfCancelled() {}
    // A large model the engine is done with: the program may free it once it has shown
    // the job's end, rather than keep the user waiting while it is taken apart. Unless
    // the program takes it, it goes at once.
    virtual void FreeAfterTheJob(std::shared_ptr<void> object) { object.reset(); }
};

// Owns a model a job works on. When it goes, however its scope is left, the model is
// handed to the program's FreeAfterTheJob (and freed at once if that cannot take it);
// `letGo` runs first, to clear what the model must no longer reach once the scope is
// left.
template <class T>
class CFreedAfterTheJob {
public:
    CFreedAfterTheJob(CInterface& program, std::unique_ptr<T> model, void (*letGo)(T&) = nullptr)
        : m_Program(program), m_Model(std::move(model)), m_LetGo(letGo)
    {}
    ~CFreedAfterTheJob()
    {
        if (m_LetGo != nullptr)
            m_LetGo(*m_Model);
        try {
            m_Program.FreeAfterTheJob(std::move(m_Model));
        } catch (const std::bad_alloc&) {
            // Not taken: the model is freed here and now instead.
        }
    }
    CFreedAfterTheJob(const CFreedAfterTheJob&) = delete;
    CFreedAfterTheJob& operator=(const CFreedAfterTheJob&) = delete;

    T& operator*() const { return *m_Model; }
    T* operator->() const { return m_Model.get(); }

private:
    CInterface& m_Program;
    std::unique_ptr<T> m_Model;
    void (*m_LetGo)(T&);
};

// Talks to nobody: errors ask to go on, questions keep their preset (yes).
class CNullInterface : public CInterface {
public:
    void SetPercentDone(char) override {}
    void SendMessage(const char*, ...) override {}
    void SendWarning(const char*, ...) override {}
    int SendError(const char*, ...) override { return 1; }
    void AskUser(AskUserMessage&, const char*, ...) override {}
    void SendCriticalError(const char*, ...) override {}

    // A process-wide instance for callers that have no interface of their own.
    static CNullInterface& Instance();
};
