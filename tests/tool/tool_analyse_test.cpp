// brennik-tool analyse as a user runs it, in a working directory of its own:
// the judgement of known games, output that other programs read, the same
// output from one worker or two, the pictures, and refusals of bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/pgnreader.h"
#include "shell/engine_process.h"

namespace brennik::test {
namespace {

// Small enough for the debug build, deep enough for mates in one and for
// the quiet game's moves to come out quiet.
constexpr const char* Depth = "--depth 4";

struct AnalyseRun {
    int status;
    std::string out, err;
};

// Runs the tool in dir with args (paths relative to dir); standard output
// and standard error each into a file of dir.
AnalyseRun analyse(const TempDir& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.path().string() + "' && " + BRENNIK_TOOL_PATH + " analyse " + args +
                            " >stdout.txt 2>stderr.txt </dev/null";
    const int st = std::system(cmd.c_str());
    AnalyseRun r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, dir.read("stdout.txt"), dir.read("stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return r;
}

std::vector<PgnGame> readBack(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    PgnReader reader(f);
    std::vector<PgnGame> games;
    PgnGame g;
    while (reader.next(g)) games.push_back(g);
    std::fclose(f);
    return games;
}

// The move text of the output on one line, for looking for pieces of it.
std::string flat(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

const std::string ScholarMissed =  // White could mate with 4. Qxf7# and plays 4. Nc3
    "[Event \"Missed\"]\n[White \"Kim\"]\n[Black \"Lee\"]\n[Result \"*\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Nc3 *\n\n";
const std::string FoolsMate = "[Event \"Fool\"]\n[White \"Ann\"]\n[Black \"Bo\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";
const std::string Quiet =
    "[Event \"Quiet\"]\n[White \"Cy\"]\n[Black \"Di\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Nc3 Nf6 4. Bb5 Bb4 5. O-O O-O 6. d3 d6 1/2-1/2\n\n";
// Black to move from a set-up position, with everything a database may put
// around the moves: comments (one long, one with a word that would start a
// line with %), marks, NAGs and nested variations.
const std::string Annotated =
    "[Event \"Notes, \\\"quoted\\\"\"]\n[White \"Ed\"]\n[Black \"Flo\"]\n[Result \"1-0\"]\n"
    "[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\"]\n[SetUp \"1\"]\n\n"
    "{The Ruy Lopez} 3. Bb5 a6! 4. Ba4 (4. Bxc6 dxc6 (4... bxc6 5. d4) 5. O-O $14) 4... Nf6 {a very long comment "
    "that goes on and on about the position so that the writer has to break it over more than one line, and "
    "%percent [bracket words]} 5. O-O ; the castle\nBe7 $1 1-0\n\n";

TEST(ToolAnalyse, JudgesKnownGames) {
    TempDir dir;
    dir.write("games.pgn", ScholarMissed + FoolsMate + Quiet);
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = flat(r.out);
    // The missed mate: a blunder, with the mate as the engine's move.
    EXPECT_NE(out.find("4. Nc3 $4 {[%eval "), std::string::npos) << out;
    // The engine's move is followed by the evaluation after it: mate on
    // the board.
    EXPECT_NE(out.find("(4. Qxf7# {[%eval #0]})"), std::string::npos) << out;
    // And said in words.
    EXPECT_NE(out.find("{Blunder: this misses mate in 1. Better was 4. Qxf7#, mating.}"), std::string::npos) << out;
    // Black's mate from White's side: mated in one, then mated on the board.
    EXPECT_NE(out.find("2. g4 $4 {[%eval #-1]}"), std::string::npos) << out;
    EXPECT_NE(out.find("2... Qh4# {[%eval #0]}"), std::string::npos) << out;
    // The quiet game: no move marked at all.
    const std::string quiet = out.substr(out.find("[Event \"Quiet\"]"));
    for (const char* nag : {"$2", "$4", "$6"}) EXPECT_EQ(quiet.find(nag), std::string::npos) << nag << quiet;
    EXPECT_NE(quiet.find("White: accuracy "), std::string::npos);
    // Every game's summary on standard error, and nothing drawn for a
    // progress line when standard error is a file.
    EXPECT_NE(r.err.find("game 1 (Kim - Lee): White: accuracy "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("game 3 (Cy - Di): White: accuracy "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("inaccuracies 0, mistakes 0, blunders 0; Black: accuracy "), std::string::npos);
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    // The annotator tag, and the game's own tags.
    EXPECT_NE(r.out.find("[Annotator \"Brennik " BRENNIK_VERSION "\"]"), std::string::npos);
    EXPECT_NE(r.out.find("[Black \"Lee\"]"), std::string::npos);
}

TEST(ToolAnalyse, CentipawnRuleAndNoExplanationsOnRequest) {
    TempDir dir;
    dir.write("games.pgn", ScholarMissed);
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 --rule centipawns --no-explain games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(flat(r.out).find("4. Nc3 $4 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Blunder:"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("game 1 (Kim - Lee): White: average centipawn loss "), std::string::npos) << r.err;
}

TEST(ToolAnalyse, ExplainsAPieceHungInWords) {
    // 2. Qg4 puts the queen where the bishop takes it.
    TempDir dir;
    dir.write("games.pgn", "[Event \"Hung\"]\n\n1. e4 d5 2. Qg4 *\n\n");
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(flat(r.out).find("2. Qg4 $4 {[%eval "), std::string::npos) << r.out;
    EXPECT_NE(flat(r.out).find("{Blunder: after 2... Bxg4 the queen on g4 is lost."), std::string::npos) << r.out;
}

TEST(ToolAnalyse, RepetitionIsADrawOnlyTheThirdTime) {
    // Black has a mate at hand; the queen's checks go round instead, and
    // each position comes back. The second time a position stands it still
    // holds the mate; the third time it is a draw.
    TempDir dir;
    dir.write("games.pgn",
              "[Event \"Rep\"]\n[FEN \"1r6/7k/p3p2P/3b1R2/2pP4/3q4/P4QP1/2K1R3 b - - 5 43\"]\n[SetUp \"1\"]\n\n"
              "43... Qb1+ 44. Kd2 Qd3+ 45. Kc1 Qb1+ 46. Kd2 Qd3+ 47. Kc1 Qb1+ *\n\n");
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = flat(r.out);
    EXPECT_NE(out.find("45... Qb1+ {[%eval #-"), std::string::npos) << out;  // the second time
    EXPECT_NE(out.find("46. Kd2 {[%eval #-"), std::string::npos) << out;
    EXPECT_NE(out.find("47... Qb1+ $4 {[%eval 0.00]}"), std::string::npos) << out;  // the third
    EXPECT_NE(out.find("(47... Rb1# {[%eval #0]})"), std::string::npos) << out;
}

// pgn-extract from Debian's package, where it is installed.
std::string pgnExtract() {
    for (const char* p : {"/usr/bin/pgn-extract", "/usr/games/pgn-extract"})
        if (std::filesystem::exists(p)) return p;
    return "";
}

std::vector<std::string> mainLineOf(const std::string& text) {
    std::vector<std::string> moves;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '[') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            const size_t dot = w.find_last_of('.');
            if (dot != std::string::npos) w.erase(0, dot + 1);
            if (w.empty() || w == "*" || w == "1-0" || w == "0-1" || w == "1/2-1/2") continue;
            moves.push_back(w);
        }
    }
    return moves;
}

TEST(ToolAnalyse, OutputIsValidPgn) {
    TempDir dir;
    const std::string random = std::string("cd '") + dir.path().string() + "' && " + BRENNIK_TOOL_PATH +
                               " book random 3 5 >random.pgn";
    ASSERT_EQ(std::system(random.c_str()), 0);
    const std::string input = ScholarMissed + FoolsMate + Annotated + dir.read("random.pgn");
    dir.write("games.pgn", input);
    const AnalyseRun r = analyse(dir, std::string("--depth 2 --jobs 1 --out annotated.pgn games.pgn"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string out = dir.read("annotated.pgn");

    // Our own reader: the same games with the same moves.
    const std::vector<PgnGame> before = readBack(input), after = readBack(out);
    ASSERT_EQ(after.size(), before.size());
    for (size_t g = 0; g < before.size(); ++g) {
        std::vector<std::string> moves = before[g].moves;
        for (std::string& m : moves) m.erase(m.find_last_not_of("!?") + 1);
        EXPECT_EQ(after[g].moves, moves) << "game " << g + 1;
        EXPECT_EQ(after[g].result(), before[g].result()) << "game " << g + 1;
    }
    // The input's notes come back.
    const std::string notes = flat(out);
    for (const char* kept : {"{The Ruy Lopez}", "(4. Bxc6 dxc6 (4... bxc6 5. d4) 5. O-O $14)", "{ the castle }",
                             "[Event \"Notes, \\\"quoted\\\"\"]", "[SetUp \"1\"]"})
        EXPECT_NE(notes.find(kept), std::string::npos) << kept;
    EXPECT_NE(notes.find("3... a6 $1"), std::string::npos) << notes;

    // An independent reader: no complaint, and the same main lines.
    const std::string extract = pgnExtract();
    if (extract.empty()) GTEST_SKIP() << "pgn-extract is not installed (Debian package pgn-extract): the check by an "
                                         "independent reader was skipped";
    const std::string check = "cd '" + dir.path().string() + "' && " + extract +
                              " -s -Wsan -C -N -V -o extracted.pgn annotated.pgn 2>complaints.txt";
    ASSERT_EQ(std::system(check.c_str()), 0);
    EXPECT_EQ(dir.read("complaints.txt"), "");
    std::vector<std::string> ours;
    for (const PgnGame& g : after) ours.insert(ours.end(), g.moves.begin(), g.moves.end());
    EXPECT_EQ(mainLineOf(dir.read("extracted.pgn")), ours);
}

TEST(ToolAnalyse, TwoWorkersWriteWhatOneWrites) {
    TempDir dir;
    const std::string random = std::string("cd '") + dir.path().string() + "' && " + BRENNIK_TOOL_PATH +
                               " book random 5 11 >random.pgn";
    ASSERT_EQ(std::system(random.c_str()), 0);
    dir.write("games.pgn", ScholarMissed + Quiet + dir.read("random.pgn") + FoolsMate + Annotated);
    const AnalyseRun one = analyse(dir, "--depth 2 --jobs 1 games.pgn");
    const AnalyseRun two = analyse(dir, "--depth 2 --jobs 2 games.pgn");
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(two.status, 0);
    EXPECT_EQ(readBack(one.out).size(), 9u);
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(two.err, one.err);
}

// Two workers of two threads each judge every game to its end; their
// searches differ from one thread's, so only the games and their moves are
// compared.
TEST(ToolAnalyse, WorkersOfTwoThreadsJudgeEveryGame) {
    TempDir dir;
    dir.write("games.pgn", ScholarMissed + Quiet + FoolsMate + Annotated);
    const AnalyseRun one = analyse(dir, "--depth 5 --jobs 1 --strip games.pgn");
    const AnalyseRun two = analyse(dir, "--depth 5 --jobs 2 --threads 2 --strip games.pgn");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    const auto a = readBack(one.out), b = readBack(two.out);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i].moves.size(), a[i].moves.size()) << i;
}

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Deep enough that every game is first weighed by a shallower judgement
// (for the time left) in the process that later judges it, and with games
// that end at a mate and one that stops at a bad move: what the weighing
// leaves behind must not reach any judgement.
TEST(ToolAnalyse, AGameIsJudgedAsWhenItIsAlone) {
    TempDir dir;
    const std::string args = "--depth 5 --jobs ";
    const std::string bad = "[Event \"Bad\"]\n\n1. e4 e5 2. Ke3 *\n\n";
    std::string all, alone;
    for (const std::string& g : {ScholarMissed, FoolsMate, bad, Quiet}) {
        all += g;
        dir.write("game.pgn", g);
        const AnalyseRun r = analyse(dir, args + "1 game.pgn");
        ASSERT_EQ(r.status, 0);
        alone += r.out;
    }
    dir.write("games.pgn", all);
    for (const char* jobs : {"1", "2", "3"}) {
        SCOPED_TRACE(jobs);
        const AnalyseRun r = analyse(dir, args + jobs + " games.pgn");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.out, alone);
    }
}

// On a terminal the progress line first tells of the weighing, then counts
// the games and positions with the time left; with a time per position
// there is nothing to weigh.
TEST(ToolAnalyse, ProgressLineOnATerminal) {
    if (!have("script")) GTEST_SKIP() << "script (util-linux) is not installed: no pseudo-terminal to run on";
    TempDir dir;
    dir.write("games.pgn", ScholarMissed + Quiet + FoolsMate);
    const struct {
        const char* args;
        bool weighs;
    } table[] = {{"--depth 5 --jobs 1", true}, {"--depth 5 --jobs 2", true}, {"--depth 3 --jobs 2", false},
                 {"--time 1 --jobs 3", false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.args);
        const std::string cmd = "cd '" + dir.path().string() + "' && script -q -e -c \"" + BRENNIK_TOOL_PATH +
                                " analyse " + row.args + " --out out.pgn games.pgn\" typescript >/dev/null </dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string shown = dir.read("typescript");
        EXPECT_EQ(shown.find("weighing the positions for the time left: 0/3 games") != std::string::npos, row.weighs);
        EXPECT_NE(shown.find("3/3 games, 26/26 positions"), std::string::npos);
        EXPECT_NE(shown.find(":00 left"), std::string::npos);
        EXPECT_EQ(readBack(dir.read("out.pgn")).size(), 3u);
    }
}

TEST(ToolAnalyse, PicturesParseAsXmlAndRender) {
    TempDir dir;
    dir.write("games.pgn", ScholarMissed + FoolsMate + Annotated);
    const AnalyseRun r = analyse(dir, "--depth 2 --jobs 2 --svg curves games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir / "curves")) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"001-Kim-Lee.svg", "002-Ann-Bo.svg", "003-Ed-Flo.svg"}));
    const std::string svg = dir.read("curves/001-Kim-Lee.svg");
    EXPECT_NE(svg.find("Kim \xE2\x80\x93 Lee  *"), std::string::npos);  // players and result in the title
    EXPECT_NE(svg.find("4. Nc3??"), std::string::npos);                 // the blunder marked

    if (!have("xmllint") || !have("rsvg-convert"))
        GTEST_SKIP() << "xmllint or rsvg-convert is missing (Debian packages libxml2-utils, librsvg2-bin): the "
                        "pictures were not parsed or rendered";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = (dir / "curves" / name).string();
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
        const std::string png = path + ".png";
        EXPECT_EQ(std::system(("rsvg-convert -o '" + png + "' '" + path + "' 2>/dev/null").c_str()), 0);
        const std::string image = dir.read("curves/" + name + ".png");
        ASSERT_GT(image.size(), 1000u);
        EXPECT_EQ(image.substr(1, 3), "PNG");
    }
}

TEST(ToolAnalyse, BadMoveStopsTheGameThereAndTheRestGoesOn) {
    TempDir dir;
    dir.write("games.pgn",
              "[Event \"Bad\"]\n[White \"Gus\"]\n[Result \"*\"]\n\n1. e4 e5 2. Ke3 {after} Nf6 *\n\n" + Quiet);
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 games.pgn");
    EXPECT_EQ(r.status, 0);
    const std::vector<PgnGame> games = readBack(r.out);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].moves, (std::vector<std::string>{"e4", "e5"}));
    EXPECT_NE(flat(r.out).find("1... e5 "), std::string::npos);
    EXPECT_NE(flat(r.out).find("{Analysis stopped: move 2. Ke3 is illegal}"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("{after}"), std::string::npos);
    EXPECT_NE(r.err.find("game 1 (Gus - ?): analysis stopped: move 2. Ke3 is illegal"), std::string::npos) << r.err;
    EXPECT_EQ(games[1].moves.size(), 12u);
}

// Chess960 games by their Variant tag and FEN: castling read and written as
// O-O and O-O-O, in the moves and in the better line; the same start
// without the tag is no standard position.
TEST(ToolAnalyse, Chess960GamesCastleInSan) {
    TempDir dir;
    const std::string start = "[FEN \"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1\"]\n[SetUp \"1\"]\n\n";
    const std::string mate = "[FEN \"4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1\"]\n\n1. Kg2 Kf7 *\n\n";
    dir.write("games.pgn", "[Event \"A\"]\n[Variant \"Chess960\"]\n" + start + "1. O-O-O O-O 2. d4 d5 *\n\n" +
                               "[Event \"B\"]\n[Variant \"Fischerandom\"]\n" + start + "1. O-O d5 2. e4 O-O-O *\n\n" +
                               "[Event \"C\"]\n[Variant \"fischerandom\"]\n" + mate + "[Event \"D\"]\n" + mate);
    const AnalyseRun r = analyse(dir, std::string(Depth) + " --jobs 1 games.pgn");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<PgnGame> games = readBack(r.out);
    ASSERT_EQ(games.size(), 4u) << r.out;
    EXPECT_EQ(games[0].moves, (std::vector<std::string>{"O-O-O", "O-O", "d4", "d5"}));
    EXPECT_EQ(games[1].moves, (std::vector<std::string>{"O-O", "d5", "e4", "O-O-O"}));
    EXPECT_EQ(games[0].tag("Variant"), "Chess960");
    EXPECT_NE(flat(r.out).find("Better was 1. O-O#"), std::string::npos) << r.out;
    EXPECT_NE(flat(r.out).find("(1. O-O# "), std::string::npos) << r.out;
    EXPECT_TRUE(games[3].moves.empty());
    EXPECT_NE(r.err.find("game 4 (? - ?): analysis stopped: the FEN tag gives no position"), std::string::npos) << r.err;
}

TEST(ToolAnalyse, RefusesBadOptionsAndFilesWithStatusTwo) {
    TempDir dir;
    dir.write("games.pgn", FoolsMate);
    dir.write("empty.pgn", "");
    dir.write("nogames.pgn", "% an escaped line\n{a comment}\n\n");
    const char* const bad[] = {
        "empty.pgn", "games.pgn nogames.pgn", "--rule bogus games.pgn", "--rule",
        "missing.pgn", "--depth 0 games.pgn", "--depth 41 games.pgn", "--depth x games.pgn", "--depth 3x games.pgn",
        "--jobs 0 games.pgn", "--jobs 65 games.pgn", "--threads 0 games.pgn", "--threads 129 games.pgn",
        "--time 0 games.pgn", "--time -1 games.pgn",
        "--depth 2 --time 1 games.pgn", "--bogus games.pgn", "", "--depth", "games.pgn --out no/such/dir/x.pgn",
    };
    for (const char* args : bad) {
        const AnalyseRun r = analyse(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err, "") << args;
    }
}

// The processes whose parent is pid, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid: the name may hold blanks, so from its end.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == pid) children.push_back(pid_t(std::stol(name)));
    }
    return children;
}

