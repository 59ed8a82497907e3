// Line input for the command loop and edit mode. CBuf never overflows: a read
// takes at most its free room, and a line that fills it completely is cut at
// 4095 characters with the rest dropped up to its line feed.
#include "shell/input.h"

#include <cstring>

#include "platform/platform.h"

namespace brennik {

InputBuffer input;
char tokens[TokenCount][TokenSize];

void clearInput() {
    input.CBuf[0] = '\0';
    input.length = 0;
    input.discarding = 0;
    input.endOfInput = 0;
}

namespace {

// Drops the first n bytes of CBuf.
void consume(size_t n) {
    std::memmove(input.CBuf, input.CBuf + n, input.length - n);
    input.length = uint16_t(input.length - n);
    input.CBuf[input.length] = '\0';
}

bool full() { return input.length >= CBufSize - 1; }

}  // namespace

bool lineWaiting() { return full() || std::memchr(input.CBuf, '\n', input.length) != nullptr; }

bool readMoreInput() {
    if (input.endOfInput) return false;
    size_t room = size_t(CBufSize - 1 - input.length);
    if (room == 0) return true;  // a full buffer is taken as a line first
    long n = readInput(input.CBuf + input.length, room);
    if (n <= 0) {
        input.endOfInput = 1;
        return false;
    }
    char* fresh = input.CBuf + input.length;
    // A zero byte would end the buffer's text early.
    for (long i = 0; i < n; ++i)
        if (fresh[i] == '\0') fresh[i] = ' ';
    input.length = uint16_t(input.length + n);
    input.CBuf[input.length] = '\0';
    if (input.discarding) {
        const char* lf = static_cast<const char*>(std::memchr(input.CBuf, '\n', input.length));
        if (!lf) {
            consume(input.length);
        } else {
            consume(size_t(lf - input.CBuf) + 1);
            input.discarding = 0;
        }
    }
    return true;
}

void takeLine(char* line) {
    const char* lf = static_cast<const char*>(std::memchr(input.CBuf, '\n', input.length));
    size_t len, used;
    if (lf) {
        len = size_t(lf - input.CBuf);
        used = len + 1;
    } else {
        // Full buffer without a line feed: the line is cut here.
        len = used = input.length;
        input.discarding = 1;
    }
    if (len > size_t(LineSize - 1)) len = LineSize - 1;
    std::memcpy(line, input.CBuf, len);
    line[len] = '\0';
    if (len > 0 && line[len - 1] == '\r') line[--len] = '\0';
    if (char* cr = std::strchr(line, '\r')) *cr = ' ';
    consume(used);
}

bool readCommandLine(char* line) {
    line[0] = '\0';
    while (!lineWaiting()) {
        if (!readMoreInput()) return false;
        // Dropping the tail of a cut line may have emptied the buffer again.
    }
    takeLine(line);
    return true;
}

int tokenize(const char* line) {
    static char copy[LineSize];
    std::strncpy(copy, line, LineSize - 1);
    copy[LineSize - 1] = '\0';
    for (auto& t : tokens) t[0] = '\0';
    int count = 0;
    const char* p = copy;
    while (*p && count < TokenCount) {
        while (*p == ' ' || *p == ';') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != ';') ++p;
        size_t len = size_t(p - start);
        if (len > TokenSize - 1) len = TokenSize - 1;  // over-long tokens are cut
        std::memcpy(tokens[count], start, len);
        tokens[count][len] = '\0';
        ++count;
    }
    return count;
}

}  // namespace brennik
