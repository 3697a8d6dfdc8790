#pragma once

#include <string>

// FFmpeg logs to the terminal unless told otherwise. While one of these lives, what
// FFmpeg logs on its thread at error level or worse goes to its sink, line by line, each
// line prefixed with the name of what logged it ("flashsv2: error in ..."); everything
// else FFmpeg logs in the process, and all it logs on other threads, goes nowhere.
class CRetortLog {
public:
    using Sink = void (*)(void* context, const char* line);

    CRetortLog(Sink sink, void* context);
    ~CRetortLog();
    CRetortLog(const CRetortLog&) = delete;
    CRetortLog& operator=(const CRetortLog&) = delete;

    // Takes a piece of a line; a line ends with its newline.
    void Add(const char* source, const char* text);

private:
    Sink m_Sink;
    void* m_Context;
    CRetortLog* m_Outer;
    std::string m_Line;
};
