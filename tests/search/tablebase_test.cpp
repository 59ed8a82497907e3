// The endgame tables below the faces: table names, the generator's checksum
// against the published list, the WDL probe of positions the tables know,
// and every kind of bad table (missing or empty folder, truncated, damaged
// or foreign file): each is told once, the others still load, and a probe
// of the bad table's positions answers "not in the tables", never a value.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "search/search_fixture.h"
#include "shell/engine_process.h"
#include "search/syzygy_tables.h"
#include "search/tablebase.h"
#include "search/tablefiles.h"

namespace brennik::test {
namespace {

class TablebaseTest : public SearchTest {
protected:
    void TearDown() override { loadTablebases(""); }

    // The WDL probe of a FEN (fifty-move count zero); -1 when not in the tables.
    int wdl(const std::string& fen) {
        setFen(fen);
        int r = -1;
        return probeWdl(mainSearch.pos, mainSearch.pos.sideToMove, r) ? r : -1;
    }

    TempDir dir;
};

TEST(TableNameTest, TakesOnlyTableNames) {
    const struct {
        const char* file;
        const char* name;
        bool wdl;
    } cases[] = {
        {"KQvKR.rtbw", "KQvKR", true}, {"KBNvK.rtbz", "KBNvK", false}, {"KPvKP.rtbw", "KPvKP", true},
        {"KRPPvKRP.rtbz", "KRPPvKRP", false}, {"KQvKR.txt", "", false}, {"KQvKR", "", false},
        {"QKvKR.rtbw", "", false}, {"KRQvK.rtbw", "", false}, {"KQKR.rtbw", "", false},
        {"KQQQQvKQQ.rtbw", "", false},  // eight pieces
        {"KvvK.rtbw", "", false}, {"KXvK.rtbw", "", false},
    };
    for (const auto& c : cases) {
        bool wdl = false;
        EXPECT_EQ(tableName(c.file, wdl), c.name) << c.file;
        if (*c.name) {
            EXPECT_EQ(wdl, c.wdl) << c.file;
        }
    }
}

TEST_F(TablebaseTest, ChecksumsMatchThePublishedList) {
    BRENNIK_NEED_TABLES(folder);
    std::ifstream list(folder + "/CHECKSUMS.txt");
    std::string name, sum;
    int checked = 0;
    while (list >> name >> sum) {
        name.pop_back();  // the colon
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string bytes = s.str();
        ASSERT_GT(bytes.size(), 16u) << name;
        uint64_t out[2];
        tableChecksum(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() - 16, out);
        char hex[33];
        for (int k = 0; k < 16; ++k) std::snprintf(hex + 2 * k, 3, "%02x", unsigned((out[k / 8] >> (8 * (k % 8))) & 255));
        EXPECT_EQ(std::string(hex), sum) << name;
        ++checked;
    }
    EXPECT_EQ(checked, 70);
}

// Positions of the four endgames of the tests, with the tables' results
// for the side to move (as Fathom's own prober gives them).
const struct {
    const char* fen;
    int result;
} Known[] = {
    {"7k/5r2/2K5/8/8/8/8/1Q6 w - - 0 1", TbWin},   {"5b1k/8/R7/8/6K1/8/8/8 w - - 0 1", TbWin},
    {"8/8/2b5/8/5K1k/8/4R3/8 b - - 0 1", TbDraw},  {"8/8/8/6pk/2P5/4K3/8/8 b - - 0 1", TbDraw},
    {"8/8/6k1/6p1/8/7P/8/3K4 b - - 0 1", TbWin},   {"8/8/2K2k2/7B/7N/8/8/8 w - - 0 1", TbWin},
    {"8/8/2K2k2/7B/7N/8/8/8 b - - 0 1", TbDraw},   {"8/8/8/8/8/5K2/6BN/4k3 b - - 0 1", TbLoss},
};

TEST_F(TablebaseTest, ProbesGiveTheTablesResults) {
    BRENNIK_NEED_TABLES(folder);
    const TablebaseLoad load = loadTablebases(folder);
    EXPECT_TRUE(load.problems.empty()) << load.problems[0];
    EXPECT_EQ(load.tables, 70);
    EXPECT_EQ(load.pieces, 4);
    for (const auto& k : Known) EXPECT_EQ(wdl(k.fen), k.result) << k.fen;
    // Five pieces, castling rights: not the tables' positions.
    EXPECT_EQ(wdl("8/8/2K2k2/7B/7N/8/4P3/8 w - - 0 1"), -1);
    EXPECT_EQ(wdl("4k3/8/8/8/8/8/8/4K2R w K - 0 1"), -1);
    EXPECT_EQ(wdl("4k3/8/8/8/8/8/8/4K2R w - - 0 1"), TbWin);
    // The same under Chess960 rules, king and rook off e1 and h1: a right to
    // castle with the rook on f1 keeps the position out of the tables.
    for (const char* fen : {"6k1/8/8/8/8/8/8/3K1R2 w F - 0 1", "6k1/8/8/8/8/8/8/3K1R2 w - - 0 1"}) {
        mainSearch.setStartPosition(engineOptions.optionBits & OptionKnowledgeOff);
        ASSERT_TRUE(mainSearch.readPosition((std::string("setboard ") + fen).c_str(), CastlingRules::Chess960)) << fen;
        mainSearch.countKinds();
        int r = -1;
        const bool probed = probeWdl(mainSearch.pos, mainSearch.pos.sideToMove, r);
        EXPECT_EQ(probed ? r : -1, std::string(fen).find(" F ") != std::string::npos ? -1 : TbWin) << fen;
    }
    mainSearch.setCastlingRules(false);
    // The probe limit hides the tables above it.
    tablebaseSettings.probeLimit = 3;
    EXPECT_EQ(wdl(Known[0].fen), -1);
    tablebaseSettings.probeLimit = 7;
}

TEST_F(TablebaseTest, RootKeepsOnlyMovesOfTheBestResult) {
    BRENNIK_NEED_TABLES(folder);
    loadTablebases(folder);
    setFen("8/8/8/8/8/5K2/6BN/4k3 w - - 0 1");
    TablebaseRoot root;
    ASSERT_TRUE(probeRoot(mainSearch.pos, mainSearch.pos.sideToMove, 0, root));
    EXPECT_EQ(root.result, TbWin);
    EXPECT_EQ(root.dtz, 48);
    ASSERT_EQ(root.count, 1);  // Ke3, the one move that keeps the distance at 48
    EXPECT_EQ(root.moves[0].from, square("f3"));
    EXPECT_EQ(root.moves[0].to, square("e3"));
    EXPECT_EQ(root.moves[0].score, TablebaseWin - 1);
    // Sixty plies without a capture or pawn move: the win comes too late.
    ASSERT_TRUE(probeRoot(mainSearch.pos, mainSearch.pos.sideToMove, 60, root));
    EXPECT_EQ(root.result, TbCursedWin);
    EXPECT_EQ(root.moves[0].score, 2);
    tablebaseSettings.rule50 = false;
    ASSERT_TRUE(probeRoot(mainSearch.pos, mainSearch.pos.sideToMove, 60, root));
    EXPECT_EQ(root.result, TbWin);
    tablebaseSettings.rule50 = true;
    // Draws keep every drawing move.
    setFen("8/8/8/6pk/2P5/4K3/8/8 b - - 0 1");
    ASSERT_TRUE(probeRoot(mainSearch.pos, mainSearch.pos.sideToMove, 0, root));
    EXPECT_EQ(root.result, TbDraw);
    ASSERT_EQ(root.count, 1);
    EXPECT_EQ(root.moves[0].to, square("g6"));
}

TEST_F(TablebaseTest, BadTablesAreToldOnceAndLeftOut) {
    BRENNIK_NEED_TABLES(folder);
    const auto size = std::filesystem::file_size(std::filesystem::path(folder) / "KQvKR.rtbw");
    const struct {
        const char* what;
        Spoil how;
        long long n;
        const char* text;
        const char* said;
    } cases[] = {
        {"cut to a complete table's length", Spoil::Cut, (long long)(size / 2 / 64 * 64 + 16), "", "damaged"},
        {"cut anywhere", Spoil::Cut, (long long)(size / 2 + 5), "", "truncated"},
        {"cut to nothing", Spoil::Cut, 0, "", "truncated"},
        {"a byte changed", Spoil::Flip, (long long)(size / 3), "", "damaged"},
        {"a changed header", Spoil::Flip, 5, "", "damaged"},
        {"a foreign file", Spoil::Replace, 0, "no table at all\n", "truncated"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path bad = dir / c.what;
        copyTables(folder, bad, "KQvKR.rtbw", c.how, c.n, c.text);
        const TablebaseLoad load = loadTablebases(bad.string());
        ASSERT_EQ(load.problems.size(), 1u) << c.what;
        EXPECT_NE(load.problems[0].find("KQvKR.rtbw"), std::string::npos) << load.problems[0];
        EXPECT_NE(load.problems[0].find(c.said), std::string::npos) << c.what << ": " << load.problems[0];
        EXPECT_EQ(load.tables, 68) << c.what;  // its DTZ partner goes with it
        EXPECT_EQ(wdl(Known[0].fen), -1) << c.what;      // KQ-KR: left out
        EXPECT_EQ(wdl(Known[1].fen), TbWin) << c.what;   // KR-KB: still there
        setFen(Known[0].fen);
        TablebaseRoot root;
        EXPECT_FALSE(probeRoot(mainSearch.pos, mainSearch.pos.sideToMove, 0, root)) << c.what;
    }
    // A DTZ table under a WDL table's name: the magic tells.
    const std::filesystem::path swapped = dir / "swapped";
    copyTables(folder, swapped);
    std::filesystem::copy_file(swapped / "KRvKB.rtbz", swapped / "KRvKB.rtbw", std::filesystem::copy_options::overwrite_existing);
    TablebaseLoad load = loadTablebases(swapped.string());
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("no Syzygy table"), std::string::npos) << load.problems[0];
    EXPECT_EQ(wdl(Known[1].fen), -1);
    EXPECT_EQ(wdl(Known[0].fen), TbWin);
    // A missing folder and an empty one, beside a good one.
    std::filesystem::create_directories(dir / "empty");
    const std::string paths = (dir / "missing").string() + PathListSeparator + (dir / "empty").string() +
                              PathListSeparator + folder;
    load = loadTablebases(paths);
    ASSERT_EQ(load.problems.size(), 2u);
    EXPECT_EQ(load.problems[0].rfind("no folder ", 0), 0u) << load.problems[0];
    EXPECT_NE(load.problems[1].find("holds no Syzygy tables"), std::string::npos) << load.problems[1];
    EXPECT_EQ(load.tables, 70);
    EXPECT_EQ(wdl(Known[0].fen), TbWin);
    // Only bad folders: nothing loaded, nothing probed.
    load = loadTablebases((dir / "missing").string());
    EXPECT_EQ(load.tables, 0);
    EXPECT_EQ(tablebasePieces(), 0);
    EXPECT_EQ(wdl(Known[0].fen), -1);
}

TEST_F(TablebaseTest, AGoodCopyInALaterFolderServesForABadOne) {
    BRENNIK_NEED_TABLES(folder);
    copyTables(folder, dir / "bad", "KQvKR.rtbw", Spoil::Flip, 1000);
    const TablebaseLoad load = loadTablebases((dir / "bad").string() + PathListSeparator + folder);
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(load.tables, 70);
    EXPECT_EQ(wdl(Known[0].fen), TbWin);
}

}  // namespace
}  // namespace brennik::test
