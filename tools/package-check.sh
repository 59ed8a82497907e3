#!/usr/bin/env bash
# The packages, checked as a user meets them. Builds the release programs in
# build/package, makes the Debian package with cpack and checks:
#   - its control fields (name, version as brennik-tool --version prints it,
#     section games, computed dependencies) and its files, where Debian's
#     chess engines keep theirs (programs in /usr/games, man pages in
#     section 6, the xboard plugin file beside phalanx's and fairymax's, in
#     their format);
#   - the man pages: groff -ww finds nothing to warn about in the sources,
#     and man renders both installed pages by name without a warning;
#   - unpacked into a throw-away root whose path holds blanks: the launcher
#     started from an empty folder plays a legal move at once (no restart
#     message), keeps its files in the per-user folder (a temporary HOME,
#     then a temporary XDG_DATA_HOME) and leaves the empty folder empty;
#     started from a folder with its own brennik.ini it uses that folder;
#     arguments and the exit status are the engine's; through a link it
#     still finds the engine; it refuses when the per-user folder cannot be
#     made;
#   - lintian finds nothing at error or warning level (the fixed-address
#     link is overridden in the package, with its reason);
#   - xboard under xvfb finds the installed plugin file (taken in during a
#     one-second game of Brennik against itself, so that no other engine
#     has to live through it), lists the engine and, loading it from that
#     list, plays two games against fairymax (tools/match.sh). The plugin file must be in the folder xboard reads:
#     with --system the package is installed on this machine (CI's machine
#     is disposable; root) and removed afterwards; otherwise a private mount
#     namespace puts the unpacked one there (unshare, root), or the xboard
#     check is skipped with the reason;
#   - the Windows zip, when the mingw-w64 cross compiler is there: both .exe
#     files, README, COPYING and the default brennik.ini with CR LF line
#     ends, which the Windows engine under wine accepts.
# Exits with status 1 at the first failure.
#   tools/package-check.sh [--system]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
system=no
[ "${1:-}" = --system ] && system=yes

say() { echo "package-check: $*"; }
fail() {
    echo "package-check: FAILED: $*" >&2
    exit 1
}

