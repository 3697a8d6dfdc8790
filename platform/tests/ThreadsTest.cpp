#include "platform/threads/MainThread.h"
#include "platform/threads/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::MainQueue;
using platform::WorkerThread;

TEST(WorkerThread, BodyOnItsOwnThreadCompletionOnTheMainThreadAfterIt)
{
    MainQueue main;
    const auto mainId = std::this_thread::get_id();
    std::thread::id bodyId, completionId;
    std::vector<std::string> order;
    int handedValue = 0;
    auto worker = std::make_unique<WorkerThread>(main);
    bool released = false;
    worker->Start(
        [&](WorkerThread& w) {
            bodyId = std::this_thread::get_id();
            // A waiting hand-off runs on the main thread before the body goes on.
            w.Main().Perform([&] { handedValue = main.IsMainThread() ? 7 : -1; }, true);
            order.push_back("body " + std::to_string(handedValue));
        },
        [&](WorkerThread&) {
            completionId = std::this_thread::get_id();
            order.push_back("completion");
            worker.reset(); // a completion may release its own worker
            released = true;
        });
    main.RunUntil([&] { return released; });
    EXPECT_NE(bodyId, mainId);
    EXPECT_EQ(completionId, mainId);
    EXPECT_EQ(order, (std::vector<std::string>{"body 7", "completion"}));
}

// What the body leaves is freed on the body's thread once the completion has run (the
// completion does not wait for it), and whoever releases the worker waits for that;
// the last job of a program leaves it to the process's end instead. A job on a thread
// that serves many is done with alike.
TEST(WorkerThread, WhatTheBodyLeavesGoesAfterTheCompletionOnTheBodysThread)
{
    struct Leftover {
        Leftover(std::shared_future<void> c, std::thread::id* on, bool* first)
            : completed(std::move(c)), freedOn(on), completedFirst(first)
        {}
        Leftover(const Leftover&) = delete;
        Leftover& operator=(const Leftover&) = delete;
        std::shared_future<void> completed;
        std::thread::id* freedOn;
        bool* completedFirst;
        ~Leftover()
        {
            // The bound is one no working completion reaches.
            *completedFirst = completed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
            *freedOn = std::this_thread::get_id();
        }
    };
    platform::JobThread shared;
    struct Case {
        const char* what;
        bool toTheEnd;
        platform::JobThread* thread;
    } cases[] = {
        {"freed after the completion", false, nullptr},
        {"left to the process's end", true, nullptr},
        {"freed after the completion on a shared thread", false, &shared},
        {"left to the process's end from a shared thread", true, &shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainQueue main;
        std::promise<void> completion;
        std::thread::id bodyId, freedOn;
        bool completedFirst = false;
        bool completed = false;
        auto worker = std::make_unique<WorkerThread>(main, c.thread);
        if (c.toTheEnd)
            worker->LeaveToTheProcessEnd();
        worker->Start(
            [&](WorkerThread& w) {
                bodyId = std::this_thread::get_id();
                w.FreeAfterTheCompletion(
                    std::make_shared<Leftover>(completion.get_future().share(), &freedOn, &completedFirst));
            },
            [&](WorkerThread&) {
                completion.set_value();
                completed = true;
            });
        main.RunUntil([&] { return completed; });
        worker.reset();
        if (c.toTheEnd) {
            EXPECT_EQ(freedOn, std::thread::id{});
        } else {
            EXPECT_EQ(freedOn, bodyId);
            EXPECT_TRUE(completedFirst);
        }
    }
}

TEST(WorkerThread, CancelFlagSetOnOneThreadIsSeenOnTheOther)
{
    MainQueue main;
    WorkerThread worker(main);
    std::atomic<bool> started{false};
    bool sawCancel = false;
    worker.Start(
        [&](WorkerThread& w) {
            started = true;
            while (!w.IsCancelled())
                std::this_thread::yield();
            sawCancel = true;
        },
        {});
    while (!started)
        std::this_thread::yield();
    EXPECT_FALSE(worker.IsFinished());
    worker.Cancel();
    main.RunUntil([&] { return worker.IsFinished(); });
    EXPECT_TRUE(sawCancel);
}

TEST(MainQueue, PerformOnTheMainThreadRunsAtOnceAndWakeRechecks)
{
    MainQueue main;
    int ran = 0;
    main.Perform([&] { ++ran; }, true);
    main.Perform([&] { ++ran; }, false);
    EXPECT_EQ(ran, 2);
    std::atomic<bool> flag{false};
    std::thread other([&] {
        flag = true;
        main.Wake();
    });
    main.RunUntil([&] { return flag.load(); });
    other.join();
}

// A task handed over soon runs a moment later, also when it comes while the main
// thread waits with nothing else to do; tasks run in the order they were handed over,
// soon or at once; on the main thread itself a task handed over soon runs at once.
TEST(MainQueue, TasksHandedOverSoonRunAMomentLaterInTheirTurn)
{
    MainQueue main;
    std::vector<std::string> order;
    main.PerformSoon([&] { order.push_back("on main"); });
    EXPECT_EQ(order, std::vector<std::string>{"on main"});
    std::atomic<bool> waiting{false};
    std::thread alone([&] {
        while (!waiting)
            std::this_thread::yield();
        main.PerformSoon([&] { order.push_back("soon, alone"); });
    });
    main.RunUntil([&] {
        waiting = true;
        return order.size() == 2;
    });
    alone.join();
    std::thread both([&] {
        main.PerformSoon([&] { order.push_back("soon"); });
        main.Perform([&] { order.push_back("at once"); }, false);
    });
    main.RunUntil([&] { return order.size() == 4; });
    both.join();
    EXPECT_EQ(order, (std::vector<std::string>{"on main", "soon, alone", "soon", "at once"}));
}
