// Pieces of the shell that the protocol cannot show directly: the reader and
// tokenizer, clock arithmetic, table sizes, the configuration settings,
// new-game values and tables, move entry, edit mode and take-back, and the
// thinking-line and announcement formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "game/book.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/clocks.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/engine_process.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/newgame.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/usermove.h"

namespace brennik::test {
namespace {

// Standard input replaced by a pipe holding text (closed after it), for the
// length of one test.
class StdinText {
public:
    // The text is written before anyone reads, so it has to fit the pipe. Closing the write end
    // lets the reader see end of file after the last byte; left open, a read past the text would
    // wait forever. Once descriptor 0 refers to the pipe, p[0] is a spare copy and can go.
    // clearInput comes last so that reading starts fresh on the new stream.
    explicit StdinText(const std::string& text) {
        saved_ = dup(0);
        int p[2];
        if (pipe(p) != 0) return;
        // Small texts only: the whole text fits the pipe's buffer.
        if (write(p[1], text.data(), text.size()) != ssize_t(text.size())) return;
        close(p[1]);
        dup2(p[0], 0);
        close(p[0]);
        clearInput();
    }
    // Puts the real standard input back on descriptor 0 and then resets the reader, so nothing
    // read from the pipe carries over into the next test.
    ~StdinText() {
        dup2(saved_, 0);
        close(saved_);
        clearInput();
    }

private:
    int saved_ = -1;
};

TEST(Input, LinesCarriageReturnsAndEnd) {
    // The carriage return before a feed vanishes, while the one inside "st\r10" reads as a blank.
    // An empty line is still a successful read. The final piece has no feed, so it is dropped: the
    // call fails, leaves an empty text and sets endOfInput.
    StdinText in("level 40 5 0\r\n\nst\r10\nlast without feed");
    char line[LineSize];
    ASSERT_TRUE(readCommandLine(line));
    EXPECT_STREQ(line, "level 40 5 0");
    ASSERT_TRUE(readCommandLine(line));
    EXPECT_STREQ(line, "");
    ASSERT_TRUE(readCommandLine(line));
    EXPECT_STREQ(line, "st 10");
    EXPECT_FALSE(readCommandLine(line));
    EXPECT_STREQ(line, "");
    EXPECT_TRUE(input.endOfInput);
    EXPECT_FALSE(readCommandLine(line));  // never reads a closed stream again
}

TEST(Input, OverlongLineIsCutAndItsTailDropped) {
    // Of the 5000 characters 4095 are kept. The other 905 must be skipped up to the feed, or the
    // second read would return more x's instead of "next".
    std::string text = std::string(5000, 'x') + "\nnext\n";
    // More than a pipe buffer may hold at once is not needed: 5 KB fits.
    StdinText in(text);
    char line[LineSize];
    ASSERT_TRUE(readCommandLine(line));
    EXPECT_EQ(std::strlen(line), 4095u);
    ASSERT_TRUE(readCommandLine(line));
    EXPECT_STREQ(line, "next");
}

TEST(Tokenizer, SplitsAtBlanksAndSemicolons) {
    // Runs of blanks and semicolons count as one separator, so the doubled ";;" and the leading
    // and trailing blanks add no empty tokens.
    EXPECT_EQ(tokenize("  time 12000;otim  11000 ;; "), 4);
    EXPECT_STREQ(tokens[0], "time");
    EXPECT_STREQ(tokens[1], "12000");
    EXPECT_STREQ(tokens[2], "otim");
    EXPECT_STREQ(tokens[3], "11000");
    EXPECT_STREQ(tokens[4], "");  // missing tokens read as empty texts
    EXPECT_EQ(tokenize(""), 0);
    EXPECT_STREQ(tokens[0], "");
}

TEST(Tokenizer, LongTokensAreCutAndCountIsBounded) {
    std::string longToken(200, 'z');
    // A token cut to 89 characters still counts once, and its remaining 111 characters do not
    // spill into the next token, so "b" stays third.
    EXPECT_EQ(tokenize(("a " + longToken + " b").c_str()), 3);
    EXPECT_EQ(std::strlen(tokens[1]), 89u);
    EXPECT_STREQ(tokens[2], "b");
    // 700 one-letter tokens go in and the count stops at 600.
    std::string many;
    for (int i = 0; i < 700; ++i) many += "t ";
    EXPECT_EQ(tokenize(many.c_str()), 600);
}

TEST(MoveKeys, PonderArgumentCoding) {
    // Squares count from a1 = 0 along the files and then up the ranks, so e7 is 4 + 8 * 6 = 52 and
    // e5 is 36. A key is from * 64 + to, here 3364. The castling texts name no side and give fixed
    // keys: 1026 is 16 * 64 + 2 and 1030 is 16 * 64 + 6. Failure is -1 because 0 is a possible
    // number.
    EXPECT_EQ(moveKeyFromText("e7e5"), 52 * 64 + 36);
    EXPECT_EQ(moveKeyFromText("a1h8"), 63);
    EXPECT_EQ(moveKeyFromText("o-o-o"), 1026);
    EXPECT_EQ(moveKeyFromText("o-o"), 1030);
    EXPECT_EQ(moveKeyFromText("e7e9"), -1);
    EXPECT_EQ(moveKeyFromText("e7"), -1);
    EXPECT_EQ(moveKeyFromText(""), -1);
    // e3 is 4 + 8 * 2 = 20 and h6 is 7 + 8 * 5 = 47. A real square on the wrong rank, such as e4,
    // is refused just like the nonexistent file i.
    EXPECT_EQ(epSquareFromText("e3"), 20);
    EXPECT_EQ(epSquareFromText("h6"), 47);
    EXPECT_EQ(epSquareFromText("e4"), -1);
    EXPECT_EQ(epSquareFromText("i3"), -1);
    EXPECT_EQ(epSquareFromText(""), -1);
}

// The clock commands write to the global timeControl, and sdCommand also changes the search's
// maxDepth. The fixture saves both and puts them back, so a test may leave them in whatever state
// it likes.
class Clocks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = timeControl;
        savedDepth_ = mainSearch.driver.maxDepth;
    }
    void TearDown() override {
        timeControl = saved_;
        mainSearch.driver.maxDepth = savedDepth_;
    }
    TimeControl saved_;
    uint8_t savedDepth_ = 48;
};

