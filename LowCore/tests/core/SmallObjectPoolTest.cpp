#include "LowCore/core/SmallObjectPool.h"
#include "LowCore/movie/SWF.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

#ifdef QUENBY_SANITIZE
#define SKIP_WITHOUT_POOL() GTEST_SKIP() << "sanitized builds give every small object its own heap block"
#else
#define SKIP_WITHOUT_POOL() (void)0
#endif

// What the process holds from the general heap: the judge of memory given back,
// whichever way the pool gets its memory. Every thread allocates from the one heap
// counted here, as in the programs.
std::int64_t HeapInUse()
{
    mallopt(M_ARENA_MAX, 1);
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Room for what the test itself and the thread library hold meanwhile.
constexpr std::int64_t kSlack = 256 * 1024;

// A block that knows what it should hold: its own address and a number.
struct Stamped {
    std::size_t size;
    unsigned char* p;
    unsigned char value;
};

Stamped Make(std::size_t size, unsigned char value)
{
    auto* p = static_cast<unsigned char*>(SmallObject::Allocate(size));
    std::memset(p, value, size);
    return {size, p, value};
}

bool Intact(const Stamped& s)
{
    for (std::size_t i = 0; i < s.size; ++i)
        if (s.p[i] != s.value)
            return false;
    return true;
}

void Free(const Stamped& s)
{
    SmallObject::Deallocate(s.p, s.size);
}

// Sizes from 1 byte to past the largest pooled one, so that every size class and the
// general heap are used.
std::size_t SizeFor(std::size_t i)
{
    return 1 + (i * 37) % 300;
}

TEST(SmallObjectPool, AThreadsMemoryGoesBackWhenItEndsWithEveryBlockFree)
{
    SKIP_WITHOUT_POOL();
    const std::int64_t before = HeapInUse();
    std::int64_t during = 0;
    std::thread worker([&] {
        std::vector<Stamped> blocks;
        blocks.reserve(50000);
        for (std::size_t i = 0; i < 50000; ++i)
            blocks.push_back(Make(SizeFor(i), static_cast<unsigned char>(i)));
        during = HeapInUse();
        for (const Stamped& b : blocks) {
            EXPECT_TRUE(Intact(b));
            Free(b);
        }
    });
    worker.join();
    EXPECT_GT(during, before + 4 * kSlack);
    EXPECT_LT(HeapInUse(), before + kSlack);
}

TEST(SmallObjectPool, BlocksThatOutliveTheirThreadKeepItsMemoryUntilTheLastIsFreed)
{
    SKIP_WITHOUT_POOL();
    std::vector<Stamped> blocks;
    blocks.reserve(20000);
    const std::int64_t before = HeapInUse();
    std::thread maker([&] {
        for (std::size_t i = 0; i < 20000; ++i)
            blocks.push_back(Make(SizeFor(i), static_cast<unsigned char>(i * 7)));
    });
    maker.join();
    const std::int64_t held = SmallObject::HeldChunks();
    EXPECT_GT(HeapInUse(), before + 4 * kSlack);
    const Stamped last = blocks.back();
    blocks.pop_back();
    for (const Stamped& b : blocks) {
        EXPECT_TRUE(Intact(b));
        Free(b);
    }
    EXPECT_EQ(SmallObject::HeldChunks(), held) << "a block is still out";
    EXPECT_TRUE(Intact(last));
    Free(last);
    EXPECT_LT(HeapInUse(), before + kSlack);
}

// The thread's last act: made before the thread's first block, so that it is destroyed
// after the thread has let its heap go. Relaxed on purpose: this signal orders nothing,
// so a thread sanitizer sees only what the heap itself orders.
struct EndSignal {
    std::atomic<bool>* ended = nullptr;
    ~EndSignal()
    {
        if (ended != nullptr)
            ended->store(true, std::memory_order_relaxed);
    }
};

// A thread makes one block and ends while another frees it: whichever comes last
// releases the heap, once, and the ending thread reads nothing of it afterwards (a
// thread sanitizer build shows such a read).
TEST(SmallObjectPool, AThreadEndingWhileItsLastBlockIsFreedElsewhereReleasesItsHeapOnce)
{
    SKIP_WITHOUT_POOL();
    const std::int64_t before = SmallObject::HeldChunks();
    for (int round = 0; round < 50; ++round) {
        std::atomic<Stamped*> handed{nullptr};
        std::atomic<bool> ended{false};
        Stamped block{};
        std::thread maker([&] {
            thread_local EndSignal signal;
            signal.ended = &ended;
            block = Make(48, static_cast<unsigned char>(round));
            handed.store(&block, std::memory_order_release);
        });
        Stamped* got = nullptr;
        while ((got = handed.load(std::memory_order_acquire)) == nullptr)
            std::this_thread::yield();
        // Every other round the block is freed while the thread may still be ending.
        if (round % 2 == 0)
            while (!ended.load(std::memory_order_relaxed))
                std::this_thread::yield();
        EXPECT_TRUE(Intact(*got));
        Free(*got);
        maker.join();
        EXPECT_EQ(SmallObject::HeldChunks(), before) << "round " << round;
    }
}

TEST(SmallObjectPool, BlocksPassedBetweenThreadsAreNeverHandedOutTwice)
{
    SKIP_WITHOUT_POOL();
    const std::int64_t before = SmallObject::HeldChunks();
    // Each thread makes blocks, checks and frees the blocks the other one made, and
    // makes new ones from what comes back to it meanwhile.
    constexpr int kRounds = 200;
    constexpr std::size_t kPerRound = 500;
    std::vector<Stamped> mailbox[2];
    std::atomic<int> turn{0};
    std::atomic<bool> damaged{false};
    auto run = [&](int self) {
        for (int round = 0; round < kRounds; ++round) {
            while (turn.load() % 2 != self)
                std::this_thread::yield();
            std::vector<Stamped> received = std::move(mailbox[self]);
            mailbox[self].clear();
            for (const Stamped& b : received) {
                if (!Intact(b))
                    damaged = true;
                Free(b);
            }
            std::vector<Stamped>& out = mailbox[1 - self];
            for (std::size_t i = 0; i < kPerRound; ++i)
                out.push_back(Make(SizeFor(i + round), static_cast<unsigned char>(round * 2 + self)));
            // Blocks kept a while on their own thread, then freed there.
            std::vector<Stamped> kept;
            for (std::size_t i = 0; i < kPerRound / 4; ++i)
                kept.push_back(Make(SizeFor(i * 3), static_cast<unsigned char>(0xA0 + self)));
            for (const Stamped& b : kept) {
                if (!Intact(b))
                    damaged = true;
                Free(b);
            }
            ++turn;
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    for (auto& box : mailbox)
        for (const Stamped& s : box) {
            EXPECT_TRUE(Intact(s));
            Free(s);
        }
    EXPECT_FALSE(damaged);
    EXPECT_EQ(SmallObject::HeldChunks(), before);
}

TEST(SmallObjectPool, AMovieReadAndFreedOnAWorkerThreadGivesItsMemoryBack)
{
    SKIP_WITHOUT_POOL();
    const std::int64_t before = HeapInUse();
    std::thread worker([] {
        // A movie with many tags; read, then let go on the same thread as a job does.
        // Header: an empty stage rectangle, 12 frames a second, 20,000 frames.
        std::vector<std::uint8_t> movie = {'F', 'W', 'S', 6, 0, 0, 0, 0, 0x00, 0x00, 12, 20000 & 0xFF, 20000 >> 8};
        for (int frame = 0; frame < 20000; ++frame)
            movie.insert(movie.end(), {0x40, 0x00}); // ShowFrame
        movie.insert(movie.end(), {0x00, 0x00});     // End
        for (int i = 0; i < 4; ++i)
            movie[4 + i] = static_cast<std::uint8_t>(movie.size() >> (8 * i));
        CSWF swf(nullptr, kAnyStyle, true);
        ASSERT_EQ(LoadMovie(swf, movie.data(), movie.size(), nullptr), LoadResult::Loaded);
        EXPECT_EQ(swf.m_Tags->GetSize(), 20000);
    });
    worker.join();
    EXPECT_LT(HeapInUse(), before + kSlack);
}

} // namespace
