#!/usr/bin/env node
// A referee for Chess960 games between two UCI engines, both with
// UCI_Chess960 on. It keeps the game with chessops (npm), whose rules know
// the variant, checks every move an engine sends (castling must come as the
// king taking its own rook), runs the clocks, adjudicates the ends, and
// writes the games in PGN with their Variant and FEN tags.
//
//   NODE_PATH=DIR/node_modules node tools/chess960_referee.mjs \
//       --a build/release/brennik --b /usr/games/stockfish \
//       [--a-dir DIR] [--b-dir DIR] [--b-opt "Skill Level=3"] [--games 4] [--tc 10+0.1] [--seed 1] [--pgn games.pgn]
//
// chessops goes into a folder of its own, not into the repository:
//   mkdir -p build/referee && (cd build/referee && npm install chessops)
// (then NODE_PATH=build/referee/node_modules). Each pair of games plays one
// start position, drawn from the 960 by the seed, once with each colour.
// The report names every castling by side and wing, every illegal move
// (the game is lost by it) and the score; the exit status is 1 when an
// engine moved illegally or a game did not finish.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { resolve as resolvePath } from 'node:path';
import { pathToFileURL } from 'node:url';

// chessops is found in a folder of NODE_PATH; its ES modules are loaded.
const folder = (process.env.NODE_PATH || '').split(':').find((d) => d && existsSync(`${d}/chessops/package.json`));
if (!folder) throw new Error('chessops not found: set NODE_PATH to the node_modules folder that holds it');
const load = (name) => import(pathToFileURL(`${folder}/chessops/dist/esm/${name}.js`).href);
const { Chess } = await load('chess');
const { parseFen, makeFen } = await load('fen');
const { parseUci } = await load('util');
const { makeSan } = await load('san');

function options(argv) {
    const o = { a: null, b: null, aDir: '.', bDir: '.', aOpt: [], bOpt: [], games: 2, tc: '10+0.1', seed: 1, pgn: null, maxPlies: 400 };
    for (let i = 2; i < argv.length; i += 2) {
        const [k, v] = [argv[i], argv[i + 1]];
        if (k === '--a') o.a = v;
        else if (k === '--b') o.b = v;
        else if (k === '--a-dir') o.aDir = v;
        else if (k === '--b-dir') o.bDir = v;
        else if (k === '--a-opt') o.aOpt.push(v);
        else if (k === '--b-opt') o.bOpt.push(v);
        else if (k === '--games') o.games = Number(v);
        else if (k === '--tc') o.tc = v;
        else if (k === '--seed') o.seed = Number(v);
        else if (k === '--pgn') o.pgn = v;
        else throw new Error(`unknown argument ${k}`);
    }
    if (!o.a || !o.b) throw new Error('--a and --b name the two engines');
    return o;
}

// Chess960 start number n (0..959) by the usual numbering: 518 is the
// standard start.
function startFen(n) {
    const rank = Array(8).fill(null);
    const free = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
    rank[2 * (n % 4) + 1] = 'B';
    n = Math.floor(n / 4);
    rank[2 * (n % 4)] = 'B';
    n = Math.floor(n / 4);
    rank[free()[n % 6]] = 'Q';
    n = Math.floor(n / 6);
    const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
    const f = free();
    rank[f[knights[0]]] = 'N';
    rank[f[knights[1]]] = 'N';
    const [r1, k, r2] = free();
    rank[r1] = 'R';
    rank[k] = 'K';
    rank[r2] = 'R';
    const white = rank.join('');
    return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}

