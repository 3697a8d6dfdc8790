#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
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

enum class LogKind : std::uint8_t { Message, Warning, Error, CriticalError };
inline constexpr std::size_t kLogKindCount = 4;

// Message: the system font; warning: bold; error: dark red; critical error: bold dark red.
LogStyle StyleFor(LogKind kind, double fontSize = 13.0);

struct StyledLine {
    std::string text;
    LogKind kind = LogKind::Message;
    LogStyle style;
};

// A progress step in its place among the shown lines: it came once `line` of them had
// been logged.
struct LogStep {
    std::size_t line = 0;
    int percent = 0;

    bool operator==(const LogStep&) const = default;
};

// The two logs of a job: the plain (untranslated) lines kept for saving, and the
// translated, styled lines shown to the user. The job's thread appends while the main
// thread reads, so both are behind one lock and readers take copies or look in place.
//
// An extraction logs a line per object, tens of thousands of them, so a line is kept
// compactly: its text once in blocks that never move (a shown line that reads as its
// plain line shares its text), its kind beside it, and its style only when it has one
// of its own.
class JobLog {
public:
    // The size of the font the lines are styled with.
    explicit JobLog(double fontSize = 13.0) : m_FontSize(fontSize) {}

    void Clear();
    void Append(std::string_view plain, std::string_view local, LogKind kind);
    void AppendPlain(std::string_view plain);
    void AppendLocal(std::string_view local, LogKind kind);
    // A shown line of `kind` with a style of its own.
    void AppendLocal(std::string_view local, LogKind kind, const LogStyle& style);

    // A progress step, kept in its place among the shown lines for a view that shows
    // both in one order and takes them later, while the job goes on.
    void AppendStep(int percent);
    // The steps not taken yet, and how many shown lines there were at that moment: a
    // view that shows lines only that far keeps the steps in their places.
    struct TakenSteps {
        std::vector<LogStep> steps;
        std::size_t lines = 0;
    };
    TakenSteps TakeSteps();

    std::vector<std::string> Plain() const;
    std::vector<StyledLine> Local() const;
    // The shown lines from `first` on, at most `count` of them.
    std::vector<StyledLine> LocalFrom(std::size_t first, std::size_t count = SIZE_MAX) const;
    std::size_t LocalSize() const;
    // How many shown lines are of `kind`.
    std::size_t LocalCount(LogKind kind) const;
    bool HasPlain() const;
    // Whether `test` holds for a plain line; the lines are looked at in place, with the
    // log locked, so `test` must not use the log.
    bool AnyPlain(const std::function<bool(std::string_view)>& test) const;

private:
    // Where a text lies among the blocks.
    struct TextRef {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct ShownLine {
        TextRef text;
        LogKind kind = LogKind::Message;
        bool ownStyle = false;
    };
    // A line costs its text and these, a few bytes beyond what it says.
    static_assert(sizeof(TextRef) == 12 && sizeof(ShownLine) == 16);
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    // The callers hold the lock.
    TextRef Store(std::string_view text);
    std::string_view TextOf(const TextRef& ref) const;
    void AddShown(const TextRef& text, LogKind kind, const LogStyle* ownStyle);

    double m_FontSize;
    mutable std::mutex m_Mutex;
    std::vector<Block> m_Blocks;
    std::deque<TextRef> m_Plain;
    std::deque<ShownLine> m_Local;
    // The styles of their own, by the index of their shown line, in order.
    std::vector<std::pair<std::size_t, LogStyle>> m_OwnStyles;
    std::array<std::size_t, kLogKindCount> m_Counts{};
    std::vector<LogStep> m_Steps;
};

} // namespace app
