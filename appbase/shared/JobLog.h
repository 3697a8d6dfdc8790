#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace app {

// How a shown log line looks, as plain data a window turns into its own text styles.
struct LogStyle {
    double fontSize = 13.0;
    bool bold = false;
    // Device RGB and alpha, 0 to 1.
    double red = 0, green = 0, blue = 0, alpha = 1;

    bool operator==(const LogStyle&) const = default;
};

enum class LogKind { Message, Warning, Error, CriticalError };

// Message: the system font; warning: bold; error: dark red; critical error: bold dark red.
LogStyle StyleFor(LogKind kind, double fontSize = 13.0);

struct StyledLine {
    std::string text;
    LogKind kind = LogKind::Message;
    LogStyle style;
};

// The two logs of a job: the plain (untranslated) lines kept for saving, and the
// translated, styled lines shown to the user. The job's thread appends while the main
// thread reads, so both are behind one lock and readers take copies.
class JobLog {
public:
    // The size of the font the lines are styled with.
    explicit JobLog(double fontSize = 13.0) : m_FontSize(fontSize) {}

    void Clear();
    void Append(std::string plain, std::string local, LogKind kind);
    void AppendPlain(std::string plain);
    void AppendLocal(std::string local, LogKind kind);
    // A shown line of `kind` with a style of its own.
    void AppendLocal(std::string local, LogKind kind, const LogStyle& style);

    std::vector<std::string> Plain() const;
    std::vector<StyledLine> Local() const;
    // The shown lines from `first` on.
    std::vector<StyledLine> LocalFrom(std::size_t first) const;
    std::size_t LocalSize() const;
    bool HasPlain() const;

private:
    double m_FontSize;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Plain;
    std::vector<StyledLine> m_Local;
};

} // namespace app