TEST_F(Clocks, LevelForms) {
    // A reference, not a copy, so the checks see what each later command wrote.
    const TimeControl& tc = timeControl;
    // Clocks hold centiseconds: 5 minutes are 300 seconds, or 30000. Both sides start with the
    // same time and the same number of moves to go.
    levelCommand("40", "5", "0");
    EXPECT_EQ(tc.timeControlMode, Conventional);
    EXPECT_EQ(tc.movesPerControl, 40);
    EXPECT_EQ(tc.movesToGo[0], 40);
    EXPECT_EQ(tc.movesToGo[1], 40);
    EXPECT_EQ(tc.TimeC[0], 30000);
    EXPECT_EQ(tc.TimeC[1], 30000);
    EXPECT_EQ(tc.engineClock, 30000);
    EXPECT_EQ(tc.opponentClock, 30000);
    EXPECT_EQ(tc.clockInUse, 1);

    // Zero moves per control selects sudden death, yet the move count is set to 50 rather than 0.
    // The increment is kept in whole seconds, while the 2 minutes become 12000 centiseconds.
    levelCommand("0", "2", "12");
    EXPECT_EQ(tc.timeControlMode, SuddenDeath);
    EXPECT_EQ(tc.movesPerControl, 50);
    EXPECT_EQ(tc.Bedienerzeit, 12);
    EXPECT_EQ(tc.TimeC[0], 12000);
    EXPECT_EQ(tc.movesToGo[1], 50);

    // With a colon the base is minutes and seconds: 1:30 is 90 seconds, or 9000 centiseconds.
    levelCommand("40", "1:30", "0");
    EXPECT_EQ(tc.baseMinutes, 1);
    EXPECT_EQ(tc.baseSeconds, 30);
    EXPECT_EQ(tc.TimeC[0], 9000);

    levelCommand("1", "3", "");
    EXPECT_EQ(tc.timeControlMode, OneMovePerPeriod);
    EXPECT_EQ(tc.movesPerControl, 1);

    // The base time is still applied, so the clocks go to 6000 although the mode is left over from
    // the command before.
    levelCommand("-5", "1", "0");  // negative count: mode and count stay
    EXPECT_EQ(tc.timeControlMode, OneMovePerPeriod);
    EXPECT_EQ(tc.TimeC[0], 6000);

    levelCommand("40", ":", "0");  // nothing around the colon reads as 0
    EXPECT_EQ(tc.TimeC[0], 0);
}

// The second protocol generation's "level" increment, to the centisecond.
TEST_F(Clocks, LevelIncrementInCentiseconds) {
    // The fraction is in hundredths, so "0.1" means 10 and "0.05" means 5. Further digits are cut,
    // not rounded: "1.999" gives 99. A negative text keeps its whole seconds but gets fraction 0,
    // and text without a number gives 0 for both.
    const struct {
        const char* text;
        int32_t seconds, fraction;
    } cases[] = {
        {"0.1", 0, 10}, {"2.25", 2, 25}, {"3", 3, 0},     {"0.05", 0, 5}, {".5", 0, 50},
        {"1.999", 1, 99}, {"2.", 2, 0},  {"-1.5", -1, 0}, {"abc", 0, 0},  {"", 0, 0},
    };
    for (const auto& c : cases) {
        // A leftover nonzero fraction, so that rows expecting 0 show it was really written.
        timeControl.incrementFraction = 77;
        levelIncrementCentiseconds(c.text);
        EXPECT_EQ(timeControl.Bedienerzeit, c.seconds) << c.text;
        EXPECT_EQ(timeControl.incrementFraction, c.fraction) << c.text;
    }
}

