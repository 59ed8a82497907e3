#!/usr/bin/python3
"""The mistakes (?) and blunders (??) per game of each player in games that
`brennik-tool analyse` has annotated ($2 and $4 after the moves).

  build/release/brennik-tool analyse --depth 6 --jobs 4 --out a.pgn match/level-1400-stockfish.pgn
  tools/level_mistakes.py a.pgn

One line per player: games, ?? per game, ? per game (and the totals).
"""
import re
import sys
from collections import defaultdict


def games(text):
    for block in re.split(r"\n(?=\[Event )", text):
        if block.strip():
            yield block


def main():
    counts = defaultdict(lambda: [0, 0, 0])  # player: games, blunders, mistakes
    for path in sys.argv[1:]:
        for g in games(open(path, encoding="utf-8", errors="replace").read()):
            tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', g, re.M))
            fen = tags.get("FEN", "")
            white_first = not (len(fen.split()) > 1 and fen.split()[1] == "b")
            body = re.sub(r"^\[.*\]$", "", g, flags=re.M)
            body = re.sub(r"\{[^}]*\}", " ", body)
            # Variations are the engine's proposals, not the players' moves.
            while "(" in body:
                body = re.sub(r"\([^()]*\)", " ", body)
            side = 0 if white_first else 1  # 0 White to move
            players = (tags.get("White", "?"), tags.get("Black", "?"))
            for p in players:
                counts[p][0] += 1
            last = None
            for tok in body.split():
                if re.fullmatch(r"\d+\.(\.\.)?", tok) or tok in ("1-0", "0-1", "1/2-1/2", "*"):
                    continue
                if tok.startswith("$"):
                    if last is not None and tok in ("$2", "$4"):
                        counts[players[last]][2 if tok == "$2" else 1] += 1
                    continue
                m = re.fullmatch(r"(\d+\.(?:\.\.)?)?([^$]+?)(\?\?|\?|!\?|\?!|!!|!)?", tok)
                if not m:
                    continue
                if m.group(3) in ("??", "?"):
                    counts[players[side]][1 if m.group(3) == "??" else 2] += 1
                last = side
                side ^= 1
    for p, (n, b, m) in sorted(counts.items()):
        print(f"{p}: {n} games, ?? {b / n:.2f} per game, ? {m / n:.2f} per game ({b} ??, {m} ?)")


if __name__ == "__main__":
    main()