class Engine {
    constructor(path, opts, dir) {
        // A relative path is the caller's, whatever folder the engine runs in.
        this.path = path.includes('/') ? resolvePath(path) : path;
        this.dir = dir;
        this.name = path.split('/').pop();
        this.opts = opts;
    }
    spawn() {
        this.exited = false;
        mkdirSync(this.dir, { recursive: true });
        this.proc = spawn(this.path, [], { stdio: ['pipe', 'pipe', 'ignore'], cwd: this.dir });
        this.proc.on('exit', () => { this.exited = true; });
        this.proc.stdin.on('error', () => {});
        this.buffer = '';
        this.waiters = [];
        this.lines = [];
        this.proc.stdout.on('data', (d) => {
            this.buffer += d.toString();
            let nl;
            while ((nl = this.buffer.indexOf('\n')) >= 0) {
                const line = this.buffer.slice(0, nl).trim();
                this.buffer = this.buffer.slice(nl + 1);
                this.lines.push(line);
                this.waiters = this.waiters.filter((w) => !w(line));
            }
        });
    }
    send(line) { this.proc.stdin.write(line + '\n'); }
    // The first line that pred accepts, or null after ms.
    wait(pred, ms) {
        return new Promise((res) => {
            const timer = setTimeout(() => res(null), ms);
            this.waiters.push((line) => {
                if (!pred(line)) return false;
                clearTimeout(timer);
                res(line);
                return true;
            });
        });
    }
    async start() {
        // An engine that writes its configuration on the first start in a
        // folder (as Brennik does) and ends gets a second start.
        for (let attempt = 0; attempt < 2; ++attempt) {
            this.spawn();
            this.send('uci');
            if (await this.wait((l) => l === 'uciok', 10000)) break;
            if (attempt || !this.exited) throw new Error(`${this.name} did not answer uci`);
        }
        const idName = this.lines.find((l) => l.startsWith('id name '));
        if (idName) this.name = idName.slice(8);
        this.chess960 = this.lines.some((l) => l.startsWith('option name UCI_Chess960 '));
        if (!this.chess960) throw new Error(`${this.name} has no UCI_Chess960 option`);
        this.send('setoption name UCI_Chess960 value true');
        for (const o of this.opts) {
            const eq = o.indexOf('=');
            this.send(`setoption name ${o.slice(0, eq)} value ${o.slice(eq + 1)}`);
        }
        await this.ready();
    }
    async ready() {
        this.send('isready');
        if (!(await this.wait((l) => l === 'readyok', 10000))) throw new Error(`${this.name} is not ready`);
    }
    quit() {
        this.send('quit');
        setTimeout(() => this.proc.kill(), 1000);
    }
}

function wingOf(pos, move) {
    const piece = pos.board.get(move.from);
    const target = pos.board.get(move.to);
    if (!piece || piece.role !== 'king' || !target || target.role !== 'rook' || target.color !== piece.color)
        return null;
    return move.to > move.from ? 'O-O' : 'O-O-O';
}