TEST_F(Clocks, FixedTimeAndDepth) {
    const TimeControl& tc = timeControl;
    // Set to a nonzero value so that the reset done by stCommand becomes visible.
    control.elapsed = 77;
    // 7 seconds become 700 centiseconds for both sides, with the plain seconds kept in
    // baseSeconds.
    stCommand("7");
    EXPECT_EQ(tc.timeControlMode, FixedTimePerMove);
    EXPECT_EQ(tc.TimeC[0], 700);
    EXPECT_EQ(tc.TimeC[1], 700);
    EXPECT_EQ(tc.baseSeconds, 7);
    EXPECT_EQ(control.elapsed, 0);
    stCommand("5", true);  // during a search the base stays
    EXPECT_EQ(tc.TimeC[0], 500);
    EXPECT_EQ(tc.baseSeconds, 7);

    // The stored depth is two more than the number given, so 4 becomes 6. The mode also switches
    // the clocks off and empties them.
    sdCommand("4");
    EXPECT_EQ(mainSearch.driver.maxDepth, 6);
    EXPECT_EQ(tc.timeControlMode, FixedDepth);
    EXPECT_EQ(tc.clockInUse, 0);
    EXPECT_EQ(tc.TimeC[0], 0);
    // A negative count leaves the mode alone, so this command arrives while the mode is still
    // FixedDepth, and its 5 minutes must not start a clock.
    levelCommand("-1", "5", "0");  // fixed depth keeps its clocks at zero
    EXPECT_EQ(tc.clockInUse, 0);
    EXPECT_EQ(tc.engineClock, 0);
    // 254 + 2 is 256, which wraps to 0 in a uint8_t. newGame turns a maxDepth of 0 into 48, as
    // NewGameValues checks.
    sdCommand("254");  // kept in 8 bits
    EXPECT_EQ(mainSearch.driver.maxDepth, 0);

    timeCommand("12345", 0);
    // Text that is not a number reads as 0.
    otimCommand("x", 1);
    EXPECT_EQ(tc.engineClock, 12345);
    EXPECT_EQ(tc.opponentClock, 0);
}

// From 1 MB up the rows satisfy bytes = 24 * (mask + 1) + 8 * entries. For 13 MB that is 24 *
// 262144 + 8 * 917504 = 13631488. Around a band's edge the mask doubles and the score table
// shrinks to pay for it, as 204 and 205 show. At 81920 the sum would give 2^32 entries, so the
// count stops at the largest 32-bit value. Zero and negative budgets still yield one entry.
TEST(TableSizes, FromTheMemoryBudget) {
    struct Case {
        int32_t megabytes;
        uint32_t mask;
        uint32_t entries;
    } cases[] = {
        {16, 524287, 524288},   {2, 65535, 65536},       {384, 8388607, 25165824}, {1, 32767, 32768},
        {0, 1, 1},              {-2, 1, 1},              {3, 65535, 196608},       {4, 131071, 131072},
        {13, 262143, 917504},  {205, 8388607, 1703936}, {204, 4194303, 14155776},
        // Beyond the file's range, for the GUIs: the bands go on doubling,
        // a power of two megabytes fills one slot of the score table an
        // index.
        {408, 8388607, 28311552}, {409, 16777215, 3276800}, {1024, 33554431, 33554432},
        {8192, 268435455, 268435456}, {81920, 2147483647, 4294967295u}, {65536, 2147483647, 2147483648u},
    };
    for (const auto& c : cases) {
        TableSizes s = tableSizesFor(c.megabytes);
        EXPECT_EQ(s.mask, c.mask) << c.megabytes;
        EXPECT_EQ(s.scoreEntries, c.entries) << c.megabytes;
    }
}

// A GUI's budget: within 2 MB and the tables' design, and within three
// quarters of this machine's memory.
TEST(TableSizes, GuiBudgetsWithinTheMachine) {
    // Dividing before multiplying keeps the product small and rounds down: 16384 MB allows 12288.
    // If the machine's memory reads as 0, top falls back to MaxRequestMegabytes. The 384 row must
    // pass uncut, so the test needs a machine with at least 512 MB.
    const long long machine = (long long)(physicalMemoryBytes() / 1048576u / 4u * 3u);
    const long long top = machine > 0 && machine < MaxRequestMegabytes ? machine : MaxRequestMegabytes;
    const struct {
        long long asked, given;
        bool cut;
    } cases[] = {{16, 16, false}, {1, 2, true},       {-7, 2, true},      {384, 384, false},
                 {top, top, false}, {top + 1, top, true}, {1LL << 40, top, true}};
    for (const auto& c : cases) {
        // The reason pointer stays null when the request is granted as asked and is set when the
        // budget was moved, whether up to 2 or down to top.
        const char* why = nullptr;
        EXPECT_EQ(tableBudgetFor(c.asked, why), c.given) << c.asked;
        EXPECT_EQ(why != nullptr, c.cut) << c.asked;
    }
    EXPECT_EQ(MaxRequestMegabytes, sizeof(void*) >= 8 ? 81920 : 1024);
}

