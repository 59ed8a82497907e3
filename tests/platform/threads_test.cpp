// The platform's threads, lock and condition, and the helper crew built on
// them: counts that come out exact only when the lock excludes, a hand-over
// through the condition, and the crew's rounds: every helper runs each round
// once, on the thread it was started on, and is parked in between.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/helpercrew.h"
#include "platform/platform.h"

namespace brennik::test {
namespace {

struct Counter {
    Mutex mutex;
    long value = 0;
};

void addMany(void* c) {
    Counter& counter = *static_cast<Counter*>(c);
    for (int i = 0; i < 20000; ++i) {
        LockHeld held(counter.mutex);
        ++counter.value;
    }
}

TEST(Threads, TheLockExcludesAndJoinWaitsForTheEnd) {
    Counter counter;
    Thread threads[4];
    for (Thread& t : threads) ASSERT_TRUE(startThread(t, addMany, &counter));
    for (Thread& t : threads) joinThread(t);
    EXPECT_EQ(counter.value, 4 * 20000);
    // Joining twice is harmless.
    joinThread(threads[0]);
}

struct Handover {
    Mutex mutex;
    Condition changed;
    int token = 0;  // even: the main thread's turn; odd: the other's
};

void answer(void* h) {
    Handover& ho = *static_cast<Handover*>(h);
    LockHeld held(ho.mutex);
    for (int i = 0; i < 100; ++i) {
        while (ho.token % 2 == 0) ho.changed.wait(ho.mutex);
        ++ho.token;
        ho.changed.notifyAll();
    }
}

TEST(Threads, TheConditionHandsTurnsOver) {
    Handover ho;
    Thread t;
    ASSERT_TRUE(startThread(t, answer, &ho));
    {
        LockHeld held(ho.mutex);
        for (int i = 0; i < 100; ++i) {
            ++ho.token;
            ho.changed.notifyAll();
            while (ho.token % 2 == 1) ho.changed.wait(ho.mutex);
        }
    }
    joinThread(t);
    EXPECT_EQ(ho.token, 200);
}

// What each helper saw: the rounds it ran and the threads it ran them on.
struct Tally {
    Mutex mutex;
    std::vector<int> rounds = std::vector<int>(HelperCrew::MaxHelpers, 0);
    std::vector<std::set<std::thread::id>> threads = std::vector<std::set<std::thread::id>>(HelperCrew::MaxHelpers);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
};

void tally(int helper, void* t) {
    Tally& tally = *static_cast<Tally*>(t);
    const int now = ++tally.running;
    for (int seen = tally.most.load(); now > seen && !tally.most.compare_exchange_weak(seen, now);) {
    }
    {
        LockHeld held(tally.mutex);
        ++tally.rounds[size_t(helper)];
        tally.threads[size_t(helper)].insert(std::this_thread::get_id());
    }
    --tally.running;
}

TEST(HelperCrew, EveryHelperRunsEachRoundOnceOnItsOwnThread) {
    Tally t;
    HelperCrew crew;
    crew.setWork(tally, &t);
    ASSERT_EQ(crew.resize(4), 4);
    for (int r = 0; r < 50; ++r) {
        crew.beginRound();
        crew.awaitRound();
        // Back from the round, nobody works.
        EXPECT_EQ(t.running.load(), 0);
    }
    // Rounds begun back to back are each run by everybody.
    for (int r = 0; r < 50; ++r) crew.beginRound();
    crew.awaitRound();
    for (int h = 0; h < 4; ++h) {
        EXPECT_EQ(t.rounds[size_t(h)], 100) << h;
        EXPECT_EQ(t.threads[size_t(h)].size(), 1u) << h;
        EXPECT_EQ(t.threads[size_t(h)].count(std::this_thread::get_id()), 0u) << h;
    }
    EXPECT_LE(t.most.load(), 4);
    std::set<std::thread::id> all;
    for (int h = 0; h < 4; ++h) all.insert(*t.threads[size_t(h)].begin());
    EXPECT_EQ(all.size(), 4u);
}

TEST(HelperCrew, ResizingKeepsTheThreadsThatStay) {
    struct Case {
        int size, expected;
    } cases[] = {{3, 3}, {5, 5}, {2, 2}, {0, 0}, {-4, 0}, {1, 1}, {HelperCrew::MaxHelpers + 9, HelperCrew::MaxHelpers}};
    Tally t;
    HelperCrew crew;
    crew.setWork(tally, &t);
    std::vector<int> expected(HelperCrew::MaxHelpers, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(crew.resize(c.size), c.expected) << c.size;
        EXPECT_EQ(crew.size(), c.expected);
        crew.beginRound();
        crew.awaitRound();
        for (int h = 0; h < c.expected; ++h) ++expected[size_t(h)];
        for (int h = 0; h < HelperCrew::MaxHelpers; ++h) ASSERT_EQ(t.rounds[size_t(h)], expected[size_t(h)]) << h;
    }
    // Helper 0 stood in every case but the empty crews: two threads in all.
    EXPECT_EQ(t.threads[0].size(), 2u);
}

TEST(HelperCrew, AnEmptyCrewRunsNothingAndEndsAtOnce) {
    HelperCrew crew;
    crew.beginRound();
    crew.awaitRound();
    EXPECT_EQ(crew.size(), 0);
    EXPECT_EQ(crew.resize(0), 0);
}

}  // namespace
}  // namespace brennik::test
