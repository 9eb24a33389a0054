#!/usr/bin/env python3
"""Frame times of the real program while a hero walks 100 steps at 1920 x 1080.

    walk_frame_times.py GAME_DIR SHIM OUT_DIR [STEPS]

GAME_DIR is a built game folder (a release build's), SHIM the preloaded
libvorrak_frame_times.so. A hero is made at 1024 x 768 (where the scripted
newcomer session knows the screens), saved and quit; then the game starts again
at 1920 x 1080 with the shim, continues the game and walks by arrow keys (key
presses of about a tenth of a second), then is closed. OUT_DIR gets the frame
list (frames.txt, see frame_times.c), screenshots and the logs; the figures
printed are over the frames drawn while walking.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "session"))
import newcomer_session as ns  # noqa: E402


class Walker(ns.Walker):
    """The session's walker, pressing every key as held for about a tenth of a
    second; what a press did is only waited for, not judged."""

    def press(self, key, timeout=2.0):
        before = self.hero
        self.presses += 1
        self.session.key(key, settle=0.05)
        if not self.wait_for_change(before, timeout):
            return False
        if self.hero.energy <= 0:
            self.wait_for_change(self.hero, 15.0)
        return True


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    game_dir, shim, out_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    steps_wanted = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    os.makedirs(out_dir, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="vorrak-walk-")
    shutil.copytree(game_dir, folder, dirs_exist_ok=True)

    # 1. A hero, made at 1024 x 768, saved and quit.
    ns.WIDTH, ns.HEIGHT = 1024, 768
    with ns.VirtualScreen() as screen:
        session = ns.Session.__new__(ns.Session)
        session.game_dir, session.artefacts, session.display = game_dir, out_dir, screen.display
        session.runs, session.shots, session.folder, session.game, session.party_folder = 0, 0, folder, None, None
        session.start()
        session.click(ns.MAIN_MENU["new game"], settle=1.0)
        session.click(ns.PLAYER_COUNT[1], settle=1.0)
        ns.create_hero(session, 1, "Walker", [6, 6, 5], shots=False)
        session.game.wait_for(r"^INFO: New game for 1 players at depth 1: Walker$", 60)
        ns.Walker(session).wait_for_hero()
        time.sleep(1.0)
        ns.open_ingame_menu(session)
        session.click(ns.INGAME_MENU["save and quit"], settle=0.5)
        session.game.wait_exit()

    # 2. The same game at 1920 x 1080, continued, with the shim.
    setup = os.path.join(folder, "setup.ini")
    with open(setup) as file:
        text = file.read()
    text = re.sub(r"\[RESOLUTION_WIDTH\]: \d+", "[RESOLUTION_WIDTH]: 1920", text)
    text = re.sub(r"\[RESOLUTION_HEIGHT\]: \d+", "[RESOLUTION_HEIGHT]: 1080", text)
    # No hint boxes: they would take the walking keys.
    text = re.sub(r"\[ENABLE_GAME_HINTS\]: \d+", "[ENABLE_GAME_HINTS]: 0", text)
    with open(setup, "w") as file:
        file.write(text)
    frames_path = os.path.join(out_dir, "frames.txt")
    ns.WIDTH, ns.HEIGHT = 1920, 1080
    with ns.VirtualScreen() as screen:
        session.display = screen.display
        session.start(LD_PRELOAD=shim, VORRAK_FRAME_TIMES=frames_path,
                      ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
        session.shot("main_menu_1080")
        # The main menu's buttons sit in the middle column; Continue is the first.
        continue_at = (960, 525)
        before = len(session.game.lines())
        session.click(continue_at, settle=2.0)
        walker = Walker(session, before)
        walker.wait_for_hero(60)
        time.sleep(1.0)
        session.shot("play_screen_1080")
        started = time.monotonic_ns()
        marks = open(os.path.join(out_dir, "walk.txt"), "w")
        while walker.steps < steps_wanted and not session.party_gone():
            walker.walk_to(walker.farthest(), max_keys=steps_wanted - walker.steps + 5,
                           stop=lambda: walker.steps >= steps_wanted)
        ended = time.monotonic_ns()
        marks.write(f"{walker.steps} steps, {walker.blows} blows, {(ended - started) / 1e9:.1f} s\n")
        marks.close()
        session.shot("walked_1080")
        session.game.process.send_signal(signal.SIGTERM)
        try:
            session.game.process.wait(60)
        except subprocess.TimeoutExpired:
            session.game.kill()
        shutil.copyfile(os.path.join(folder, "log.txt"), os.path.join(out_dir, "log.txt"))
    shutil.rmtree(folder, ignore_errors=True)

    with open(frames_path) as file:
        rows = [tuple(int(v) for v in line.split()) for line in file if line.strip()]
    # The walk's frames: those presented from the first step's key to the last.
    walked = [row for row in rows if started <= row[0] <= ended]
    with open(os.path.join(out_dir, "walk.txt"), "a") as marks:
        for out in (sys.stdout, marks):
            print(f"{walker.steps} steps, {walker.blows} blows; {len(rows)} frames in the run, "
                  f"{len(walked)} while walking", file=out)
            for name, column in (("wall", 1), ("main-thread CPU", 3)):
                values = [row[column] / 1e6 for row in walked]
                print(f"  {name}: median {percentile(values, 0.5):.2f} ms, p99 {percentile(values, 0.99):.2f} ms, "
                      f"max {max(values):.2f} ms, over 16 ms: {sum(1 for v in values if v > 16.0)}", file=out)
            # The frames that drew a save's thumbnail after their present, and
            # the rest: where the long frames' time goes.
            saving = [row for row in walked if len(row) > 10 and row[4] > 0]
            others = [row for row in walked if len(row) > 10 and row[4] == 0]
            for label, group in (("thumbnail frames", saving), ("other frames", others)):
                if not group:
                    continue
                print(f"  {label}: {len(group)}", file=out)
                for name, column in (("wall", 1), ("main-thread CPU", 3), ("off-screen drawing", 4),
                                     ("its CPU", 7), ("read-back", 5), ("clears", 8), ("copies", 9),
                                     ("fills", 10), ("lock wait", 6)):
                    values = [row[column] / 1e6 for row in group]
                    print(f"    {name}: median {percentile(values, 0.5):.2f} ms, p99 {percentile(values, 0.99):.2f} ms, "
                          f"max {max(values):.2f} ms", file=out)

if __name__ == "__main__":
    main()
