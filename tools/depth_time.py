#!/usr/bin/env python3
"""Time and nodes to a fixed depth over UCI, for comparing engine settings.

Runs the engine once per position and setting, each time in a fresh folder
(its own brennik.ini with learning off, empty tables), sends the options,
"position fen ..." and "go infinite" (an analysis, which no time rule ends
early, as they may "go depth"), and waits for the line that opens the
iteration after depth N: its time and nodes are those of depth N finished.
Then "stop". Prints one line a run and, per setting, the sums over the
positions.

Usage: depth_time.py [--engine PATH] [--depth N] [--repeat R]
                     SETTING [SETTING ...]
  SETTING  options for one series, "Name=Value" joined by commas, e.g.
           "MultiPV=1" "MultiPV=3"; "-" for none
  --repeat runs each position R times and keeps the fastest time (the
           nodes are the same every time with one thread)
The positions are three middlegames (below); --fen FEN adds positions of
one's own instead (repeatable).
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

MIDDLEGAMES = [
    # Queen's Gambit Declined, both sides castled.
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    # Sicilian, opposite wings.
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2Q2/PPP3PP/2KR1B1R w - - 0 13",
    # Ruy Lopez, closed centre.
    "r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b - - 0 9",
]

# The plain line that opens an iteration.
OPENS = re.compile(r"^info depth (\d+) time (\d+) nodes (\d+) nps (\d+)$")


def prepare(engine, folder):
    # The first start writes the default brennik.ini and ends.
    subprocess.run([engine], cwd=folder, input=b"", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=60)
    ini = os.path.join(folder, "brennik.ini")
    with open(ini, encoding="latin-1") as f:
        text = f.read()
    text = re.sub(r"(LEARNING \[ON or OFF\]=)ON", r"\1OFF", text)
    with open(ini, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def run(engine, setting, fen, depth):
    with tempfile.TemporaryDirectory(prefix="depth-time-") as folder:
        prepare(engine, folder)
        lines = ["uci"]
        for option in setting:
            name, value = option.split("=", 1)
            lines.append(f"setoption name {name} value {value}")
        lines += ["isready", f"position fen {fen}", "go infinite"]
        p = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        p.stdin.write("\n".join(lines) + "\n")
        p.stdin.flush()
        last = None
        for line in p.stdout:
            if line.startswith("info string"):
                print("  " + line.rstrip(), file=sys.stderr)
            m = OPENS.match(line.rstrip())
            if m and last is None and int(m.group(1)) == depth + 1:
                last = (depth,) + tuple(int(x) for x in m.groups()[1:])
                p.stdin.write("stop\n")
                p.stdin.flush()
            if line.startswith("bestmove"):
                break
        p.stdin.write("quit\n")
        p.stdin.close()
        p.wait(timeout=60)
        if last is None:
            raise SystemExit(f"no info line for {fen}")
        return last  # depth, time ms, nodes, nps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default="build/release/brennik")
    ap.add_argument("--depth", type=int, default=12)
    ap.add_argument("--repeat", type=int, default=1)
    ap.add_argument("--fen", action="append")
    ap.add_argument("settings", nargs="+")
    a = ap.parse_args()
    engine = os.path.abspath(a.engine)
    fens = a.fen or MIDDLEGAMES
    for s in a.settings:
        setting = [] if s == "-" else [o for o in s.split(",") if o]
        total_ms = total_nodes = 0
        for i, fen in enumerate(fens, 1):
            best = None
            for _ in range(a.repeat):
                r = run(engine, setting, fen, a.depth)
                if best is None or r[1] < best[1]:
                    best = r
            depth, ms, nodes, nps = best
            total_ms += ms
            total_nodes += nodes
            print(f"{s:>16}  position {i}  depth {depth}  time {ms} ms  nodes {nodes}  nps {nps}")
        nps = total_nodes * 1000 // total_ms if total_ms else 0
        print(f"{s:>16}  all           time {total_ms} ms  nodes {total_nodes}  nps {nps}")


if __name__ == "__main__":
    main()
