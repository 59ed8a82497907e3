// The PGN reader on texts that databases and damaged files hand it: the
// moves and the result it finds, game by game, and that it always gets to
// the end of the text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "search/pgnreader.h"

namespace brennik::test {
namespace {

struct ReadGame {
    std::vector<std::string> moves;
    std::string result;
};

std::vector<ReadGame> readAll(const std::string& text) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    PgnReader reader(f);
    PgnGame game;
    std::vector<ReadGame> games;
    while (reader.next(game)) games.push_back({game.moves, game.result()});
    std::fclose(f);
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
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].moves, c.moves);
        EXPECT_EQ(games[0].result, c.result);
    }
}

TEST(PgnReaderTest, GamesAfterAStrayBraceAreRead) {
    const std::vector<ReadGame> games =
        readAll("[Result \"1-0\"]\n\n1. e4 } 1-0\n\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].moves, (std::vector<std::string>{"d4", "d5"}));
    EXPECT_EQ(games[1].result, "0-1");
}

}  // namespace
}  // namespace brennik::test
