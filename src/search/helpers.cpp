// The helper searches of lazy SMP on the platform's helper crew: their
// search objects (allocated with their pawn tables when the count grows,
// kept until it shrinks), the copy of the main search's position before
// every search, and the summed node count.
#include "search/helpers.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/helpercrew.h"
#include "search/driver.h"
#include "search/searchobject.h"

namespace brennik {

namespace {

struct HelperSet {
    HelperCrew crew;
    std::unique_ptr<Search> search[MaxThreads - 1];
    int tried = 1;  // the count the crew was last sized for (it may have got fewer)
    bool running = false;
    int side = 0;
};

// Set up at the first use; the crew's threads end with the process.
HelperSet& helperSet() {
    static HelperSet* set = new HelperSet;
    return *set;
}

std::atomic<int> wantedThreads = 1;

void helperWork(int index, void* context) {
    HelperSet& h = *static_cast<HelperSet*>(context);
    h.search[index]->selectMove(h.side, ModeThink);
}

// Grows or shrinks the helpers to n - 1 while none runs; fewer when the
// system gives no more threads or memory.
void resizeHelpers(HelperSet& h, int n) {
    const int helpers = n - 1;
    if (h.crew.size() > helpers) h.crew.resize(helpers);
    for (int i = helpers; i < MaxThreads - 1; ++i) h.search[i].reset();
    int ready = 0;
    while (ready < helpers) {
        if (!h.search[ready]) {
            auto s = std::make_unique<Search>();
            if (!s->allocatePawnTable()) break;
            s->helperIndex = uint8_t(ready + 1);
            h.search[ready] = std::move(s);
        }
        ++ready;
    }
    h.crew.setWork(helperWork, &h);
    ready = h.crew.resize(ready);
    for (int i = ready; i < MaxThreads - 1; ++i) h.search[i].reset();
}

// A helper's board becomes the main search's: position, game and the
// settings of its evaluation that are the session's.
void copyGame(const Search& main, Search& helper) {
    helper.pos = main.pos;
    std::copy(std::begin(main.gameHistory), std::end(main.gameHistory), std::begin(helper.gameHistory));
    helper.driver.maxDepth = MaxPly;
    helper.driver.iterationDepth = 0;
    helper.driver.multiPv = 1;
    if (helper.pawnTableClears != main.pawnTableClears) {
        helper.clearPawnTable();
        helper.pawnTableClears = main.pawnTableClears;
    }
    helper.nodeCount = 0;
    helper.nextPoll = HelperPublishInterval;
    helper.nodesSoFar.store(0, std::memory_order_relaxed);
    helper.tbRoot = main.tbRoot;
    helper.tbHits = 0;
    helper.tbHitsSoFar.store(0, std::memory_order_relaxed);
}

}  // namespace

void setSearchThreads(int n) { wantedThreads.store(std::clamp(n, 1, MaxThreads), std::memory_order_relaxed); }

int searchThreads() { return wantedThreads.load(std::memory_order_relaxed); }

void startHelpers(Search& main, int side) {
    const int n = searchThreads();
    if (n == 1 && helperSet().crew.size() == 0) return;
    HelperSet& h = helperSet();
    if (n != h.tried) {
        resizeHelpers(h, n);
        h.tried = n;
    }
    if (h.crew.size() == 0) return;
    for (int i = 0; i < h.crew.size(); ++i) copyGame(main, *h.search[i]);
    h.side = side;
    h.running = true;
    h.crew.beginRound();
}

void stopHelpers() {
    if (searchThreads() == 1 && helperSet().crew.size() == 0) return;
    HelperSet& h = helperSet();
    if (!h.running) return;
    const uint8_t aborted = control.searchAborted;
    control.searchAborted = 1;
    h.crew.awaitRound();
    control.searchAborted = aborted;
    h.running = false;
}

namespace {

// The sum of a counter the helpers publish.
uint64_t helperSum(std::atomic<uint32_t> Search::*counter) {
    if (searchThreads() == 1 && helperSet().crew.size() == 0) return 0;
    HelperSet& h = helperSet();
    uint64_t n = 0;
    for (int i = 0; i < h.crew.size(); ++i) n += (h.search[i].get()->*counter).load(std::memory_order_relaxed);
    return n;
}

}  // namespace

uint64_t helperNodes() { return helperSum(&Search::nodesSoFar); }

uint64_t helperTablebaseHits() { return helperSum(&Search::tbHitsSoFar); }

}  // namespace brennik
