#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace AS {

// The memory of one decompilation's nodes and of the lists they keep: carved in order
// from blocks of one size and given back all at once. The blocks come from a pool
// that every decompilation of the process shares, so that the pages a long script
// used serve the next script instead of going back to the system to be faulted in
// again.
class NodeArena : public std::pmr::memory_resource {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena() override { Release(); }

    // Gives back everything allocated so far.
    void Release();

    static constexpr std::size_t kBlockSize = 32 * 1024;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    struct Large {
        void* p;
        std::size_t bytes;
        std::size_t alignment;
    };
    std::vector<void*> m_Blocks;
    // Requests too large to share a block get one of their own.
    std::vector<Large> m_Large;
    void* m_Next = nullptr;
    std::size_t m_Left = 0;
};

} // namespace AS
