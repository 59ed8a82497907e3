#!/usr/bin/env python3
# usage: syzygy_match.py POSITIONS ENGINE tables|none MS [TABLES [PROBE [FOLDER]]]
# Plays endgame positions out: Brennik (side to move) against stockfish, both
# with the same Syzygy tables; a minimal board applies the moves, Fathom's
# root probe (tools/syzygy_probe.c, built as PROBE) referees: mate,
# stalemate, the fifty-move rule, repetition, bare kings; one JSON line per
# game. FOLDER is the engine's working folder (with its brennik.ini).
import subprocess, sys, json, time
TB = sys.argv[5] if len(sys.argv) > 5 else '../shared/syzygy'
PROBE = sys.argv[6] if len(sys.argv) > 6 else '/tmp/syzygy_probe'
def fen_board(fen):
    rows = fen.split()[0].split('/'); b = [None]*64
    for i, row in enumerate(rows):
        r = 7 - i; f = 0
        for ch in row:
            if ch.isdigit(): f += int(ch)
            else: b[r*8+f] = ch; f += 1
    return b
def board_fen(b, stm, ep):
    rows = []
    for r in range(7, -1, -1):
        row = ''; e = 0
        for f in range(8):
            p = b[r*8+f]
            if p is None: e += 1
            else:
                if e: row += str(e); e = 0
                row += p
        if e: row += str(e)
        rows.append(row)
    return '/'.join(rows) + ' ' + stm + ' - ' + ep + ' 0 1'
def sq(s): return (int(s[1])-1)*8 + ord(s[0])-97
def apply(b, m, ep):
    f, t = sq(m[:2]), sq(m[2:4]); p = b[f]; zero = b[t] is not None or p in 'Pp'
    newep = '-'
    if p in 'Pp' and m[2:4] == ep: b[t - 8 if p == 'P' else t + 8] = None
    if p in 'Pp' and abs(t - f) == 16: newep = 'abcdefgh'[f % 8] + ('3' if p == 'P' else '6')
    b[t] = p; b[f] = None
    if len(m) > 4: b[t] = m[4].upper() if p == 'P' else m[4]
    return zero, newep
class Engine:
    def __init__(self, cmd, opts, cwd=None):
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd=cwd, stderr=subprocess.DEVNULL)
        self.send('uci'); self.until('uciok')
        for k, v in opts.items(): self.send(f'setoption name {k} value {v}')
        self.send('isready'); self.until('readyok')
    def send(self, s): self.p.stdin.write(s + '\n'); self.p.stdin.flush()
    def until(self, pre):
        lines = []
        while True:
            l = self.p.stdout.readline()
            if not l: raise RuntimeError('engine died')
            lines.append(l)
            if l.startswith(pre): return l, lines
    def move(self, fen, moves, ms):
        self.send('position fen ' + fen + (' moves ' + ' '.join(moves) if moves else ''))
        self.send(f'go movetime {ms}')
        l, lines = self.until('bestmove')
        return l.split()[1], lines
    def new(self): self.send('ucinewgame'); self.send('isready'); self.until('readyok')
probe = subprocess.Popen([PROBE, TB], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
def tb(fen):
    probe.stdin.write(fen + '\n'); probe.stdin.flush()
    out = probe.stdout.readline().split()
    if out[0] == 'FAIL': return None
    return int(out[1]), int(out[2]), len(out) - 4
def play(fen, brennik, sf, ms):
    b = fen_board(fen); stm = fen.split()[1]; ep = '-'; moves = []; since_zero = 0; seen = {}
    start = tb(fen); first_zero = None; tbhits = 0
    brennik.new(); sf.new()
    me = stm
    for ply in range(300):
        cur = board_fen(b, stm, ep)
        r = tb(cur)
        if r is not None and r[2] == 0:
            return ('mate' if r[0] == 4 else 'stalemate'), ply, first_zero, moves
        key = cur.split(' ')[0] + stm
        seen[key] = seen.get(key, 0) + 1
        if seen[key] >= 3: return 'repetition', ply, first_zero, moves
        if since_zero >= 100: return 'fifty', ply, first_zero, moves
        eng = brennik if stm == me else sf
        m, lines = eng.move(fen, moves, ms)
        if m in ('0000', '(none)'): return 'nomove', ply, first_zero, moves
        zero, ep = apply(b, m, ep)
        moves.append(m); stm = 'b' if stm == 'w' else 'w'
        since_zero = 0 if zero else since_zero + 1
        if zero and first_zero is None: first_zero = ply + 1
        # insufficient material: kings alone, or one minor
        pcs = [p for p in b if p]
        if len(pcs) == 2 or (len(pcs) == 3 and any(p in 'NBnb' for p in pcs)): return 'insufficient', ply + 1, first_zero, moves
    return 'long', 300, first_zero, moves
if __name__ == '__main__':
    positions = [l.strip() for l in open(sys.argv[1]) if l.strip()]
    engine = sys.argv[2]; tables = sys.argv[3] == 'tables'; ms = int(sys.argv[4])
    bopts = {'SyzygyPath': TB} if tables else {}
    brennik = Engine([engine], bopts, cwd=sys.argv[7] if len(sys.argv) > 7 else '.')
    sf = Engine(['/usr/games/stockfish'], {'SyzygyPath': TB, 'Threads': 1, 'Hash': 16})
    for fen in positions:
        wdl, dtz, _ = tb(fen)
        t0 = time.time()
        res, plies, fz, moves = play(fen, brennik, sf, ms)
        print(json.dumps({'fen': fen, 'wdl': wdl, 'dtz': dtz, 'end': res, 'plies': plies, 'first_zero': fz, 'secs': round(time.time() - t0, 1)}), flush=True)
