// The moves for the second look. A first judgement at a few plies marks
// moves whose loss a deeper search does not confirm (the engine's own move
// looked better only because its line ended too soon), and misses moves
// whose loss shows only a move later, when the opponent's reply is on the
// board: the mover's chances then fall between two of its own positions
// though neither of its moves was marked.
#include "analysis/secondlook.h"

#include "analysis/annotation.h"

namespace brennik {

std::vector<char> secondLookMoves(const GameJudgement& j, JudgeRule rule) {
    std::vector<char> look(j.played.size(), 0);
    for (size_t i = 0; i < j.played.size() && i + 1 < j.positions.size(); ++i) {
        if (j.positions[i].terminal) continue;
        if (judgeMove(j, i, rule).verdict != Verdict::Good) {
            look[i] = 1;
            continue;
        }
        if (i + 2 >= j.positions.size() || j.positions[i + 2].terminal) continue;
        // Both scores are the mover's: position i + 2 has the mover to move again.
        const int before = j.positions[i].score, later = j.positions[i + 2].score;
        const bool swing = rule == JudgeRule::WinningChances
                               ? winningChances(before) - winningChances(later) >= SwingChances
                               : before - later >= SwingLoss;
        look[i] = swing ? 2 : 0;
    }
    return look;
}

}  // namespace brennik
