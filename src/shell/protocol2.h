// The second generation of the xboard protocol: the feature lines that
// answer "protover 2", and the commands a GUI uses once it has them (ping,
// setboard, memory, cores, option, nps and the words that need no answer). A GUI
// that never sends "protover 2" meets none of it.
#pragma once

#include <cstdint>

namespace brennik {

// What the GUI has told the engine beyond the first generation.
struct XboardSession {
    // "cores N": kept for the day the search runs several threads; the
    // engine searches with one and declares no smp feature until then.
    int32_t cores = 1;
    // The last "memory" budget carried out, in megabytes (0 before the first).
    int32_t memory = 0;
    // "nps N": the engine's time is its counted nodes divided by N per
    // second; 0 is its processor time; -1 (until "nps", and again after
    // "new") the wall clock.
    int32_t nodeRate = -1;
};

extern XboardSession xboardSession;

// The line when it is a command of the second generation (its tokens are
// read already): "protover N" in every state, the rest only after the
// handshake. False when the line is none of them.
bool secondGenerationCommand(const char* line);

// How the input poll treats a line of the second generation during a search.
enum class DuringSearch {
    Other,       // no such line: the poll handles it as it always has
    Done,        // answered or ignored; the search goes on
    ForTheLoop,  // the command loop must carry it out after the search
    Stop,        // the same, and the search ends now ("result")
};

// Looks at a line read during a search (tokens read already). A "ping" is
// answered at once while the engine ponders or analyses, and after the move
// when it thinks on its own move.
DuringSearch secondGenerationWhileSearching();

// Answers a line the command loop could neither carry out nor play, under
// the second generation only: a line shaped like a move gets "Illegal move:
// TEXT" (with the reason in brackets when there is one to tell), any other
// word "Error (unknown command): WORD". A few words that are commands here
// but had nothing to do (an "undo" at the start) stay silent. Tokens must
// hold the line's words.
void refuseLine(const char* line);

// Prints the "pong" lines held back during the engine's own search; the
// command loop calls it once the move is out.
void answerHeldPings();

}  // namespace brennik
