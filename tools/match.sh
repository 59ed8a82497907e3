#!/bin/sh
# A match of Brennik against another xboard engine in xboard's match mode,
# without a display (xvfb), with the score, the score percentage and the Elo
# difference with its 95% error margin. Needs the Debian packages xboard and
# xvfb, and fairymax or phalanx for those opponents.
#
#   tools/match.sh [games] [time] [increment] [engine] [moves] [opponent]
#
#   games      number of games (default 4); even, so that every opening is
#              played once with each colour
#   time       clock per game, or per period with moves: minutes ("1"),
#              minutes:seconds ("0:10") or seconds ("10s"); default 1 minute
#   increment  seconds added after each move, fractions allowed ("0.1");
#              default 0; ignored with moves
#   engine     the engine under test (default build/release/brennik)
#   moves      moves per period (e.g. 40, as "level 40 1 0"); 0 (default)
#              plays the whole game on one clock
#   opponent   any xboard engine command, with its arguments in the same
#              word (default "fairymax"), e.g. "phalanx -b- -l-" or an older
#              Brennik build kept aside: /work/engines/brennik-66637408
#
# Environment: MATCH_DIR, the output folder (default match/ in the
# repository); MATCH_OPENINGS, the openings file (default
# tools/openings.fen; empty: every game from the initial position);
# MATCH_PONDER=1 lets both engines ponder (off by default: on a machine of
# two cores pondering engines take each other's time); MATCH_ENGINE_NICK, a
# nickname from xboard's engine list (as the installed plugin file puts it
# there): that engine is the one under test, started as the list says, in
# place of the engine argument; MATCH_SETTINGS, the xboard settings file to
# read instead of ~/.xboardrc (xboard never writes it here). MATCH_UCI=1 says
# that the engine under test speaks UCI (Brennik does when its first line is
# "uci"), MATCH_OPPONENT_UCI=1 the same of the opponent: xboard then runs
# that engine behind Debian's polyglot, which translates between the two
# protocols. MATCH_OPPONENT_OPTIONS sets the opponent's options as xboard's
# -secondOptions takes them, e.g. "Skill Level=3" for stockfish;
# MATCH_ENGINE_OPTIONS those of the engine under test as -firstOptions, e.g.
# "UCI_LimitStrength=1,UCI_Elo=1200" for a Brennik playing level.
# MATCH_VARIANT plays a variant, e.g. fischerandom (Chess960, a new start
# position each game pair; set MATCH_OPENINGS empty with it).
#
# Openings: tools/openings.fen holds one position a line (FEN, then " ; "
# and the opening's name). xboard 4.9 plays them with -loadPositionFile and
# -loadPositionIndex -2, which moves to the next position every second game;
# as the colours alternate every game (-matchGames), each position is played
# once with each colour, and -rewindIndex starts the file again after its
# last position. xboard hands a position to a first-generation engine in
# edit mode, which carries no en-passant square and takes castling rights
# from the kings and rooks on their home squares, so the positions in the
# file have no en-passant square and exactly those castling rights.
#
# Output, in the output folder: games.pgn (the games), xboard.debug (xboard's
# record of the whole conversation), xboard.out (xboard's own messages);
# the engine under test works in brennik/, the opponent in
# opponent-<name>/ (a Brennik opponent, recognised by "brennik" in its file
# name, gets its brennik.ini there on first use). Learning is off in both
# Brennik folders: a match measures the engine, not what it learnt before. The script fails when the
# engine under test moved illegally, crashed or lost on time, or games are
# missing; such a loss of the opponent is named and counted as it stands.
set -eu
PATH=$PATH:/usr/games

fail() { echo "match.sh: $*" >&2; exit 2; }

games=${1:-4}
time=${2:-1}
increment=${3:-0}
top=$(cd "$(dirname "$0")/.." && pwd)
engine=${4:-$top/build/release/brennik}
moves=${5:-0}
opponent=${6:-fairymax}
out=${MATCH_DIR:-$top/match}
openings=${MATCH_OPENINGS-$top/tools/openings.fen}
ponder=${MATCH_PONDER:-0}
nick=${MATCH_ENGINE_NICK:-}
settings=${MATCH_SETTINGS:-}

case $games in ''|*[!0-9]*|0) fail "games must be a positive number, not '$games'" ;; esac
case $moves in ''|*[!0-9]*) fail "moves must be a number, not '$moves'" ;; esac
# The clock in seconds; xboard takes it as minutes:seconds.
case $time in
    *[!0-9]*s|s|*:*:*|:*|*:) fail "time must be minutes, minutes:seconds or seconds as 10s, not '$time'" ;;
    *s) seconds=${time%s} ;;
    *:*) m=${time%%:*}; s=${time#*:}
         case $m$s in *[!0-9]*) fail "time must be minutes:seconds, not '$time'" ;; esac
         seconds=$((m * 60 + s)) ;;
    *[!0-9]*) fail "time must be whole minutes, minutes:seconds or seconds as 10s, not '$time'" ;;
    *) seconds=$((time * 60)) ;;
