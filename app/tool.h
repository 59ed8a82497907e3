// What the brennik-tool commands share: setting up the position from the
// command line and reading a depth. Each command lives in a tool_*.cpp of
// its own; tool.cpp dispatches.
#pragma once

namespace brennik {

constexpr int MaxPerftDepth = 15;

// Sets up a fresh game, then the position from argv[first..] (a FEN, quoted
// or not). False with a message on standard error when it is unreadable.
bool setUp(int argc, char** argv, int first);
// A depth 0..MaxPerftDepth; false with a message otherwise.
bool parseDepth(const char* text, int& depth);

// The bench positions: openings, middlegames, endings and tactics.
extern const char* const BenchPositions[];
extern const int BenchPositionCount;
// A new game on bench position n (from 0); false with a message when it is
// unreadable.
bool setBenchPosition(int n);

}  // namespace brennik

// The commands; each returns the tool's exit status.
int runEval(int argc, char** argv);
int runLearn(int argc, char** argv);
int runEvalSpeed(int argc, char** argv);
int runBook(int argc, char** argv);
int runAnalyse(int argc, char** argv);
