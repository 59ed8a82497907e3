#!/bin/sh
# How long xboard waits for an engine at its start: from xboard's debug file
# (-debug -nameOfDebugFile, as tools/match.sh writes it to match/xboard.debug)
# the time between the line that sent "protover 2" to an engine and the next
# line xboard sent to that engine, for the first and the second engine, at
# every start. An engine that answers "protover 2" with its feature lines
# (ending "feature done=1") is sent its next command at once; one that stays
# silent is sent it only when xboard's timeout has passed.
#
#   tools/xboard-startup.sh [debug file]      (default match/xboard.debug)
#
# Prints one line a start: the engine (first or second), its name as xboard
# shows it on "StartChildProcess", and the wait in seconds; fails when the
# file holds no "protover 2".
set -eu

file=${1:-match/xboard.debug}
[ -f "$file" ] || { echo "xboard-startup.sh: no debug file $file" >&2; exit 2; }

# Each line xboard sends starts with its time in milliseconds and
# ">first :" or ">second:"; a send of several lines continues on lines of
# their own, without that prefix ("xboard" and then "protover 2").
awk '
    /^StartChildProcess / { program = $NF }
    /^[0-9]+ >(first|second) ?: / {
        t = $1; who = $2; sub(/^>/, "", who); sub(/:$/, "", who)
        text = $0; sub(/^[0-9]+ >[a-z]+ ?: /, "", text)
        if (who in sentAt) {
            printf "%-6s %-40s %.3f s\n", who, name[who], (t - sentAt[who]) / 1000
            delete sentAt[who]
        }
        last = who; lastTime = t
        if (text ~ /^protover 2/) { sentAt[who] = t; name[who] = program; found = 1 }
        next
    }
    /^protover 2/ && last != "" { sentAt[last] = lastTime; name[last] = program; found = 1 }
    /^[^0-9]/ { last = "" }
    END { if (!found) { print "xboard-startup.sh: no protover 2 in the file" > "/dev/stderr"; exit 1 } }
' "$file"
