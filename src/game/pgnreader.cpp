// A streaming PGN reader: it keeps one line and one game, never the file.
#include "game/pgnreader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace brennik {

namespace {

bool isResult(const std::string& t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// The NAG of a move mark: ! ? !! ?? !? ?!
const char* nagOfMark(const std::string& mark) {
    static const char* const Marks[] = {"!", "?", "!!", "??", "!?", "?!"};
    static const char* const Nags[] = {"$1", "$2", "$3", "$4", "$5", "$6"};
    for (int i = 0; i < 6; ++i)
        if (mark == Marks[i]) return Nags[i];
    return nullptr;
}

// $ and one to three digits: the glyphs 0..255.
bool isNag(const std::string& t) {
    // One to three digits keep atoi well inside int, and "$" alone fails on its size. The first
    // character is not tested here; moveText has already found it to be '$'.
    return t.size() >= 2 && t.size() <= 4 && t.find_first_not_of("0123456789", 1) == std::string::npos &&
           std::atoi(t.c_str() + 1) <= 255;
}

// Text kept for writing back: line ends, tabs and other control
// characters become blanks.
std::string blanked(std::string text) {
    // The cast matters where char is signed: bytes of accented letters would be negative there and
    // turn into blanks.
    for (char& c : text)
        if (uint8_t(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// A rating tag's value: a positive number, else -1 ("?", "-", empty, 0).
int ratingOf(const std::string& v) {
    // At most five digits, so atoi cannot overflow; "2400?" fails on the question mark and gives
    // -1.
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
    int r = std::atoi(v.c_str());
    return r > 0 ? r : -1;
}

}  // namespace

bool PgnReader::readLine() {
    // A line longer than the buffer arrives in pieces and is joined until its line feed. The last
    // line may lack one, so only an empty line_ means the end of the stream.
    line_.clear();
    char buf[4096];
    while (std::fgets(buf, sizeof buf, in_)) {
        line_ += buf;
        if (!line_.empty() && line_.back() == '\n') break;
    }
    at_ = 0;
    haveLine_ = !line_.empty();
    return haveLine_;
}

void PgnReader::tagPair(PgnGame& game) {
    // line_[at_] is '['.
    size_t p = at_ + 1;
    while (p < line_.size() && std::isspace(uint8_t(line_[p]))) ++p;
    size_t nameStart = p;
    while (p < line_.size() && !std::isspace(uint8_t(line_[p])) && line_[p] != '"' && line_[p] != ']') ++p;
    std::string name = line_.substr(nameStart, p - nameStart);
    std::string value;
    size_t q = line_.find('"', p);
    size_t close = line_.find(']', p);
    // A quote beyond the first ']' belongs to later text, so such a tag gets an empty value.
    if (q != std::string::npos && (close == std::string::npos || q < close)) {
        for (++q; q < line_.size() && line_[q] != '"'; ++q) {
            // The character after a backslash is taken as it stands, so \" does not end the value.
            if (line_[q] == '\\' && q + 1 < line_.size()) ++q;
            value += line_[q];
        }
        // The search starts again behind the value, which may itself hold a bracket: [Event "A]B"]
        // ends at the second one.
        close = line_.find(']', q);
    }
    // Whatever follows the bracket on this line stays unread, so further tags or moves there are
    // still found.
    at_ = close == std::string::npos ? line_.size() : close + 1;
    game.tags.push_back({name, value});

    if (name == "FEN" || name == "SetUp")
        game.setUp = game.setUp || name == "FEN" || value != "0";
    else if (name == "WhiteElo")
        game.whiteElo = ratingOf(value);
    else if (name == "BlackElo")
        game.blackElo = ratingOf(value);
    else if (name == "Result")
        game.resultTag = value;
}

// Tokens of a variation, spaced as they are written back.
void PgnReader::variationText(const std::string& text) {
    // No blank after an opening or before a closing parenthesis, so pieces join as "(12. Nf3
    // Nf6)".
    if (!variation_.empty() && variation_.back() != '(' && text != ")") variation_ += ' ';
    variation_ += text;
}

// The last entry belongs to the latest move, or to the start of the game while there is none;
// next() seeds that first entry.
void PgnReader::note(PgnGame& game, const std::string& text) { game.notes.back().push_back(text); }

bool PgnReader::moveText(PgnGame& game) {
    const size_t size = line_.size();
    while (at_ < size) {
        const char c = line_[at_];
        // Tested before all else, since parentheses, semicolons and result tokens inside braces
        // are plain text.
        if (inComment_) {
            size_t end = line_.find('}', at_);
            const std::string part = blanked(line_.substr(at_, (end == std::string::npos ? size : end) - at_));
            if (variationDepth_ > 0)
                variation_ += part;
            else
                comment_ += part;
            if (end == std::string::npos) {
                at_ = size;
                // inComment_ stays set, so the next line continues the same comment; the line end,
                // now a blank, keeps the words apart.
                return false;
            }
            inComment_ = false;
            at_ = end + 1;
            if (variationDepth_ > 0) {
                variation_ += '}';
            } else {
                note(game, "{" + comment_ + "}");
                comment_.clear();
            }
            continue;
        }
        if (c == '{') {
            inComment_ = true;
            if (variationDepth_ > 0) variationText("{");
            ++at_;
            continue;
        }
        if (c == ';') {
            // To the end of the line; written back in braces, which it may
            // not hold.
            std::string text = blanked(line_.substr(at_ + 1));
            text.erase(std::remove(text.begin(), text.end(), '}'), text.end());
            if (variationDepth_ > 0)
                variationText("{" + text + "}");
            else
                note(game, "{" + text + "}");
            at_ = size;
            return false;
        }
        if (c == '(') {
            // Only the outermost parenthesis starts a new text; nested ones are appended, so the
            // whole tree becomes one note.
            if (variationDepth_++ > 0)
                variationText("(");
            else
                variation_.assign(1, '(');
            ++at_;
            continue;
        }
        if (c == ')') {
            // A closing parenthesis with no variation open is passed over.
            if (variationDepth_ > 0) {
                variationText(")");
                if (--variationDepth_ == 0) {
                    note(game, variation_);
                    variation_.clear();
                }
            }
            ++at_;
            continue;
        }
        // A closing brace without its comment ends no token and starts
        // none: passed over, or the reader would stand on it for ever.
        if (c == '}') {
            ++at_;
            continue;
        }
        if (std::isspace(uint8_t(c))) {
            ++at_;
            continue;
        }
        // Here c is neither a blank nor one of the delimiters, so the token has at least one
        // character and the loop advances. strchr would also match a zero byte, but line_ is built
        // from C strings and holds none.
        size_t end = at_;
        while (end < size && !std::isspace(uint8_t(line_[end])) && !std::strchr("{};()", line_[end])) ++end;
        std::string token = line_.substr(at_, end - at_);
        at_ = end;
        // Inside a variation a token is only text: a "1-0" there does not end the game, and its
        // moves never reach game.moves.
        if (variationDepth_ > 0) {
            variationText(blanked(token));
            continue;
        }
        if (token[0] == '$') {
            if (isNag(token)) note(game, token);
            continue;
        }
        // This must come before the move handling, which would store "1-0" as a move.
        if (isResult(token)) {
            game.termination = token;
            return true;
        }
        // A move number, perhaps run together with the move: 12. 12... 12.Nf3
        size_t k = 0;
        while (k < token.size() && std::isdigit(uint8_t(token[k]))) ++k;
        // The dot is required: "12.Nf3" loses three characters and leaves "Nf3", while castling
        // written "0-0" passes untouched.
        if (k > 0 && k < token.size() && token[k] == '.') {
            while (k < token.size() && token[k] == '.') ++k;
            token.erase(0, k);
            if (token.empty()) continue;
        }
        if (token == "e.p.") continue;
        // For "Nf3!?" this is 3, the length without the marks; for "!?" npos + 1 wraps to 0.
        const size_t marks = token.find_last_not_of("!?") + 1;  // 0 for marks alone
        if (marks > 0) {
            game.moves.push_back(token);
            game.notes.emplace_back();
        }
        // Looked up after the move has its notes entry, so the glyph lands on this move. Runs not
        // in the table, such as "!!!", add no note.
        if (const char* nag = nagOfMark(token.substr(marks))) note(game, nag);
    }
    return false;
}

// At the end of the text: a comment or variation left open is closed.
void PgnReader::closeOpenNotes(PgnGame& game) {
    // The brace closes before the parentheses, innermost first: "(a (b {c" becomes "(a (b {c}))".
    if (variationDepth_ > 0) {
        if (inComment_) variation_ += '}';
        variation_.append(size_t(variationDepth_), ')');
        note(game, variation_);
    } else if (inComment_) {
        note(game, "{" + comment_ + "}");
    }
    inComment_ = false;
    variationDepth_ = 0;
    comment_.clear();
    variation_.clear();
}

std::string PgnGame::tag(const char* name) const {
    for (const PgnTag& t : tags)
        if (t.name == name) return t.value;
    return "";
}

// line_ and at_ are deliberately not reset, as the previous call may have stopped in mid-line with
// the next game behind it.
bool PgnReader::next(PgnGame& game) {
    game.setUp = false;
    game.whiteElo = game.blackElo = -1;
    game.resultTag.clear();
    game.termination.clear();
    game.moves.clear();
    game.unterminatedComment = false;
    game.tags.clear();
    game.notes.assign(1, {});
    inComment_ = false;
    variationDepth_ = 0;
    comment_.clear();
    variation_.clear();
    bool started = false;
    for (;;) {
        if (!haveLine_ || at_ >= line_.size()) {
            if (!readLine()) {
                // Must be read before closeOpenNotes, which clears inComment_.
                game.unterminatedComment = inComment_;
                closeOpenNotes(game);
                // Trailing blank or escape lines leave started false, so they make no empty game
                // at the end.
                return started;
            }
            // An escape line: ignored whole.
            if (!inComment_ && line_[0] == '%') {
                at_ = line_.size();
                continue;
            }
        }
        if (!inComment_ && variationDepth_ == 0) {
            size_t p = line_.find_first_not_of(" \t\r\n", at_);
            if (p == std::string::npos) {
                at_ = line_.size();
                continue;
            }
            // When the game ends here, at_ has not passed the bracket, and the next call reads
            // this tag.
            if (line_[p] == '[') {
                // Tags after moves begin the next game; this one had no
                // result token.
                if (!game.moves.empty()) return true;
                at_ = p;
                tagPair(game);
                started = true;
                continue;
            }
        }
        started = true;
        if (moveText(game)) return true;
    }
}

}  // namespace brennik
