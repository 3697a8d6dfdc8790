/*
 * Keeps a job's two logs, plain lines for saving and styled shown lines, behind one mutex. Each
 * public method takes `m_Mutex`; `Store`, `TextOf` and `AddShown` expect the caller to hold it
 * already. Text bytes go into large blocks through `Store`, and lines keep only 12-byte `TextRef`s
 * into them. `LocalFrom` rebuilds each line's style as it copies it out: either the stored style
 * of its own, or one made from its kind and the log's font size. Progress steps record how many
 * shown lines came before them and are handed out by `TakeSteps`.
 */
#include "appbase/shared/JobLog.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace app {

namespace {

// Big enough that a long log takes few blocks, small enough that the last one's unused
// room stays slight.
constexpr std::size_t kBlockSize = 64 * 1024;

// `TextRef` holds 32-bit fields, so a block index, offset or size past that range throws rather
// than wrapping to point at the wrong text.
std::uint32_t Narrow(std::size_t value)
{
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("the job log is too long");
    return static_cast<std::uint32_t>(value);
}

} // namespace

// Only `red` changes, so error lines are dark red, with green and blue at 0 and alpha at 1. A
// warning is bold and black; a critical error is both bold and dark red.
LogStyle StyleFor(LogKind kind, double fontSize)
{
    LogStyle s;
    s.fontSize = fontSize;
    s.bold = kind == LogKind::Warning || kind == LogKind::CriticalError;
    if (kind == LogKind::Error || kind == LogKind::CriticalError)
        s.red = 0.4;
    return s;
}

// This also drops the steps and the kind counts, so a later `TakeSteps` or `LocalCount` sees
// nothing from before.
void JobLog::Clear()
{
    const std::lock_guard lock(m_Mutex);
    m_Blocks.clear();
    m_Plain.clear();
    m_Local.clear();
    m_OwnStyles.clear();
    m_Counts.fill(0);
    m_Steps.clear();
}

void JobLog::AppendStep(int percent)
{
    const std::lock_guard lock(m_Mutex);
    // The index is the count of shown lines so far. A step taken after 5 lines has `line` 5 and
    // sits before the sixth line.
    m_Steps.push_back({m_Local.size(), percent});
}

JobLog::TakenSteps JobLog::TakeSteps()
{
    const std::lock_guard lock(m_Mutex);
    // The steps and the line count are read under one lock, so they agree. The clear leaves the
    // moved-from vector empty for the next steps.
    TakenSteps taken{std::move(m_Steps), m_Local.size()};
    m_Steps.clear();
    return taken;
}

