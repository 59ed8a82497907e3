// A streaming PGN reader: it keeps one line and one game, never the file.
#include "search/pgnreader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace brennik {

namespace {

bool isResult(const std::string& t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }

// An empty string also answers true, as it holds no other character.
bool annotationOnly(const std::string& t) { return t.find_first_not_of("!?") == std::string::npos; }

// A rating tag's value: a positive number, else -1 ("?", "-", empty, 0).
int ratingOf(const std::string& v) {
    // At most five digits pass, so atoi stays within int: the largest value is 99999.
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
    int r = std::atoi(v.c_str());
    return r > 0 ? r : -1;
}

}  // namespace

// Joins buffer-sized pieces until a newline, so a line may be longer than buf. A last line without
// a newline still counts; false means nothing was left to read.
bool PgnReader::readLine() {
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

// Reads one tag and leaves at_ just behind its closing bracket, so more tags or moves may follow
// on the same line.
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
    // A quote behind the closing bracket belongs to later text, so the value then stays empty.
    if (q != std::string::npos && (close == std::string::npos || q < close)) {
        for (++q; q < line_.size() && line_[q] != '"'; ++q) {
            // A backslash takes the next character literally, so an escaped quote does not end the
            // value.
            if (line_[q] == '\\' && q + 1 < line_.size()) ++q;
            value += line_[q];
        }
        // Searched again from the closing quote, since a bracket inside the value does not close
        // the tag.
        close = line_.find(']', q);
    }
    at_ = close == std::string::npos ? line_.size() : close + 1;

    // Once set, setUp stays set for the game: a FEN tag sets it whatever its value, a SetUp tag
    // unless its value is 0.
    if (name == "FEN" || name == "SetUp")
        game.setUp = game.setUp || name == "FEN" || value != "0";
    else if (name == "WhiteElo")
        game.whiteElo = ratingOf(value);
    else if (name == "BlackElo")
        game.blackElo = ratingOf(value);
    else if (name == "Result")
        game.resultTag = value;
}

// Reads from at_ and answers true only at a result token; false means the line is used up. Comment
// state and variation depth are members, so both carry over to the next line.
bool PgnReader::moveText(PgnGame& game) {
    const size_t size = line_.size();
    while (at_ < size) {
        const char c = line_[at_];
        if (inComment_) {
            size_t end = line_.find('}', at_);
            if (end == std::string::npos) {
                at_ = size;
                return false;
            }
            inComment_ = false;
            at_ = end + 1;
            continue;
        }
        if (c == '{') {
            inComment_ = true;
            ++at_;
            continue;
        }
        if (c == ';') {
            at_ = size;
            return false;
        }
        if (c == '(') {
            ++variationDepth_;
            ++at_;
            continue;
        }
        if (c == ')') {
            // An unmatched closing parenthesis must not take the depth below zero, or the next
            // variation would be read as main line.
            if (variationDepth_ > 0) --variationDepth_;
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
        // The character at at_ is neither space nor delimiter here, so the token has at least one
        // character and the loop moves on.
        size_t end = at_;
        while (end < size && !std::isspace(uint8_t(line_[end])) && !std::strchr("{};()", line_[end])) ++end;
        std::string token = line_.substr(at_, end - at_);
        at_ = end;
        // Comes before the result test, so a result inside a variation does not end the game.
        if (variationDepth_ > 0 || token[0] == '$') continue;
        if (isResult(token)) {
            game.termination = token;
            return true;
        }
        // A move number, perhaps run together with the move: 12. 12... 12.Nf3
        size_t k = 0;
        while (k < token.size() && std::isdigit(uint8_t(token[k]))) ++k;
        // Digits count as a move number only with a dot behind them: 12...Nf6 becomes Nf6 and 12.
        // becomes empty, while 0-0 is kept whole.
        if (k > 0 && k < token.size() && token[k] == '.') {
            while (k < token.size() && token[k] == '.') ++k;
            token.erase(0, k);
            if (token.empty()) continue;
        }
        if (annotationOnly(token) || token == "e.p.") continue;
        game.moves.push_back(token);
    }
    return false;
}

// Fills game with the next game and answers false when only blank or escape lines remain. The
// current line and at_ survive between calls, so text behind a result token opens the following
// game.
bool PgnReader::next(PgnGame& game) {
    game.setUp = false;
    game.whiteElo = game.blackElo = -1;
    game.resultTag.clear();
    game.termination.clear();
    game.moves.clear();
    game.unterminatedComment = false;
    inComment_ = false;
    variationDepth_ = 0;
    bool started = false;
    for (;;) {
        if (!haveLine_ || at_ >= line_.size()) {
            if (!readLine()) {
                // The input ended inside a brace comment, which may have swallowed moves or whole
                // games.
                game.unterminatedComment = inComment_;
                return started;
            }
            // An escape line: ignored whole.
            if (!inComment_ && line_[0] == '%') {
                at_ = line_.size();
                continue;
            }
        }
        // Inside a comment or variation a bracket is ordinary text and goes to moveText.
        if (!inComment_ && variationDepth_ == 0) {
            size_t p = line_.find_first_not_of(" \t\r\n", at_);
            if (p == std::string::npos) {
                at_ = line_.size();
                continue;
            }
            if (line_[p] == '[') {
                // Tags after moves begin the next game; this one had no
                // result token.
                if (!game.moves.empty()) return true;
                // The early return above leaves at_ before the tag, so the next call reads it
                // again as its own first tag.
                at_ = p;
                tagPair(game);
                started = true;
                continue;
            }
        }
        // Any other text counts as a game begun, even a lone comment, so a game without moves can
        // be returned at the end of input.
        started = true;
        if (moveText(game)) return true;
    }
}

}  // namespace brennik
