// The colour mirror of a position in FEN: ranks mirrored, colours, castling
// rights and the side to move swapped, the en-passant square moved across.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace brennik::test {

inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling = "-", ep = "-", rest;
    in >> board >> side >> castling >> ep;
    std::getline(in, rest);

    std::vector<std::string> ranks;
    std::string rank;
    for (char c : board + "/") {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        }
    }
    std::string mirrored;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) mirrored += (mirrored.empty() ? "" : "/") + *it;

    std::string rights;
    for (char c : std::string("KQkq")) {
        const char from = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        if (castling.find(from) != std::string::npos) rights += c;
    }
    if (rights.empty()) rights = "-";
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + (side == "w" ? " b " : " w ") + rights + " " + ep + rest;
}

}  // namespace brennik::test
