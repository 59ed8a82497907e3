#!/usr/bin/env python3
"""Judges the games of one tools/match.sh run for tools/soak.sh.

Reads games.pgn, xboard.debug and xboard.out in the folder given and counts,
for every Brennik that played (the engine under test, and its twin when it
played itself), the failures a GUI would suffer from:

  illegal   an illegal move (xboard forfeits the engine's game)
  time      a game lost on time
  crash     the engine died or stopped reading (xboard could not write to it)
  hang      a game lost on time without a word from the engine in its last
            turn, or a game that never ended
  output    a line xboard cannot make sense of

Prints one line of counts (games, then each kind) and the details of every
failure; exits 1 when any count is not zero.
Usage: soak_check.py FOLDER BRENNIK-NAME [OPPONENT-NAME-IF-BRENNIK]
"""
import re
import sys

MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
# Everything the engine says to a GUI during games.
KNOWN = [re.compile(p) for p in (
    rf"\d+\. \.\.\. {MOVE}",                          # its move
    rf"\d+ -?\d+ \d+ \d+ (?:{MOVE} )*",               # a thinking line
    rf"Hint: {MOVE}",
    r"resign",
    r"offer draw",
    r"1-0 \{White mates\}",
    r"0-1 \{Black mates\}",
    r"1/2-1/2 \{(?:Stalemate|Insufficient material|Draw by repetition|Draw by 50 move rule)\}",
)]
# What xboard writes to an engine that starts or ends its turn to move.
TURN = re.compile(rf"(?:{MOVE}|go)$")
LINE = re.compile(r"^(\d+) ([<>])(first|second) ?: ?(.*)$")
KINDS = ("illegal", "time", "crash", "hang", "output")


def games_of(pgn):
    """(white, black, result, comment) of each game, in order."""
    games, tags = [], {}
    for line in pgn.splitlines():
        m = re.match(r'\[(\w+) "(.*)"\]', line)
        if m:
            tags[m.group(1)] = m.group(2)
            continue
        m = re.search(r"(?:\{([^}]*)\})?\s*(1-0|0-1|1/2-1/2|\*)\s*$", line)
        if m and "Result" in tags and m.group(2) == tags["Result"]:
            games.append((tags.get("White", "?"), tags.get("Black", "?"), tags["Result"], m.group(1) or ""))
            tags = {}
    return games


def main():
    folder, name = sys.argv[1], sys.argv[2]
    twin = sys.argv[3] if len(sys.argv) > 3 else None
    brenniks = {name: "first"}
    if twin:
        brenniks[twin] = "second"
    try:
        pgn = open(f"{folder}/games.pgn", encoding="utf-8", errors="replace").read()
    except OSError:
        pgn = ""
    debug = open(f"{folder}/xboard.debug", encoding="utf-8", errors="replace").read().splitlines()
    out = open(f"{folder}/xboard.out", encoding="utf-8", errors="replace").read()
    expected = int(sys.argv[4]) if len(sys.argv) > 4 else None

    counts = dict.fromkeys(KINDS, 0)
    details = []

    def fail(kind, text):
        counts[kind] += 1
        details.append(f"  {kind}: {text}")

    games = games_of(pgn)

    # The conversation, cut into games at xboard's "result" to the first engine.
    segments, current = [], []
    for raw in debug:
        m = LINE.match(raw)
        if not m:
            current.append((None, None, None, raw))
            continue
        stamp, way, who, text = int(m.group(1)), m.group(2), m.group(3), m.group(4)
        current.append((stamp, way, who, text))
        if way == ">" and who == "first" and text.startswith("result"):
            segments.append(current)
            current = []

    engines = set(brenniks.values())
    at = 0
    for number, (white, black, result, comment) in enumerate(games, 1):
        # Its part of the record: the next one that ends with its result (a
        # game xboard did not save has a part of its own).
        while at < len(segments) and not segments[at][-1][3].startswith(f"result {result} {{{comment}}}"):
            at += 1
        segment = segments[at] if at < len(segments) else []
        at += 1
        where = f"game {number} ({white} - {black}, {result} {{{comment}}})"
        low = comment.lower()
        loser = {"1-0": black, "0-1": white}.get(result)
        if result == "*":
            fail("hang", where + ": the game did not end")
        if ("time" in low or "flag" in low) and loser in brenniks:
            who = brenniks[loser]
            # The loser's last turn: from the last move or "go" xboard sent it.
            start = None
            for i, (stamp, way, w, text) in enumerate(segment):
                if way == ">" and w == who and TURN.match(text):
                    start = i
            spoke = start is not None and any(
                way == "<" and w == who for _, way, w, _ in segment[start + 1:])
            if start is not None and not spoke:
                silence = segment[-1][0] - segment[start][0]
                fail("hang", f"{where}: silent for {silence} ms in its last turn")
            else:
                fail("time", where)

    # An illegal move: xboard forfeits the game of the engine that made it
    # (such a game can be missing from games.pgn, so the record decides).
    for number, segment in enumerate(segments, 1):
        stamp, _, _, text = segment[-1]
        if not re.search(r"illegal|invalid", text, re.I):
            continue
        movers = [w for _, way, w, t in segment if way == "<" and re.fullmatch(rf"\d+\. \.\.\. {MOVE}", t)]
        if (movers[-1] if movers else None) in engines:
            fail("illegal", f"game {number} at {stamp} ms: {movers[-1]} {text}")
    # A dead engine: xboard ends the game with the reason in its result.
    for stamp, way, who, text in (seg[-1] for seg in segments if seg):
        m = re.search(r"\{(.*(?:Error writing to|error reading from|exited|died|crash).*)\}", text, re.I)
        dead = m and re.search(r"\b(first|second)\b", m.group(1))
        if dead and dead.group(1) in engines:
            fail("crash", f"at {stamp} ms: {m.group(1)}")
    if not counts["crash"]:
        for line in out.splitlines():
            if re.search(r"Error writing|exited|died|crash", line):
                fail("crash", f"xboard: {line}")
    # Games missing after a crash are the crash's; otherwise the match was
    # stopped by its time limit with an engine that no longer moved.
    if expected is not None and len(segments) < expected and not counts["crash"]:
        fail("hang", f"{expected - len(segments)} of {expected} games never ended (match stopped)")

    for raw in debug:
        m = LINE.match(raw)
        if m and m.group(2) == "<" and m.group(3) in engines:
            text = m.group(4)
            if not any(p.fullmatch(text) for p in KNOWN):
                fail("output", f"{m.group(3)} said {text!r}")
        elif m is None and re.search(r"[Ii]llegal move", raw):
            fail("illegal", f"xboard: {raw}")

    print(f"games {len(segments)} " + " ".join(f"{k} {counts[k]}" for k in KINDS))
    for d in details:
        print(d)
    return 1 if any(counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