TEST(TableSizes, RatingTableIsSymmetric) {
    // Opposite percentages mirror around 50 with the sign turned, so 51 gives 7 and 49 gives -7.
    // The 7 agrees with the Elo formula, 400 * log10(0.51 / 0.49), about 6.95. That formula has no
    // finite value at 0 and 100, where the table holds -874 and 874.
    fillRatingTable();
    EXPECT_EQ(RatingTable[50], 0);
    EXPECT_EQ(RatingTable[51], 7);
    EXPECT_EQ(RatingTable[100], 874);
    EXPECT_EQ(RatingTable[0], -874);
    for (int p = 0; p <= 100; ++p) EXPECT_EQ(RatingTable[p], -RatingTable[100 - p]);
}

// The settings a valid brennik.ini gives; lines are told apart by position
// only, and only the text after the "=" counts.
TEST(Configuration, SettingsReadFromTheFile) {
    // Each row lists the lines that differ, by position, and then the expected settings. Rows such
    // as OFFON and ONOFF show that the word looked for counts wherever it stands after the "=",
    // even behind its opposite. A bare SELECTIVITY=4 sets neither CA nor RI.
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> lines;
        int32_t megabytes;
        uint16_t bits;
        uint8_t ca, ri, book, learning, log;
    } cases[] = {
        {"defaults", {}, 2, 0, 0, 0, 1, 1, 0},
        {"hash384", {{1, "HASHSIZE [2 - 384 MB]=384"}}, 384, 0, 0, 0, 1, 1, 0},
        {"selectivityCA", {{2, "SELECTIVITY [0..4]=1 CA"}}, 2, 0, 1, 0, 1, 1, 0},
        {"selectivityRI", {{2, "SELECTIVITY=4 RI"}}, 2, 0, 0, 1, 1, 1, 0},
        {"selectivityFour", {{2, "SELECTIVITY=4"}}, 2, 0, 0, 0, 1, 1, 0},
        {"wordsBeforeEquals", {{2, "SELECTIVITY CA RI=1"}}, 2, 0, 0, 0, 1, 1, 0},
        {"combinationOn", {{3, "COMBINATION=ON"}}, 2, OptionCombination, 0, 0, 1, 1, 0},
        {"combinationOnFirst", {{3, "COMBINATION=OFFON"}}, 2, OptionCombination, 0, 0, 1, 1, 0},
        {"knowledgeOff", {{4, "CHESS KNOWLEDGE=OFF"}}, 2, OptionKnowledgeOff, 0, 0, 1, 1, 0},
        {"knowledgeOffFirst", {{4, "CHESS KNOWLEDGE=ONOFF"}}, 2, OptionKnowledgeOff, 0, 0, 1, 1, 0},
        {"bookOnFirst", {{6, "BOOK=OFFON"}}, 2, 0, 0, 0, 1, 1, 0},
        {"switchesOff", {{6, "BOOK=OFF"}, {7, "LEARNING=OFF"}}, 2, 0, 0, 0, 0, 0, 0},
        {"logOn", {{8, "LOG-FILE=ON"}}, 2, 0, 0, 0, 1, 1, 1},
    };
    EngineOptions saved = engineOptions;
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("brennik.ini", configWith(c.lines));
        // Defaults are restored for each row, so a switch set by one file cannot satisfy the next
        // row.
        engineOptions = EngineOptions{};
        // 16 is expected by no row, so a result of 2 proves that the reader stored it.
        int32_t megabytes = 16;
        ASSERT_TRUE(readConfiguration((dir / "brennik.ini").c_str(), megabytes)) << c.name;
        EXPECT_EQ(megabytes, c.megabytes) << c.name;
        EXPECT_EQ(engineOptions.optionBits, c.bits) << c.name;
        EXPECT_EQ(engineOptions.optionCA, c.ca) << c.name;
        EXPECT_EQ(engineOptions.optionRI, c.ri) << c.name;
        EXPECT_EQ(engineOptions.bookEnabled, c.book) << c.name;
        EXPECT_EQ(engineOptions.learningEnabled, c.learning) << c.name;
        EXPECT_EQ(engineOptions.logEnabled, c.log) << c.name;
    }
    engineOptions = saved;
}