work=$(mktemp -d)
installed=no
cleanup() {
    [ "$installed" = yes ] && dpkg -r brennik >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# --- build and package
build=$top/build/package
say "building the release programs and the Debian package in build/package"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRENNIK_TESTS=OFF >"$work/configure.log" ||
    { cat "$work/configure.log"; fail "configuring"; }
cmake --build "$build" -j2 >"$work/build.log" || { cat "$work/build.log"; fail "building"; }
rm -f "$build"/brennik_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
debs=("$build"/brennik_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single brennik_*.deb"
deb=${debs[0]}
say "$(basename "$deb")"

# --- control fields
field() { dpkg-deb -f "$deb" "$1"; }
version=$("$build/brennik-tool" --version) || fail "brennik-tool --version"
version=${version#brennik-tool }
[ "$(field Package)" = brennik ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), brennik-tool says $version"
[ "$(field Section)" = games ] || fail "section $(field Section)"
depends=$(field Depends)
[[ $depends == *libc6* && $depends == *libstdc++* ]] || fail "dependencies not computed: '$depends'"
[ -n "$(field Description)" ] || fail "no description"
say "control: brennik $version, section games, depends $depends"

# --- the files, where Debian's engines keep theirs
expected="/usr/games/brennik
/usr/games/brennik-tool
/usr/lib/brennik/brennik
/usr/share/doc/brennik/COPYING
/usr/share/doc/brennik/README.md
/usr/share/doc/brennik/changelog.gz
/usr/share/doc/brennik/copyright
/usr/share/games/plugins/xboard/brennik.eng
/usr/share/lintian/overrides/brennik
/usr/share/man/man6/brennik-tool.6.gz
/usr/share/man/man6/brennik.6.gz"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort)
[ "$files" = "$expected" ] || fail "the package holds
$files
instead of
$expected"
# Debian's own engines, when installed, show the folders: their program,
# plugin file and man page (unless the machine leaves man pages out) lie in
# the same folders as Brennik's.
for engine in phalanx fairymax; do
    list=$(dpkg -L "$engine" 2>/dev/null) || continue
    for kind in "/usr/games/$engine" "/usr/share/games/plugins/xboard/$engine.eng"; do
        grep -qx "$kind" <<<"$list" || fail "$engine has no $kind: Debian's layout changed"
    done
    if grep -q '^/usr/share/man/' <<<"$list"; then
        grep -qx "/usr/share/man/man6/$engine.6.gz" <<<"$list" || fail "$engine's man page is not in man6"
    fi
    say "same folders as $engine's"
done
theirs=/usr/share/games/plugins/xboard/phalanx.eng
if [ -f "$theirs" ]; then
    [ "$(sed -n 1p "$theirs")" = "plugin spec 0.0" ] || fail "phalanx's plugin file has another first line"
fi

# --- lintian: nothing at error or warning level; the fixed-address link is
# overridden with its reason in the package.
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings (above)"
    say "lintian: no errors or warnings ($(grep -c '^I: ' "$work/lintian.log" || true) infos)"
else
    say "lintian SKIPPED: not installed (Debian package lintian)"
fi

root="$work/unpacked root"
dpkg-deb -x "$deb" "$root"
printf 'plugin spec 0.0\nbrennik\nchess\n' | cmp -s - "$root/usr/share/games/plugins/xboard/brennik.eng" ||
    fail "the plugin file does not have xboard's format line, the command brennik and the variant chess"
for program in usr/games/brennik usr/games/brennik-tool usr/lib/brennik/brennik; do
    [ "$(stat -c %A "$root/$program")" = -rwxr-xr-x ] || fail "/$program is not a program for all: $(stat -c %A "$root/$program")"
done
cmp -s "$root/usr/share/doc/brennik/COPYING" COPYING || fail "COPYING differs"

# --- man pages
for page in doc/*.6; do
    warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff failed on $page"
    [ -z "$warnings" ] || fail "groff -ww on $page: $warnings"
done
for page in brennik brennik-tool; do
    text=$(MANWIDTH=80 man --warnings -M "$root/usr/share/man" 6 "$page" 2>"$work/man.err") ||
        fail "man 6 $page: $(cat "$work/man.err")"
    [ ! -s "$work/man.err" ] || fail "man 6 $page warns: $(cat "$work/man.err")"
    for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" <<<"$text" || fail "man 6 $page has no $section"
    done
    grep -q "brennik $version" <<<"$text" || fail "man 6 $page does not name version $version"
done
say "man renders brennik(6) and brennik-tool(6) without warnings"

# --- the tool
tool=$root/usr/games/brennik-tool
[ "$("$tool" --version)" = "brennik-tool $version" ] || fail "installed brennik-tool --version"
[ "$("$tool" perft 3 | tail -n 1)" = 8902 ] || fail "installed brennik-tool perft 3"

# --- the launcher
launcher=$root/usr/games/brennik
firstMoves=" a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 b1a3 b1c3 g1f3 g1h3 "
# A short game start through the launcher in the current folder: the
# engine must answer with a legal first move and no restart message.
plays() { # command... (the launcher or a link to it)
    local out status=0
    out=$(printf 'xboard\nnew\nsd 3\ngo\n' | timeout 60 "$@" 2>&1) || status=$?
    [ "$status" = 0 ] || fail "$* ended with status $status: $out"
    grep -q 'RESTART\|INIT-FILE' <<<"$out" && fail "$* asked for a restart: $out"
    move=$(sed -n 's/^1\. \.\.\. \([a-h][1-8][a-h][1-8]\)$/\1/p' <<<"$out")
    [ -n "$move" ] && [[ $firstMoves == *" $move "* ]] || fail "$* played no legal first move: $out"
}
empty_folder() { [ -z "$(ls -A "$1")" ] || fail "$1 is not empty: $(ls -A "$1")"; }

home="$work/home of user"
mkdir -p "$home" "$work/empty folder"
cd "$work/empty folder"
HOME=$home XDG_DATA_HOME='' plays "$launcher"
empty_folder "$work/empty folder"
user=$home/.local/share/brennik
[ -f "$user/brennik.ini" ] || fail "no brennik.ini in the per-user folder $user"
[ -f "$user/BRENNIK.LRN" ] || fail "no learning file in the per-user folder $user"
say "from an empty folder: first move $move, files in ~/.local/share/brennik, the folder left empty"

xdg="$work/xdg data"
HOME=$home XDG_DATA_HOME=$xdg plays "$launcher"
empty_folder "$work/empty folder"
[ -f "$xdg/brennik/brennik.ini" ] || fail "no brennik.ini in \$XDG_DATA_HOME/brennik"
say "with XDG_DATA_HOME: first move $move, files in \$XDG_DATA_HOME/brennik"

# A folder with its own brennik.ini, here one that keeps a game log.
own="$work/own folder"
mkdir -p "$own"
sed '8s/=OFF/=ON/' "$user/brennik.ini" >"$own/brennik.ini"
cd "$own"
HOME=$home plays "$launcher"
[ -f "$own/BRN_LOG.001" ] || fail "the engine wrote no game log in the folder with its own brennik.ini"
[ -f "$own/BRENNIK.LRN" ] || fail "the engine wrote no learning file in the folder with its own brennik.ini"
[ -e "$user/BRN_LOG.001" ] && fail "the game log went to the per-user folder"
say "from a folder with its own brennik.ini: first move $move, the log and learning file there"

# Through a link in a folder on PATH, as a user might put it.
mkdir -p "$work/bin dir"
ln -s "$launcher" "$work/bin dir/brennik"
cd "$work/empty folder"
HOME=$home PATH="$work/bin dir:$PATH" plays brennik
empty_folder "$work/empty folder"
say "through a link on PATH: first move $move"

# Arguments and exit status are the engine's: a rejected table size ends
# the engine with status 1 and its message.
status=0
out=$(HOME=$home "$launcher" 65535 100000 </dev/null 2>&1) || status=$?
[ "$status" = 1 ] && grep -q '65535' <<<"$out" || fail "the rejected argument gave status $status: $out"
out=$(HOME=$home "$launcher" "setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w" </dev/null 2>&1) ||
    fail "the setboard argument failed: $out"
grep -q '^1\. \.\.\. ' <<<"$out" || fail "the setboard argument gave no move: $out"
empty_folder "$work/empty folder"
say "arguments and exit status pass through"

# No folder for the engine's files: the launcher refuses, the engine does
# not start.
touch "$work/a file"
for environment in "HOME=$work/a file" "HOME=" "HOME=relative"; do
    status=0
    out=$(env -u XDG_DATA_HOME "$environment" "$launcher" </dev/null 2>&1) || status=$?
    [ "$status" = 1 ] && grep -q '^brennik: ' <<<"$out" || fail "with $environment the launcher said (status $status): $out"
done
empty_folder "$work/empty folder"
say "without a usable per-user folder the launcher refuses: $out"
cd "$top"

# --- xboard with the installed plugin file
xboard_check() { # the folder of the installed programs
    local settings="$work/xboardrc" games=$1
    export HOME=$home2 PATH="$games:$PATH:/usr/games"
    mkdir -p "$work/xboard-list"
    # xboard adds the engines of new plugin files to its engine list and
    # saves it when it ends; the settings file is named in full, since
    # xboard's "~" is not $HOME. It ends after a match, here one game of
    # the unpacked Brennik against itself on a one-second clock, started by
    # its command rather than from the list: no other engine has to live
    # through it, and the result does not matter.
    (cd "$work/xboard-list" && timeout 120 xvfb-run -a xboard -settingsFile "$settings" -saveSettingsFile "$settings" \
        -saveSettingsOnExit true -autoInstall ALL -fcp "$games/brennik" -scp "$games/brennik" -matchGames 1 -tc 0:01 \
        -noGUI -popupExitMessage false -soundMove "" >xboard.out 2>&1) || fail "xboard did not run: $(cat "$work/xboard-list/xboard.out")"
    [ -f "$settings" ] || fail "xboard saved no settings: $(cat "$work/xboard-list/xboard.out")"
    # The match below must make the per-user folder itself.
    rm -rf "$home2/.local/share/brennik"
    sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings" | grep -qx brennik ||
        fail "xboard did not list brennik: $(sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings")"
    say "xboard lists brennik from the plugin file"
    mkdir -p "$work/match"
    MATCH_DIR=$work/match MATCH_SETTINGS=$settings MATCH_ENGINE_NICK=brennik MATCH_OPENINGS='' \
        tools/match.sh 2 10s 0 - 0 fairymax || fail "the match through xboard's engine list failed"
    grep -q 'StartChildProcess (dir="\.") brennik$' "$work/match/xboard.debug" ||
        fail "xboard did not start brennik from its list"
    for file in brennik.ini BRENNIK.LRN BRN_LOG.001; do
        [ -e "$work/match/$file" ] && fail "the engine wrote $file into xboard's folder"
    done
    [ -f "$home2/.local/share/brennik/brennik.ini" ] || fail "the engine under xboard used no per-user folder"
    say "xboard loaded brennik from its list and played two games"
}
home2="$work/xboard home"
mkdir -p "$home2"
plugins=/usr/share/games/plugins/xboard
if ! command -v xboard >/dev/null 2>&1 && ! [ -x /usr/games/xboard ] || ! command -v xvfb-run >/dev/null 2>&1; then
    say "xboard check SKIPPED: xboard or xvfb-run missing (Debian packages xboard, xvfb)"
elif [ "$system" = yes ]; then
    [ "$(id -u)" = 0 ] || fail "--system installs the package and needs root"
    dpkg -s brennik >/dev/null 2>&1 && fail "a brennik package is installed already; --system would replace it"
    say "installing the package on this machine"
    installed=yes
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1; then
        cat "$work/apt.log"
        fail "apt-get install of the package"
    fi
    [ -f "$plugins/brennik.eng" ] && [ -x /usr/games/brennik ] || fail "the installed package lacks its files"
    # A machine may leave man pages out of its packages.
    if [ -f /usr/share/man/man6/brennik.6.gz ]; then
        man --warnings 6 brennik 2>&1 >/dev/null | grep . && fail "man 6 brennik warns on this machine"
        man -w 6 brennik-tool >/dev/null || fail "man does not find brennik-tool(6) on this machine"
    fi
    (xboard_check /usr/games) || fail "the xboard check"
    dpkg -r brennik >/dev/null && installed=no
    [ ! -e /usr/games/brennik ] && [ ! -e /usr/lib/brennik ] || fail "removing the package left files behind"
    say "the package removed again"
elif [ "$(id -u)" = 0 ] && [ -d "$plugins" ] && unshare -m true 2>/dev/null; then
    # Only this process and its children see the unpacked plugin file in
    # xboard's folder, beside the engines installed there.
    mkdir -p "$work/plugins"
    cp "$plugins"/*.eng "$root$plugins/brennik.eng" "$work/plugins/" 2>/dev/null || cp "$root$plugins/brennik.eng" "$work/plugins/"
    export work root home2 plugins
    export -f xboard_check say fail
    unshare -m bash -c 'set -euo pipefail; mount --bind "$work/plugins" "$plugins" && xboard_check "$root/usr/games"' ||
        fail "the xboard check"
else
    say "xboard check SKIPPED: the plugin file can only reach xboard's folder with --system (root) or unshare (root)"
fi

# --- the Windows zip
if command -v i686-w64-mingw32-g++ >/dev/null; then
    win=$top/build/windows-i686
    say "the Windows zip from build/windows-i686"
    cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=Release \
        -DBRENNIK_NATIVE_ENGINE="$build/brennik" >"$work/win-configure.log" 2>&1 ||
        { cat "$work/win-configure.log"; fail "configuring the Windows build"; }
    cmake --build "$win" -j2 >"$work/win-build.log" || { cat "$work/win-build.log"; fail "the Windows build"; }
    rm -f "$win"/brennik-*.zip
    (cd "$win" && cpack -G ZIP) >"$work/zip.log" || { cat "$work/zip.log"; fail "cpack -G ZIP"; }
    # The Windows build stays as tools/wine-smoke.sh makes it, needing no
    # native engine.
    cmake -U BRENNIK_NATIVE_ENGINE -S . -B "$win" >/dev/null 2>&1 || fail "reconfiguring the Windows build"
    zips=("$win"/brennik-*.zip)
    zip=${zips[0]}
    [ -f "$zip" ] || fail "no Windows zip"
    folder=$(basename "$zip" .zip)
    [ "$folder" = "brennik-$version-win32" ] || fail "the zip is named $folder"
    mkdir -p "$work/zip"
    cmake -E chdir "$work/zip" cmake -E tar xf "$zip"
    listing=$(cd "$work/zip" && find . -type f | sort)
    [ "$listing" = "$(printf "./$folder/%s\n" COPYING README.md brennik-tool.exe brennik.exe brennik.ini)" ] ||
        fail "the zip holds $listing"
    ini=$work/zip/$folder/brennik.ini
    tr -d '\r' <"$ini" | cmp -s - "$user/brennik.ini" || fail "the zip's brennik.ini is not the engine's default"
    [ "$(grep -c $'\r$' "$ini")" = "$(wc -l <"$ini")" ] || fail "the zip's brennik.ini has lines without CR LF"
    say "$(basename "$zip"): brennik.exe, brennik-tool.exe, README.md, COPYING, brennik.ini (the default, CR LF)"
    # 64-bit wine runs the 64-bit build of tools/wine-smoke.sh on the
    # zip's configuration: a normal start, not the restart message.
    wine=""
    [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
    [ -z "$wine" ] && command -v wine64 >/dev/null && wine=$(command -v wine64)
    if [ -n "$wine" ] && [ -f "$top/build/windows-x86_64/brennik.exe" ]; then
        cp "$top/build/windows-x86_64/brennik.exe" "$work/zip/$folder/brennik64.exe"
        out=$(cd "$work/zip/$folder" && WINEPREFIX=$top/build/wine-prefix WINEDEBUG=-all \
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" timeout 300 "$wine" brennik64.exe <<<"quit" 2>/dev/null) ||
            fail "the Windows engine under wine failed: $out"
        grep -q 'INIT-FILE' <<<"$out" && fail "the Windows engine rejected the zip's brennik.ini: $out"
        # Learning is on in the default: a started engine made its file.
        [ -f "$work/zip/$folder/BRENNIK.LRN" ] || fail "the Windows engine did not start: $out"
        tr -d '\r' <"$ini" | cmp -s - "$user/brennik.ini" || fail "the Windows engine changed the zip's brennik.ini"
        say "the Windows engine under wine starts with the zip's brennik.ini"
    fi
else
    say "Windows zip SKIPPED: no i686-w64-mingw32-g++ (Debian package g++-mingw-w64-i686)"
fi

say "passed"
