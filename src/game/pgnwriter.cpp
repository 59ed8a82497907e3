// Export-form PGN output.
#include "game/pgnwriter.h"

#include <cctype>
#include <cstdint>

namespace brennik {

namespace {

constexpr size_t LineWidth = 79;

}  // namespace

bool isPgnSymbol(const std::string& name) {
    // The casts keep bytes above 0x7F from reaching isalnum as negative values, for which it is
    // undefined.
    if (name.empty() || !std::isalnum(uint8_t(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(uint8_t(c)) && std::string("_+#=:-").find(c) == std::string::npos) return false;
    return true;
}

std::string pgnTagLine(const std::string& name, const std::string& value) {
    std::string line = "[" + name + " \"";
    for (char c : value) {
        // PgnReader::tagPair drops these backslashes again, so a quoted nickname survives writing
        // and reading.
        if (c == '"' || c == '\\') line += '\\';
        line += (uint8_t(c) < 0x20 || c == 0x7F) ? ' ' : c;
    }
    return line + "\"]\n";
}

void PgnLines::word(const std::string& w) {
    // The 1 is the joining blank: after 75 characters a word of 3 still fits, one of 4 starts a
    // new line. A word longer than the width stands on a line alone.
    if (!line_.empty() && line_.size() + 1 + w.size() > LineWidth) {
        text_ += line_ + "\n";
        line_.clear();
    }
    if (!line_.empty())
        line_ += ' ';
    else if (w[0] == '%' || w[0] == '[')
        line_ += ' ';
    line_ += w;
}

void PgnLines::add(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        word(text.substr(at, end - at));
        at = end;
    }
}

void PgnLines::addWhole(const std::string& text) {
    // Blanks inside the text are no break points here, so "12. Nf3" stays together.
    if (!text.empty()) word(text);
}

std::string PgnLines::finish() {
    if (!line_.empty()) text_ += line_ + "\n";
    line_.clear();
    std::string done;
    // The swap leaves text_ empty, ready for another game.
    done.swap(text_);
    return done;
}

}  // namespace brennik
