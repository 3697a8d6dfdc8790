/*
 * Parses the convert command line, loads the input movie and passes it to ConvertSwfToFla together
 * with a console interface that logs to standard error. Tuning keeps its default file type unless
 * --version is given, in which case it is set to the version minus five. When no version is given,
 * the interface answers every question yes; otherwise it answers no. The last percentage the
 * converter reports is printed once, after the conversion ends.
 */
#include "tools/swftool/ConvertCommand.h"
#include "tools/swftool/Input.h"

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "flaer/convert/Convert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Writes every log line to standard error, each under its kind; errors go on and
// questions get the answer chosen on the command line.
class CConsoleInterface : public CInterface {
public:
    explicit CConsoleInterface(bool answerYes) : m_AnswerYes(answerYes) {}

    // The cast goes through unsigned char so that a negative char, where char is signed, is stored
    // as 128 to 255 rather than as a huge unsigned value.
    void SetPercentDone(char percent) override { m_Percent = static_cast<unsigned char>(percent); }
    void SendMessage(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Print("", format, args);
        va_end(args);
    }
    void SendWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Print("warning: ", format, args);
        va_end(args);
    }
    int SendError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Print("error: ", format, args);
        va_end(args);
        return 1;
    }
    void AskUser(AskUserMessage& answer, const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Print("question: ", format, args);
        va_end(args);
        // Yes is answered as 1 and no as 2, and the chosen answer is echoed on its own line after
        // the question.
        answer.m_Answer = m_AnswerYes ? 1 : 2;
        std::fprintf(stderr, "answer: %s\n", m_AnswerYes ? "yes" : "no");
    }
    void SendCriticalError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        Print("critical error: ", format, args);
        va_end(args);
    }

    unsigned m_Percent = 0;

private:
    // Argument 2 is the format and 0 marks that the values arrive as a va_list, so the compiler
    // checks only the format string.
    static void Print(const char* kind, const char* format, va_list args) __attribute__((format(printf, 2, 0)))
    {
        std::fputs(kind, stderr);
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
    }

    bool m_AnswerYes;
};

int Usage()
{
    std::fputs("usage: swftool convert IN OUT.fla [--version 6|7|8|9]\n", stderr);
    // Exit status 2 marks a usage error, apart from 1 for a failed load or conversion.
    return 2;
}

} // namespace

int ConvertMovie(int argc, char** argv)
{
    // argc 4 is "swftool convert IN OUT" and 6 adds "--version N"; any other count is a usage
    // error.
    if (argc != 4 && argc != 6)
        return Usage();
    Tavro::Tuning tuning;
    if (argc == 6) {
        // Any fifth argument other than --version gives 0, as does a non-numeric version, and both
        // fail the range check; "--version 8" sets fileType to 3.
        const int version = std::strcmp(argv[4], "--version") == 0 ? std::atoi(argv[5]) : 0;
        if (version < 6 || version > 9)
            return Usage();
        tuning.fla.fileType = version - 5;
    }
    const char* in = argv[2];
    const std::filesystem::path out(argv[3]);

    CCollectingSink sink;
    CSWF swf(nullptr, kAnyStyle, true);
    if (!LoadInputMovie(in, swf, sink, false))
        return 1;
    // A version given on the command line is kept: raising it is refused.
    CConsoleInterface messages(tuning.fla.fileType == 0);
    // "out.fla" has no parent, so the folder is "."; "a/b.fla" gives the folder "a" and the name
    // "b.fla".
    const std::string dir = out.has_parent_path() ? out.parent_path().string() : std::string(".");
    const bool ok = ConvertSwfToFla(&swf, dir.c_str(), out.filename().c_str(), tuning, &messages);
    // Printed whether or not the conversion succeeded; it shows 0 when the converter never
    // reported progress.
    std::fprintf(stderr, "progress: %u%%\n", messages.m_Percent);
    return ok ? 0 : 1;
}
