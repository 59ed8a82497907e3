// A crew of helper threads for searches that run beside the main one: the
// threads are started once and parked between rounds; a round wakes every
// helper to run the crew's work once, and the caller can wait until all of
// them are parked again. The work itself decides when it ends (the search's
// stop flag); the crew only starts, parks and ends the threads.
#pragma once

#include "platform/platform.h"

namespace brennik {

class HelperCrew {
public:
    // More helpers than any machine the engine meets has cores.
    static constexpr int MaxHelpers = 255;
    using Work = void (*)(int helper, void* context);

    HelperCrew() = default;
    ~HelperCrew() { resize(0); }
    HelperCrew(const HelperCrew&) = delete;
    HelperCrew& operator=(const HelperCrew&) = delete;

    // The work each helper runs in a round, as work(its index, context);
    // set while no round runs.
    void setWork(Work w, void* context);

    // Makes the crew count helpers strong (clamped to 0..MaxHelpers), ending
    // or starting threads only for the difference; waits for a running
    // round first. Answers the size reached, short of count when the system
    // would start no more threads.
    int resize(int count);
    int size() const { return helpers; }

    // Wakes every helper for one round. A round still running is waited
    // for first, so that no helper misses one.
    void beginRound();
    // Waits until every helper has finished the round's work.
    void awaitRound();

private:
    struct Seat {
        HelperCrew* crew = nullptr;
        int index = 0;
        unsigned seen = 0;  // the last round this helper has taken part in
        Thread thread;
    };
    static void park(void* seat);
    void awaitParked();  // with the lock held

    Seat seats[MaxHelpers];
    int helpers = 0;
    Mutex mutex;
    Condition wake, parked;
    Work work = nullptr;
    void* context = nullptr;
    unsigned round = 0;  // counts the rounds begun
    int busy = 0;        // helpers still in the current round's work
    int leaving = -1;    // helpers from this index on end
};

}  // namespace brennik