// The SELECTIVITY digit, shown to GUIs as an option's value: the first digit
// after the "=", when it is a level.
TEST(Configuration, SelectivityDigitIsKeptForTheGui) {
    // Digits inside "[0..4]" stand before the "=" and do not count, while letters after it are
    // skipped, so "CA 2" gives 2. A 9 is no level and a missing digit names none; both give level
    // 1.
    const struct {
        const char* line;
        uint8_t level;
    } cases[] = {
        {"SELECTIVITY [0..4]=1", 1}, {"SELECTIVITY [0..4]=3", 3}, {"SELECTIVITY=4 RI", 4},
        {"SELECTIVITY=0", 0},        {"SELECTIVITY= CA 2", 2},    {"SELECTIVITY=9", 1},
        {"SELECTIVITY=CA", 1},
    };
    EngineOptions saved = engineOptions;
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("brennik.ini", configWith({{2, c.line}}));
        engineOptions = EngineOptions{};
        int32_t megabytes = 16;
        ASSERT_TRUE(readConfiguration((dir / "brennik.ini").c_str(), megabytes)) << c.line;
        EXPECT_EQ(engineOptions.selectivityLevel, c.level) << c.line;
    }
    engineOptions = saved;
}

// Small caches for the tests that look at what clearing leaves; a search
// test that built its own keeps them.
void ensureCaches() {
    // Each table is built only when absent. The mask 0xFFF covers 4096 indexes. A failed ASSERT
    // leaves just this helper, not the calling test, and googletest requires a void function for
    // it.
    if (!hashTables.table[0]) {
        ASSERT_TRUE(allocateHashTables(0xFFF));
    }
    if (!mainSearch.PawnTable) {
        ASSERT_TRUE(mainSearch.allocatePawnTable());
    }
    if (!scoreCache.entries) {
        ASSERT_TRUE(allocateScoreTable(4099));
    }
}

// Starts each test from a new game with log, learning and Fritz mode off, and returns the shared
// engine to the start position afterwards. The tests work on the global mainSearch, so whatever
// else they change they must restore themselves.
class ShellGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The board tables do not depend on the game, so one build serves the whole run of the
        // program.
        static bool built = false;
        if (!built) buildBoardTables();
        built = true;
        savedOptions_ = engineOptions;
        engineOptions.logEnabled = 0;
        engineOptions.learningEnabled = 0;
        protocol.fritzMode = 0;
        newGame();
        mainSearch.pos.ply = 1;
    }
    void TearDown() override {
        engineOptions = savedOptions_;
        protocol.fritzMode = 0;
        mainSearch.setStartPosition();
    }
    // Plays a move as the command loop does: entry, then the side flips.
    int play(const char* text) {
        // enterUserMove is handed a writable buffer rather than the literal. strncpy writes no
        // terminator when the text fills the space, hence the explicit zero.
        char buf[64];
        std::strncpy(buf, text, sizeof buf - 1);
        buf[sizeof buf - 1] = '\0';
        mainSearch.pos.ply = 1;
        int ok = enterUserMove(buf);
        // The side flips only after an accepted move, so a refused text can be followed at once by
        // another try for the same side.
        if (ok) mainSearch.pos.sideToMove ^= 1;
        return ok;
    }
    EngineOptions savedOptions_;
};

TEST_F(ShellGame, NewGameValues) {
    EXPECT_EQ(mainSearch.pos.material[0], 4120);
    EXPECT_EQ(mainSearch.pos.material[1], 4120);
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
    EXPECT_EQ(mainSearch.pos.sideToMove, White);
    EXPECT_EQ(protocol.ponderMove, 0);
    EXPECT_EQ(gameStatus.fromStartPosition, 1);

    // The option acts through newGame, which is why it is set first. The tables are indexed by
    // piece kind; 0 and the king, 6, are worth nothing.
    engineOptions.optionBits = OptionKnowledgeOff;
    newGame();
    const int16_t reduced[7] = {0, 100, 330, 330, 490, 1000, 0};
    const int16_t capture[7] = {0, 100, 315, 315, 525, 1000, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(PieceValue[k], reduced[k]);
        EXPECT_EQ(CaptureValue[k], capture[k]);
    }
    engineOptions.optionBits = 0;

    // A depth limit chosen earlier survives a new game; 0 is replaced by 48.
    mainSearch.driver.maxDepth = 7;
    newGame();
    EXPECT_EQ(mainSearch.driver.maxDepth, 7);
    mainSearch.driver.maxDepth = 0;
    newGame();
    EXPECT_EQ(mainSearch.driver.maxDepth, 48);
}

