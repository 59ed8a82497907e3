#!/usr/bin/env python3
"""A stronger judgement of every move of some games, to measure the
annotator against: Debian's Stockfish searches every position of every game
to a fixed depth (18 unless told), and the moves are marked by the same
winning-chance and mate rules as `brennik-tool analyse` marks them (the
score of the position after the move played against the score of the best
move in the position before it).

  annotation_oracle.py [--depth N] [--jobs N] [--cache FILE] --out FILE.json GAMES.pgn...

The searches are kept in the cache (JSON lines, one a position, keyed by the
start position, the moves to it and the depth), so that a second run on the
same games, or on more games, searches only what is new. Keep the cache and
the output outside the repository: they are the figures of one measurement.
Needs pgn-extract (Debian's) to read the games.

The output holds per game its tags, the moves (SAN and UCI), the FEN of
every position and per position the oracle's score for the side to move
(centipawns; a mate as +-(100000 - plies)), its best move and line, and per
move the oracle's mark ("", "?!", "?", "??"). score_annotations.py compares
an annotated PGN with it.
"""
import argparse
import json
import multiprocessing
import os
import re
import subprocess
import sys

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
MATE = 100000
MATE_BOUND = 90000


def read_games(paths):
    """Games as pgn-extract reads them: tags, UCI moves and the FEN after each."""
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + ":/usr/games")
    games = []
    for path in paths:
        text = subprocess.run(["pgn-extract", "-s", "-Wuci", "--fencomments", "-C", "-N", "-V", "--noresults",
                               "-w", "1000000", path], capture_output=True, text=True, env=env, check=True).stdout
        san = subprocess.run(["pgn-extract", "-s", "-Wsan", "-C", "-N", "-V", "--noresults", "--nomovenumbers",
                              "-w", "1000000", path], capture_output=True, text=True, env=env, check=True).stdout
        sans = [l.split() for l in san.splitlines() if l and not l.startswith("[")]
        tags, k = {}, 0
        for line in text.splitlines():
            if line.startswith("["):
                m = re.match(r'\[(\w+) "(.*)"\]', line)
                if m:
                    tags[m.group(1)] = m.group(2)
                continue
            if not line.strip():
                continue
            pairs = re.findall(r"(\S+) \{ ([^}]*) \}", line)
            start = tags.get("FEN", START)
            games.append({"tags": tags, "start": start, "uci": [p[0].lower() for p in pairs],
                          "fens": [start] + [p[1].strip() for p in pairs], "san": sans[k] if k < len(sans) else []})
            tags, k = {}, k + 1
    return games


def engine_score(kind, value):
    v = int(value)
    if kind == "cp":
        return v
    return MATE - (2 * v - 1) if v > 0 else -(MATE + 2 * v)  # mate 0: mated now, -MATE


class Stockfish:
    def __init__(self, hash_mb=64):
        self.p = subprocess.Popen(["/usr/games/stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                  bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value 1")
        self.send(f"setoption name Hash value {hash_mb}")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def wait(self, word):
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            if line.split() and line.split()[0] == word:
                return line

    def new_game(self):
        self.send("ucinewgame")
        self.send("isready")
        self.wait("readyok")

    def judge(self, start, moves, depth):
        self.send(f"position fen {start}" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go depth {depth}")
        score, pv = 0, []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended")
            w = line.split()
            if not w:
                continue
            if w[0] == "bestmove":
                best = w[1] if len(w) > 1 and w[1] != "(none)" else ""
                return {"score": score, "best": best, "pv": pv[:16] if pv else ([best] if best else [])}
            if w[0] == "info" and "score" in w and "lowerbound" not in w and "upperbound" not in w:
                if "multipv" in w and w[w.index("multipv") + 1] != "1":
                    continue
                k = w.index("score")
                score = engine_score(w[k + 1], w[k + 2])
                pv = w[w.index("pv") + 1:] if "pv" in w else []


def key(start, moves, depth):
    return f"{depth}|{start}|{' '.join(moves)}"


def work(job):
    start, uci, depth, wanted = job
    sf = Stockfish()
    sf.new_game()
    out = {}
    for i in wanted:
        out[key(start, uci[:i], depth)] = sf.judge(start, uci[:i], depth)
    sf.send("quit")
    sf.p.wait()
    return out


def is_mate(s):
    return abs(s) > MATE_BOUND


def chances(s):
    import math
    if is_mate(s):
        return 1.0 if s > 0 else -1.0
    cp = max(-1000, min(1000, s))
    return 2.0 / (1.0 + math.exp(-0.00368208 * cp)) - 1.0


def verdict(best, played):
    """The annotator's rule, best and played seen by the mover."""
    if best > MATE_BOUND and played <= MATE_BOUND:
        return "?!" if played > 999 else "?" if played > 700 else "??"
    if played < -MATE_BOUND and best >= -MATE_BOUND:
        return "?!" if best < -999 else "?" if best < -700 else "??"
    if is_mate(best) or is_mate(played):
        return ""
    lost = chances(best) - chances(played)
    return "??" if lost >= 0.3 else "?" if lost >= 0.2 else "?!" if lost >= 0.1 else ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--depth", type=int, default=18)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--cache", default="/work/notes/i44-oracle/cache.jsonl")
    ap.add_argument("--out", required=True)
    ap.add_argument("pgn", nargs="+")
    a = ap.parse_args()
    games = read_games(a.pgn)
    cache = {}
    if os.path.exists(a.cache):
        with open(a.cache) as f:
            for line in f:
                try:
                    e = json.loads(line)
                    cache[e["key"]] = e["value"]
                except (ValueError, KeyError):
                    pass
    jobs = []
    for g in games:
        wanted = [i for i in range(len(g["uci"]) + 1) if key(g["start"], g["uci"][:i], a.depth) not in cache]
        if wanted:
            jobs.append((g["start"], g["uci"], a.depth, wanted))
    os.makedirs(os.path.dirname(os.path.abspath(a.cache)), exist_ok=True)
    todo = sum(len(j[3]) for j in jobs)
    print(f"{len(games)} games, {todo} positions to search at depth {a.depth}", file=sys.stderr)
    done = 0
    with open(a.cache, "a") as f, multiprocessing.Pool(a.jobs) as pool:
        for result in pool.imap_unordered(work, jobs):
            for k, v in result.items():
                cache[k] = v
                f.write(json.dumps({"key": k, "value": v}) + "\n")
            f.flush()
            done += len(result)
            print(f"  {done}/{todo}", file=sys.stderr)
    for g in games:
        g["positions"] = [cache[key(g["start"], g["uci"][:i], a.depth)] for i in range(len(g["uci"]) + 1)]
        marks = []
        for i, m in enumerate(g["uci"]):
            before, after = g["positions"][i], g["positions"][i + 1]
            if before["best"] == m or not before["best"]:
                marks.append("")
                continue
            marks.append(verdict(before["score"], -after["score"]))
        g["marks"] = marks
    with open(a.out, "w") as f:
        json.dump({"depth": a.depth, "games": games}, f)


if __name__ == "__main__":
    main()
