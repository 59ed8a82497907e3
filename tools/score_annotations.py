#!/usr/bin/env python3
"""The annotator's marks against the oracle's (annotation_oracle.py): marks
per game, and the precision and recall of `??` and of `?`-or-worse.

  score_annotations.py ORACLE.json ANNOTATED.pgn [--list FILE.tsv]

The annotated PGN is `brennik-tool analyse`'s output for the same games in
the same order. Precision of `??`: of the annotator's `??`, the share the
oracle marks `??`; recall: of the oracle's `??`, the share the annotator
marks `??`. The same for `?`-or-worse (`?` or `??` on either side). --list
writes every move either side marks, with both marks, the oracle's scores
and the annotator's comment, for reading.
"""
import argparse
import json
import re
import sys

NAGS = {"$6": "?!", "$2": "?", "$4": "??"}
RANK = {"": 0, "?!": 1, "?": 2, "??": 3}


def read_annotated(path):
    """Per game, per half-move: (san, mark, comment words)."""
    text = open(path).read()
    games, moves, depth = [], [], 0
    pos = 0
    token = re.compile(r"\{[^}]*\}|\(|\)|\[[^\]]*\]|\$\d+|[^\s(){}]+")
    for m in token.finditer(text):
        t = m.group(0)
        if t.startswith("["):
            if t.startswith("[Event ") and moves:
                games.append(moves)
                moves = []
            continue
        if t == "(":
            depth += 1
            continue
        if depth == 1 and t.startswith("{[%eval") and moves:
            moves[-1][4] = t[8:-2].strip()
            continue
        if t == ")":
            depth -= 1
            continue
        if depth:
            continue
        if t.startswith("{"):
            body = " ".join(t[1:-1].split())
            if moves and body.startswith("[%eval"):
                moves[-1][3] = body[6:-1].strip()
            elif moves and ":" in body and not body.startswith("Brennik"):
                moves[-1][2] = body
            continue
        if t.startswith("$"):
            if moves and t in NAGS:
                moves[-1][1] = NAGS[t]
            continue
        if re.match(r"^\d+\.+$", t) or t in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        t = re.sub(r"^\d+\.+", "", t)
        if t:
            moves.append([t, "", "", "", ""])
    if moves:
        games.append(moves)
    return games


def pct(a, b):
    return f"{100.0 * a / b:.0f} %" if b else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("oracle")
    ap.add_argument("annotated")
    ap.add_argument("--list")
    a = ap.parse_args()
    oracle = json.load(open(a.oracle))["games"]
    annotated = read_annotated(a.annotated)
    if len(oracle) != len(annotated):
        sys.exit(f"{len(oracle)} games in the oracle, {len(annotated)} annotated")
    tp = {"??": 0, "?": 0}
    tool_n = {"??": 0, "?": 0}
    orc_n = {"??": 0, "?": 0}
    marks_tool, marks_orc, per_game = 0, 0, []
    rows = []
    for gi, (g, moves) in enumerate(zip(oracle, annotated)):
        if len(moves) != len(g["marks"]):
            sys.exit(f"game {gi + 1}: {len(g['marks'])} moves in the oracle, {len(moves)} annotated")
        mt = mo = 0
        for i, ((san, mark, words, after, better), om) in enumerate(zip(moves, g["marks"])):
            mt += mark != ""
            mo += om != ""
            for level, pred in (("??", lambda x: x == "??"), ("?", lambda x: RANK[x] >= 2)):
                tool_n[level] += pred(mark)
                orc_n[level] += pred(om)
                tp[level] += pred(mark) and pred(om)
            if mark or om:
                p = g["positions"]
                rows.append([str(gi + 1), str(i), san, mark or "-", om or "-", str(p[i]["score"]),
                             str(-p[i + 1]["score"]), p[i]["best"], " ".join(p[i]["pv"][:8]), g["fens"][i], words,
                             better, after])
        per_game.append((mt, mo))
        marks_tool += mt
        marks_orc += mo
    n = len(oracle)
    print(f"games {n}, moves {sum(len(g['marks']) for g in oracle)}")
    print(f"marks per game: annotator {marks_tool / n:.1f}, oracle {marks_orc / n:.1f}")
    for level, name in (("??", "??"), ("?", "?-or-worse")):
        print(f"{name}: annotator {tool_n[level]}, oracle {orc_n[level]}, both {tp[level]}; "
              f"precision {pct(tp[level], tool_n[level])}, recall {pct(tp[level], orc_n[level])}")
    print("per game (annotator/oracle): " + " ".join(f"{t}/{o}" for t, o in per_game))
    if a.list:
        with open(a.list, "w") as f:
            f.write("game\tply\tmove\tmark\toracle\tbest\tplayed\toracle_best\toracle_pv\tfen\tcomment\tbetter_eval\tafter_eval\n")
            for r in rows:
                f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
