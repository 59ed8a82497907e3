// Standard input between searches: the pending-input buffer CBuf, line
// extraction and the tokenizer every command parser uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

constexpr int CBufSize = 4096;
constexpr int LineSize = CBufSize;  // at most 4095 characters and the terminator
constexpr int TokenCount = 600;
constexpr int TokenSize = 90;       // at most 89 characters and the terminator

struct InputBuffer {
    char CBuf[CBufSize];  // zero-terminated; bytes no line has consumed yet
    uint16_t length;
    // A line longer than CBuf can hold was cut: the rest of it, up to its
    // line feed, is dropped as it arrives.
    uint8_t discarding;
    // Standard input reported its end or an error; it is not read again.
    uint8_t endOfInput;
};

extern InputBuffer input;
extern char tokens[TokenCount][TokenSize];

void clearInput();

// True when CBuf holds a complete line, or is full (takeLine then cuts the
// line there).
bool lineWaiting();

// One blocking read of standard input into the free room of CBuf. Answers
// false when the input has ended (then endOfInput is set).
bool readMoreInput();

// Takes the first line out of CBuf into line (LineSize bytes), dropping its
// line feed and a carriage return before it; the first carriage return left
// becomes a blank. Call it only when lineWaiting() answers true.
void takeLine(char* line);

// Fills line with the next line, reading standard input as needed. At the
// end of input the line is empty and the answer is false.
bool readCommandLine(char* line);

// Splits line at blanks and semicolons into tokens; answers the count.
int tokenize(const char* line);

}  // namespace brennik