TEST_F(ShellGame, MoveFormsAndRejections) {
    for (const char* text : {"e2e4", "e4"}) {
        newGame();
        EXPECT_EQ(play(text), 1) << text;
        EXPECT_EQ(mainSearch.pos.piece[28], Pawn);
    }
    // S is the knight's letter here, and Nf3 is refused below. S1f3 and Sgf3 add the rank or file
    // of origin. Square 21 is f3, 5 + 8 * 2.
    for (const char* text : {"g1f3", "Sf3", "S1f3", "Sgf3"}) {
        newGame();
        EXPECT_EQ(play(text), 1) << text;
        EXPECT_EQ(mainSearch.pos.piece[21], Knight);
    }
    newGame();
    // In order: an impossible pawn step, a foreign piece letter, an empty text, castling through
    // occupied squares, and a valid move with a character too many. No refusal flips the side, so
    // all five meet the same start position.
    for (const char* text : {"e2e5", "Nf3", "", "o-o", "e2e4x"}) EXPECT_EQ(play(text), 0) << text;
    EXPECT_EQ(mainSearch.pos.gameCount, 0);

    // 1. e4 e5 2. d4 Bb4+ 3. Nc3: the knight is pinned.
    for (const char* text : {"e2e4", "e7e5", "d2d4", "f8b4", "b1c3", "g8f6"}) ASSERT_EQ(play(text), 1) << text;
    // With the d-pawn gone, the bishop on b4 looks through c3 and d2 to the king on e1, so moving
    // the knight exposes the king. The refusal must leave board, hash key and move count exactly
    // as they were.
    Position before = mainSearch.pos;
    EXPECT_EQ(play("c3d5"), 0);
    EXPECT_EQ(std::memcmp(mainSearch.pos.piece, before.piece, sizeof mainSearch.pos.piece), 0);
    EXPECT_EQ(mainSearch.pos.hashKey, before.hashKey);
    EXPECT_EQ(mainSearch.pos.gameCount, before.gameCount);
}

TEST_F(ShellGame, RemoveRestoresTheStartAndMovesToGo) {
    TimeControl saved = timeControl;
    levelCommand("40", "5", "0");
    // Set by hand as if each side had used one move of its 40. Two take-backs, one for each side,
    // must bring both counts back to 40.
    timeControl.movesToGo[0] = 39;
    timeControl.movesToGo[1] = 39;
    Position start = mainSearch.pos;
    ASSERT_EQ(play("e2e4"), 1);
    ASSERT_EQ(play("e7e5"), 1);
    takeBackMove();
    takeBackMove();
    EXPECT_EQ(mainSearch.pos.sideToMove, White);
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
    EXPECT_EQ(std::memcmp(mainSearch.pos.piece, start.piece, sizeof mainSearch.pos.piece), 0);
    EXPECT_EQ(mainSearch.pos.hashKey, start.hashKey);
    EXPECT_EQ(timeControl.movesToGo[0], 40);
    EXPECT_EQ(timeControl.movesToGo[1], 40);
    takeBackMove();  // nothing left to take back
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
    timeControl = saved;
}

TEST_F(ShellGame, FritzPromotionLetters) {
    ASSERT_TRUE(mainSearch.readPosition("setboard 4k3/P7/8/8/8/8/8/4K3 w"));
    // readPosition is followed by countKinds before any move is entered, here and for the second
    // position.
    mainSearch.countKinds();
    // Outside Fritz mode the capital letter is refused and the small one accepted. The refusal
    // leaves the pawn on a7, so the same position serves the next line. Square 56 is a8.
    EXPECT_EQ(play("a7a8Q"), 0);
    EXPECT_EQ(play("a7a8q"), 1);
    EXPECT_EQ(mainSearch.pos.piece[56], Queen);
    ASSERT_TRUE(mainSearch.readPosition("setboard 4k3/P7/8/8/8/8/8/4K3 w"));
    mainSearch.countKinds();
    // The promotion above was recorded as a game move, so the count is set back before the second
    // position is played.
    mainSearch.pos.gameCount = 0;
    protocol.fritzMode = 1;
    EXPECT_EQ(play("a7a8n"), 1);
    EXPECT_EQ(mainSearch.pos.piece[56], Knight);
}

TEST_F(ShellGame, UserMoveAdvancesTheTableAge) {
    struct Case {
        // The age grows by one per accepted move and stops at 251; a value already above that,
        // such as 255, is brought down to it.
        uint8_t before, after;
    } cases[] = {{0, 1}, {7, 8}, {249, 250}, {250, 251}, {251, 251}, {255, 251}};
    for (const auto& c : cases) {
        newGame();
        hashTables.hashAge = c.before;
        EXPECT_EQ(play("e2e5"), 0);
        EXPECT_EQ(hashTables.hashAge, c.before) << "a rejected move leaves the age";
        ASSERT_EQ(play("e2e4"), 1);
        EXPECT_EQ(hashTables.hashAge, c.after) << int(c.before);
    }
}