// Alive and not a zombie waiting to be reaped.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    return rest >> state && state != "Z" && state != "X";
}

TEST(ToolAnalyse, KilledRunLeavesNoWorker) {
    if (!std::filesystem::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc to find the workers in";
    TempDir dir;
    dir.write("games.pgn", Quiet + Quiet + Quiet);
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // Deep enough that no worker finishes a game while the test looks.
        execl(BRENNIK_TOOL_PATH, BRENNIK_TOOL_PATH, "analyse", "--depth", "40", "--jobs", "2", "games.pgn", nullptr);
        _exit(127);
    }
    std::vector<pid_t> workers;
    for (int k = 0; k < 200 && workers.size() < 2; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        workers = childrenOf(tool);
    }
    ASSERT_EQ(workers.size(), 2u);
    kill(tool, SIGKILL);
    int status = 0;
    waitpid(tool, &status, 0);
    // They go at once; the limit only keeps a failing test from hanging.
    bool any = true;
    for (int k = 0; k < 100 && any; ++k) {
        any = false;
        for (pid_t w : workers) any = any || running(w);
        if (any) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (pid_t w : workers) {
        EXPECT_FALSE(running(w)) << "worker " << w << " outlived the tool";
        if (running(w)) kill(w, SIGKILL);
    }
}

TEST(ToolAnalyse, ClosedOutputEndsQuietlyWithStatusOne) {
    TempDir dir;
    dir.write("games.pgn", Quiet + Quiet + Quiet + Quiet);
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        // The reader is gone before the first game is written; and an
        // output never opened at all.
        for (const char* how : {"| true", ">&-"}) {
            const std::string cmd = "cd '" + dir.path().string() + "' && (" + BRENNIK_TOOL_PATH +
                                    " analyse --depth 2 --jobs " + jobs + " games.pgn 2>err.txt; echo $? >status.txt) " +
                                    how;
            std::system(cmd.c_str());
            EXPECT_EQ(dir.read("status.txt"), "1\n") << how;
            EXPECT_EQ(dir.read("err.txt"), "") << how;
        }
    }
}

