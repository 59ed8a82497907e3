// The engine as a GUI sees it: start-up files, command-line numbers, the
// configuration rules, moves, edit mode, take-back, clocks, hints, bad input
// and the end of input. Moves are entered in force mode wherever the
// engine's own reply is not what a test is about.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "sanitize/sanitized.h"
#include "shell/engine_process.h"

namespace brennik::test {
namespace {

const std::string InitMessage = "\tINIT-FILE (BRENNIK.INI) NOT VALID. NEW FILE WRITTEN. PLEASE RESTART NOW\n";

const std::string DefaultIni =
    "HASHSIZE [2 - 384 MB]=16\n"
    "SELECTIVITY [0..4]=1\n"
    "COMBINATION [ON or OFF]=OFF\n"
    "CHESS KNOWLEDGE [ON or OFF]=ON\n"
    "-----------------------------\n"
    "BOOK [ON or OFF]=ON\n"
    "LEARNING [ON or OFF]=ON\n"
    "LOG-FILE [ON or OFF]=OFF\n"
    "-----------------------------\n"
    "** SELECTIVITY: \n"
    "   (=0): less selectivity (more 'brute-force')\n"
    "   (=1): normal selectivity (default)\n"
    "   (=2): more selectivity\n"
    "   (=3): high selectivity\n"
    "   (=4): very high selectivity (dangerous, results in tactical blunders)\n"
    "** COMBINATION: \n"
    "   (=OFF): default   (=ON): more tactics (weaker game playing)\n"
    "** BOOK: \n"
    "   (=ON):  'BRBOOK.DAT' and 'BRBOOK.IND' needed\n";

// A directory with a small valid configuration and the log switched on.
struct LoggedEngine {
    TempDir dir;
    explicit LoggedEngine(const std::string& learning = "LEARNING [ON or OFF]=OFF") {
        dir.write("brennik.ini", configWith({{7, learning}, {8, "LOG-FILE [ON or OFF]=ON"}}));
    }
    EngineRun run(const std::string& input, const std::vector<std::string>& args = {}) {
        return runEngine(dir.path(), input, args);
    }
    std::string log() const { return dir.read("BRN_LOG.001"); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool startsWith(const std::string& text, const std::string& part) { return text.compare(0, part.size(), part) == 0; }

// The hint lines of the output. A ponder search may print thinking lines
// between them; these tests are about when the cycle ponders at all.
std::string hints(const std::string& out) {
    std::string h;
    for (const auto& l : linesOf(out))
        if (startsWith(l, "Hint: ")) h += l + "\n";
    return h;
}

TEST(StartUp, FirstStartWritesDefaultFileAndStops) {
    TempDir dir;
    EngineRun r = runEngine(dir.path(), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, InitMessage);
    EXPECT_EQ(dir.read("brennik.ini"), DefaultIni);

    // The second start plays: the learning file gets its empty header.
    EngineRun second = runEngine(dir.path(), "quit\n");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    std::string header = dir.read("BRENNIK.LRN");
    ASSERT_EQ(header.size(), 16u);
    EXPECT_EQ(header[0], 1);
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(header[i], 0);
    EXPECT_FALSE(dir.exists("BRN_LOG.001"));
}

#ifdef BRENNIK_LAUNCHER_PATH
// The README's run command ends in the build folder's launcher: its very
// first start plays, with the default brennik.ini written into the user's
// folder beforehand, and the folder it was started in stays empty.
TEST(StartUp, BuildLauncherPlaysAtItsFirstStart) {
    TempDir home, here;
    EngineRun r = runProgram("/usr/bin/env", here.path(),
                             {"HOME=" + home.path().string(), "XDG_DATA_HOME=", BRENNIK_LAUNCHER_PATH},
                             "new\nsd 2\ne2e4\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.find("INIT-FILE") == std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)2\. \.\.\. [a-h][78][a-h][56]\n)"))) << r.out;
    EXPECT_EQ(home.read(".local/share/brennik/brennik.ini"), DefaultIni);
    EXPECT_TRUE(std::filesystem::is_empty(here.path()));
}
#endif

TEST(StartUp, ConfigurationWithCarriageReturnsIsAccepted) {
    TempDir dir;
    std::string ini = configWith({});
    std::string crlf;
    for (char c : ini) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dir.write("brennik.ini", crlf);
    EngineRun r = runEngine(dir.path(), "quit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("brennik.ini"), crlf);
}

struct ConfigCase {
    const char* name;
    int line;
    std::string text;
    bool valid;
};

class ConfigLines : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigLines, InvalidLinesRewriteTheFile) {
    const ConfigCase& c = GetParam();
    TempDir dir;
    std::string ini = configWith({{c.line, c.text}});
    dir.write("brennik.ini", ini);
    EngineRun r = runEngine(dir.path(), "quit\n");
    EXPECT_EQ(r.status, 0);
    if (c.valid) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("brennik.ini"), ini);
    } else {
        EXPECT_EQ(r.out, InitMessage);
        EXPECT_EQ(dir.read("brennik.ini"), DefaultIni);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, ConfigLines,
    ::testing::Values(ConfigCase{"Hash1", 1, "HASHSIZE=1", false}, ConfigCase{"Hash385", 1, "HASHSIZE=385", false},
                      ConfigCase{"Hash2", 1, "HASHSIZE=2", true}, ConfigCase{"HashText", 1, "HASHSIZE=lots", false},
                      ConfigCase{"NoEquals", 2, "SELECTIVITY 1", false},
                      ConfigCase{"EqualsAt60", 2, std::string(60, 'x') + "=1", true},
                      ConfigCase{"EqualsAt61", 2, std::string(61, 'x') + "=1", false},
                      ConfigCase{"SelectivityCA", 2, "SELECTIVITY=1 CA", true},
                      ConfigCase{"CombinationMono", 3, "COMBINATION=MONO", true},
                      ConfigCase{"CombinationYes", 3, "COMBINATION=yes", false},
                      ConfigCase{"KnowledgeYes", 4, "CHESS KNOWLEDGE=yes", false},
                      ConfigCase{"KnowledgeOff", 4, "CHESS KNOWLEDGE=OFF", true},
                      ConfigCase{"SeparatorIgnored", 5, "anything at all", true},
                      ConfigCase{"BookMissing", 6, "BOOK=", false},
                      ConfigCase{"LearningOn", 7, "LEARNING=ON", true},
                      ConfigCase{"LogLower", 8, "LOG-FILE=on", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, ShortConfigurationIsInvalid) {
    TempDir dir;
    dir.write("brennik.ini", "HASHSIZE=16\nSELECTIVITY=1\n");
    EngineRun r = runEngine(dir.path(), "quit\n");
    EXPECT_EQ(r.out, InitMessage);
    EXPECT_EQ(dir.read("brennik.ini"), DefaultIni);
}

struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    int status;
};

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, NumbersAreCheckedAndEchoed) {
    const ArgsCase& c = GetParam();
    TempDir dir;
    dir.write("brennik.ini", configWith({}));
    EngineRun r = runEngine(dir.path(), "quit\n", c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, CommandLine,
    ::testing::Values(
        ArgsCase{"Accepted", {"65536", "100000"},
                 "Eintr\u00e4ge Hashtabelle:   65536 (default:  131072)\n"
                 "Eintr\u00e4ge Scoretabelle: 100000 (default:  100000)\n",
                 0},
        ArgsCase{"NotAPowerOfTwo", {"65535", "100000"},
                 "Ung\u00fcltiger Wert (  65535) f\u00fcr Hashtabelle!!\n"
                 "\n G\u00fcltige Werte: 16384, 32768, 65536, 131072, 262144, 524288,\n 1048576, 2097152, 4194304",
                 1},
        ArgsCase{"HashTooSmall", {"8192", "100000"}, "Wert f\u00fcr Hashtabelle (   8192) ist zu klein!!\n", 1},
        ArgsCase{"ScoreTooSmall", {"65536", "49999"},
                 "Eintr\u00e4ge Hashtabelle:   65536 (default:  131072)\n"
                 "Wert f\u00fcr 2. Hashtabelle (  49999) ist zu klein!!\n",
                 1},
        ArgsCase{"ThreeUnchecked", {"5", "7", "x"},
                 "Eintr\u00e4ge Hashtabelle:       5 (default:  131072)\n"
                 "Eintr\u00e4ge Scoretabelle:      7 (default:  100000)\n",
                 0},
        ArgsCase{"OneIgnored", {"5"}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, LogTakesFirstFreeName) {
    LoggedEngine e;
    e.dir.write("BRN_LOG.001", "old");
    e.dir.write("BRN_LOG.002", "old");
    e.run("xboard\nquit\n");
    EXPECT_EQ(e.dir.read("BRN_LOG.001"), "old");
    EXPECT_EQ(e.dir.read("BRN_LOG.003"), "xboard\nquit\n");
}

TEST(StartUp, SetboardArgumentEndsAfterOneSearch) {
    TempDir dir;
    dir.write("brennik.ini", configWith({}));
    EngineRun r = runEngine(dir.path(), "", {"setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timedOut);
    EngineRun bad = runEngine(dir.path(), "", {"setboard 4k3/8/8/8/8/8/8/8 w"});
    EXPECT_EQ(bad.status, 0);
    // Found by fuzzing: black pieces on b1, c1 and d1, the queen checking e1
    // with black to move. No search, no move.
    EngineRun king = runEngine(dir.path(), "", {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RnbqKBNR b KQq e3 0 1"});
    EXPECT_EQ(king.status, 0);
    EXPECT_EQ(king.out.find(". ... "), std::string::npos) << king.out;
}

TEST(StartUp, TablesShrinkWhenMemoryIsShort) {
    // The sanitizer's shadow memory alone is far larger than the limit.
    if (Sanitized) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    TempDir dir;
    dir.write("brennik.ini", configWith({{1, "HASHSIZE=384"}, {8, "LOG-FILE=ON"}}));
    // 384 MB cannot be had under a 200 MB address-space limit; the budget
    // is lowered until the tables fit and the engine plays.
    EngineRun r = runProgram(BRENNIK_ENGINE_PATH, dir.path(), {}, "force\ne2e4\nquit\n", 60, false,
                             size_t(200) << 20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("BRN_LOG.001"), "force\ne2e4\nWhite: e2e4\nquit\n");

    // A GUI's budget of gigabytes under the same limit: the tables come out
    // smaller, the GUI is told, and the engine plays.
    dir.write("brennik.ini", configWith({{1, "HASHSIZE=16"}}));
    EngineRun uci = runProgram(BRENNIK_ENGINE_PATH, dir.path(), {},
                               "uci\nsetoption name Hash value 4096\nisready\nposition startpos\ngo depth 4\n", 60,
                               false, size_t(200) << 20);
    EXPECT_EQ(uci.status, 0);
    EXPECT_TRUE(std::regex_search(uci.out, std::regex(R"(info string Hash: 4096 MB did not fit, the tables have \d+ MB\n)")))
        << uci.out;
    EXPECT_TRUE(std::regex_search(uci.out, std::regex(R"(\nbestmove [a-h][1-8][a-h][1-8])"))) << uci.out;
    EngineRun xboard = runProgram(BRENNIK_ENGINE_PATH, dir.path(), {},
                                  "xboard\nprotover 2\nmemory 4096\nnew\nsd 2\ngo\nquit\n", 60, false,
                                  size_t(200) << 20);
    EXPECT_EQ(xboard.status, 0);
    EXPECT_TRUE(std::regex_search(xboard.out, std::regex(R"(telluser Brennik: 4096 MB did not fit; the tables have \d+ MB\n)")))
        << xboard.out;
    EXPECT_TRUE(std::regex_search(xboard.out, std::regex(R"(\nmove [a-h][1-8][a-h][1-8]\n)"))) << xboard.out;
}

TEST(StartUp, EndOfInputEndsTheEngine) {
    LoggedEngine e;
    EngineRun r = e.run("new\ne2e4");  // the last line never gets its line feed
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(e.log(), "new\n");
    EngineRun empty = e.run("");
    EXPECT_EQ(empty.status, 0);
    // In edit mode too.
    EngineRun edit = e.run("edit\n#\nKe1\n");
    EXPECT_FALSE(edit.timedOut);
    EXPECT_EQ(edit.status, 0);
}

TEST(StartUp, InterruptIgnoredTerminationAbsorbedOnce) {
    LoggedEngine e;
    // The engine waits on its open input; the first SIGTERM is absorbed,
    // the second ends it.
    TempDir& dir = e.dir;
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        execl(BRENNIK_ENGINE_PATH, BRENNIK_ENGINE_PATH, nullptr);
        _exit(127);
    }
    close(in[0]);
    // Start-up is done once the command loop has logged its first line.
    ASSERT_EQ(write(in[1], "xboard\n", 7), 7);
    for (int i = 0; i < 3000 && dir.read("BRN_LOG.001") != "xboard\n"; ++i) usleep(10000);
    ASSERT_EQ(dir.read("BRN_LOG.001"), "xboard\n");
    kill(pid, SIGINT);
    kill(pid, SIGTERM);
    usleep(100000);
    int st = 0;
    EXPECT_EQ(waitpid(pid, &st, WNOHANG), 0) << "SIGINT or the first SIGTERM ended the engine";
    kill(pid, SIGTERM);
    EXPECT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(st));
    close(in[1]);
}

TEST(Commands, UserMovesInEveryForm) {
    LoggedEngine e;
    // Each text is played in force mode from the start position, then the
    // game is renewed. Accepted moves are logged as "White: <coordinates>".
    struct Case {
        const char* text;
        const char* logged;  // nullptr when the text must be rejected
    } cases[] = {
        {"e2e4", "e2e4"}, {"e4", "e2e4"},   {"g1f3", "g1f3"}, {"Sf3", "g1f3"}, {"S1f3", "g1f3"},
        {"Sgf3", "g1f3"}, {"e2e5", nullptr}, {"Nf3", nullptr}, {"e2e4 ", nullptr}, {"E2E4", nullptr},
        {"xyz", nullptr}, {"e2", nullptr},
    };
    std::string input = "force\n";
    std::string expected = "force\n";
    for (const auto& c : cases) {
        input += std::string(c.text) + "\nnew\nforce\n";
        expected += std::string(c.text) + "\n";
        if (c.logged) expected += "White: " + std::string(c.logged) + "\n";
        expected += "new\nforce\n";
    }
    input += "quit\n";
    expected += "quit\n";
    EngineRun r = e.run(input);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e.log(), expected);
}

TEST(Commands, CastlingFormsAndPinnedPiece) {
    LoggedEngine e;
    // 1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5: both sides may castle king-side.
    const std::string opening = "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\n";
    std::string input;
    for (const char* castling : {"e1g1", "o-o", "0-0", "O-O", "o-o-o"}) input += opening + castling + "\n";
    // Pinned knight: 1. e4 e5 2. d4 Bb4+ ... the c3 knight may not move.
    input += "new\nforce\ne2e4\ne7e5\nd2d4\nf8b4\nb1c3\ng8f6\nc3d5\n";
    // "castle -w00" takes the king-side right away, "-w0" is no argument.
    input += opening + "castle -w00\ne1g1\n" + opening + "castle -w0\ne1g1\n";
    input += "quit\n";
    EngineRun r = e.run(input);
    EXPECT_EQ(r.status, 0);
    std::string log = e.log();
    EXPECT_EQ(count(log, "White: e1g1\n"), 5);
    EXPECT_TRUE(has(log, "castle -w00\ne1g1\nnew\n"));
    EXPECT_TRUE(has(log, "castle -w0\ne1g1\nWhite: e1g1\n"));
    EXPECT_FALSE(has(log, "e1c1"));
    EXPECT_TRUE(has(log, "Black: g8f6\nc3d5\nnew\n"));
}

TEST(Commands, PromotionLetters) {
    LoggedEngine e;
    // A white pawn on b7 can take on a8 or go to b8.
    const std::string line = "new\nforce\na2a4\nb7b5\na4b5\ng8f6\nb5b6\ne7e6\nb6a7\nf8e7\n";
    e.run(line + "a7b8q\n" + line + "a7b8N\nfritz\n" + line + "a7b8n\nquit\n");
    std::string log = e.log();
    // The log names the move by its squares alone.
    EXPECT_TRUE(has(log, "a7b8q\nWhite: a7b8\n"));
    EXPECT_TRUE(has(log, "a7b8N\nfritz\n"));  // upper case outside fritz mode: rejected
    EXPECT_TRUE(has(log, "a7b8n\nWhite: a7b8\n"));
}

TEST(Commands, EditModePlacesPieces) {
    LoggedEngine e;
    e.run("force\nedit\n#\nKe1\nQd1\nc\nke8\nPz9\n.\nwhite\nforce\nd1d8\nquit\n");
    std::string log = e.log();
    EXPECT_TRUE(has(log, "(Edit mode): #\n(Edit mode): Ke1\n(Edit mode): Qd1\n(Edit mode): c\n"
                         "(Edit mode): ke8\n(Edit mode): Pz9\n(Edit mode): .\n"));
    EXPECT_TRUE(has(log, "d1d8\nWhite: d1d8\n"));

    // xe1 empties e1; a board without a white king is not taken over.
    LoggedEngine f;
    f.run("force\nedit\nxe1\n.\nwhite\nforce\ne2e4\nquit\n");
    EXPECT_TRUE(has(f.log(), "e2e4\nWhite: e2e4\n"));

    // Edit-mode ep: only rank 3 or 6.
    LoggedEngine g;
    g.run("edit\nep e3\nep z9\nep e4\n.\nquit\n");
    EXPECT_TRUE(has(g.log(), "(Edit mode): ep e3\nEP-Feld: 20\n(Edit mode): ep z9\nEP-Feld: -1\n"
                             "(Edit mode): ep e4\nEP-Feld: -1\n"));
}

TEST(Commands, UndoAndRemove) {
    LoggedEngine e;
    e.run("level 40 5 0\nforce\nundo\ne2e4\nremove\ne7e5\ne2e4\n"  // remove with one move: nothing
          "remove\ntime 100\ne2e4\ne7e5\nundo\nd7d5\nundo\nundo\nundo\ntime 100\nquit\n");
    std::string log = e.log();
    // "undo" with no move and "remove" with one move fall through to the
    // move entry and are rejected.
    EXPECT_TRUE(has(log, "force\nundo\ne2e4\nWhite: e2e4\nremove\ne7e5\nBlack: e7e5\ne2e4\nremove\n"));
    // Each take-back gives the mover one move back in the conventional
    // control (the engine's own moves are counted down by the search).
    EXPECT_TRUE(has(log, "remove\ntime 100\nRemaining time (Brennik):  0: 1 for 41 moves\n"
                         "e2e4\nWhite: e2e4\ne7e5\nBlack: e7e5\nundo\nd7d5\nBlack: d7d5\n"));
    EXPECT_TRUE(has(log, "undo\nundo\nundo\ntime 100\nRemaining time (Brennik):  0: 1 for 42 moves\n"));
}

TEST(Commands, ClockCommandsAndTheirLogLines) {
    LoggedEngine e;
    e.run("time 12345\notim 3000\nlevel 40 5 0\ntime 30000\notim 29000\nst 10\nsd 6\nstop\ntime 100\n"
          "level 0 2 12\ntime 6000\nquit\n");
    EXPECT_EQ(e.log(),
              "time 12345\nRemaining time (Brennik):  2: 3\n"
              "otim 3000\nRemaining time (opponent):  0:30\n"
              "level 40 5 0\n"
              "time 30000\nRemaining time (Brennik):  5: 0 for 40 moves\n"
              "otim 29000\nRemaining time (opponent):  4:50 for 40 moves\n"
              "st 10\nsd 6\nstop\ntime 100\nRemaining time (Brennik):  0: 1\n"
              "level 0 2 12\ntime 6000\nRemaining time (Brennik):  1: 0\n"
              "quit\n");
}

TEST(Commands, WordsMatchByPrefixOrWhole) {
    LoggedEngine e;
    // level, st, sd, time, otim, ep and wild match by their first letters;
    // quit, new and undo only as the whole line (with a blank after them
    // they are no command and the move entry rejects them).
    e.run("force\nlevelx 40 5 0\ntime 100\nstop\ntime 100\nlevel 40 5 0\nsdx 3\ntime 100\n"
          "timex 6000\notimx 6000\nquit \ne2e4\nnew \nundo \ne7e5\nwildx 7\nd1e2\nepx e6\nquit\n");
    EXPECT_EQ(e.log(),
              "force\nlevelx 40 5 0\ntime 100\nRemaining time (Brennik):  0: 1 for 40 moves\n"
              "stop\ntime 100\nRemaining time (Brennik):  0: 1\n"
              "level 40 5 0\nsdx 3\ntime 100\nRemaining time (Brennik):  0: 1\n"
              "timex 6000\nRemaining time (Brennik):  1: 0\notimx 6000\nRemaining time (opponent):  1: 0\n"
              "quit \ne2e4\nWhite: e2e4\nnew \nundo \ne7e5\nBlack: e7e5\n"
              "wildx 7\nd1e2\nWhite: d1e2\nepx e6\nEP-Feld: 44\nquit\n");
}

TEST(Commands, EpCastleAndLoggedCopies) {
    LoggedEngine e;
    e.run("ep e3\nep e4\nep x\ncastle -w00\nquit\n");
    EXPECT_EQ(e.log(), "ep e3\nEP-Feld: 20\nep e4\nEP-Feld: -1\nep x\nEP-Feld: -1\ncastle -w00\nquit\n");

    // "go" and "analyze" are logged twice, before whatever their searches
    // write; a shallow depth keeps the searches short.
    LoggedEngine g;
    g.run("sd 1\ngo\nquit\n");
    EXPECT_TRUE(startsWith(g.log(), "sd 1\ngo\ngo\n")) << g.log();
    LoggedEngine a;
    a.run("sd 1\nforce\nanalyze\nexit\nquit\n");
    EXPECT_TRUE(startsWith(a.log(), "sd 1\nforce\nanalyze\nanalyze\n")) << a.log();
    EXPECT_TRUE(has(a.log(), "exit\n"));
}

// The opponent's move is entered in force mode and "black" then leaves force
// mode without the engine moving, so that the next cycle may ponder. Each
// run ends with "hint" and the end of input: a ponder search stops at that
// line (or has ended already), and the command loop then answers it. A
// pondered prediction therefore shows two hint lines, one that is not
// pondered on only the answer to "hint".
const std::string BlackToMove = "force\ne2e4\nblack\n";

TEST(Commands, HintAfterPonder) {
    LoggedEngine e;
    // No hint before a prediction exists.
    EngineRun r = e.run("hint\n" + BlackToMove + "ponder e7e5\nhint\n");
    EXPECT_EQ(hints(r.out), "Hint: e7e5\nHint: e7e5\n");
    EXPECT_TRUE(startsWith(e.log(), "hint\nforce\ne2e4\nWhite: e2e4\nblack\nponder e7e5\nponder e7e5\n")) << e.log();
    // An argument that names no move leaves the prediction as it was.
    EXPECT_EQ(hints(e.run(BlackToMove + "force\nponder e7e5\nponder zz\nhint\n").out), "Hint: e7e5\n");
}

TEST(Commands, NoPonderingWhenDisabledOrForced) {
    LoggedEngine e;
    // "easy" and force mode keep the cycle from pondering.
    EXPECT_EQ(hints(e.run(BlackToMove + "easy\nponder e7e5\nhint\n").out), "Hint: e7e5\n");
    EXPECT_EQ(hints(e.run("force\ne2e4\nponder e7e5\nhint\n").out), "Hint: e7e5\n");
    // "pb" toggles pondering back on; "white"/"black" leave force mode.
    EXPECT_EQ(hints(e.run(BlackToMove + "easy\npb\nponder e7e5\nhint\n").out), "Hint: e7e5\nHint: e7e5\n");
    EXPECT_EQ(hints(e.run(BlackToMove + "pb\npb\nponder e7e5\nhint\n").out), "Hint: e7e5\nHint: e7e5\n");
    EXPECT_EQ(hints(e.run("force\ne2e4\nwhite\nblack\nponder e7e5\nhint\n").out), "Hint: e7e5\nHint: e7e5\n");
    // A predicted move that is not legal is not pondered on.
    EXPECT_EQ(hints(e.run(BlackToMove + "ponder e7e4\nhint\n").out), "Hint: e7e4\n");
    EXPECT_EQ(hints(e.run(BlackToMove + "ponder e8g8\nhint\n").out), "Hint: e8g8\n");
    // 1. e4 d6 2. Bb5+: d6-d5 leaves the king in check, c7-c6 blocks it.
    const std::string check = "force\ne2e4\nd7d6\nf1b5\nblack\n";
    EXPECT_EQ(hints(e.run(check + "ponder d6d5\nhint\n").out), "Hint: d6d5\n");
    EXPECT_EQ(hints(e.run(check + "ponder c7c6\nhint\n").out), "Hint: c7c6\nHint: c7c6\n");
}

TEST(Commands, PredictedPromotionIsNotPondered) {
    LoggedEngine e;
    // Black: king e8, pawns b2 and c3; white: king h1. Black to move.
    const std::string setUp = "force\nedit\n#\nKh1\nc\nke8\npb2\npc3\n.\nblack\n";
    EXPECT_EQ(hints(e.run(setUp + "ponder b2b1\nhint\n").out), "Hint: b2b1\n");
    EXPECT_EQ(hints(e.run(setUp + "ponder c3c2\nhint\n").out), "Hint: c3c2\nHint: c3c2\n");
}

TEST(Commands, OtherMoveThanPredictedIsPlayed) {
    LoggedEngine e;
    // The prediction is taken back and the opponent, still to move, plays
    // its own move (the loop's line "d7d5", then its "Black:" line).
    e.run("sd 1\n" + BlackToMove + "ponder e7e5\nd7d5\n");
    EXPECT_TRUE(has(e.log(), "\nd7d5\nBlack: d7d5\n")) << e.log();
}

TEST(Commands, WildSevenSetsTheBuiltInPosition) {
    LoggedEngine e;
    e.run("force\ne2e4\nwild 7\nforce\nundo\nd1e2\nwild 8\nwild 7x\nd1e2\nquit\n");
    // White king d1 can step to e2; the old game's e2e4 is not taken back.
    std::string log = e.log();
    EXPECT_TRUE(has(log, "wild 7\nforce\nundo\nd1e2\nWhite: d1e2\nwild 8\nwild 7x\nd1e2\nWhite: d1e2\nquit\n"));
}

TEST(BadInput, MalformedLinesChangeNothing) {
    LoggedEngine e;
    std::string longLine(6000, 'a');
    std::string longToken(200, 'b');
    std::string input = "force\n\n\r\n" + longLine + "\n" + "level " + longToken + " " + longToken + "\n" +
                        "ponder\nponder e9e5\nponder " + longToken + "\nep\nep 99\ncastle\ncastle -w0\n" +
                        "time\notim x\nlevel\nlevel 40 :\nlevel 40 5:\nst\nsd\nwild\nwild x\n" +
                        std::string("\x01\x02\xff\n") + "e2e4;e7e5\n;;;;\n" + std::string(700, ' ') + "x\n" +
                        std::string("abc\0def\n", 8) + "undo\nremove\nhint\n" + "e2e4\nquit\n";
    EngineRun r = e.run(input);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    std::string log = e.log();
    // The long line is cut to 4095 characters and its tail dropped.
    EXPECT_TRUE(has(log, std::string(4095, 'a') + "\nlevel "));
    EXPECT_FALSE(has(log, std::string(4096, 'a')));
    // The game is still playable: the final e2e4 is accepted.
    EXPECT_TRUE(has(log, "hint\ne2e4\nWhite: e2e4\nquit\n"));
}

TEST(BadInput, TakeBackNeverLeavesTheHistory) {
    LoggedEngine e;
    std::string input = "force\n";
    for (int i = 0; i < 5; ++i) input += "undo\nremove\n";
    input += "e2e4\nundo\nundo\nremove\ne2e4\nquit\n";
    EngineRun r = e.run(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(e.log(), "White: e2e4"), 2);
}

TEST(BadInput, LongGamesStopAtTheHistoryLimit) {
    LoggedEngine e;
    // Knights shuttle back and forth: 700 half-moves are offered, the
    // history holds 640.
    std::string input = "force\n";
    for (int i = 0; i < 175; ++i) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
    input += "quit\n";
    EngineRun r = e.run(input);
    EXPECT_EQ(r.status, 0);
    std::string log = e.log();
    EXPECT_EQ(count(log, "White: ") + count(log, "Black: "), 640);
}

}  // namespace
}  // namespace brennik::test