TEST_F(ShellGame, EditModeStartsAFreshGame) {
    ensureCaches();
    // Moves, a search depth and a hash entry are planted first, so that the checks after the edit
    // can tell clearing from never having been set.
    ASSERT_EQ(play("e2e4"), 1);
    ASSERT_EQ(play("e7e5"), 1);
    mainSearch.driver.iterationDepth = 5;
    hashEntryAt(0, 9) = HashEntry{123, 77, 10, BoundExact, 3, 9};
    {
        // Pz9 names no square; xa1 empties a1; castle -w00 takes the
        // king-side right away again after the edit gave both back.
        StdinText in("#\nKe1\nRa1\nRh1\nQd1\nPz9\n\nc\nke8\npd5\nxa1\ncastle -w00\nep d6\n.\nKe2\n");
        // "#" empties the board, "c" switches to Black, and pieces are accepted in small letters
        // too. xa1 removes a white rook although Black is the current colour. Six pieces are
        // placed and one removed, which leaves five.
        editPosition();
        char rest[LineSize];
        ASSERT_TRUE(readCommandLine(rest));
        EXPECT_STREQ(rest, "Ke2") << "edit mode reads no further than its \".\"";
    }
    struct Placed {
        int square, kind, color;
    } placed[] = {{4, King, White}, {7, Rook, White}, {3, Queen, White}, {60, King, Black}, {35, Pawn, Black}};
    int pieces = 0;
    for (int s = 0; s < 64; ++s) pieces += mainSearch.pos.color[s] != Empty;
    EXPECT_EQ(pieces, 5);
    for (const auto& p : placed) {
        EXPECT_EQ(mainSearch.pos.piece[p.square], p.kind) << p.square;
        EXPECT_EQ(mainSearch.pos.color[p.square], p.color) << p.square;
    }
    EXPECT_EQ(mainSearch.pos.sideToMove, White) << "the GUI sets the side with white/black";
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
    EXPECT_EQ(mainSearch.pos.lastIrreversible, 1);
    // d6 is 3 + 8 * 5 = 43.
    EXPECT_EQ(mainSearch.pos.epSquare, 43);
    // The lost king-side right is kept as a move count of 1 on the rook's square h1; the king's
    // own count on e1 stays 0.
    EXPECT_EQ(mainSearch.pos.moveCount[7], 1);
    EXPECT_EQ(mainSearch.pos.moveCount[4], 0);
    EXPECT_EQ(mainSearch.driver.iterationDepth, 0);
    EXPECT_EQ(gameStatus.fromStartPosition, 0) << "the book is not consulted after an edit";
    EXPECT_EQ(hashEntryAt(0, 9).depth, EmptyDepth) << "the tables are cleared";
    // The king adds nothing to the material, so White has just the rook and the queen.
    EXPECT_EQ(mainSearch.pos.material[White], PieceValue[Rook] + PieceValue[Queen]);
}

TEST_F(ShellGame, NewGameKeepsTheTablesOnlyInFritzMode) {
    ensureCaches();
    // Plants a recognizable value in each of the three caches and a nonzero table age. It runs
    // again before the second half, so both modes start from the same contents.
    auto fill = [] {
        hashEntryAt(1, 5) = HashEntry{123, 77, 10, BoundExact, 3, 9};
        mainSearch.PawnTable[3].key = 42;
        scoreEntryAt(2).scoreKey = 7;
        hashTables.hashAge = 30;
    };
    fill();
    protocol.fritzMode = 1;
    newGame();
    // A reference into the table, read again after the second newGame, so it relies on newGame
    // reusing the same memory.
    const HashEntry& e = hashEntryAt(1, 5);
    EXPECT_EQ(e.lock, 123u);
    EXPECT_EQ(e.move, 77);
    EXPECT_EQ(e.depth, 3);
    // In Fritz mode the entry keeps its content, but its age goes from 9 to 0, matching the table
    // age that starts over at 0.
    EXPECT_EQ(e.age, 0);
    EXPECT_EQ(mainSearch.PawnTable[3].key, 42u);
    EXPECT_EQ(scoreEntryAt(2).scoreKey, 7);
    EXPECT_EQ(hashTables.hashAge, 0);

    fill();
    protocol.fritzMode = 0;
    newGame();
    EXPECT_EQ(e.lock, 0u);
    EXPECT_EQ(e.move, 0);
    EXPECT_EQ(e.depth, EmptyDepth);
    // A cleared entry gets age 1 while the table's age is 0, so the two differ. Its depth is
    // EmptyDepth, and an empty score slot is marked by 0xFF rather than 0.
    EXPECT_EQ(e.age, 1);
    EXPECT_EQ(mainSearch.PawnTable[3].key, 0u);
    EXPECT_EQ(scoreEntryAt(2).scoreKey, 0xFF);
    EXPECT_EQ(hashTables.hashAge, 0);
}

