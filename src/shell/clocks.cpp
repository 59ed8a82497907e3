// Clock commands. Numbers are read as atoi reads them; products that leave
// the 32-bit range wrap instead of overflowing.
#include "shell/clocks.h"

#include "shell/mainsearch.h"

#include <cstdlib>
#include <cstring>

#include "search/driver.h"
#include "shell/config.h"
#include "shell/output.h"
#include "shell/polling.h"

namespace brennik {

// Holds the one clock record and turns the time-control commands into its fields. "level", "st"
// and "sd" choose the mode and set the clocks, "level" through resetClocks, while "time" and
// "otim" only store the reported values. Those reach TimeC when allocateTime plans the next
// search. For the second protocol generation levelIncrementCentiseconds must run after
// levelCommand, since it refines the increment that levelCommand reads in whole seconds.
TimeControl timeControl;

namespace {

// The product is formed in 64 bits and then cut to 32, so 300 seconds give 30000 and huge values
// wrap.
int32_t centiseconds(int64_t seconds) { return int32_t(uint32_t(uint64_t(seconds * 100))); }

// "Remaining time (who): mm:ss[ for n moves]" for the game log.
void logRemaining(const char* who, int32_t t, int side) {
    if (!engineOptions.logEnabled) return;
    // 12345 splits into 2 minutes and 3 seconds; the odd 45 centiseconds are dropped.
    long minutes = t / 6000;
    long seconds = (t - minutes * 6000) / 100;
    if (timeControl.timeControlMode == Conventional)
        logPrintf("Remaining time (%s): %2ld:%2ld for %2ld moves\n", who, minutes, seconds,
                  long(timeControl.movesToGo[side & 1]));
    else
        logPrintf("Remaining time (%s): %2ld:%2ld\n", who, minutes, seconds);
}

}  // namespace

void resetClocks() {
    TimeControl& tc = timeControl;
    // A clockInUse of 0 makes allocateTime return without an allotment, so the clocks are zeroed
    // rather than computed.
    if (tc.timeControlMode == FixedDepth) {
        tc.clockInUse = 0;
        tc.movesToGo[0] = tc.movesToGo[1] = 0;
        tc.TimeC[0] = tc.TimeC[1] = 0;
        tc.engineClock = tc.opponentClock = 0;
        return;
    }
    tc.clockInUse = 1;
    tc.movesToGo[0] = tc.movesToGo[1] = tc.movesPerControl;
    int32_t t = centiseconds(int64_t(tc.baseMinutes) * 60 + tc.baseSeconds);
    tc.TimeC[0] = tc.TimeC[1] = t;
    tc.engineClock = tc.opponentClock = t;
}

// Moves of 0, 1 or more select the mode; a negative count keeps the former mode and moves per
// control but still takes the new base time. "2:30" gives 150 seconds and so clocks of 15000.
void levelCommand(const char* moves, const char* base, const char* increment) {
    TimeControl& tc = timeControl;
    tc.baseSeconds = 0;
    int16_t m = int16_t(std::atoi(moves));
    tc.Bedienerzeit = std::atoi(increment);
    if (std::strchr(base, ':')) {
        // minutes:seconds; empty parts between separators do not count.
        char copy[128];
        std::strncpy(copy, base, sizeof copy - 1);
        // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
        // hand.
        copy[sizeof copy - 1] = '\0';
        const char* part[2] = {"", ""};
        int parts = 0;
        for (char* p = copy; *p && parts < 2;) {
            while (*p == ' ' || *p == ':') *p++ = '\0';
            if (!*p) break;
            part[parts++] = p;
            while (*p && *p != ' ' && *p != ':') ++p;
        }
        tc.baseMinutes = std::atoi(part[0]);
        tc.baseSeconds = std::atoi(part[1]);
    } else {
        tc.baseMinutes = std::atoi(base);
    }
    if (m == 0) {
        // The 50 only feeds the move count-down; suddenDeath plans without it.
        tc.movesPerControl = 50;
        tc.timeControlMode = SuddenDeath;
    } else if (m == 1) {
        tc.movesPerControl = 1;
        tc.timeControlMode = OneMovePerPeriod;
    } else if (m > 1) {
        tc.movesPerControl = m;
        tc.timeControlMode = Conventional;
    }
    resetClocks();
}

void levelIncrementCentiseconds(const char* increment) {
    TimeControl& tc = timeControl;
    tc.Bedienerzeit = std::atoi(increment);
    tc.incrementFraction = 0;
    const char* point = std::strchr(increment, '.');
    // The sign is tested on the text because atoi turns "-0.5" into 0, which would hide it.
    if (!point || increment[0] == '-' || tc.Bedienerzeit < 0) return;
    // Hundredths from the first two digits after the point; the rest is below
    // the clock's resolution.
    const char* d = point + 1;
    if (d[0] < '0' || d[0] > '9') return;
    // A lone digit counts as tenths: "1.5" gives 1 second and 50 hundredths.
    int hundredths = d[1] >= '0' && d[1] <= '9' ? d[1] - '0' : 0;
    tc.incrementFraction = (d[0] - '0') * 10 + hundredths;
}

// allocateTime plans this mode from baseSeconds and overwrites TimeC from it, so with keepBase the
// earlier base still determines the allotment.
void stCommand(const char* seconds, bool keepBase) {
    TimeControl& tc = timeControl;
    int32_t s = std::atoi(seconds);
    tc.movesToGo[0] = tc.movesToGo[1] = 0;
    tc.movesPerControl = 1;
    tc.clockInUse = 1;
    tc.TimeC[0] = tc.TimeC[1] = centiseconds(s);
    control.elapsed = 0;
    tc.timeControlMode = FixedTimePerMove;
    if (!keepBase) tc.baseSeconds = s;
    tc.Bedienerzeit = 0;
}

void sdCommand(const char* depth) {
    TimeControl& tc = timeControl;
    // The stored limit is the requested depth plus 2, so "sd 6" stores 8; the sum is cut to 8
    // bits.
    mainSearch.driver.maxDepth = uint8_t(std::atoi(depth) + 2);
    tc.movesPerControl = 1;
    tc.clockInUse = 0;
    tc.timeControlMode = FixedDepth;
    tc.movesToGo[0] = tc.movesToGo[1] = 0;
    tc.TimeC[0] = tc.TimeC[1] = 0;
    control.elapsed = 0;
    tc.Bedienerzeit = 0;
}

// side only picks the move count shown in the log; the value always goes to the engine's clock.
void timeCommand(const char* centis, int side) {
    int32_t t = std::atoi(centis);
    timeControl.engineClock = t;
    logRemaining("Brennik", t, side);
}

// Becomes the other side's TimeC, against which balance weighs the engine's own time.
void otimCommand(const char* centis, int side) {
    int32_t t = std::atoi(centis);
    timeControl.opponentClock = t;
    logRemaining("opponent", t, side);
}

}  // namespace brennik