async function playGame(white, black, fen, tc, maxPlies, report) {
    const [base, inc] = tc.split('+').map(Number);
    const clock = { white: base * 1000, black: base * 1000 };
    const setup = parseFen(fen).unwrap();
    const pos = Chess.fromSetup(setup).unwrap();
    const moves = [], sans = [];
    const seen = new Map();
    const key = () => makeFen(pos.toSetup()).split(' ').slice(0, 4).join(' ');
    seen.set(key(), 1);
    for (const e of [white, black]) {
        e.send('ucinewgame');
        await e.ready();
    }
    let result = '*', reason = '';
    while (true) {
        if (pos.isCheckmate()) {
            result = pos.turn === 'white' ? '0-1' : '1-0';
            reason = 'checkmate';
            break;
        }
        if (pos.isStalemate()) { result = '1/2-1/2'; reason = 'stalemate'; break; }
        if (pos.isInsufficientMaterial()) { result = '1/2-1/2'; reason = 'insufficient material'; break; }
        if (pos.halfmoves >= 100) { result = '1/2-1/2'; reason = 'fifty moves'; break; }
        if ((seen.get(key()) || 0) >= 3) { result = '1/2-1/2'; reason = 'threefold repetition'; break; }
        if (moves.length >= maxPlies) { result = '1/2-1/2'; reason = 'move limit'; break; }
        const side = pos.turn;
        const engine = side === 'white' ? white : black;
        engine.send(`position fen ${fen}${moves.length ? ' moves ' + moves.join(' ') : ''}`);
        engine.send(`go wtime ${Math.max(1, Math.round(clock.white))} btime ${Math.max(1, Math.round(clock.black))} ` +
                    `winc ${inc * 1000} binc ${inc * 1000}`);
        const started = Date.now();
        const line = await engine.wait((l) => l.startsWith('bestmove'), clock[side] + 5000);
        clock[side] -= Date.now() - started;
        if (!line) { result = side === 'white' ? '0-1' : '1-0'; reason = `${engine.name} sent no move`; break; }
        if (clock[side] < 0) { result = side === 'white' ? '0-1' : '1-0'; reason = `${engine.name} lost on time`; break; }
        clock[side] += inc * 1000;
        const text = line.split(/\s+/)[1];
        const move = parseUci(text);
        if (!move || !pos.isLegal(move)) {
            result = side === 'white' ? '0-1' : '1-0';
            reason = `${engine.name} moved illegally: ${text} in ${makeFen(pos.toSetup())}`;
            report.illegal.push(reason);
            break;
        }
        const wing = wingOf(pos, move);
        if (wing) report.castlings.push(`${engine.name} (${side}) ${wing} as ${text}`);
        sans.push(makeSan(pos, move));
        pos.play(move);
        moves.push(text);
        seen.set(key(), (seen.get(key()) || 0) + 1);
    }
    return { result, reason, sans };
}

function pgnOf(game, white, black, fen, round) {
    const tags = [['Event', 'Chess960 referee'], ['Round', String(round)], ['White', white], ['Black', black],
                  ['Result', game.result], ['Variant', 'Chess960'], ['SetUp', '1'], ['FEN', fen],
                  ['Termination', game.reason]];
    let text = tags.map(([k, v]) => `[${k} "${v}"]`).join('\n') + '\n\n';
    let line = '';
    game.sans.forEach((san, i) => {
        line += (i % 2 === 0 ? `${i / 2 + 1}. ` : '') + san + ' ';
    });
    return text + (line + game.result).replace(/(.{1,78})(\s|$)/g, '$1\n') + '\n';
}

const o = options(process.argv);
let rng = o.seed >>> 0 || 1;
const random960 = () => {
    rng = (Math.imul(rng, 1103515245) + 12345) >>> 0;
    return (rng >>> 8) % 960;
};
const a = new Engine(o.a, o.aOpt, o.aDir), b = new Engine(o.b, o.bOpt, o.bDir);
await a.start();
await b.start();
const report = { castlings: [], illegal: [] };
const score = { [a.name]: 0, [b.name]: 0 };
let pgn = '', unfinished = 0, fen = '';
for (let g = 0; g < o.games; ++g) {
    if (g % 2 === 0) fen = startFen(random960());
    const [white, black] = g % 2 === 0 ? [a, b] : [b, a];
    const game = await playGame(white, black, fen, o.tc, o.maxPlies, report);
    if (game.result === '1-0') score[white.name] += 1;
    else if (game.result === '0-1') score[black.name] += 1;
    else if (game.result === '1/2-1/2') { score[white.name] += 0.5; score[black.name] += 0.5; }
    else ++unfinished;
    console.log(`game ${g + 1}: ${white.name} - ${black.name} ${game.result} (${game.reason}), ${game.sans.length} plies, ${fen}`);
    pgn += pgnOf(game, white.name, black.name, fen, g + 1);
}
a.quit();
b.quit();
if (o.pgn) writeFileSync(o.pgn, pgn);
console.log('castlings:');
for (const c of report.castlings) console.log('  ' + c);
console.log(`illegal moves: ${report.illegal.length}`);
for (const i of report.illegal) console.log('  ' + i);
console.log(`score: ${a.name} ${score[a.name]}, ${b.name} ${score[b.name]}`);
process.exit(report.illegal.length || unfinished ? 1 : 0);
