// The platform's threads under Windows (wine), where the tests do not run:
// a helper crew of four runs 200 rounds that add to a count under the
// platform's lock, then hands a token back and forth through its condition.
// Prints "crew-check: ok" and exits 0, or says what went wrong and exits 1.
// Built and run by tools/wine-smoke.sh.
#include <cstdio>

#include "platform/helpercrew.h"
#include "platform/platform.h"

namespace {

using namespace brennik;

struct Shared {
    Mutex mutex;
    Condition changed;
    long count = 0;
    int perHelper[4] = {};
    int token = 0;
};

void addRound(int helper, void* s) {
    Shared& shared = *static_cast<Shared*>(s);
    for (int i = 0; i < 1000; ++i) {
        LockHeld held(shared.mutex);
        ++shared.count;
    }
    LockHeld held(shared.mutex);
    ++shared.perHelper[helper];
}

void answer(void* s) {
    Shared& shared = *static_cast<Shared*>(s);
    LockHeld held(shared.mutex);
    for (int i = 0; i < 100; ++i) {
        while (shared.token % 2 == 0) shared.changed.wait(shared.mutex);
        ++shared.token;
        shared.changed.notifyAll();
    }
}

int fail(const char* what) {
    std::printf("crew-check: FAILED: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    Shared shared;
    {
        HelperCrew crew;
        crew.setWork(addRound, &shared);
        if (crew.resize(4) != 4) return fail("four helpers did not start");
        for (int r = 0; r < 200; ++r) crew.beginRound();
        crew.awaitRound();
        if (crew.resize(2) != 2) return fail("the crew did not shrink");
    }
    if (shared.count != 200L * 4 * 1000) return fail("the lock let additions through twice");
    for (int n : shared.perHelper)
        if (n != 200) return fail("a helper missed a round or ran one twice");
    Thread t;
    if (!startThread(t, answer, &shared)) return fail("no thread started");
    {
        LockHeld held(shared.mutex);
        for (int i = 0; i < 100; ++i) {
            ++shared.token;
            shared.changed.notifyAll();
            while (shared.token % 2 == 1) shared.changed.wait(shared.mutex);
        }
    }
    joinThread(t);
    if (shared.token != 200) return fail("the condition lost a turn");
    std::printf("crew-check: ok\n");
    return 0;
}