// Adds to the new game the search state that the printed lines are made from. It is saved after
// the base set-up and restored before the base tear-down, the reverse order, so the base class
// finishes on its own state.
class Output : public ShellGame {
protected:
    void SetUp() override {
        ShellGame::SetUp();
        savedDriver_ = mainSearch.driver;
        savedControl_ = control;
        savedNodes_[0] = mainSearch.nodeCount;
        savedNodes_[1] = mainSearch.nextPoll;
        savedStartup_ = startup.cmdlineSearch;
        // ForceThinkingLine in this field lets a suppressed line through, so it must not survive
        // from an earlier test.
        thinking.thinkingPrinted = 0;
    }
    void TearDown() override {
        mainSearch.driver = savedDriver_;
        control = savedControl_;
        mainSearch.nodeCount = savedNodes_[0];
        mainSearch.nextPoll = savedNodes_[1];
        startup.cmdlineSearch = savedStartup_;
        ShellGame::TearDown();
    }
    // Returns what was printed, so an empty text means that the line was filtered out.
    std::string line(int score, int kind) {
        ::testing::internal::CaptureStdout();
        printThinkingLine(mainSearch, score, pv_, pvFlags_, kind);
        return ::testing::internal::GetCapturedStdout();
    }
    DriverState savedDriver_;
    SearchControl savedControl_;
    uint32_t savedNodes_[2] = {};
    uint8_t savedStartup_ = 0;
    // Moves start at index 1 and a 0 ends them, which leaves room for 48. These are e2e4, e7e5 and
    // g1f3; pvFlags_ runs parallel by index.
    uint16_t pv_[49] = {0, moveKeyOf(12, 28), moveKeyOf(52, 36), moveKeyOf(6, 21), 0};
    uint16_t pvFlags_[49] = {};
};

TEST_F(Output, ThinkingLineFormatAndFilters) {
    // The line shows depth, score, time, nodes and moves. Depth is printed two higher, 6 as 8, and
    // the node count doubled, 512000 as 1024000; the time is unchanged.
    mainSearch.driver.iterationDepth = 6;
    control.elapsed = 1234;
    mainSearch.nodeCount = 512000;
    EXPECT_EQ(line(35, 0), "8 35 1234 1024000 e2e4 e7e5 g1f3 \n");
    EXPECT_EQ(thinking.thinkingPrinted, 1);

    // At this low depth an ordinary score is held back, while 9500 is printed.
    mainSearch.driver.iterationDepth = 3;
    EXPECT_EQ(line(35, 0), "");
    EXPECT_EQ(line(9500, 0), "5 9500 1234 1024000 e2e4 e7e5 g1f3 \n");

    mainSearch.driver.iterationDepth = 6;
    EXPECT_EQ(line(-12000, 5), "");
    thinking.thinkingPrinted = ForceThinkingLine;
    EXPECT_EQ(line(-12000, 5), "8 -12000 1234 1024000 e2e4 e7e5 g1f3 \n");

    // During a command-line search kinds 0 and 9 print nothing and kind 5 still does.
    startup.cmdlineSearch = 1;
    thinking.thinkingPrinted = 0;
    EXPECT_EQ(line(35, 0), "");
    EXPECT_EQ(line(35, 9), "");
    EXPECT_EQ(line(35, 5), "8 35 1234 1024000 e2e4 e7e5 g1f3 \n");
    startup.cmdlineSearch = 0;

    // In Fritz mode the distance to the limit is kept on another scale: 9990 lies 10 below 10000
    // and becomes 32757, 10 below 32767. Negative scores mirror this.
    protocol.fritzMode = 1;
    EXPECT_EQ(line(9990, 0), "8 32757 1234 1024000 e2e4 e7e5 g1f3 \n");
    EXPECT_EQ(line(-9990, 0), "8 -32757 1234 1024000 e2e4 e7e5 g1f3 \n");
    protocol.fritzMode = 0;

    // A promotion in the line carries its letter.
    pv_[1] = moveKeyOf(52, 60);
    pv_[2] = 0;
    // The flag stands at the same index as its move, and here it makes "q" follow e7e8.
    pvFlags_[1] = 13;
    EXPECT_EQ(line(0, 0), "8 0 1234 1024000 e7e8q \n");
    // A line without a terminating 0 stops at the array's end.
    for (int i = 1; i < 49; ++i) pv_[i] = moveKeyOf(12, 28), pvFlags_[i] = 0;
    std::string full = line(0, 0);
    size_t moves = 0;
    // Searching on from at + 1 counts each printed move once; indexes 1 to 48 give 48.
    for (size_t at = full.find("e2e4"); at != std::string::npos; at = full.find("e2e4", at + 1)) ++moves;
    EXPECT_EQ(moves, 48u);
}

TEST_F(Output, AnnouncementCountsHalfMoves) {
    ASSERT_EQ(play("e2e4"), 1);
    // moveToText is called with the same squares before each announcement, as announceMove itself
    // is given no flags.
    mainSearch.moveToText(12, 28, 0);
    ::testing::internal::CaptureStdout();
    announceMove(mainSearch, 12, 28);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1. ... e2e4\n");
    // Two more half-moves take the number from 1 to 3. It follows the half-moves played, where
    // full-move numbering would give 2 for g1f3, and the dots appear for White's moves as well.
    ASSERT_EQ(play("e7e5"), 1);
    ASSERT_EQ(play("g1f3"), 1);
    mainSearch.moveToText(6, 21, 0);
    ::testing::internal::CaptureStdout();
    announceMove(mainSearch, 6, 21);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3. ... g1f3\n");
}

}  // namespace
}  // namespace brennik::test
