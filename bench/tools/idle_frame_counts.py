#!/usr/bin/env python3
"""Frames the real program draws while its play screen stands idle.

    idle_frame_counts.py GAME_DIR SHIM OUT_DIR [SECONDS] [WIDTHxHEIGHT]
    idle_frame_counts.py --self-check GAME_DIR OUT_DIR

GAME_DIR is a built game folder (a release build's), SHIM the preloaded
libvorrak_frame_times.so ("-": none, then no frames are counted). A one-hero
game is started at 1024 x 768 (where the scripted newcomer session knows the
screens), saved and quit; the program is started again at the size asked for
(1920x1080 by default) with the shim, the game continued, and then nothing is
done for SECONDS (10 by default) twice: with the pointer resting on the level,
then with it resting on the quick bar's row, off the level. Each is measured
with the session's test settings on (they read the game's state after every
pass) and off, as a player runs the game. Printed: the frames drawn in each
idle span and the program's CPU time then.

--self-check runs the same steps at 1024 x 768 with half-second spans and no
shim, and fails (exit 1) when a step or a figure goes wrong; exit 77 when no
X server can be started.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saved_game  # noqa: E402
from saved_game import ns  # noqa: E402


def process_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(game_dir, shim, out_dir, seconds, width, height):
    """The printed lines, one per idle span."""
    os.makedirs(out_dir, exist_ok=True)
    session = saved_game.make_saved_game(game_dir, out_dir, "Idler")
    results = []
    try:
        saved_game.set_window(session.folder, width, height)
        ns.WIDTH, ns.HEIGHT = width, height
        for probe in ("1", "0"):
            frames_path = os.path.join(out_dir, f"frames-probe{probe}.txt")
            env = {"VORRAK_TEST_LOG_EXIT": probe}
            if shim:
                env.update(LD_PRELOAD=shim, VORRAK_FRAME_TIMES=frames_path,
                           ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
            with ns.VirtualScreen() as screen:
                session.display = screen.display
                saved_game.continue_game(session, width, height, **env)
                session.shot(f"idle_probe{probe}")
                spans = []
                for where, at in (("on the level", (width // 2 + 100, height // 2 - 60)),
                                  ("off the level", (width // 2, height - 20))):
                    session.xdotool("mousemove", str(at[0]), str(at[1]))
                    # The pointer's own frames are over before the span starts.
                    time.sleep(min(2.0, seconds))
                    cpu = process_cpu_seconds(session.game.process.pid)
                    start = time.monotonic_ns()
                    time.sleep(seconds)
                    end = time.monotonic_ns()
                    cpu = process_cpu_seconds(session.game.process.pid) - cpu
                    spans.append((where, start, end, cpu))
                saved_game.stop_game(session)
            rows = []
            if shim:
                with open(frames_path) as file:
                    rows = [tuple(int(v) for v in line.split()) for line in file if line.strip()]
            for where, start, end, cpu in spans:
                frames = sum(1 for row in rows if start <= row[0] <= end) if shim else None
                results.append((probe, where, frames, (end - start) / 1e9, cpu))
    finally:
        session.finish()
    return results


def line(result):
    probe, where, frames, wall, cpu = result
    drawn = f"{frames} frames in {wall:.1f} s" if frames is not None else f"{wall:.1f} s"
    return (f"test settings {'on' if probe == '1' else 'off'}, pointer {where}: "
            f"{drawn}, {100 * cpu / wall:.1f} % of a core")


def self_check(game_dir, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    try:
        results = measure(game_dir, None, out_dir, 0.5, 1024, 768)
    except ns.Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return ns.SKIP
    except ns.Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    for result in results:
        print(line(result))
    # Four spans (two pointer places, the probe on and off), each as long as asked.
    spans = [(probe, where) for probe, where, _, _, _ in results]
    wanted = [(probe, where) for probe in ("1", "0") for where in ("on the level", "off the level")]
    if spans != wanted or any(wall < 0.5 or cpu < 0 for _, _, _, wall, cpu in results):
        print(f"FAILED: the idle spans measured were {results}", flush=True)
        return 1
    print("self-check passed")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--self-check":
        return self_check(sys.argv[2], os.path.abspath(sys.argv[3]))
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    game_dir, out_dir = sys.argv[1], os.path.abspath(sys.argv[3])
    shim = None if sys.argv[2] == "-" else os.path.abspath(sys.argv[2])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    width, height = (int(v) for v in (sys.argv[5] if len(sys.argv) > 5 else "1920x1080").split("x"))
    results = measure(game_dir, shim, out_dir, seconds, width, height)
    with open(os.path.join(out_dir, "idle.txt"), "w") as marks:
        for result in results:
            print(line(result))
            print(line(result), file=marks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
