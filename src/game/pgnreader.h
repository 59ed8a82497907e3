// Reading games in PGN as chess databases export them, one game at a time
// from a stream: tag pairs, move text with move numbers, comments, nested
// variations, NAGs and annotation marks, and the result token. The moves of
// the main line are the game; what stands around them is kept as text for
// writing the game back.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace brennik {

struct PgnTag {
    std::string name, value;
};

struct PgnGame {
    bool setUp = false;        // a FEN or SetUp tag: the game starts elsewhere
    int whiteElo = -1;         // -1 when the tag is missing or holds no number
    int blackElo = -1;
    std::string resultTag;     // the Result tag, empty when missing
    std::string termination;   // the result token of the move text, empty when missing
    std::vector<std::string> moves;
    bool unterminatedComment = false;
    std::vector<PgnTag> tags;  // every tag pair, in the order read
    // What stands around the moves: notes[0] before the first move, notes[i]
    // after move i. Each note is a comment "{...}", a NAG "$n" (marks such as
    // "!?" become their NAG) or a whole variation "(...)", each on one line
    // with control characters made blanks; a variation or comment the text
    // left open is closed. Always moves.size() + 1 entries.
    std::vector<std::vector<std::string>> notes;

    // The value of the tag called name, empty when there is none.
    std::string tag(const char* name) const;

    // The result of the game: the move text's token, else the tag's.
    const std::string& result() const { return termination.empty() ? resultTag : termination; }
};

class PgnReader {
public:
    explicit PgnReader(FILE* in) : in_(in) {}

    // Reads the next game; false at the end of the stream.
    bool next(PgnGame& game);
    // A read error on the stream.
    bool failed() const { return std::ferror(in_) != 0; }

private:
    bool readLine();
    void tagPair(PgnGame& game);
    // Reads move-text tokens from the current line; true when the result
    // token ended the game.
    bool moveText(PgnGame& game);

    FILE* in_;
    std::string line_;
    size_t at_ = 0;           // next character of line_ to look at
    bool haveLine_ = false;
    bool inComment_ = false;  // inside braces, which may span lines
    int variationDepth_ = 0;
    std::string comment_;     // the open comment of the main line
    std::string variation_;   // the open variation of the main line, as written back
    void note(PgnGame& game, const std::string& text);
    void closeOpenNotes(PgnGame& game);
    void variationText(const std::string& text);
};

}  // namespace brennik
