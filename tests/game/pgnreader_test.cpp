// The PGN reader on texts that databases and damaged files hand it: the
// moves and the result it finds, game by game, that it always gets to the
// end of the text, and what it keeps around the moves for writing back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/pgnreader.h"

namespace brennik::test {
namespace {

// Each test writes PGN text to a temporary file, runs PgnReader over it until next() returns
// false, and compares the collected games with expected values. readGames does the reading and
// returns whole PgnGame objects; readAll builds on it and keeps just the moves and the result, for
// tests that need no tags or notes. Most tests walk a table of named cases, and the name is put in
// the trace so that a failure tells which text caused it.
struct ReadGame {
    std::vector<std::string> moves;
    std::string result;
};

// One PgnGame is passed to every next() call and copied after each success, so anything the reader
// failed to clear between games would show up in the later copies.
std::vector<PgnGame> readGames(const std::string& text) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // The stream was just written, and C requires a repositioning call before it may be read;
    // without it the reader would also start at the end of the text.
    std::rewind(f);
    PgnReader reader(f);
    PgnGame game;
    std::vector<PgnGame> games;
    while (reader.next(game)) games.push_back(game);
    std::fclose(f);
    return games;
}

std::vector<ReadGame> readAll(const std::string& text) {
    std::vector<ReadGame> games;
    for (const PgnGame& g : readGames(text)) games.push_back({g.moves, g.result()});
    return games;
}

TEST(PgnReaderTest, StrayClosingBraceIsPassedOver) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> moves;
        std::string result;
    };
    const Case cases[] = {
        // The move text of the input that found the reader standing still.
        {"before the result", "[Result \"1-0\"]\n\n1. e4 c5 2. Nf3 Nc6 a6 }1-0\n", {"e4", "c5", "Nf3", "Nc6", "a6"}, "1-0"},
        {"between moves", "1. e4 } e5 }} 2. Nf3 0-1\n", {"e4", "e5", "Nf3"}, "0-1"},
        {"ending a move", "1. e4} e5 *\n", {"e4", "e5"}, "*"},
        {"after a comment", "1. d4 {fine} } d5 1/2-1/2\n", {"d4", "d5"}, "1/2-1/2"},
        {"last in the file", "1. c4 }", {"c4"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ReadGame> games = readAll(c.text);
        // A fatal check, because games[0] below would be out of range if no game came back.
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].moves, c.moves);
        EXPECT_EQ(games[0].result, c.result);
    }
}

TEST(PgnReaderTest, GamesAfterAStrayBraceAreRead) {
    const std::vector<ReadGame> games =
        readAll("[Result \"1-0\"]\n\n1. e4 } 1-0\n\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n");
    ASSERT_EQ(games.size(), 2u);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(games[1].moves, (std::vector<std::string>{"d4", "d5"}));
    EXPECT_EQ(games[1].result, "0-1");
}

using Notes = std::vector<std::vector<std::string>>;

TEST(PgnReaderTest, KeepsWhatStandsAroundTheMoves) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> moves;
        // One entry more than there are moves: notes[0] holds what precedes the first move,
        // notes[i] what follows move i. With e4, e5, Nf3 and a variation after e5, the variation
        // is in notes[2] of four.
        Notes notes;
    };
    // A mark attached to a move stays in the move text and is noted as well: "e5?! $14" gives the
    // move "e5?!" and the notes $6 and $14.
    const Case cases[] = {
        {"comments before and after moves", "{Opening} 1. e4 {best by test} e5 *",
         {"e4", "e5"}, {{"{Opening}"}, {"{best by test}"}, {}}},
        {"a comment over two lines, with a tab", "1. e4 {one\ntwo\tthree} *", {"e4"}, {{}, {"{one two three}"}}},
        {"marks become NAGs, NAGs stay", "1. e4! e5?! $14 2. Nf3 !! *",
         {"e4!", "e5?!", "Nf3"}, {{}, {"$1"}, {"$6", "$14"}, {"$3"}}},
        {"a number past the glyphs is no NAG", "1. e4 $300 $ *", {"e4"}, {{}, {}}},
        {"nested variations, written on one line", "1. e4 e5 (1... c5 {Sicilian} (1... e6\n2. d4)) 2. Nf3 *",
         {"e4", "e5", "Nf3"}, {{}, {}, {"(1... c5 {Sicilian} (1... e6 2. d4))"}, {}}},
        {"a line comment in braces, its brace dropped", "1. d4 ; fine } move\nd5 *", {"d4", "d5"},
         {{}, {"{ fine  move }"}, {}}},
        {"a comment left open at the end", "1. c4 {unfinished", {"c4"}, {{}, {"{unfinished}"}}},
        {"a variation left open at the end", "1. c4 (1. d4 {x", {"c4"}, {{}, {"(1. d4 {x})"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        const std::vector<PgnGame> games = readGames(text);
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].moves, c.moves);
        EXPECT_EQ(games[0].notes, c.notes);
    }
}

TEST(PgnReaderTest, KeepsEveryTagInOrder) {
    const std::vector<PgnGame> games = readGames(
        "[Event \"Club \\\"open\\\"\"]\n[White \"A\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n\n*\n"
        "[Black \"B\"]\n\n1. e4 *\n");
    ASSERT_EQ(games.size(), 2u);
    ASSERT_EQ(games[0].tags.size(), 3u);
    EXPECT_EQ(games[0].tags[0].name, "Event");
    EXPECT_EQ(games[0].tags[0].value, "Club \"open\"");
    EXPECT_EQ(games[0].tag("FEN"), "8/8/8/8/8/8/8/K6k w - - 0 1");
    // The text has a FEN tag and no SetUp tag, so the FEN alone must set this.
    EXPECT_TRUE(games[0].setUp);
    EXPECT_EQ(games[0].tag("Round"), "");
    // The next game starts with none of the first one's tags or notes.
    ASSERT_EQ(games[1].tags.size(), 1u);
    EXPECT_EQ(games[1].tag("Black"), "B");
    EXPECT_EQ(games[1].notes, (Notes{{}, {}}));
}

}  // namespace
}  // namespace brennik::test
