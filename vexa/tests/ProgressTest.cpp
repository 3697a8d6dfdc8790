#include "vexa/progress/progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct recorder : progress::handler {
    std::vector<unsigned long> seen;
    void set_progress(unsigned long position) override { seen.push_back(position); }
};

} // namespace

TEST(Progress, SubtaskStepsReachTheRootHandler)
{
    recorder r;
    {
        progress::progress root(r);
        {
            progress::progress task(root, 4);
            for (int i = 0; i < 4; ++i)
                task.step();
        }
        EXPECT_EQ(r.seen, (std::vector<unsigned long>{16384, 32768, 49152, 65536, 65536}));
    }
}

TEST(Progress, NestedLevelsCombineTheirFractions)
{
    recorder r;
    progress::progress root(r);
    progress::progress outer(root, 2);
    outer.step();   // half of the job
    {
        progress::progress inner(outer, 4);
        inner.step();   // a quarter of the second half
        EXPECT_EQ(r.seen.back(), 32768u + 8192u);
        // Work that grows is reported again at its new size.
        inner.set_total(8);
        inner.notify_impl(inner.get_position(), inner.get_total());
        EXPECT_EQ(r.seen.back(), 32768u + 4096u);
    }
    EXPECT_EQ(r.seen.back(), 65536u);
}

TEST(Progress, NullHandlerAndOwnHandlers)
{
    progress::null_handler_t quiet;
    recorder own;
    progress::progress root(quiet);
    {
        auto task = progress::progress::subtask(root, 2, &own);
        task->step();
    }
    // The subtask's own handler hears its own fraction; the root's hears nothing.
    EXPECT_EQ(own.seen, (std::vector<unsigned long>{32768}));
}

TEST(Progress, DeepAndLongWorkStaysInRange)
{
    recorder r;
    progress::progress root(r);
    progress::progress a(root, 0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i)
        a.step();
    progress::progress b(a, 0xFFFFFFF0u);
    progress::progress c(b, 0xFFFFFFFFu);
    progress::progress d(c, 3);
    d.step();
    d.step();
    for (unsigned long v : r.seen)
        EXPECT_LE(v, 65536u);
    // 1000 steps of four billion are a tiny fraction; nothing wrapped into a large one.
    EXPECT_LT(r.seen.back(), 2u);
}
