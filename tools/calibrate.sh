#!/bin/sh
# Plays again the matches behind the calibration table of the playing
# levels (src/search/strength.cpp): each anchored level against Debian's
# stockfish 15.1 with UCI_LimitStrength at the same UCI_Elo, and the levels
# below stockfish's range against each other (200 Elo apart should score
# about 24 %). The referee is tools/levels.py (it needs the Python part of
# the Debian package pychess and stockfish in /usr/games).
#
#   tools/calibrate.sh [games] [tc] [jobs] [engine]
#
#   games   games per match (default 60; even: each opening once with each colour)
#   tc      seconds+increment (default 10+0.1)
#   jobs    games played at a time (default 4; one core each)
#   engine  the Brennik under test (default build/release/brennik)
#
# Environment: CALIBRATE_LEVELS, the anchored levels (default
# "1400 1700 2000"); CALIBRATE_DIR, where the PGN files go (default match/).
# One line per match: the score, the Elo difference of the level with its
# 95 % error, and the mean time per move of each side.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-60}
tc=${2:-10+0.1}
jobs=${3:-4}
engine=${4:-$top/build/release/brennik}
levels=${CALIBRATE_LEVELS:-1400 1700 2000}
out=${CALIBRATE_DIR:-$top/match}
stockfish=/usr/games/stockfish
mkdir -p "$out"
[ -x "$engine" ] || { echo "calibrate.sh: no engine $engine" >&2; exit 2; }
[ -x "$stockfish" ] || { echo "calibrate.sh: stockfish is not installed" >&2; exit 2; }

level() {  # the options of a Brennik level
    echo "--$1-opt UCI_LimitStrength=true --$1-opt UCI_Elo=$2 --$1-opt Learning=false"
}

for elo in $levels; do
    # shellcheck disable=SC2046
    /usr/bin/python3 "$top/tools/levels.py" --games "$games" --tc "$tc" --jobs "$jobs" \
        --a "$engine" $(level a "$elo") --a-name "Brennik-$elo" \
        --b "$stockfish" --b-opt UCI_LimitStrength=true --b-opt UCI_Elo="$elo" --b-opt Threads=1 \
        --b-name "Stockfish-$elo" --pgn "$out/level-$elo-stockfish.pgn"
done
for pair in "1000 1200" "1200 1400"; do
    set -- $pair
    # shellcheck disable=SC2046
    /usr/bin/python3 "$top/tools/levels.py" --games "$games" --tc "$tc" --jobs "$jobs" \
        --a "$engine" $(level a "$1") --a-name "Brennik-$1" \
        --b "$engine" $(level b "$2") --b-name "Brennik-$2" --pgn "$out/level-$1-$2.pgn"
done
