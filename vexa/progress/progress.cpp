#include "vexa/progress/progress.h"

namespace progress {

progress::progress(handler& own) : m_handler(&own), m_own(&own), m_parent(nullptr), m_total(1) {}

progress::progress(progress& parent, std::uint32_t total, handler* own)
    : m_handler(own ? own : parent.m_handler), m_own(own), m_parent(&parent), m_total(total)
{
}

progress::~progress()
{
    if (m_parent)
        m_parent->step();
}

std::unique_ptr<progress> progress::subtask(progress& parent, std::uint32_t total, handler* own)
{
    return std::make_unique<progress>(parent, total, own);
}

void progress::step()
{
    ++m_position;
    notify_impl(m_position, m_total);
}

void progress::notify_impl(std::uint64_t done, std::uint64_t of) const
{
    // Each level up multiplies the denominator by that level's total (below 2^32).
    // Halving both terms while the denominator is 2^31 or more keeps every product
    // inside 64 bits however deep or long the work is, at a loss of precision far
    // below what a handler can show.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    for (const progress* level = this; level; level = level->m_parent) {
        while (of >= kLimit) {
            done >>= 1;
            of >>= 1;
        }
        if (of == 0)
            return;
        if (level->m_own) {
            const std::uint64_t fraction = done >= of ? 65536 : done * 65536 / of;
            level->m_own->set_progress(static_cast<unsigned long>(fraction));
        }
        const progress* parent = level->m_parent;
        if (!parent)
            return;
        done += of * parent->m_position;
        of *= parent->m_total;
    }
}

} // namespace progress
