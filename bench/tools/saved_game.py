"""What the measuring tools share: a saved one-hero game made through the
scripted newcomer session (tests/session/newcomer_session.py), and the program
started again on it at another window size. Only the session module's own
steps are used, so a change there shows in the tools' self-checks
(tests/session/CMakeLists.txt runs them)."""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "session"))
import newcomer_session as ns  # noqa: E402


def menu_button(width, height, index):
    """The centre of the main menu's button `index` (0: Continue) on a window
    of that size, as the menu lays them out: the first touches the logo's
    bottom (a quarter of the width below 20 pixels), each next one's centre
    lies a twentieth of the height below the bottom of the one before, each
    50 pixels high."""
    y = 20 + int(width * 0.25) + 25
    for _ in range(index):
        y += 25 + height // 20
    return (width // 2, y)


def make_saved_game(game_dir, out_dir, name):
    """A session whose folder holds a one-hero game, made at 1024 x 768
    (where the session knows the screens), saved and quit."""
    ns.WIDTH, ns.HEIGHT = 1024, 768
    with ns.VirtualScreen() as screen:
        session = ns.Session(game_dir, out_dir, screen)
        try:
            session.start()
            session.click(ns.MAIN_MENU["new game"])
            session.see("the number of heroes", ns.player_count_shown)
            session.click(ns.PLAYER_COUNT[1])
            ns.create_hero(session, 1, name, [6, 6, 5], shots=False)
            session.game.wait_for(rf"^INFO: New game for 1 players at depth 1: {name}$")
            walker = ns.Walker(session)
            walker.wait_for_hero()
            ns.open_ingame_menu(walker)
            session.click(ns.INGAME_MENU["save and quit"])
            session.game.wait_exit()
        except BaseException:
            session.finish()
            raise
    return session


def set_window(folder, width, height):
    """The saved game's settings at that window size, without the hint boxes
    (they would take keys and cover the level)."""
    setup = os.path.join(folder, "setup.ini")
    with open(setup) as file:
        text = file.read()
    text = re.sub(r"\[RESOLUTION_WIDTH\]: \d+", f"[RESOLUTION_WIDTH]: {width}", text)
    text = re.sub(r"\[RESOLUTION_HEIGHT\]: \d+", f"[RESOLUTION_HEIGHT]: {height}", text)
    text = re.sub(r"\[ENABLE_GAME_HINTS\]: \d+", "[ENABLE_GAME_HINTS]: 0", text)
    with open(setup, "w") as file:
        file.write(text)


def continue_game(session, width, height, **env):
    """Starts the program again (on the X server session.display names, of
    that size) and continues the saved game; returns the walker once the
    play screen has told where the hero stands. The probe's lines
    (VORRAK_TEST_LOG_EXIT) are on unless `env` turns them off; without them
    nothing tells when the game is loaded, and the play screen is waited for
    on the screen."""
    session.game = ns.Game(session, session.folder, env)
    session.game.wait_for(r"^INFO: Loaded language: english$")
    continue_at = menu_button(width, height, 0)
    menu = session.see("the main menu with Continue", lambda path: ns.button_shown(path, continue_at),
                       f"main_menu_{width}x{height}")
    before = len(session.game.lines())
    session.click(continue_at)
    if env.get("VORRAK_TEST_LOG_EXIT", "1") != "0":
        walker = ns.Walker(session, before)
        walker.wait_for_hero()
        return walker
    session.see("the play screen", lambda path: not ns.button_shown(path, continue_at)
                and ns.difference(menu, path) > 0.05, f"play_screen_{width}x{height}")
    return None


def stop_game(session):
    """Ends the program as a closed window does (SIGTERM, the engine's quit)."""
    import signal
    import subprocess
    session.game.process.send_signal(signal.SIGTERM)
    try:
        session.game.process.wait(60)
    except subprocess.TimeoutExpired:
        session.game.kill()
