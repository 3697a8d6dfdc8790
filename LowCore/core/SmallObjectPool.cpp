#include "LowCore/core/SmallObjectPool.h"

#include "LowCoreBase/base/SystemMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace SmallObject {
namespace {

std::atomic<std::int64_t> g_Chunks{0};

#ifndef QUENBY_SANITIZE

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kLargest = 256;
constexpr std::size_t kClasses = kLargest / kGrain;

// A free block: the next one of its size class, and (while it waits on another
// thread's list) its class.
struct Block {
    Block* next;
    std::size_t sizeClass;
};
static_assert(sizeof(Block) <= kGrain);

class Heap;

// Chunks are aligned to their size, so a block finds its chunk, and the chunk's
// first bytes name the heap it belongs to. A heap takes its chunks from the system in
// slabs of a growing number of them, so that a large heap costs few requests.
struct alignas(kGrain) Chunk {
    Heap* heap;
    // In a slab's first chunk: the heap's previous slab.
    Chunk* previousSlab;
};

constexpr std::size_t kFirstSlabChunks = 1;
constexpr std::size_t kLargestSlabChunks = 32;

std::size_t ClassOf(std::size_t size) { return size == 0 ? 1 : (size + kGrain - 1) / kGrain; }

Chunk* ChunkOf(void* p)
{
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{kChunkBytes - 1});
}

// One thread's blocks. Only the owning thread takes blocks and frees onto the size
// lists; other threads hand blocks back through a lock-free list the owner empties
// when its own lists run dry. The heap is released, all its chunks at once, when its
// thread has let it go and its last block is free.
class Heap {
public:
    void* Allocate(std::size_t c)
    {
        Block* b = m_Free[c];
        if (b == nullptr && m_Returned.load(std::memory_order_relaxed) != nullptr) {
            TakeReturned();
            b = m_Free[c];
        }
        ++m_Live;
        if (b != nullptr) {
            m_Free[c] = b->next;
            return b;
        }
        const std::size_t size = c * kGrain;
        if (static_cast<std::size_t>(m_End - m_Next) < size)
            NewChunk();
        void* p = m_Next;
        m_Next += size;
        return p;
    }

    void FreeOwn(void* p, std::size_t c)
    {
        auto* b = static_cast<Block*>(p);
        b->next = m_Free[c];
        m_Free[c] = b;
        --m_Live;
    }

