#!/usr/bin/env bash
# Windows smoke test. Cross-builds the engine and the tool for 32-bit and
# 64-bit Windows with mingw-w64 (cmake/mingw-w64-*.cmake), checks that each
# .exe is a Windows program of its kind that needs no compiler runtime DLL,
# and runs the 64-bit build under wine (this machine cannot execute 32-bit
# programs):
#   - the first start in an empty directory writes brennik.ini with CR LF
#     line ends and ends;
#   - a session over a pipe with CR LF line ends: "xboard", "new", "sd 4",
#     "go" give a legal first move; a long search ("sd 40", "st 600") stops
#     at "?" (so the engine sees input waiting in the pipe while it thinks);
#     "quit" ends the program; the game log it wrote has CR LF line ends;
#   - the same with "protover 2": the feature lines end with
#     "feature done=1", "ping" is answered, and a "ping" sent during a
#     search is answered after the move;
#   - a UCI session over a pipe: "uci" names the engine, "isready",
#     "go depth 6" give a legal first move, "isready" is answered during
#     "go infinite" and "stop" ends it with a legal move, the same on four
#     threads ("setoption name Threads value 4"), "quit" ends it;
#   - brennik-tool.exe perft 4 prints 197281;
#   - crew-check.exe (tools/crew_check.cpp) runs the platform's threads,
#     lock and condition with the helper crew and prints "crew-check: ok"
#     (the 32-bit one is only built).
# Without the cross compilers or wine it prints "SKIPPED: <reason>" and exits
# with status 0; any failure exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

skip() {
    echo "wine-smoke: SKIPPED: $*"
    exit 0
}
fail() {
    echo "wine-smoke: FAILED: $*" >&2
    [ -n "${transcript:-}" ] && [ -f "$transcript" ] && { echo "--- engine output:" >&2; cat "$transcript" >&2; }
    exit 1
}
say() { echo "wine-smoke: $*"; }

for triple in i686-w64-mingw32 x86_64-w64-mingw32; do
    command -v $triple-g++ >/dev/null || skip "no $triple-g++ (Debian packages g++-mingw-w64-i686, g++-mingw-w64-x86-64)"
