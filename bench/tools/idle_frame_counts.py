#!/usr/bin/env python3
"""Frames the real program draws while its play screen stands idle.

    idle_frame_counts.py GAME_DIR SHIM OUT_DIR [SECONDS] [WIDTHxHEIGHT]

GAME_DIR is a built game folder (a release build's), SHIM the preloaded
libvorrak_frame_times.so. A one-hero game is started at 1024 x 768 (where the
scripted newcomer session knows the screens), saved and quit; the program is
started again at the size asked for (1920x1080 by default) with the shim, the
game continued, and then nothing is done for SECONDS (10 by default) twice:
with the pointer resting on the level, then with it resting on the quick bar's
row, off the level. Each is measured with the session's test settings on (they
read the game's state after every pass) and off, as a player runs the game.
Printed: the frames drawn in each idle span and the program's CPU time then.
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


def process_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    game_dir, shim, out_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    width, height = (int(v) for v in (sys.argv[5] if len(sys.argv) > 5 else "1920x1080").split("x"))
    os.makedirs(out_dir, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="vorrak-idle-")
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
        ns.create_hero(session, 1, "Idler", [6, 6, 5], shots=False)
        session.game.wait_for(r"^INFO: New game for 1 players at depth 1: Idler$", 60)
        ns.Walker(session).wait_for_hero()
        time.sleep(1.0)
        ns.open_ingame_menu(session)
        session.click(ns.INGAME_MENU["save and quit"], settle=0.5)
        session.game.wait_exit()

    setup = os.path.join(folder, "setup.ini")
    with open(setup) as file:
        text = file.read()
    text = re.sub(r"\[RESOLUTION_WIDTH\]: \d+", f"[RESOLUTION_WIDTH]: {width}", text)
    text = re.sub(r"\[RESOLUTION_HEIGHT\]: \d+", f"[RESOLUTION_HEIGHT]: {height}", text)
    text = re.sub(r"\[ENABLE_GAME_HINTS\]: \d+", "[ENABLE_GAME_HINTS]: 0", text)
    with open(setup, "w") as file:
        file.write(text)

    ns.WIDTH, ns.HEIGHT = width, height
    results = []
    for probe in ("1", "0"):
        frames_path = os.path.join(out_dir, f"frames-probe{probe}.txt")
        with ns.VirtualScreen() as screen:
            session.display = screen.display
            session.start(LD_PRELOAD=shim, VORRAK_FRAME_TIMES=frames_path, VORRAK_TEST_LOG_EXIT=probe,
                          ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
            # The main menu's buttons sit in the middle column; Continue is the first.
            continue_at = ns.MAIN_MENU["continue"] if (width, height) == (1024, 768) else (width // 2, height * 525 // 1080)
            session.click(continue_at, settle=2.0)
            time.sleep(8.0)  # the game loads (without the test settings nothing says when)
            session.shot(f"idle_probe{probe}")
            spans = []
            for where, at in (("on the level", (width // 2 + 100, height // 2 - 60)),
                              ("off the level", (width // 2, height - 20))):
                session.xdotool("mousemove", str(at[0]), str(at[1]))
                time.sleep(2.0)
                cpu = process_cpu_seconds(session.game.process.pid)
                start = time.monotonic_ns()
                time.sleep(seconds)
                end = time.monotonic_ns()
                cpu = process_cpu_seconds(session.game.process.pid) - cpu
                spans.append((where, start, end, cpu))
            session.game.process.send_signal(signal.SIGTERM)
            try:
                session.game.process.wait(60)
            except subprocess.TimeoutExpired:
                session.game.kill()
        with open(frames_path) as file:
            rows = [tuple(int(v) for v in line.split()) for line in file if line.strip()]
        for where, start, end, cpu in spans:
            frames = sum(1 for row in rows if start <= row[0] <= end)
            results.append(f"test settings {'on' if probe == '1' else 'off'}, pointer {where}: "
                           f"{frames} frames in {(end - start) / 1e9:.1f} s, "
                           f"{100 * cpu / ((end - start) / 1e9):.1f} % of a core")
    shutil.rmtree(folder, ignore_errors=True)
    with open(os.path.join(out_dir, "idle.txt"), "w") as marks:
        for line in results:
            print(line)
            print(line, file=marks)


if __name__ == "__main__":
    main()
