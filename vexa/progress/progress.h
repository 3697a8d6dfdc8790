#pragma once

#include <cstdint>
#include <memory>

// Nested progress: every level counts its own steps, and one handler at the root
// hears the overall fraction of the whole work.
namespace progress {

// Where the overall position goes, in units of 1/65536 (65536 means done).
class handler {
public:
    virtual ~handler() = default;
    virtual void set_progress(unsigned long position) = 0;
};

class null_handler_t : public handler {
public:
    void set_progress(unsigned long) override {}
};

class progress {
public:
    // A root of one step.
    explicit progress(handler& own);
    // A subtask of `total` steps under `parent`, reporting to `own` when given and
    // otherwise to the parent's handler.
    progress(progress& parent, std::uint32_t total, handler* own = nullptr);
    progress(const progress&) = delete;
    progress& operator=(const progress&) = delete;
    // A finished subtask counts as one step of its parent.
    ~progress();

    static std::unique_ptr<progress> subtask(progress& parent, std::uint32_t total, handler* own = nullptr);

    void step();
    std::uint32_t get_total() const { return m_total; }
    std::uint32_t get_position() const { return m_position; }
    // The work grew while it was done: the caller then reports again with
    // notify_impl(get_position(), get_total()).
    void set_total(std::uint32_t total) { m_total = total; }
    // Tells every handler from this level up where the work stands, `done` of `of`
    // being this level's fraction.
    void notify_impl(std::uint64_t done, std::uint64_t of) const;

private:
    handler* m_handler;
    handler* m_own;
    progress* m_parent;
    std::uint32_t m_total;
    std::uint32_t m_position = 0;
};

} // namespace progress