esac
[ "$seconds" -gt 0 ] || fail "the clock must have some time"
tc=$((seconds / 60)):$(printf %02d $((seconds % 60)))
case $increment in
    ''|.|*.*.*|*[!0-9.]*) fail "increment must be seconds as 0.1, not '$increment'" ;;
esac
# xboard plays an incremental clock whenever -inc is given, so a clock of
# several moves per period goes without it.
if [ "$moves" -gt 0 ]; then
    clock="-tc $tc -mps $moves"
    increment=0
else
    clock="-tc $tc -inc $increment"
fi

for tool in xboard xvfb-run; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
if [ -n "$nick" ]; then
    name=$nick
else
    [ -x "$engine" ] || fail "no engine at $engine (build it first)"
    engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
    name=$(basename "$engine")
fi
if [ -n "$settings" ]; then
    [ -f "$settings" ] || fail "no xboard settings file $settings"
    settings=$(cd "$(dirname "$settings")" && pwd)/$(basename "$settings")
fi
# xboard starts the opponent in its own folder: a program given by a path
# becomes an absolute one, a bare name must be on PATH (xboard would wait
# for it until the time limit otherwise).
program=${opponent%% *}
arguments=${opponent#"$program"}
case $program in
    */*) [ -x "$program" ] || fail "no opponent at $program"
         program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;;
    *) command -v "$program" >/dev/null 2>&1 || fail "the opponent $program is not installed" ;;
esac
opponent=$program$arguments

opponentName=$(basename "$program")
[ "$opponentName" = "$name" ] && opponentName="$opponentName (opponent)"
opponentDir=$out/opponent-$(basename "$program")

positions=0
if [ -n "$openings" ]; then
    [ -f "$openings" ] || fail "no openings file $openings"
    openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
    positions=$(grep -c . "$openings") || fail "the openings file $openings is empty"
    [ $((games % 2)) -eq 0 ] || echo "match.sh: an odd number of games plays the last opening with one colour only" >&2
    [ "$games" -le $((2 * positions)) ] || echo "match.sh: $games games repeat the $positions openings" >&2
    start="-loadPositionFile $openings -loadPositionIndex -2 -rewindIndex $positions"
else
    start=""
fi
pondering=-xponder
[ "$ponder" = 1 ] && pondering=-ponder
# xboard starts polyglot itself for a UCI engine, with the engine command and
# folder given to it.
protocols=""
[ "${MATCH_UCI:-0}" = 1 ] && protocols="-fUCI"
[ "${MATCH_OPPONENT_UCI:-0}" = 1 ] && protocols="$protocols -sUCI"
if [ -n "$protocols" ]; then
    command -v polyglot >/dev/null 2>&1 || fail "polyglot is not installed (needed for a UCI engine)"
fi
opponentOptions=${MATCH_OPPONENT_OPTIONS:-}
engineOptions=${MATCH_ENGINE_OPTIONS:-}

mkdir -p "$out/brennik" "$opponentDir"
rm -f "$out/games.pgn" "$out/xboard.debug"
# The first start of Brennik in a directory only writes the default
# configuration. Learning is switched off there and its file removed, so
# that no match inherits what an earlier one taught the engine.
brennikFolder() {
    [ -f "$1/brennik.ini" ] || (cd "$1" && "$2" </dev/null >/dev/null) || true
    [ -f "$1/brennik.ini" ] || fail "$2 wrote no brennik.ini in $1"
    sed -i 's/^LEARNING \[ON or OFF\]=ON/LEARNING [ON or OFF]=OFF/' "$1/brennik.ini"
    rm -f "$1/BRENNIK.LRN"
}
# xboard's arguments for the engine under test: a listed engine is started
# as its list says, under its nickname in the game record, which the score
# and the fault check below look for (else the record carries the engine's
# own name, and a win with White would count as a loss).
if [ -n "$nick" ]; then
    set -- -fe "$nick" -fn "$name"
else
    brennikFolder "$out/brennik" "$engine"
    set -- -fcp "$engine" -fd "$out/brennik" -fn "$name"
fi
# xboard's "~" is the password file's home, never $HOME: a settings file is
# named in full.
[ -n "$settings" ] && set -- -settingsFile "$settings" "$@"
case $(basename "$program") in
    *brennik*) brennikFolder "$opponentDir" "$program" ;;
esac

cd "$out"
# Each game may take both clocks with the increments of a long game plus
# some slack (with moves per period, up to four periods); a hung match is
# ended.
periods=1
[ "$moves" -gt 0 ] && periods=4
limit=$(awk -v g="$games" -v p="$periods" -v s="$seconds" -v i="$increment" \
    'BEGIN { printf "%d", g * (2 * p * s + 2 * 150 * i + 120) }')
echo "$name$([ "${MATCH_UCI:-0}" = 1 ] && echo " (UCI)") - $opponentName$([ "${MATCH_OPPONENT_UCI:-0}" = 1 ] && echo " (UCI)"): $games games at $tc min$([ "$moves" -gt 0 ] && echo " per $moves moves" || echo " + $increment s"), $([ "$positions" -gt 0 ] && echo "$positions openings from $(basename "$openings")" || echo "from the initial position")"
# Sounds and saved settings are for a person at the board; the names tell
# the engines apart in the game record even when both are Brennik builds.
# shellcheck disable=SC2086
timeout "$limit" xvfb-run -a xboard "$@" \
    -scp "$opponent" -sd "$opponentDir" -sn "$opponentName" \
    -matchGames "$games" $clock $start $pondering $protocols \
    ${MATCH_VARIANT:+-variant "$MATCH_VARIANT"} \
    ${opponentOptions:+-secondOptions "$opponentOptions"} \
    ${engineOptions:+-firstOptions "$engineOptions"} \
    -noGUI -popupExitMessage false -autoCallFlag true \
    -saveSettingsOnExit false -soundMove "" \
    -saveGameFile "$out/games.pgn" -debug -nameOfDebugFile "$out/xboard.debug" \
    >"$out/xboard.out" 2>&1 || status=$?
status=${status:-0}

[ -f games.pgn ] || { echo "match.sh: no games were saved (xboard status $status)" >&2; exit 1; }
echo "xboard exit status: $status"
grep -E '^\[(White|Black|Result) ' games.pgn | paste - - - | sed 's/\[White "\([^"]*\)"\][[:space:]]*\[Black "\([^"]*\)"\][[:space:]]*\[Result "\([^"]*\)"\]/\1 - \2: \3/'
echo "game ends:"
grep -oE '\{[^}]*\} *(1-0|0-1|1/2-1/2|\*)' games.pgn | sort | uniq -c

# The score of the engine under test, and the Elo difference with the
# margin from the variance of the single game results (win 1, draw 1/2,
# loss 0) around their mean: half the width, in Elo, of the 95% interval of
# the score, which is wider on the side away from 50%.
awk -v name="$name" -v expected="$games" '
    /^\[White "/ { white = substr($0, 9, length($0) - 10) }
    /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
    /^\[Result "/ {
        r = substr($0, 10, length($0) - 11)
        if (r == "1/2-1/2") d++
        else if (r == "1-0" || r == "0-1") {
            if ((r == "1-0") == (white == name)) w++; else l++
        } else u++
    }
    function elo(p) { return -400 * log(1 / p - 1) / log(10) }
    END {
        n = w + d + l
        printf "score of %s: %d wins, %d draws, %d losses", name, w, d, l
        if (u) printf ", %d unfinished", u
        printf " in %d games\n", n + u
        if (n == 0) exit 1
        p = (w + d / 2) / n
        printf "score: %.1f%%\n", 100 * p
        sd = sqrt((w * (1 - p) ^ 2 + d * (0.5 - p) ^ 2 + l * p ^ 2) / n / n)
        lo = p - 1.96 * sd
        hi = p + 1.96 * sd
        if (p <= 0 || p >= 1) printf "Elo difference: %s (no margin from a one-sided score)\n", (p > 0 ? "+inf" : "-inf")
        else if (lo <= 0 || hi >= 1) printf "Elo difference: %+.1f, margin unbounded (95%%)\n", elo(p)
        else printf "Elo difference: %+.1f +/- %.1f (95%%)\n", elo(p), (elo(hi) - elo(lo)) / 2
        if (n + u != expected || u) exit 1
    }' games.pgn || complete=no
grep 'final score' xboard.out || true
# A time forfeit, an illegal move, a crash or a false claim shows in the
# result comments (xboard says "Error writing to second chess program" when
# that engine has died). The side at fault is the one that did not win: the
# other colour of "White wins ..." / "Black wins ..." (also in "White wins on
# time but bare king", a draw), else the loser of a decisive result. Only a
# fault of the engine under test, or one that cannot be told to either side,
# fails the match; an opponent's flag or crash is its own loss and is named.
awk -v name="$name" '
    /^\[White "/ { white = substr($0, 9, length($0) - 10) }
    /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
    /^\[Result "/ { game++ }
    match($0, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*)/) {
        end = substr($0, RSTART, RLENGTH)
        if (tolower(end) !~ /illegal|invalid|forfeit|on time|flag|crash|exit|unexpected|false|error|died/) next
        if (end ~ /White wins/) side = black
        else if (end ~ /Black wins/) side = white
        else if (end ~ /\} *1-0$/) side = black
        else if (end ~ /\} *0-1$/) side = white
        else side = ""
        if (side != "" && side != name)
            printf "match.sh: game %d was lost by the opponent %s: %s\n", game, side, end
        else {
            printf "match.sh: game %d: %s: %s\n", game, (side == "" ? "either side" : side), end
            bad = 1
        }
    }
    END { exit bad }' games.pgn >&2 || {
    echo "match.sh: an illegal move, a crash or a time forfeit of $name happened" >&2
    exit 1
}
if [ "${complete:-yes}" = no ]; then
    echo "match.sh: $games games were to be played, fewer ended with a result (see xboard.out and xboard.debug)" >&2
    exit 1
fi
