#!/usr/bin/env python3
"""Frame times of the real program while a hero walks 100 steps at 1920 x 1080.

    walk_frame_times.py GAME_DIR SHIM OUT_DIR [STEPS]
    walk_frame_times.py --self-check GAME_DIR OUT_DIR

GAME_DIR is a built game folder (a release build's), SHIM the preloaded
libvorrak_frame_times.so. A hero is made at 1024 x 768 (where the scripted
newcomer session knows the screens), saved and quit; then the game starts again
at 1920 x 1080 with the shim, continues the game and walks by arrow keys (the
session's presses, each waited for until the game took it), then is closed.
OUT_DIR gets the frame list (frames.txt, see frame_times.c), screenshots and
the logs; the figures printed are over the frames drawn while walking.

--self-check walks three steps at 1024 x 768 without the shim and fails
(exit 1) when a step goes wrong; exit 77 when no X server can be started.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saved_game  # noqa: E402
from saved_game import ns  # noqa: E402


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def walk(game_dir, shim, out_dir, steps_wanted, width, height):
    """Walks; returns (walker, start and end of the walk on the monotonic
    clock, the frame file's path or None)."""
    os.makedirs(out_dir, exist_ok=True)
    session = saved_game.make_saved_game(game_dir, out_dir, "Walker")
    try:
        saved_game.set_window(session.folder, width, height)
        frames_path = os.path.join(out_dir, "frames.txt") if shim else None
        env = {}
        if shim:
            env.update(LD_PRELOAD=shim, VORRAK_FRAME_TIMES=frames_path,
                       ASAN_OPTIONS="detect_leaks=0:verify_asan_link_order=0")
        ns.WIDTH, ns.HEIGHT = width, height
        with ns.VirtualScreen() as screen:
            session.display = screen.display
            walker = saved_game.continue_game(session, width, height, **env)
            session.shot(f"play_screen_{width}x{height}")
            started = time.monotonic_ns()
            while walker.steps < steps_wanted and not session.party_gone():
                walker.walk_to(walker.farthest(), max_keys=steps_wanted - walker.steps + 5,
                               stop=lambda: walker.steps >= steps_wanted)
            ended = time.monotonic_ns()
            session.shot(f"walked_{width}x{height}")
            saved_game.stop_game(session)
    finally:
        session.finish()
    return walker, started, ended, frames_path


def report(walker, started, ended, frames_path, out_dir):
    with open(frames_path) as file:
        rows = [tuple(int(v) for v in line.split()) for line in file if line.strip()]
    # The walk's frames: those presented from the first step's key to the last.
    walked = [row for row in rows if started <= row[0] <= ended]
    with open(os.path.join(out_dir, "walk.txt"), "w") as marks:
        for out in (sys.stdout, marks):
            print(f"{walker.steps} steps, {walker.blows} blows, {(ended - started) / 1e9:.1f} s; "
                  f"{len(rows)} frames in the run, {len(walked)} while walking", file=out)
            if not walked:
                continue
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


def self_check(game_dir, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    try:
        walker, started, ended, _ = walk(game_dir, None, out_dir, 3, 1024, 768)
    except ns.Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return ns.SKIP
    except ns.Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    print(f"{walker.steps} steps, {walker.blows} blows, {(ended - started) / 1e9:.1f} s")
    # A hero that died on the way walked fewer; one that lives walked them all.
    if walker.steps < 3 and walker.hero.hit_points > 0:
        print(f"FAILED: the hero walked {walker.steps} of 3 steps", flush=True)
        return 1
    print("self-check passed")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--self-check":
        return self_check(sys.argv[2], os.path.abspath(sys.argv[3]))
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    game_dir, shim, out_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    steps_wanted = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    walker, started, ended, frames_path = walk(game_dir, shim, out_dir, steps_wanted, 1920, 1080)
    report(walker, started, ended, frames_path, out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
