// Writing games in PGN's export form, as databases and web sites read it:
// tag pairs with escaped values, move text in lines of at most 79
// characters.
#pragma once

#include <string>

namespace brennik {

// Whether name can stand as a tag's name: letters, digits and _+#=:- ,
// starting with a letter or digit.
bool isPgnSymbol(const std::string& name);

// The line [name "value"] with its line end; quotes and backslashes in the
// value escaped, control characters made blanks.
std::string pgnTagLine(const std::string& name, const std::string& value);

// Move text filled into lines, broken only at blanks. A line never starts
// with '%' or '[', which readers take for an escape line or a tag even
// inside a comment: such a line starts with a blank.
class PgnLines {
public:
    // Appends words separated by blanks; runs of blanks count as one.
    void add(const std::string& text);
    // Appends text that stays on one line, such as a move and its number.
    void addWhole(const std::string& text);
    // The text with its last line ended.
    std::string finish();

private:
    void word(const std::string& w);
    std::string text_;
    std::string line_;
};

}  // namespace brennik
