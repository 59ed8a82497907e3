// The platform layer on this system: the rules the Windows input test
// decides by, standard input passed on byte for byte, silenced output, the
// memory of the large tables, and the annotator's worker processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/inputrules.h"
#include "platform/platform.h"

namespace brennik::test {
namespace {

TEST(InputRules, ConsoleModeLosesWindowAndMouseEventsOnly) {
    struct Case {
        uint32_t mode, expected;
    } cases[] = {
        {0x1F7, 0x1E7},  // a typical console: line input, echo, processed input, both event kinds
        {0x18, 0x00},
        {0x07, 0x07},
        {0xFFFFFFFF, 0xFFFFFFE7},
    };
    for (const Case& c : cases) EXPECT_EQ(engineConsoleMode(c.mode), c.expected) << std::hex << c.mode;
}

TEST(InputRules, WhenInputCountsAsWaiting) {
    // A failed peek counts as waiting so that the read meets the pipe's state.
    EXPECT_TRUE(pipeInputWaiting(false, 0));
    EXPECT_FALSE(pipeInputWaiting(true, 0));
    EXPECT_TRUE(pipeInputWaiting(true, 1));
    EXPECT_TRUE(pipeInputWaiting(true, 4096));
    // A single console event is the key release of the line read before.
    EXPECT_FALSE(consoleInputWaiting(true, 0));
    EXPECT_FALSE(consoleInputWaiting(true, 1));
    EXPECT_TRUE(consoleInputWaiting(true, 2));
    EXPECT_FALSE(consoleInputWaiting(false, 5));
}

// A descriptor of this process replaced by a file or pipe for one test.
class Redirect {
public:
    Redirect(int fd, int replacement) : fd_(fd), saved_(dup(fd)) { dup2(replacement, fd); }
    ~Redirect() {
        dup2(saved_, fd_);
        close(saved_);
    }

private:
    int fd_, saved_;
};

TEST(ReadInput, CarriageReturnsArriveAsSent) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    Redirect in(0, p[0]);
    close(p[0]);
    const std::string text = "xboard\r\nnew\r\n";
    ASSERT_EQ(write(p[1], text.data(), text.size()), ssize_t(text.size()));
    close(p[1]);
    char buf[64];
    std::string got;
    for (long n; (n = readInput(buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    EXPECT_EQ(got, text);
}

TEST(MuteOutput, NothingPrintedBetweenMuteAndRestoreArrives) {
    char name[] = "/tmp/brennik-mute-XXXXXX";
    int file = mkstemp(name);
    ASSERT_GE(file, 0);
    std::fflush(stdout);
    {
        Redirect out(1, file);
        std::printf("before ");
        muteOutput();
        std::printf("muted ");
        restoreOutput();
        std::printf("after");
        std::fflush(stdout);
        // Twice in a row works the same (the bench mutes once per position).
        muteOutput();
        std::printf("muted again");
        restoreOutput();
        std::fflush(stdout);
    }
    std::string got(64, '\0');
    got.resize(size_t(pread(file, got.data(), got.size(), 0)));
    close(file);
    unlink(name);
    EXPECT_EQ(got, "before after");
}

// Every byte of a table is the caller's, whatever its size: the mapping
// trimmed around a large-page boundary must neither cut the end short nor
// leave one table overlapping the next. Where large pages are offered, a
// table as big as one starts on a boundary.
TEST(LargeTable, EveryByteIsUsableAndTablesDoNotOverlap) {
    const size_t sizes[] = {1, 4095, 4096, 4097, (size_t(2) << 20) - 1, size_t(2) << 20, (size_t(6) << 20) + 12};
    std::vector<unsigned char*> tables;
    for (size_t n : sizes) {
        auto* t = static_cast<unsigned char*>(allocateLargeTable(n));
        ASSERT_NE(t, nullptr) << n;
        for (size_t i = 0; i < n; ++i) t[i] = static_cast<unsigned char>(n + i);
        tables.push_back(t);
    }
    for (size_t k = 0; k < tables.size(); ++k) {
        const size_t n = sizes[k];
        size_t wrong = 0;
        for (size_t i = 0; i < n; ++i) wrong += tables[k][i] != static_cast<unsigned char>(n + i);
        EXPECT_EQ(wrong, 0u) << n;
        releaseLargeTable(tables[k], n);
    }
    EXPECT_EQ(allocateLargeTable(0), nullptr);
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
    void* big = allocateLargeTable(size_t(3) << 20);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % (uintptr_t(2) << 20), 0u);
    releaseLargeTable(big, size_t(3) << 20);
#endif
}

TEST(TickCount, NeverGoesBackwards) {
    uint32_t last = tickCount();
    for (int i = 0; i < 1000; ++i) {
        uint32_t now = tickCount();
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST(CodePage437, GermanLettersBecomeTheirConsoleBytes) {
    const struct {
        const char* utf8;
        const char* cp437;
    } cases[] = {
        {"Eintr\u00e4ge Hashtabelle", "Eintr\x84ge Hashtabelle"},
        {"G\u00fcltige Werte", "G\x81ltige Werte"},
        {"\u00c4\u00d6\u00dc\u00df\u00f6", "\x8e\x99\x9a\xe1\x94"},
        {"plain %7ld\n", "plain %7ld\n"},
        {"\u20ac and \u00e9", "? and ?"},  // other characters have no place in the messages
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        char out[64];
        toCodePage437(c.utf8, out, sizeof out);
        EXPECT_STREQ(out, c.cp437);
    }
    // A text longer than the buffer is cut, never overrun.
    char small[6];
    toCodePage437("K\u00f6nig und Dame", small, sizeof small);
    EXPECT_STREQ(small, "K\x94nig");
    // POSIX terminals get the text as it is kept.
    const char* text = "Eintr\u00e4ge";
    EXPECT_EQ(consoleText(text), text);
}

// A worker that answers each request line with the line upper-cased and
// ends with status 7 when the requests end.
int upperCaser(int requests, int replies) {
    char buf[64];
    for (long n; (n = readSome(requests, buf, sizeof buf)) > 0;) {
        for (long i = 0; i < n; ++i)
            if (buf[i] >= 'a' && buf[i] <= 'z') buf[i] = char(buf[i] - 32);
        if (!writeAll(replies, buf, size_t(n))) return 1;
    }
    return 7;
}

TEST(Workers, AnswerTheirRequestsAndEndWithTheirStatus) {
    Worker w[2];
    for (Worker& one : w) ASSERT_TRUE(startWorker(upperCaser, one));
    ASSERT_TRUE(writeAll(w[1].requests, "second\n", 7));
    // Only the second has something to say.
    EXPECT_EQ(awaitReply(w, 2), 1);
    ASSERT_TRUE(writeAll(w[0].requests, "first\n", 6));
    std::string got[2];
    for (int k = 0; k < 2; ++k) {
        char buf[64];
        while (got[k].find('\n') == std::string::npos) {
            const long n = readSome(w[k].replies, buf, sizeof buf);
            ASSERT_GT(n, 0);
            got[k].append(buf, size_t(n));
        }
    }
    EXPECT_EQ(got[0], "FIRST\n");
    EXPECT_EQ(got[1], "SECOND\n");
    for (Worker& one : w) EXPECT_EQ(endWorker(one), 7);
    EXPECT_GE(processorCount(), 1);
}

}  // namespace
}  // namespace brennik::test