    void FreeFromElsewhere(void* p, std::size_t c)
    {
        auto* b = static_cast<Block*>(p);
        b->sizeClass = c;
        Block* head = m_Returned.load(std::memory_order_relaxed);
        do
            b->next = head;
        while (!m_Returned.compare_exchange_weak(head, b, std::memory_order_release, std::memory_order_relaxed));
        // Until the owner lets go, the count runs below zero by the blocks returned;
        // afterwards it counts the blocks still out, and whoever frees the last one
        // releases the heap.
        if (m_Outstanding.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Release();
    }

    // The owning thread is done with the heap. The count is read before it is handed
    // over: once it is, a block freed on another thread may release the heap.
    void LetGo()
    {
        const std::int64_t live = m_Live;
        if (m_Outstanding.fetch_add(live, std::memory_order_acq_rel) + live == 0)
            Release();
    }

private:
    void TakeReturned()
    {
        Block* b = m_Returned.exchange(nullptr, std::memory_order_acquire);
        while (b != nullptr) {
            Block* next = b->next;
            b->next = m_Free[b->sizeClass];
            m_Free[b->sizeClass] = b;
            b = next;
        }
    }

    void NewChunk()
    {
        // What is left of the chunk in use serves its size class.
        if (const std::size_t rest = static_cast<std::size_t>(m_End - m_Next); rest >= kGrain) {
            auto* b = reinterpret_cast<Block*>(m_Next);
            b->next = m_Free[rest / kGrain];
            m_Free[rest / kGrain] = b;
        }
        if (m_SlabLeft == 0) {
            const std::size_t chunks = m_Slab == nullptr ? kFirstSlabChunks : std::min(m_SlabChunks * 2, kLargestSlabChunks);
            void* memory = std::aligned_alloc(kChunkBytes, chunks * kChunkBytes);
            if (memory == nullptr) {
                m_Next = m_End = nullptr;
                --m_Live;
                throw std::bad_alloc();
            }
            g_Chunks.fetch_add(static_cast<std::int64_t>(chunks), std::memory_order_relaxed);
            m_Chunks += static_cast<std::int64_t>(chunks);
            auto* first = static_cast<std::byte*>(memory);
            new (first) Chunk{this, m_Slab};
            m_Slab = reinterpret_cast<Chunk*>(first);
            m_SlabChunks = chunks;
            m_SlabLeft = chunks;
            m_Next = first;
        } else {
            new (m_End) Chunk{this, nullptr};
            m_Next = m_End;
        }
        --m_SlabLeft;
        m_End = m_Next + kChunkBytes;
        m_Next += sizeof(Chunk);
    }

    void Release()
    {
        for (Chunk* slab = m_Slab; slab != nullptr;) {
            Chunk* previous = slab->previousSlab;
            std::free(slab);
            slab = previous;
        }
        g_Chunks.fetch_sub(m_Chunks, std::memory_order_relaxed);
        delete this;
        // A heap goes when its thread has ended: in the programs, a window's job that had
        // a thread of its own, or a panel whose jobs' thread goes with it, never between
        // the movies of a console's run, whose jobs share one thread to its end. The
        // heap's chunks would otherwise stay with the process as free memory, and each
        // such thread's lie a little further on.
        GiveMemoryBackToTheSystem();
    }

    Block* m_Free[kClasses + 1] = {};
    std::byte* m_Next = nullptr;
    std::byte* m_End = nullptr;
    // The newest slab, the chunks it has, and how many of them are still unused.
    Chunk* m_Slab = nullptr;
    std::size_t m_SlabChunks = 0;
    std::size_t m_SlabLeft = 0;
    std::int64_t m_Chunks = 0;
    // Blocks handed out less those freed by the owner.
    std::int64_t m_Live = 0;
    std::atomic<Block*> m_Returned{nullptr};
    std::atomic<std::int64_t> m_Outstanding{0};
};

// The calling thread's heap. Plain pointers, so that they stay readable while the
// thread's other objects are destroyed.
thread_local Heap* t_Heap = nullptr;
thread_local bool t_Ended = false;

struct HeapKeeper {
    bool armed = false;
    ~HeapKeeper()
    {
        t_Ended = true;
        if (Heap* h = t_Heap) {
            t_Heap = nullptr;
            h->LetGo();
        }
    }
};
thread_local HeapKeeper t_Keeper;

#endif

} // namespace

void* Allocate(std::size_t size)
{
#ifdef QUENBY_SANITIZE
    return ::operator new(size);
#else
    if (size > kLargest)
        return ::operator new(size);
    if (Heap* h = t_Heap)
        return h->Allocate(ClassOf(size));
    auto* h = new Heap;
    if (t_Ended) {
        // A block made while the thread is being torn down gets a heap of its own,
        // let go at once: it is released when the block is freed.
        void* p = h->Allocate(ClassOf(size));
        h->LetGo();
        return p;
    }
    t_Keeper.armed = true;
    t_Heap = h;
    return h->Allocate(ClassOf(size));
#endif
}

void Deallocate(void* p, std::size_t size) noexcept
{
    if (p == nullptr)
        return;
#ifdef QUENBY_SANITIZE
    (void)size;
    ::operator delete(p);
#else
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    Heap* owner = ChunkOf(p)->heap;
    if (owner == t_Heap)
        owner->FreeOwn(p, ClassOf(size));
    else
        owner->FreeFromElsewhere(p, ClassOf(size));
#endif
}

std::int64_t HeldChunks()
{
    return g_Chunks.load(std::memory_order_relaxed);
}

} // namespace SmallObject
