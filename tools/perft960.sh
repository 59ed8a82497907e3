#!/bin/sh
# Compares brennik-tool's perft with stockfish's (UCI_Chess960 on) on the
# Chess960 positions of tools/chess960.fen, or the file given.
#   tools/perft960.sh DEPTH [FILE] [TOOL]
# Prints one line per position and "all agree" or the number of
# disagreements at the end; exits 1 on any disagreement.
depth=${1:?usage: perft960.sh DEPTH [FILE] [TOOL]}
file=${2:-$(dirname "$0")/chess960.fen}
tool=${3:-build/release/brennik-tool}
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
bad=0
while IFS='|' read -r name fen; do
    case "$name" in '#'*|'') continue ;; esac
    ref=$(printf 'setoption name UCI_Chess960 value true\nposition fen %s\ngo perft %s\nquit\n' "$fen" "$depth" |
        "$stockfish" 2>/dev/null | awk '/Nodes searched/ {print $3}')
    start=$(date +%s.%N)
    got=$("$tool" perft "$depth" $fen)
    secs=$(echo "$(date +%s.%N) - $start" | bc)
    mark=ok
    [ "$ref" = "$got" ] || { mark=DIFFERS; bad=$((bad + 1)); }
    printf '%-18s depth %s stockfish %12s brennik %12s %6.2fs %s\n' "$name" "$depth" "$ref" "$got" "$secs" "$mark"
done < "$file"
[ $bad -eq 0 ] && echo "all agree" || { echo "$bad disagree"; exit 1; }
