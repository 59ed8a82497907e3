// Start-up and shutdown: command-line numbers, configuration, table
// allocation, files, signals, then one command-line search or the command
// loop until "quit".
#include "shell/startup.h"

#include "shell/mainsearch.h"


#include "board/board.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/attack.h"
#include "board/hashwords.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/raytables.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "game/book.h"
#include "game/learning.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/clocks.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/newgame.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/usermove.h"

namespace brennik {

// engineMain takes the process from its arguments to its exit status, and the startup record
// carries what the steps share: file handles, the log name and the table budget in use. Option
// defaults are set first, the configuration is read over them, and files and tables are then
// opened accordingly. The helpers outside the unnamed namespaces also serve the run-time settings,
// so a failure in them comes back as a result or a switched-off option and does not end the
// process.
StartupState startup;

namespace {

// These two defaults appear only in the echoed text; no table is sized from them.
constexpr long DefaultHashEntries = 131072;
constexpr long DefaultScoreEntries = 100000;
constexpr uint32_t Megabyte = 1048576;

// A rejected command-line value: the message, then exit status 1.
bool reject(const char* format, long value) {
    std::printf(format, value);
    std::fflush(stdout);
    return false;
}

// Accepts the nine powers of two from 16384 to 4194304, so 131072 passes and 100000 does not.
bool validHashEntries(long n) {
    for (long v = 16384; v <= 4194304; v *= 2)
        if (n == v) return true;
    return false;
}

// The two optional numbers: checked and echoed only; the table sizes come
// from HASHSIZE. False when a value is rejected.
bool commandLineNumbers(int argc, char** argv) {
    if (argc != 3 && argc != 4) return true;
    // A third number, whatever its value, turns the range checks off; the first two are then
    // echoed unchecked.
    bool check = argc == 3;
    long hash = std::atol(argv[1]);
    if (check && hash < 16384) return reject(consoleText("Wert f\u00fcr Hashtabelle (%7ld) ist zu klein!!\n"), hash);
    if (check && !validHashEntries(hash)) {
        std::printf(consoleText("Ung\u00fcltiger Wert (%7ld) f\u00fcr Hashtabelle!!\n"), hash);
        // This text has no conversion in it, so the 0 is ignored; the call is made for the flush
        // and the false result.
        return reject(consoleText("\n G\u00fcltige Werte: 16384, 32768, 65536, 131072, 262144, 524288,\n 1048576, 2097152, 4194304"), 0);
    }
    std::printf(consoleText("Eintr\u00e4ge Hashtabelle: %7ld (default: %7ld)\n"), hash, DefaultHashEntries);
    std::fflush(stdout);
    long score = std::atol(argv[2]);
    if (check && score < 50000) return reject(consoleText("Wert f\u00fcr 2. Hashtabelle (%7ld) ist zu klein!!\n"), score);
    std::printf(consoleText("Eintr\u00e4ge Scoretabelle:%7ld (default: %7ld)\n"), score, DefaultScoreEntries);
    std::fflush(stdout);
    return true;
}

void releaseTables() {
    releaseHashTables();
    releaseScoreTable();
    mainSearch.releasePawnTable();
}

// Clearing the caller's pointer makes a second call harmless and lets a later null test see that
// the file is closed.
void closeFile(FILE*& f) {
    if (f) std::fclose(f);
    f = nullptr;
}

// Both files are opened even when the configuration has the book off, because setBookEnabled tests
// these handles when a GUI switches it on later. The book needs the pair: one missing file
// disables it.
void openBook() {
    startup.bookData = std::fopen("BRbook.dat", "rb");
    startup.bookIndex = std::fopen("BRbook.ind", "rb");
    if (!startup.bookData || !startup.bookIndex) engineOptions.bookEnabled = 0;
    if (startup.bookIndex && engineOptions.bookEnabled) countBookIndex();
}

}  // namespace

// Needs an open index file. Entries are 8 bytes, so 8000 bytes give 1000 entries and an incomplete
// last one is not counted; a failed ftell (-1) gives 0. The rewind leaves the file at its start.
void countBookIndex() {
    std::fseek(startup.bookIndex, 0, SEEK_END);
    long length = std::ftell(startup.bookIndex);
    startup.bookIndexCount = length > 0 ? uint32_t(length / 8) : 0;
    std::rewind(startup.bookIndex);
}

// Opens the learning file, creating it with an empty header when it does
// not exist. One that exists but cannot be opened for writing is left as it
// is, never truncated; without a writable file the engine plays on, learning
// nothing.
void openLearningFile() {
    startup.learningFile = std::fopen("BRENNIK.LRN", "rb+");
    if (startup.learningFile) return;
    // Opening for reading tells a write-protected file from a missing one, since "rb+" fails for
    // both and the "wb+" below would empty an existing file.
    if (FILE* existing = std::fopen("BRENNIK.LRN", "rb")) {
        std::fclose(existing);
        engineOptions.learningEnabled = 0;
        return;
    }
    startup.learningFile = std::fopen("BRENNIK.LRN", "wb+");
    if (!startup.learningFile || !writeEmptyLearningHeader(startup.learningFile)) engineOptions.learningEnabled = 0;
}

namespace {

void clockDefaults() {
    TimeControl& tc = timeControl;
    tc.movesPerControl = 1;
    tc.clockInUse = 1;
    tc.baseSeconds = 5;
    tc.movesToGo[0] = tc.movesToGo[1] = 0;
    tc.TimeC[0] = tc.TimeC[1] = 5;
    control.elapsed = 0;
    tc.timeControlMode = FixedTimePerMove;
    tc.Bedienerzeit = 0;
}

// The whole command must arrive as one argument, quoted if it contains spaces, with at least one
// character after the word "setboard".
bool setboardArgument(int argc, char** argv) {
    return argc > 1 && std::strncmp(argv[1], "setboard", 8) == 0 && argv[1][8] != '\0';
}

void commandLineSearch(const char* text) {
    if (!mainSearch.readPosition(text)) return;
    // A board on which the side to move could capture the king is no game
    // position: making that capture takes the king out of its piece list, and
    // taking it back puts it at the list's end.
    if (mainSearch.isAttacked(mainSearch.pos.pieceList[mainSearch.pos.sideToMove ^ 1][0], mainSearch.pos.sideToMove))
        return;
    // A set-up position is no game from the start: the book stays closed.
    gameStatus.fromStartPosition = 0;
    mainSearch.countKinds();
    // Set after countKinds so that the count cannot replace them; setboardCommand and
    // setChessKnowledge keep the same order.
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    TimeControl& tc = timeControl;
    mainSearch.driver.iterationDepth = 0;
    protocol.ponderMove = 0;
    tc.movesPerControl = 1;
    tc.clockInUse = 1;
    tc.movesToGo[0] = tc.movesToGo[1] = 0;
    // Replaces the 5 that clockDefaults has just set, so this search gets a practically unlimited
    // allowance.
    tc.TimeC[0] = tc.TimeC[1] = 999999900;
    control.elapsed = 0;
    tc.timeControlMode = FixedTimePerMove;
    startup.cmdlineSearch = 1;
    mainSearch.selectMove(mainSearch.pos.sideToMove, ModeThink);
}

void shutdown() {
    closeFile(startup.bookIndex);
    closeFile(startup.bookData);
    closeFile(startup.logFile);
    releaseTables();
    closeFile(startup.learningFile);
    std::fflush(stdout);
}

}  // namespace

TableSizes tableSizesFor(int32_t m) {
    uint32_t mask;
    if (m > 204) {
        // Past the file's range the bands go on doubling, 2^24 entries a
        // side above 408 MB and so on, up to the 2^31 whose count still
        // fits the mask's type.
        mask = 8388607;
        for (int64_t band = 408; m > band && mask < 0x7fffffffu; band *= 2) mask = mask * 2 + 1;
    }
    else if (m > 102) mask = 4194303;
    else if (m > 52) mask = 2097151;
    else if (m > 27) mask = 1048575;
    else if (m > 13) mask = 524287;
    else if (m > 6) mask = 262143;
    else if (m > 3) mask = 131071;
    else if (m > 1) mask = 65535;
    else if (m > 0) mask = 32767;
    else return {1, 1};
    const uint64_t bytes = uint64_t(m) * Megabyte;
    const uint64_t hashBytes = (uint64_t(mask) + 1) * 24u;
    uint64_t n = bytes > hashBytes ? (bytes - hashBytes) / 8u : 0;
    if (n > 0xffffffffu) n = 0xffffffffu;
    if (n <= 1) n = 1;
    return {mask, uint32_t(n)};
}

// Callers release the old tables first. The budget drops by 2 until something fits, and
// hashMegabytes records the size that did.
bool allocateSearchTables(int32_t m) {
    for (; m >= 0; m -= 2) {
        TableSizes size = tableSizesFor(m);
        // Equal entry counts, as with 16 megabytes, allow one shared allocation; 14 gives 524288
        // hash but 262144 score entries and goes straight to separate tables.
        if (size.scoreEntries == size.mask + 1 && allocateSharedTables(size.mask)) {
            startup.hashMegabytes = m;
            return true;
        }
        if (allocateHashTables(size.mask)) {
            if (allocateScoreTable(size.scoreEntries) || allocateScoreTable(size.scoreEntries / 2)) {
                startup.hashMegabytes = m;
                return true;
            }
            // The hash table is given back before a smaller budget is tried, or it would still
            // occupy the memory the next attempt needs.
            releaseHashTables();
        }
    }
    return false;
}

// On success the buffer holds the first name that cannot be opened for reading, starting at
// BRN_LOG.001. Nothing is created here; the caller opens the file itself.
bool findLogName(char* name, int size) {
    for (int i = 1; i <= 999; ++i) {
        std::snprintf(name, size_t(size), "BRN_LOG.%03d", i);
        FILE* f = std::fopen(name, "r");
        if (!f) return true;
        std::fclose(f);
    }
    return false;
}

int engineMain(int argc, char** argv) {
    startup.cmdlineSearch = 0;
    bool setboard = setboardArgument(argc, argv);
    // Only rejected numbers end with status 1; the later start-up failures return 0, like a normal
    // run.
    if (!setboard && !commandLineNumbers(argc, argv)) return 1;

    clearInput();
    protocol.fritzMode = 0;
    protocol.uciMode = 0;
    protocol.firstLineRead = 0;
    engineOptions.optionBits = 0;
    engineOptions.optionCA = engineOptions.optionRI = 0;
    if (!mainSearch.allocatePawnTable()) return 0;
    protocol.analyzeMode = 0;
    protocol.ponderEnabled = 1;
    engineOptions.logEnabled = 0;

    int32_t megabytes = 16;
    if (!readConfiguration(ConfigFileName, megabytes)) {
        writeDefaultConfiguration(ConfigFileName);
        engineOptions.bookEnabled = 1;
        protocol.ponderEnabled = 1;
        engineOptions.logEnabled = 0;
        std::printf("\tINIT-FILE (BRENNIK.INI) NOT VALID. NEW FILE WRITTEN. PLEASE RESTART NOW\n");
        std::fflush(stdout);
        releaseTables();
        return 0;
    }
    openBook();

    if (!allocateSearchTables(megabytes)) {
        releaseTables();
        return 0;
    }

    if (engineOptions.logEnabled) {
        if (findLogName(startup.logName, sizeof startup.logName)) {
            startup.logFile = std::fopen(startup.logName, "w");
            if (!startup.logFile) {
                releaseTables();
                return 0;
            }
        } else {
            // All 999 names are taken: play without a log.
            engineOptions.logEnabled = 0;
        }
    }

    std::srand(unsigned(std::time(nullptr)));
    mainSearch.driver.maxDepth = 48;
    timeControl.clockInUse = 0;
    timeControl.Bedienerzeit = timeControl.baseSeconds = timeControl.baseMinutes = 0;
    timeControl.movesPerControl = 1;
    buildHashWords();
    clearSearchTables();
    mainSearch.clearPawnTable();
    buildDistanceTables();
    fillRatingTable();
    buildRayTables();
    if (engineOptions.learningEnabled) {
        openLearningFile();
        // Tested again because openLearningFile clears the option when it gets no writable file.
        // Loading comes after clearSearchTables, which would otherwise wipe the learned positions.
        if (engineOptions.learningEnabled) loadLearning();
    }

    newGame();
    installSignalHandlers();
    clockDefaults();

    if (setboard) {
        commandLineSearch(argv[1]);
    } else {
        // The flag is read after each cycle, so at least one command is handled.
        do commandCycle();
        while (!protocol.quitRequested);
    }
    shutdown();
    return 0;
}

}  // namespace brennik
