// The helper crew's parking and waking, on the platform's threads, lock and
// condition: a helper sleeps on `wake` until the round counter moves past
// the last round it ran or it is told to leave, runs the work outside the
// lock, and the last one back of a round signals `parked`.
#include "platform/helpercrew.h"

namespace brennik {

void HelperCrew::setWork(Work w, void* c) {
    LockHeld held(mutex);
    awaitParked();
    work = w;
    context = c;
}

void HelperCrew::awaitParked() {
    while (busy > 0) parked.wait(mutex);
}

void HelperCrew::park(void* s) {
    Seat& seat = *static_cast<Seat*>(s);
    HelperCrew& crew = *seat.crew;
    crew.mutex.lock();
    for (;;) {
        while (crew.round == seat.seen && !(crew.leaving >= 0 && seat.index >= crew.leaving))
            crew.wake.wait(crew.mutex);
        if (crew.leaving >= 0 && seat.index >= crew.leaving) break;
        seat.seen = crew.round;
        const Work w = crew.work;
        void* const c = crew.context;
        crew.mutex.unlock();
        if (w) w(seat.index, c);
        crew.mutex.lock();
        if (--crew.busy == 0) crew.parked.notifyAll();
    }
    crew.mutex.unlock();
}

int HelperCrew::resize(int count) {
    if (count < 0) count = 0;
    if (count > MaxHelpers) count = MaxHelpers;
    mutex.lock();
    awaitParked();
    if (count < helpers) {
        leaving = count;
        wake.notifyAll();
        mutex.unlock();
        for (int i = count; i < helpers; ++i) joinThread(seats[i].thread);
        mutex.lock();
        helpers = count;
        leaving = -1;
    }
    // A new helper waits for the next round, like the others, however late
    // its thread first takes the lock.
    while (helpers < count) {
        Seat& seat = seats[helpers];
        seat.crew = this;
        seat.index = helpers;
        seat.seen = round;
        if (!startThread(seat.thread, park, &seat)) break;
        ++helpers;
    }
    const int reached = helpers;
    mutex.unlock();
    return reached;
}

void HelperCrew::beginRound() {
    LockHeld held(mutex);
    awaitParked();
    if (helpers == 0) return;
    busy = helpers;
    ++round;
    wake.notifyAll();
}

void HelperCrew::awaitRound() {
    LockHeld held(mutex);
    awaitParked();
}

}  // namespace brennik
