#!/usr/bin/env python3
"""How good the time left on brennik-tool analyse's progress line was.

Runs the analysis on a pseudo-terminal (script(1) from util-linux, which
records when each piece of output came), so that the progress line is drawn,
and prints for the first line after 5, 10, 20 and 50 % of the positions the
time left it showed, the time the run really went on for after it, and
their ratio. The annotated games go where the arguments say (--out).

Usage: timeleft_check.py BRENNIK-TOOL ANALYSE-ARGUMENTS...
  e.g. timeleft_check.py build/release/brennik-tool --depth 9 --jobs 2 --out a.pgn games.pgn
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

LINE = re.compile(rb'(\d+)/(\d+) positions, [\d.]+ positions/s, (\d+):(\d+) left')


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command = 'exec ' + ' '.join(shlex.quote(a) for a in [sys.argv[1], 'analyse'] + sys.argv[2:])
    with tempfile.TemporaryDirectory() as folder:
        typescript, timing = os.path.join(folder, 'tty'), os.path.join(folder, 'timing')
        status = subprocess.call(['script', '-q', '-e', '-T', timing, '-c', command, typescript],
                                 stdout=subprocess.DEVNULL)
        data = open(typescript, 'rb').read()
        steps = [line.split() for line in open(timing) if len(line.split()) == 2]
    # The typescript may open with a line of script's own.
    offset = data.find(b'\n') + 1 if data.startswith(b'Script started') else 0
    at, seconds, ends = offset, 0.0, []
    for delay, size in steps:
        seconds += float(delay)
        at += int(size)
        ends.append((at, seconds))
    rows = []
    for m in LINE.finditer(data):
        when = next((t for a, t in ends if a >= m.end()), seconds)
        rows.append((int(m.group(1)), int(m.group(2)), when, int(m.group(3)) * 60 + int(m.group(4))))
    print('run %.0f s, status %d' % (seconds, status))
    if rows:
        print('first position counted after %.1f s' % next((r[2] for r in rows if r[0] > 0), rows[0][2]))
    for share in (0.05, 0.10, 0.20, 0.50):
        row = next((r for r in rows if r[0] >= share * r[1]), None)
        if row is None:
            continue
        rest = seconds - row[2]
        print('after %2.0f %% (%d of %d positions, %.0f s): %d s left shown, %.0f s really, ratio %.2f' %
              (share * 100, row[0], row[1], row[2], row[3], rest, row[3] / rest if rest > 0 else 0.0))
    return status


if __name__ == '__main__':
    sys.exit(main())