done
if [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
elif command -v wine64 >/dev/null; then
    wine=$(command -v wine64)
else
    skip "no 64-bit wine (Debian packages wine, wine64)"
fi

# Cross builds.
for arch in i686 x86_64; do
    say "building for $arch Windows"
    cmake -S . -B build/windows-$arch -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-$arch.cmake \
        -DCMAKE_BUILD_TYPE=Release >build/windows-$arch.configure.log 2>&1 ||
        { cat build/windows-$arch.configure.log; fail "configuring the $arch build"; }
    cmake --build build/windows-$arch -j2 || fail "building for $arch"
done

# The GUI's side of the engine's input pipe (see tools/gui_pipe.cpp).
x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -static tools/gui_pipe.cpp \
    -o build/windows-x86_64/gui-pipe.exe || fail "building gui-pipe.exe"
# The platform's threads, lock and condition with the helper crew on them
# (see tools/crew_check.cpp), for both kinds of Windows.
for arch in i686 x86_64; do
    $arch-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -static -Isrc tools/crew_check.cpp \
        src/platform/helpercrew.cpp src/platform/windows.cpp src/platform/codepage.cpp src/platform/inputrules.cpp \
        -o build/windows-$arch/crew-check.exe || fail "building crew-check.exe for $arch"
done

# Each .exe: a console program of the right kind, statically linked.
check_exe() { # file triple format
    local f=$1 triple=$2 format=$3 header dlls
    [ -f "$f" ] || fail "$f was not built"
    header=$($triple-objdump -f -p "$f") || fail "$triple-objdump cannot read $f"
    grep -q "file format $format" <<<"$header" || fail "$f is not a $format program"
    grep -q 'Subsystem.*Windows CUI' <<<"$header" || fail "$f is not a console program"
    dlls=$(sed -n 's/.*DLL Name: //p' <<<"$header" | tr '\n' ' ')
    if grep -qiE 'libstdc|libgcc|winpthread|mingw' <<<"$dlls"; then
        fail "$f needs compiler runtime DLLs: $dlls"
    fi
    say "$f: $format, DLLs: $dlls"
}
for exe in brennik.exe brennik-tool.exe; do
    check_exe build/windows-i686/$exe i686-w64-mingw32 pei-i386
    check_exe build/windows-x86_64/$exe x86_64-w64-mingw32 pei-x86-64
done

# Under wine, in a prefix of the build's own (made on first use, kept).
export WINEPREFIX=$root/build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
engine=$root/build/windows-x86_64/brennik.exe
tool=$root/build/windows-x86_64/brennik-tool.exe
guiPipe=$root/build/windows-x86_64/gui-pipe.exe
work=$(mktemp -d)
transcript=$work/transcript
enginePid=
cleanup() {
    [ -n "$enginePid" ] && kill "$enginePid" 2>/dev/null || true
    # The engine is a child of gui-pipe.exe inside wine; ending the prefix's
    # server ends whatever of this test still runs there.
    if command -v wineserver >/dev/null; then wineserver -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

crlf_only() { # file: every line ends with CR LF
    local lf crlf
    lf=$(tr -cd '\n' <"$1" | wc -c)
    crlf=$(grep -c $'\r$' "$1" || true)
    [ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ]
}

say "first start (wine makes its prefix on the first run)"
mkdir "$work/game"
cd "$work/game"
first=$(timeout 300 "$wine" "$engine" </dev/null 2>/dev/null | tr -d '\r') || fail "the first start did not end"
echo "$first" | grep -q "INIT-FILE (BRENNIK.INI) NOT VALID. NEW FILE WRITTEN. PLEASE RESTART NOW" ||
    fail "the first start printed: $first"
[ -f brennik.ini ] || fail "the first start wrote no brennik.ini"
crlf_only brennik.ini || fail "brennik.ini does not end its lines with CR LF"
grep -q $'^HASHSIZE \\[2 - 384 MB\\]=16\r$' brennik.ini || fail "brennik.ini does not start as the default file"
# The session writes a game log as well.
sed -i '8s/=OFF/=ON/' brennik.ini

# Starts the engine behind gui-pipe.exe, its input and output on
# $toEngine and $fromEngine.
start_session() {
    # Wine shows the Linux file system as drive Z:.
    coproc ENGINE { exec "$wine" "$guiPipe" "Z:${engine//\//\\}" 2>/dev/null; }
    enginePid=$ENGINE_PID
    exec {toEngine}>&"${ENGINE[1]}" {fromEngine}<&"${ENGINE[0]}"
}
# Sends quit and waits for the engine to end.
end_session() { # what
    send quit
    for ((i = 0; i < 600; ++i)); do
        kill -0 "$enginePid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$enginePid" 2>/dev/null && fail "the engine did not end on quit$1"
    enginePid=
    exec {toEngine}>&- {fromEngine}<&-
}

say "a session over a pipe"
start_session
send() { printf '%s\r\n' "$@" >&$toEngine; }
# Reads engine lines until one matches; its first group goes to $matched.
expect_line() { # regex seconds what
    local deadline=$((SECONDS + $2)) line pending=
    while [ $SECONDS -lt $deadline ]; do
        if IFS= read -r -t 1 -u $fromEngine line; then
            line=$pending${line%$'\r'}
            pending=
            echo "$line" >>"$transcript"
            if [[ $line =~ $1 ]]; then
                matched=${BASH_REMATCH[1]:-}
                return 0
            fi
        elif [ $? -gt 128 ]; then
            pending+=$line # a line cut by the timeout goes on in the next read
        elif ! kill -0 "$enginePid" 2>/dev/null; then
            fail "the engine ended while waiting for $3"
        fi
    done
    fail "no $3 within $2 s"
}
movePattern='^[0-9]+\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)$'
move2Pattern='^move ([a-h][1-8][a-h][1-8][qrbn]?)$' # the second generation's form
firstMoves=" a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3 "

send xboard new "sd 4" go
expect_line "$movePattern" 120 "move after sd 4"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched"
say "sd 4: $matched"

send new "sd 40" "st 600" go
sleep 3
send "?"
expect_line "$movePattern" 120 "move after ? during a 600 s search"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched"
say "stopped by ?: $matched"

end_session ""
[ -f BRN_LOG.001 ] || fail "no game log BRN_LOG.001"
crlf_only BRN_LOG.001 || fail "the game log does not end its lines with CR LF"
say "quit ended the engine; the game log has CR LF lines"

say "an xboard session of the second protocol generation"
start_session
send xboard "protover 2"
expect_line '^(feature done=1)$' 60 "feature done=1 after protover 2"
send "ping 3"
expect_line '^(pong 3)$' 60 "pong 3"
send new "st 600" go
sleep 3
send "ping 4" "?"
expect_line "$move2Pattern" 120 "move after ? during a 600 s search"
expect_line '^(pong 4)$' 60 "pong 4 after the move"
end_session " of the second generation"
# Its game log is not looked at: the next session's log takes its name.
rm -f BRN_LOG.002
say "protover 2 answered with the features; ping answered after the move"

say "a UCI session over a pipe"
start_session
bestPattern='^bestmove ([a-h][1-8][a-h][1-8][qrbn]?)( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$'
send uci
expect_line '^id name (Brennik .*)$' 60 "id name after uci"
say "uci: $matched"
expect_line '^(uciok)$' 60 "uciok"
send isready
expect_line '^(readyok)$' 60 "readyok"
send "position startpos" "go depth 6"
expect_line "$bestPattern" 120 "bestmove after go depth 6"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched"
say "go depth 6: $matched"
# An infinite search answers isready without stopping, and stops at stop.
send "position startpos" "go infinite"
sleep 3
send isready
expect_line '^(readyok)$' 60 "readyok during an infinite search"
send stop
expect_line "$bestPattern" 60 "bestmove after stop"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched"
say "stopped infinite search: $matched"
# The same on four threads, the Windows ones.
send "setoption name Threads value 4" "position startpos" "go depth 8"
expect_line "$bestPattern" 120 "bestmove after go depth 8 on four threads"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched on four threads"
send "position startpos" "go infinite"
sleep 3
send isready
expect_line '^(readyok)$' 60 "readyok during an infinite search on four threads"
send stop
expect_line "$bestPattern" 60 "bestmove after stop on four threads"
[[ $firstMoves == *" $matched "* ]] || fail "illegal first move $matched on four threads"
say "four threads: go depth 8 and a stopped infinite search: $matched"
end_session " in UCI"
grep -q $'^readyok\r$' BRN_LOG.002 || fail "the UCI session's game log BRN_LOG.002 lacks its readyok lines"
say "quit ended the UCI session"

say "perft 4 by brennik-tool.exe"
count=$(timeout 300 "$wine" "$tool" perft 4 2>/dev/null | tr -d '\r' | tail -n 1) || fail "brennik-tool.exe perft 4 did not end"
[ "$count" = 197281 ] || fail "perft 4 printed $count, not 197281"

say "threads, lock and condition: crew-check.exe"
check=$(timeout 120 "$wine" "$root/build/windows-x86_64/crew-check.exe" 2>/dev/null | tr -d '\r') ||
    fail "crew-check.exe: $check"
[ "$check" = "crew-check: ok" ] || fail "crew-check.exe printed: $check"

say "passed"