TEST(ToolAnalyse, WritesNoEngineFiles) {
    TempDir dir;
    dir.write("games.pgn", FoolsMate);
    // Without brennik.ini: the defaults, and no file made.
    EXPECT_EQ(analyse(dir, "--depth 2 games.pgn").status, 0);
    // With one that turns the book, learning and the log on: they stay off.
    const std::string ini =
        "HASHSIZE [2 - 384 MB]=4\nSELECTIVITY [0..4]=1\nCOMBINATION [ON or OFF]=OFF\nCHESS KNOWLEDGE [ON or OFF]=ON\n"
        "-----------------------------\nBOOK [ON or OFF]=ON\nLEARNING [ON or OFF]=ON\nLOG-FILE [ON or OFF]=ON\n";
    dir.write("brennik.ini", ini);
    EXPECT_EQ(analyse(dir, "--depth 2 games.pgn").status, 0);
    EXPECT_EQ(dir.read("brennik.ini"), ini);
    // An invalid one is named and left as it is.
    dir.write("brennik.ini", "nonsense\n");
    const AnalyseRun r = analyse(dir, "--depth 2 games.pgn");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("brennik.ini is not valid"), std::string::npos);
    EXPECT_EQ(dir.read("brennik.ini"), "nonsense\n");
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"brennik.ini", "games.pgn"}));
}

}  // namespace
}  // namespace brennik::test
