#!/usr/bin/python3
# Brennik in pychess, as a user meets it: pychess's own engine check (the
# one that decides whether a program on the engine list speaks xboard's
# protocol: "xboard", "protover 2", "quit", looking for a "feature ... done"
# line), then a whole game through pychess's game model with Brennik as an
# xboard engine of the second protocol generation against fairymax, with an
# option of Brennik's set the way pychess's engine dialog sets it. Needs the
# Debian packages pychess and fairymax; run it with Debian's python3, which
# has pychess's library (not a python3 of one's own first on PATH).
#
#   tools/pychess-check.py [engine] [seconds]
#
#   engine   the engine under test (default build/release/brennik)
#   seconds  the clock of each side for the game (default 30, no increment)
#
# Prints the check's answers, the game's result, its reason and its length,
# and the engine's options as pychess read them. Fails (status 1) when the
# check does not recognise the engine, the game does not end with a result,
# or an engine died. Works in a scratch folder with a home of its own, so
# that pychess's settings and the user's are left alone.
import asyncio
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

scratch = tempfile.mkdtemp(prefix="pychess-check-")
os.environ["HOME"] = scratch  # pychess keeps its settings under the home
# Registered before pychess's own exit handler, which saves its settings
# there: runs after it.
atexit.register(shutil.rmtree, scratch, True)

from pychess.Players.CECPEngine import CECPEngine  # noqa: E402
from pychess.Players.engineNest import is_cecp, is_uci  # noqa: E402
from pychess.System.SubProcess import SubProcess  # noqa: E402
from pychess.Utils.GameModel import GameModel  # noqa: E402
from pychess.Utils.TimeModel import TimeModel  # noqa: E402
from pychess.Utils import const  # noqa: E402
from pychess.Utils.const import BLACK, WHITE, reprResult  # noqa: E402

engine = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/brennik")
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
opponent = shutil.which("fairymax") or "/usr/games/fairymax"


def engine_folder():
    """A copy of the engine in a folder of its own with its brennik.ini
    (learning off): pychess's check starts a program in the program's folder."""
    folder = os.path.join(scratch, "brennik")
    os.makedirs(folder)
    copy = os.path.join(folder, "brennik")
    shutil.copy(engine, copy)
    subprocess.run([copy], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=False)
    ini = os.path.join(folder, "brennik.ini")
    with open(ini) as f:
        text = f.read().replace("LEARNING [ON or OFF]=ON", "LEARNING [ON or OFF]=OFF")
    with open(ini, "w") as f:
        f.write(text)
    return copy


said = []  # what Brennik printed


async def start_engine(path, color, folder, options, record=False):
    proc = SubProcess(path, args=[], warnwords=("illegal", "error", "exception"), cwd=folder)
    await proc.start()
    if record:
        proc.connect("line", lambda proc_, line: said.append(line))
    player = CECPEngine(proc, color, 2, None)
    player.setName(os.path.basename(path))

    def ready(player_):
        player_.setOptionTime(seconds, 0, 0)
        for key, value in options.items():
            player_.setOption(key, value)

    player.connect("readyForOptions", ready)
    player.prestart()
    return player


async def game(copy):
    # The settings as pychess's engine dialog passes them (the log first, so
    # that it records the rest): memory and cores
    # as commands of their own, the engine's options as "option NAME=VALUE".
    white = await start_engine(copy, WHITE, os.path.dirname(copy),
                               {"Game log": 1, "memory": 64, "cores": 2, "Selectivity": 2}, True)
    opponent_folder = os.path.join(scratch, "fairymax")
    os.makedirs(opponent_folder)
    black = await start_engine(opponent, BLACK, opponent_folder, {})
    model = GameModel(TimeModel(seconds, 0))
    model.setPlayers([white, black])
    ended = asyncio.Event()
    model.connect("game_ended", lambda model_, reason: ended.set())
    model.start()
    try:
        await asyncio.wait_for(ended.wait(), 4 * seconds + 120)
    except asyncio.TimeoutError:
        print("the game did not end in time")
    return model, white


def main():
    copy = engine_folder()
    cecp = is_cecp([copy])
    uci = is_uci([copy])
    print("pychess engine check: xboard engine %s, UCI engine %s" % (cecp, uci))
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    model, white = loop.run_until_complete(game(copy))
    result = reprResult[model.status]
    reasons = [n for n in dir(const) if n.isupper() and n.startswith(("WON_", "DRAW_", "WHITE_", "BLACK_"))
               and getattr(const, n) == model.reason]
    print("game: %s - fairymax %s in %d plies (%s)" % (
        white.features.get("myname"), result, model.ply, "/".join(reasons) or model.reason))
    print("options pychess read: %s" % ", ".join(
        "%s=%s" % (name, option.get("default")) for name, option in white.options.items()))
    errors = [line for line in said if line.startswith("tellusererror")]
    print("Brennik's error lines: %s" % (errors or "none"))
    # The game log switched on through pychess records the settings it got.
    log = os.path.join(os.path.dirname(copy), "BRN_LOG.001")
    received = []
    if os.path.exists(log):
        with open(log, encoding="latin-1") as f:
            received = [line.strip() for line in f if line.startswith(("memory ", "cores ", "option "))]
    print("settings in Brennik's game log: %s" % (", ".join(received) or "none (no log)"))
    died = model.reason in (const.WHITE_ENGINE_DIED, const.BLACK_ENGINE_DIED)
    return 0 if cecp and result != "*" and not died and not errors else 1


if __name__ == "__main__":
    sys.exit(main())