JobLog::TextRef JobLog::Store(std::string_view text)
{
    // An empty text gets the all-zero ref, which `TextOf` answers without touching `m_Blocks`, so
    // it works even before any block exists.
    if (text.empty())
        return {};
    // The room left in a full block is given up. For example, with 65,530 of 65,536 bytes used, a
    // 10-byte text opens a new 65,536-byte block. A 100,000-byte text gets a block of exactly that
    // size.
    if (m_Blocks.empty() || m_Blocks.back().capacity - m_Blocks.back().used < text.size()) {
        // A text longer than a block has a block of its own size.
        const std::size_t capacity = std::max(kBlockSize, text.size());
        // The bytes start uninitialised, and only the used part is ever read. The buffer stays
        // where it is even when `m_Blocks` reallocates, so views from `TextOf` stay valid until
        // `Clear`.
        m_Blocks.push_back({std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Block& block = m_Blocks.back();
    std::memcpy(block.bytes.get() + block.used, text.data(), text.size());
    // The ref is made before `used` grows, so its offset is where this text starts.
    const TextRef ref{Narrow(m_Blocks.size() - 1), Narrow(block.used), Narrow(text.size())};
    block.used += text.size();
    return ref;
}

std::string_view JobLog::TextOf(const TextRef& ref) const
{
    if (ref.size == 0)
        return {};
    return {m_Blocks[ref.block].bytes.get() + ref.offset, ref.size};
}

void JobLog::AddShown(const TextRef& text, LogKind kind, const LogStyle* ownStyle)
{
    // The index is the one the new line is about to get, so `m_OwnStyles` stays sorted by line
    // index. `LocalFrom` depends on that order.
    if (ownStyle != nullptr)
        m_OwnStyles.emplace_back(m_Local.size(), *ownStyle);
    m_Local.push_back({text, kind, ownStyle != nullptr});
    ++m_Counts[static_cast<std::size_t>(kind)];
}

void JobLog::Append(std::string_view plain, std::string_view local, LogKind kind)
{
    const std::lock_guard lock(m_Mutex);
    const TextRef plainText = Store(plain);
    m_Plain.push_back(plainText);
    // When the two texts are equal, they are stored once and both lines share one ref.
    AddShown(local == plain ? plainText : Store(local), kind, nullptr);
}

void JobLog::AppendPlain(std::string_view plain)
{
    const std::lock_guard lock(m_Mutex);
    m_Plain.push_back(Store(plain));
}

void JobLog::AppendLocal(std::string_view local, LogKind kind)
{
    const std::lock_guard lock(m_Mutex);
    AddShown(Store(local), kind, nullptr);
}

void JobLog::AppendLocal(std::string_view local, LogKind kind, const LogStyle& style)
{
    const std::lock_guard lock(m_Mutex);
    AddShown(Store(local), kind, &style);
}

std::vector<std::string> JobLog::Plain() const
{
    const std::lock_guard lock(m_Mutex);
    std::vector<std::string> lines;
    lines.reserve(m_Plain.size());
    for (const TextRef& ref : m_Plain)
        lines.emplace_back(TextOf(ref));
    return lines;
}

std::vector<StyledLine> JobLog::Local() const
{
    return LocalFrom(0);
}

std::vector<StyledLine> JobLog::LocalFrom(std::size_t first, std::size_t count) const
{
    const std::lock_guard lock(m_Mutex);
    if (first >= m_Local.size())
        return {};
    // Clamping with `min` before adding keeps `count` at its `SIZE_MAX` default from overflowing.
    // For example, with 10 lines, first 7 and count 5, end is 10.
    const std::size_t end = first + std::min(count, m_Local.size() - first);
    std::vector<StyledLine> lines;
    lines.reserve(end - first);
    // This finds the first own style at or after `first`. After that, `own` moves forward once per
    // own-styled line, because the styles are stored in the order of their lines.
    auto own = std::lower_bound(m_OwnStyles.begin(), m_OwnStyles.end(), first,
                                [](const auto& entry, std::size_t index) { return entry.first < index; });
    for (std::size_t i = first; i < end; ++i) {
        const ShownLine& line = m_Local[i];
        LogStyle style;
        if (line.ownStyle) {
            style = own->second;
            ++own;
        } else {
            // The style is made now, from the kind and `m_FontSize`; it is never stored.
            style = StyleFor(line.kind, m_FontSize);
        }
        lines.push_back({std::string(TextOf(line.text)), line.kind, style});
    }
    return lines;
}

std::size_t JobLog::LocalSize() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Local.size();
}

std::size_t JobLog::LocalCount(LogKind kind) const
{
    const std::lock_guard lock(m_Mutex);
    return m_Counts[static_cast<std::size_t>(kind)];
}

bool JobLog::HasPlain() const
{
    const std::lock_guard lock(m_Mutex);
    return !m_Plain.empty();
}

bool JobLog::AnyPlain(const std::function<bool(std::string_view)>& test) const
{
    const std::lock_guard lock(m_Mutex);
    // The test runs with the lock held and stops at the first line that passes.
    return std::any_of(m_Plain.begin(), m_Plain.end(), [&](const TextRef& ref) { return test(TextOf(ref)); });
}

} // namespace app
