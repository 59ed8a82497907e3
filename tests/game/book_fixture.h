// A small PGN file for the book tests, written by hand.
#pragma once

namespace brennik::test {

// The fixture games; the numbers are the games' places in the file.
//  1 transposes into game 2 after 2...Nc6 / 2...e5 and goes on identically.
//  2 the same position by another move order.
//  3 visits the start position and the position after 1. Nf3 twice.
//  4 has no result, 5 starts from a FEN, 6 has an illegal move.
//  7 ends without a result token (the next game's tags follow) but has a
//    Result tag; 8 is a game that counts after it.
inline constexpr const char* BookFixturePgn = R"PGN([Event "Fixture"]
[Site "?"]
[White "Alpha, A."]
[Black "Beta, B."]
[Result "1-0"]
[WhiteElo "2400"]
[BlackElo "2200"]

1. e4 {the king's pawn; (not a variation)} e5 2. Nf3 $1 Nc6
(2... d6 {Philidor} 3. d4 (3. Bc4 Be7) exd4)
3. Bc4 ; a comment to the end of the line ( with a parenthesis
Bc5! 1-0

[Event "Fixture"]
[White "Gamma"]
[Black "Delta"]
[Result "0-1"]
[WhiteElo "2600"]
[BlackElo "?"]

1.Nf3 Nc6 2.e4 e5 3.Bc4 Bc5 0-1

[Event "Fixture"]
[Result "1/2-1/2"]
[WhiteElo "2000"]
[BlackElo "2100"]
% an escape line: e4 e5
1. Nf3 Nf6 2. Ng1!? Ng8 $10 3. Nf3 1... Nf6?! 1/2-1/2

[Event "Unfinished"]
[Result "*"]

1. d4 d5 *

[Event "Study"]
[SetUp "1"]
[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]
[Result "1-0"]

1. e4 Kd7 1-0

[Event "Broken"]
[Result "1-0"]

1. e4 e5 2. Ke3 Nc6 1-0

[Event "No token"]
[Result "0-1"]
[BlackElo "1900"]

1. c4 e5 2. Nc3

[Event "After it"]
[Result "1-0"]

1. c4 c5 1-0
)PGN";

// Two more games for the engine's book tests: after 1. e3 only 1...f6 is
// known, and game 2 reaches, by another road, the position after 1. e3 f6
// 2. Qh5+ g6 3. Qd1 e5, whose forerunners the first game never passes.
inline constexpr const char* BookFixtureMoreGames = R"PGN([Event "More"]
[Result "1/2-1/2"]

1. e3 f6 2. Nc3 Kf7 1/2-1/2

[Event "More"]
[Result "1/2-1/2"]

1. Nc3 e5 2. e3 f6 3. Nb1 g6 1/2-1/2
)PGN";

}  // namespace brennik::test
