#!/usr/bin/python3
"""Matches of UCI engines for the calibration of Brennik's playing levels.

A small referee: it plays games between two UCI engines on a clock of its
own (base + increment, measured on the wall clock around each "go"), from
the balanced openings of tools/openings.fen with the colours alternated
(each opening once with each colour), several games at a time, and prints
the score, the Elo difference with its 95 % error and each side's mean time
per move. The games go to a PGN file for `brennik-tool analyse`. The rules
(legal moves, mate, stalemate, repetition, fifty moves, material) come from
the Python part of the Debian package pychess; it runs with /usr/bin/python3.

  tools/levels.py --games 60 --tc 10+0.1 \\
      --a "build/release/brennik" --a-opt UCI_LimitStrength=true --a-opt UCI_Elo=1400 \\
      --b /usr/games/stockfish --b-opt UCI_LimitStrength=true --b-opt UCI_Elo=1400 \\
      --pgn match/levels-1400.pgn --jobs 5

A game is lost on time when a move takes more than the clock plus a
tolerance of 0.2 s (the referee's own overhead); an engine that crashes or
plays an illegal move loses the game, and the script says so.
"""
import argparse
import math
import os
import select
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from pychess.Utils.lutils import ldraw, lmove, lmovegen
from pychess.Utils.const import CASTLE_KK
from pychess.Utils.lutils.LBoard import LBoard

TOLERANCE = 0.2
MAX_PLIES = 400


