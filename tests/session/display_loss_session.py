#!/usr/bin/env python3
"""The display goes away under the running game program.

Starts the built game under its own Xvfb as the newcomer session does (the
same X server, game folder and probe), brings it to the main menu or into a
running game, then takes the display away: the X server ends, or another
program kills the game's connection to it. The game must end promptly with
the status of a lost display, log why, and leave no sanitizer report; a saved
game stays whole.

    display_loss_session.py GAME_DIR ARTEFACT_DIR

Exit code 77: skipped (no X server could be started).
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from newcomer_session import (GUARD, MAIN_MENU, PLAYER_COUNT, SKIP, Failure, Session, Skip, VirtualScreen,  # noqa: E402
                              Walker, check, create_hero, log, player_count_shown)

# engine/display_loss.h
LOST_DISPLAY_STATUS = 1
LOST_LINE = "WARNING: Lost the display ("
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "runtime error:",
                     "ERROR: LeakSanitizer")


def end_server(session, screen):
    """The X server ends at once, as when it crashes or is killed."""
    screen.process.send_signal(signal.SIGKILL)
    screen.process.wait()


def kill_connection(session, screen):
    """Another program kills the game's window, as xkill does: the server
    closes the game's connection and stays up."""
    session.xdotool("search", "--sync", "--onlyvisible", "--name", "Vorrak", "windowkill")


def destroy_window(session, screen):
    """Another program destroys the game's window; the connection stays."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Vorrak"], check=True,
                           capture_output=True, text=True, env=dict(os.environ, DISPLAY=session.display))
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(session.display.encode())
    check(connection, f"the X server on {session.display} could not be reached")
    for window in found.stdout.split():
        x11.XDestroyWindow(connection, int(window))
    x11.XSync(connection, 0)
    x11.XCloseDisplay(connection)


# Where the game stands when the display goes, and how the display goes.
CASES = [
    ("main_menu", "server_ended", end_server),
    ("running_game", "server_ended", end_server),
    ("running_game", "connection_killed", kill_connection),
    ("running_game", "window_destroyed", destroy_window),
]


def reach_running_game(session):
    """A new game of one hero, held walking: the game thread takes turns and
    the writer saves them when the display goes."""
    session.click(MAIN_MENU["new game"])
    session.see("the number of heroes", player_count_shown, "player_count")
    session.click(PLAYER_COUNT[1])
    create_hero(session, 1, "Tamsin", [6, 6, 5], instant=True)
    session.game.wait_for(r"^INFO: New game for 1 players at depth 1: Tamsin$")
    walker = Walker(session)
    walker.wait_for_hero()
    # Walked until the game has been saved once, so a save is there to stay whole.
    saved = lambda: save_files(session)
    for _ in range(10):
        if saved():
            break
        walker.walk_to(walker.farthest(), max_keys=30, stop=saved)
    check(saved(), "no save written while the hero walked")
    # Held: the game repeats it, a turn (and a save) after another.
    session.xdotool("keydown", "Right")


def save_files(session):
    saves = os.path.join(session.folder, "saves")
    folders = os.listdir(saves) if os.path.isdir(saves) else []
    return [path for path in (os.path.join(saves, folder, "vorrak.sav") for folder in folders) if os.path.isfile(path)]


def check_exit(session, name):
    game = session.game
    try:
        code = game.process.wait(GUARD)
    except subprocess.TimeoutExpired:
        raise Failure(f"{name}: the game did not exit within {GUARD} s of losing its display")
    game.output.close()
    with open(game.output_path, errors="replace") as file:
        output = file.read()
    # Kept in the artefacts by Session.finish.
    kept = os.path.join(session.artefacts, os.path.basename(game.output_path))
    for report in SANITIZER_REPORTS:
        check(report not in output, f"{name}: the sanitizers reported a fault (see {kept})")
    check(code == LOST_DISPLAY_STATUS, f"{name}: the game exited with {code}, not {LOST_DISPLAY_STATUS} (see {kept})")
    lines = game.lines()
    check(any(line.startswith(LOST_LINE) and line.endswith("): exiting") for line in lines),
          f"{name}: no line '{LOST_LINE}...): exiting' in the log")


def check_saves_whole(session, name):
    """The save in place is a whole one: a write the exit cut short leaves the
    file it was to replace."""
    files = save_files(session)
    check(len(files) == 1, f"{name}: {len(files)} saved games, not the one played")
    with open(files[0], "rb") as file:
        check(file.read(4) == b"VRKS", f"{name}: {files[0]} is not a whole save")


def run_case(game_dir, artefacts, where, how, take_display):
    name = f"{where}_{how}"
    folder = os.path.join(artefacts, name)
    os.makedirs(folder)
    log(f"case {name}")
    with VirtualScreen() as screen:
        session = Session(game_dir, folder, screen)
        try:
            session.start()
            if where == "running_game":
                reach_running_game(session)
            began = time.time()
            take_display(session, screen)
            check_exit(session, name)
            log(f"{name}: exited {time.time() - began:.1f} s after the display went")
            if where == "running_game":
                check_saves_whole(session, name)
        finally:
            session.finish()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    game_dir, artefacts = sys.argv[1:]
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    try:
        check(os.path.exists(os.path.join(game_dir, "vorrak")), f"no game program in {game_dir}")
        for tool in ("xdotool", "import", "convert", "compare"):
            check(shutil.which(tool) is not None, f"{tool} is missing (scripts/setup.sh installs it)")
        for case in CASES:
            run_case(game_dir, artefacts, *case)
    except Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return SKIP
    except Failure as failure:
        print(f"FAILED: {failure}\nScreenshots and logs: {artefacts}", flush=True)
        return 1
    log(f"passed; screenshots and logs in {artefacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
