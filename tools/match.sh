#!/bin/sh
# A short match of Brennik against fairymax in xboard's match mode, without
# a display (xvfb). Needs the Debian packages xboard, fairymax and xvfb.
#
#   tools/match.sh [games] [minutes] [increment] [engine] [moves]
#
# Defaults: 4 games of 1 minute each with no increment, the engine of
# build/release; with moves (e.g. 40) the minutes are for that many moves,
# as "level 40 1 0", instead of the whole game. The games go to match/games.pgn, xboard's record of the
# conversation to match/xboard.debug; the working directory of the engine is
# match/brennik (its brennik.ini is written on the first run), xboard's own
# messages to match/xboard.out.
set -eu
PATH=$PATH:/usr/games

games=${1:-4}
minutes=${2:-1}
increment=${3:-0}
top=$(cd "$(dirname "$0")/.." && pwd)
engine=${4:-$top/build/release/brennik}
moves=${5:-0}
# xboard plays an incremental clock whenever -inc is given, so a clock of
# several moves per period goes without it.
if [ "$moves" -gt 0 ]; then
    clock="-tc $minutes -mps $moves"
else
    clock="-tc $minutes -inc $increment"
fi
out=${MATCH_DIR:-$top/match}

for tool in xboard fairymax xvfb-run; do
    command -v "$tool" >/dev/null 2>&1 || { echo "match.sh: $tool is not installed" >&2; exit 2; }
done
[ -x "$engine" ] || { echo "match.sh: no engine at $engine (build it first)" >&2; exit 2; }
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")

mkdir -p "$out/brennik"
rm -f "$out/games.pgn" "$out/xboard.debug"
# The first start in a directory only writes the default configuration.
[ -f "$out/brennik/brennik.ini" ] || (cd "$out/brennik" && "$engine" </dev/null >/dev/null) || true

cd "$out"
# Each game may take both clocks plus some slack (with moves per period, up
# to four periods); a hung match is ended.
periods=1
[ "$moves" -gt 0 ] && periods=4
limit=$(( games * (2 * periods * minutes * 60 + 200 * increment + 120) ))
timeout "$limit" xvfb-run -a xboard \
    -fcp "$engine" -fd "$out/brennik" \
    -scp fairymax -sd "$out" \
    -matchGames "$games" $clock \
    -noGUI -popupExitMessage false -autoCallFlag true \
    -saveGameFile "$out/games.pgn" -debug -nameOfDebugFile "$out/xboard.debug" \
    >"$out/xboard.out" 2>&1 || status=$?
status=${status:-0}

[ -f games.pgn ] || { echo "match.sh: no games were saved (xboard status $status)" >&2; exit 1; }
echo "xboard exit status: $status"
grep -E '^\[(White|Black|Result) ' games.pgn | paste - - - | sed 's/\[White "\([^"]*\)"\][[:space:]]*\[Black "\([^"]*\)"\][[:space:]]*\[Result "\([^"]*\)"\]/\1 - \2: \3/'
echo "game ends:"
grep -oE '\{[^}]*\} *(1-0|0-1|1/2-1/2|\*)' games.pgn | sort | uniq -c
# A time forfeit or an illegal move of either side shows in the result comments.
if grep -qiE 'illegal|forfeit|on time|flag' games.pgn; then
    echo "match.sh: an illegal move or a time forfeit happened" >&2
    exit 1
fi
