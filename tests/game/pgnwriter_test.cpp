// The PGN writer: tag lines any reader takes, and move text in lines short
// enough for every reader, broken where a reader cannot mistake a line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/pgnwriter.h"

namespace brennik::test {
namespace {

TEST(PgnWriterTest, TagLines) {
    struct Case {
        const char* name;
        const char* value;
        const char* line;
    } cases[] = {
        {"Event", "Club open", "[Event \"Club open\"]\n"},
        {"White", "O\"Neill \\ Jr", "[White \"O\\\"Neill \\\\ Jr\"]\n"},
        {"Site", "tab\there\r", "[Site \"tab here \"]\n"},
        {"Black", "", "[Black \"\"]\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(pgnTagLine(c.name, c.value), c.line) << c.name;
}

TEST(PgnWriterTest, TagNamesMustBeSymbols) {
    for (const char* good : {"Event", "WhiteElo", "X_1", "9lives", "A+#=:-"}) EXPECT_TRUE(isPgnSymbol(good)) << good;
    for (const char* bad : {"", "_x", "two words", "quote\"", "br]acket", "-x"}) EXPECT_FALSE(isPgnSymbol(bad)) << bad;
}

TEST(PgnWriterTest, LinesStayShortAndBreakOnlyAtBlanks) {
    PgnLines lines;
    std::string words;
    for (int i = 1; i <= 60; ++i) {
        const std::string w = std::to_string(i) + ". e4 {[%eval 0.35]}";
        lines.add(w);
        words += (words.empty() ? "" : " ") + w;
    }
    lines.add(std::string(100, 'x'));  // a word longer than a line stands alone
    words += " " + std::string(100, 'x');
    const std::string text = lines.finish();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream in(text);
    std::string line, joined;
    while (std::getline(in, line)) {
        EXPECT_TRUE(line.size() <= 79 || line == std::string(100, 'x')) << line;
        ASSERT_FALSE(line.empty());
        // Readers take a line starting with these for an escape or a tag.
        EXPECT_NE(line[0], '%') << line;
        EXPECT_NE(line[0], '[') << line;
        joined += (joined.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
    }
    EXPECT_EQ(joined, words);
}

TEST(PgnWriterTest, BlankRunsCountAsOne) {
    PgnLines lines;
    lines.add("  1.   e4  ");
    lines.add("e5");
    EXPECT_EQ(lines.finish(), "1. e4 e5\n");
    EXPECT_EQ(lines.finish(), "");
}

TEST(PgnWriterTest, AWholeTextStaysOnOneLine) {
    PgnLines lines;
    lines.add(std::string(75, 'x'));
    lines.addWhole("12. Nf3");
    lines.addWhole("12... Nf6");
    EXPECT_EQ(lines.finish(), std::string(75, 'x') + "\n12. Nf3 12... Nf6\n");
}

}  // namespace
}  // namespace brennik::test