class Engine:
    def __init__(self, command, options, workdir):
        # Brennik writes its brennik.ini on its first run in a folder and ends.
        subprocess.run(command, shell=True, input="quit\n", cwd=workdir, text=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        self.p = subprocess.Popen(command, shell=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=workdir, text=True, bufsize=1)
        self.buffer = b""
        self.send("uci")
        self.wait_for("uciok", 20)
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.send("isready")
        self.wait_for("readyok", 20)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def readline(self, timeout):
        # Its own buffer over the raw pipe: select sees nothing of what a
        # buffered reader has already taken.
        end = time.monotonic() + timeout
        fd = self.p.stdout.fileno()
        while b"\n" not in self.buffer:
            r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if not r:
                return None
            chunk = os.read(fd, 65536)
            if not chunk:
                raise EOFError("engine ended")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def wait_for(self, word, timeout):
        end = time.monotonic() + timeout
        while True:
            line = self.readline(end - time.monotonic())
            if line is None:
                raise TimeoutError(word)
            if line.split()[:1] == [word]:
                return line

    def quit(self):
        try:
            self.send("quit")
            self.p.wait(timeout=2)
        except Exception:
            self.p.kill()


def legal_moves(board):
    moves = []
    for m in lmovegen.genAllMoves(board):
        board.applyMove(m)
        if not board.opIsChecked():
            moves.append(m)
        board.popMove()
    return moves


def play_game(index, args, fen, a_white):
    """One game; answers (result for engine A: 1, 0.5, 0), reason, pgn, times of A, times of B."""
    with tempfile.TemporaryDirectory() as wa, tempfile.TemporaryDirectory() as wb:
        a = Engine(args.a, args.a_opt, wa)
        b = Engine(args.b, args.b_opt, wb)
        try:
            return game(index, args, fen, a_white, a, b)
        finally:
            a.quit()
            b.quit()


def game(index, args, fen, a_white, a, b):
    board = LBoard()
    board.applyFen(fen)
    engines = [a, b] if a_white else [b, a]  # by colour, white first
    clock = [args.base, args.base]
    times = {id(a): [], id(b): []}
    moves_uci, sans = [], []
    for e in engines:
        e.send("ucinewgame")
        e.send("isready")
        e.wait_for("readyok", 20)
    result, reason = None, ""
    while result is None:
        side = board.color  # 0 white, 1 black
        e = engines[side]
        legal = legal_moves(board)
        if not legal:
            if board.isChecked():
                result, reason = (0.0 if side == 0 else 1.0), "mate"
            else:
                result, reason = 0.5, "stalemate"
            break
        if board.repetitionCount() >= 3 or board.fifty >= 100 or ldraw.testMaterial(board):
            result, reason = 0.5, "draw rule"
            break
        if len(moves_uci) >= MAX_PLIES:
            result, reason = 0.5, "ply limit"
            break
        pos = f"position fen {fen}" + (" moves " + " ".join(moves_uci) if moves_uci else "")
        e.send(pos)
        inc = int(args.inc * 1000)
        e.send(f"go wtime {int(clock[0] * 1000)} btime {int(clock[1] * 1000)} winc {inc} binc {inc}")
        start = time.monotonic()
        try:
            line = e.wait_for("bestmove", clock[side] + TOLERANCE)
        except TimeoutError:
            result, reason = (0.0 if side == 0 else 1.0), "time forfeit " + ("white" if side == 0 else "black")
            break
        used = time.monotonic() - start
        times[id(e)].append(used)
        clock[side] -= used
        if clock[side] < -TOLERANCE:
            result, reason = (0.0 if side == 0 else 1.0), "time forfeit " + ("white" if side == 0 else "black")
            break
        clock[side] += args.inc
        text = line.split()[1]
        move = None
        for m in legal:
            if lmove.toAN(board, m, short=True, castleNotation=CASTLE_KK).lower() == text.lower():
                move = m
        if move is None:
            result, reason = (0.0 if side == 0 else 1.0), f"illegal move {text}"
            break
        sans.append(lmove.toSAN(board, move))
        moves_uci.append(text)
        board.applyMove(move)
    white_result = result
    a_result = white_result if a_white else 1.0 - white_result
    names = (args.a_name, args.b_name) if a_white else (args.b_name, args.a_name)
    tag = {1.0: "1-0", 0.0: "0-1", 0.5: "1/2-1/2"}[white_result]
    start_black = fen.split()[1] == "b"
    body, number = [], int(fen.split()[5]) if len(fen.split()) > 5 else 1
    for i, san in enumerate(sans):
        black = (i % 2 == 1) != start_black
        if not black:
            body.append(f"{number}. {san}")
        else:
            body.append(f"{number}... {san}" if i == 0 else san)
            number += 1
    pgn = (f'[Event "levels"]\n[Round "{index + 1}"]\n[White "{names[0]}"]\n[Black "{names[1]}"]\n'
           f'[Result "{tag}"]\n[SetUp "1"]\n[FEN "{fen}"]\n[Termination "{reason}"]\n\n'
           + " ".join(body) + f" {tag}\n\n")
    return a_result, reason, pgn, times[id(a)], times[id(b)]


def elo_of(score):
    score = min(max(score, 1e-3), 1 - 1e-3)
    return -400 * math.log10(1 / score - 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--a", required=True, help="engine A (the one reported), a shell command")
    ap.add_argument("--b", required=True, help="engine B")
    ap.add_argument("--a-opt", action="append", default=[], help="NAME=VALUE, a UCI option of A")
    ap.add_argument("--b-opt", action="append", default=[], help="NAME=VALUE, a UCI option of B")
    ap.add_argument("--a-name", default="A")
    ap.add_argument("--b-name", default="B")
    ap.add_argument("--games", type=int, default=10)
    ap.add_argument("--tc", default="10+0.1", help="seconds+increment")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--openings", default=os.path.join(os.path.dirname(__file__), "openings.fen"))
    ap.add_argument("--pgn", default=None)
    args = ap.parse_args()
    args.base, args.inc = (float(x) for x in args.tc.split("+"))
    args.a_opt = [tuple(o.split("=", 1)) for o in args.a_opt]
    args.b_opt = [tuple(o.split("=", 1)) for o in args.b_opt]
    fens = [l.split(";")[0].strip() for l in open(args.openings) if l.strip() and not l.startswith("#")]
    jobs = [(i, fens[(i // 2) % len(fens)], i % 2 == 0) for i in range(args.games)]
    results = [None] * args.games
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(play_game, i, args, fen, aw): i for i, fen, aw in jobs}
        for f in futures:
            i = futures[f]
            try:
                results[i] = f.result()
            except Exception as ex:  # an engine that died
                print(f"game {i + 1}: {ex!r}", file=sys.stderr)
    done = [r for r in results if r]
    if args.pgn:
        with open(args.pgn, "w") as out:
            for r in done:
                out.write(r[2])
    n = len(done)
    score = sum(r[0] for r in done)
    wins = sum(1 for r in done if r[0] == 1.0)
    losses = sum(1 for r in done if r[0] == 0.0)
    draws = n - wins - losses
    mean = score / n
    var = sum((r[0] - mean) ** 2 for r in done) / max(1, n - 1)
    sd = math.sqrt(var / n)
    m = min(max(mean, 1e-3), 1 - 1e-3)
    err = 1.96 * sd * 400 / (math.log(10) * m * (1 - m))
    ta = [t for r in done for t in r[3]]
    tb = [t for r in done for t in r[4]]
    odd = [r[1] for r in done if r[1].startswith(("time", "illegal"))]
    print(f"{args.a_name} vs {args.b_name}, {args.tc}: {n} games, +{wins} ={draws} -{losses}, "
          f"score {score:g}/{n} = {100 * mean:.1f} %, Elo {elo_of(mean):+.0f} +- {err:.0f} (95 %); "
          f"mean time per move {args.a_name} {1000 * sum(ta) / max(1, len(ta)):.0f} ms, "
          f"{args.b_name} {1000 * sum(tb) / max(1, len(tb)):.0f} ms" + (f"; {odd}" if odd else ""))


if __name__ == "__main__":
    main()
