#!/bin/sh
# A long run of fast games through xboard (under xvfb, by tools/match.sh)
# that looks for what a GUI user must never see: an illegal move, a loss on
# time, a crash, a hang or output the GUI cannot read. The games are split
# into four equal sets: against fairymax, against fairymax with both engines
# pondering, against itself, and against itself pondering. Each set is
# judged by tools/soak_check.py; the script prints the counts of each kind of
# failure per set and in total, and fails when any count is not zero.
# Not part of CI: 200 games at the default clock take about an hour.
#
#   tools/soak.sh [games] [time] [increment] [engine]
#
#   games      total number of games (default 200), a multiple of 8 so that
#              each set plays its openings with both colours
#   time       clock per game, as for tools/match.sh (default 5s)
#   increment  seconds per move (default 0.05)
#   engine     the engine under test (default build/release/brennik)
#
# Environment: SOAK_DIR, the output folder (default soak/ in the
# repository), with one folder per set holding what tools/match.sh leaves
# (games.pgn, xboard.debug, xboard.out) and the set's verdict (check.txt).
# Pondering engines take each other's processor time; on a machine of two
# cores run nothing else beside the soak, or its time losses measure the
# machine, not the engine.
set -eu

fail() { echo "soak.sh: $*" >&2; exit 2; }

top=$(cd "$(dirname "$0")/.." && pwd)
games=${1:-200}
time=${2:-5s}
increment=${3:-0.05}
engine=${4:-$top/build/release/brennik}
out=${SOAK_DIR:-$top/soak}

case $games in ''|*[!0-9]*) fail "games must be a number, not '$games'" ;; esac
[ "$games" -gt 0 ] && [ $((games % 8)) -eq 0 ] || fail "games must be a positive multiple of 8, not $games"
[ -x "$engine" ] || fail "no engine at $engine (build it first)"
command -v python3 >/dev/null 2>&1 || fail "python3 is not installed"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
name=$(basename "$engine")
per=$((games / 4))

mkdir -p "$out"
echo "soak: $games games of $name at $time + $increment s, $per in each set, in $out"
status=0
totals=""
for set in fairymax fairymax-ponder self self-ponder; do
    case $set in
        fairymax*) opponent=fairymax; twin="" ;;
        self*) opponent=$engine; twin="$name (opponent)" ;;
    esac
    case $set in *-ponder) ponder=1 ;; *) ponder=0 ;; esac
    dir=$out/$set
    rm -rf "$dir"
    mkdir -p "$dir"
    echo "== $set: $per games"
    # match.sh fails on the same faults the check counts; the check says which.
    MATCH_DIR=$dir MATCH_PONDER=$ponder "$top/tools/match.sh" "$per" "$time" "$increment" "$engine" 0 "$opponent" \
        >"$dir/match.txt" 2>&1 || true
    grep -E '^score|^Elo' "$dir/match.txt" || true
    if python3 "$top/tools/soak_check.py" "$dir" "$name" "$twin" "$per" >"$dir/check.txt"; then :; else status=1; fi
    cat "$dir/check.txt"
    totals="$totals $(head -1 "$dir/check.txt")"
done
# The sum of the four count lines, kind by kind.
echo "$totals" | awk '{
    for (i = 1; i < NF; i += 2) { sum[$i] += $(i + 1); if (!(($i) in seen)) { seen[$i] = 1; order[++n] = $i } }
} END {
    printf "total:"; for (k = 1; k <= n; k++) printf " %s %d", order[k], sum[order[k]]; printf "\n"
}'
[ $status -eq 0 ] || echo "soak.sh: failures found (details above and in $out/*/check.txt)" >&2
exit $status
