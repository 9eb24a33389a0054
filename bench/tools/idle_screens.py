#!/usr/bin/env python3
"""Processor time of each idle screen of the real program, thread by thread,
for one or more builds measured in turns.

    idle_screens.py OUT_DIR [--seconds S] [--rounds N] [--size WxH] [--shim SHIM] NAME=GAME_DIR...
    idle_screens.py --self-check GAME_DIR OUT_DIR

Each GAME_DIR is a built game folder (a release build's). A one-hero game is
made once at 1024 x 768 (where the scripted newcomer session knows the
screens), saved and quit; then, round after round, each build in turn (the
order swapped every round, so that a change in the machine's load falls on
both alike) is started on a copy of that save at the size asked for (1920x1080
by default), music playing, the session's test settings off as a player runs
the game, and visits the main menu, the play screen, the character sheet, the
spell book and the in-game menu. On each the pointer rests on one spot, and
after two seconds of settling the processor time of every thread
(/proc/PID/task/*/schedstat) and the times it ran (its wake-ups) are
taken over S seconds (20 by default). Printed per screen and build: the median
over the rounds of the share of one core for the whole program and for its
threads (the main thread, the game thread: the one waking most often besides
the main one, the music's mixer: SDL's audio thread, the rest), with each
one's wake-ups a second; every round's figures are kept in OUT_DIR/rounds.txt.
With SHIM, the preloaded libvorrak_frame_times.so (bench/), the frames drawn
a second and the main thread's processor time a frame are given too.

--self-check visits the screens of one build at 1024 x 768 with half-second
spans, and fails (exit 1) when a step or a figure goes wrong; exit 77 when no
X server can be started.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saved_game  # noqa: E402
from saved_game import ns  # noqa: E402

SCREENS = ("main menu", "play screen", "character sheet", "spell book", "in-game menu")
THREADS = ("main", "game", "music", "rest")


def thread_times(pid):
    """{tid: (name, processor seconds, wake-ups)} of the program's living
    threads: the scheduler's own count of the time each ran (schedstat, in
    nanoseconds, not the 4 ms ticks of stat) and of the times it was given the
    processor."""
    threads = {}
    for entry in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{entry}/comm") as file:
                name = file.read().strip()
            with open(f"/proc/{pid}/task/{entry}/schedstat") as file:
                ran, _, slices = (int(v) for v in file.read().split())
        except (FileNotFoundError, ProcessLookupError):
            continue  # a thread that ended meanwhile
        threads[int(entry)] = (name, ran / 1e9, slices)
    return threads


def split_by_thread(pid, before, after, wall):
    """{thread kind: (share of a core, wake-ups a second)} between two readings."""
    spent = {}
    for tid, (name, cpu, switches) in after.items():
        _, cpu0, switches0 = before.get(tid, (name, 0.0, 0))
        spent[tid] = (name, (cpu - cpu0) / wall, (switches - switches0) / wall)
    shares = {kind: [0.0, 0.0] for kind in THREADS}
    others = {tid: figures for tid, figures in spent.items()
              if tid != pid and not figures[0].startswith("SDLAudio")}
    game = max(others, key=lambda tid: others[tid][2]) if others else None
    for tid, (name, share, wakes) in spent.items():
        kind = ("main" if tid == pid else "music" if name.startswith("SDLAudio")
                else "game" if tid == game else "rest")
        shares[kind][0] += share
        shares[kind][1] += wakes
    return {kind: tuple(figures) for kind, figures in shares.items()}


def measure_span(session, where, seconds):
    session.xdotool("mousemove", str(where[0]), str(where[1]))
    time.sleep(min(2.0, seconds))  # what the pointer's move and the opening drew is over
    pid = session.game.process.pid
    before, start = thread_times(pid), time.monotonic()
    time.sleep(seconds)
    after, wall = thread_times(pid), time.monotonic() - start
    shares = split_by_thread(pid, before, after, wall)
    shares["all"] = tuple(sum(shares[kind][i] for kind in THREADS) for i in (0, 1))
    end = time.monotonic_ns()
    shares["span"] = (end - int(wall * 1e9), end)
    return shares


def count_frames(figures, frames_path):
    """Adds to each screen's figures its frames a second and their mean
    processor time (the shim's list, written as the program ended)."""
    with open(frames_path) as file:
        rows = [tuple(int(v) for v in line.split()) for line in file if line.strip()]
    for shares in figures.values():
        start, end = shares.pop("span")
        drawn = [row for row in rows if start <= row[0] <= end]
        wall = (end - start) / 1e9
        shares["frames"] = (len(drawn) / wall, sum(row[3] for row in drawn) / len(drawn) / 1e6 if drawn else 0.0)


def open_with_key(session, key, what, below=None):
    before = session.shot(f"before_{what}")
    session.key(key)
    crop = below or f"{ns.WIDTH}x{ns.HEIGHT}+0+0"
    return session.see(f"the {what} opening with {key}",
                       lambda path: ns.difference(before, path, crop) >= 0.05, what.replace(" ", "_"))


def close_with_key(session, key, what, shown):
    session.key(key)
    session.see(f"the {what} closing with {key}", lambda path: ns.difference(shown, path) >= 0.05,
                f"after_{what.replace(' ', '_')}")


def visit_screens(session, width, height, seconds, shim):
    """{screen: shares} of one run of the program, which it ends."""
    where = (width // 2 + 100, height // 2 - 60)
    figures = {}
    env = {"VORRAK_TEST_LOG_EXIT": "0"}
    frames_path = os.path.join(session.folder, "frames.txt")
    if shim:
        env.update(LD_PRELOAD=shim, VORRAK_FRAME_TIMES=frames_path)
    session.game = ns.Game(session, session.folder, env)
    session.game.wait_for(r"^INFO: Loaded language: english$")
    continue_at = saved_game.menu_button(width, height, 0)
    menu = session.see("the main menu with Continue", lambda path: ns.button_shown(path, continue_at),
                       "main_menu")
    figures["main menu"] = measure_span(session, where, seconds)
    session.click(continue_at)
    session.see("the play screen", lambda path: not ns.button_shown(path, continue_at)
                and ns.difference(menu, path) > 0.05, "play_screen")
    figures["play screen"] = measure_span(session, where, seconds)
    for key, screen in (("c", "character sheet"), ("b", "spell book")):
        shown = open_with_key(session, key, screen)
        figures[screen] = measure_span(session, where, seconds)
        close_with_key(session, key, screen, shown)
    open_with_key(session, "Escape", "in-game menu")
    figures["in-game menu"] = measure_span(session, where, seconds)
    saved_game.stop_game(session)
    if shim:
        count_frames(figures, frames_path)
    else:
        for shares in figures.values():
            shares.pop("span")
    return figures


def run_build(game_dir, saved_folder, out_dir, width, height, seconds, shim):
    """One run of a build on a fresh copy of the saved game."""
    with ns.VirtualScreen() as screen:
        session = ns.Session(game_dir, out_dir, screen)
        try:
            built = set(os.listdir(game_dir))
            for entry in os.listdir(saved_folder):
                if entry in built:
                    continue
                source, target = os.path.join(saved_folder, entry), os.path.join(session.folder, entry)
                if os.path.isdir(source):
                    shutil.copytree(source, target, dirs_exist_ok=True)
                else:
                    shutil.copyfile(source, target)
            return visit_screens(session, width, height, seconds, shim)
        finally:
            session.finish()


def make_save(game_dir, out_dir, width, height):
    """A folder holding the saved game and its settings at that size."""
    session = saved_game.make_saved_game(game_dir, out_dir, "Idler")
    saved_game.set_window(session.folder, width, height)
    kept = os.path.join(out_dir, "saved")
    shutil.rmtree(kept, ignore_errors=True)
    shutil.copytree(session.folder, kept)
    session.finish()
    return kept


def percent(value):
    return f"{100 * value:.2f}"


def table(results, names):
    """The medians, one line per screen and build."""
    framed = all("frames" in figures[screen] for name in names for figures in results[name] for screen in SCREENS)
    lines = ["screen | build | all | " + " | ".join(THREADS) + " (% of a core)"
             + " | wake-ups a second (main, game, music, rest)" + (" | frames a second | ms a frame" if framed else "")]
    for screen in SCREENS:
        for name in names:
            rounds = [figures[screen] for figures in results[name]]
            cells = [percent(statistics.median(r[kind][0] for r in rounds)) for kind in ("all",) + THREADS]
            wakes = [f"{statistics.median(r[kind][1] for r in rounds):.0f}" for kind in THREADS]
            line = f"{screen} | {name} | " + " | ".join(cells) + " | " + ", ".join(wakes)
            if framed:
                line += (f" | {statistics.median(r['frames'][0] for r in rounds):.1f}"
                         f" | {statistics.median(r['frames'][1] for r in rounds):.2f}")
            lines.append(line)
    return lines


def measure(builds, out_dir, seconds, rounds, width, height, shim=None):
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(os.path.join(out_dir, "make"), exist_ok=True)
    saved_folder = make_save(builds[0][1], os.path.join(out_dir, "make"), width, height)
    ns.WIDTH, ns.HEIGHT = width, height
    results = {name: [] for name, _ in builds}
    with open(os.path.join(out_dir, "rounds.txt"), "w") as record:
        for turn in range(rounds):
            order = builds if turn % 2 == 0 else builds[::-1]
            for name, game_dir in order:
                artefacts = os.path.join(out_dir, f"{turn}-{name}")
                os.makedirs(artefacts, exist_ok=True)
                figures = run_build(game_dir, saved_folder, artefacts, width, height, seconds, shim)
                results[name].append(figures)
                for screen in SCREENS:
                    shares = figures[screen]
                    text = ", ".join(f"{kind} {percent(shares[kind][0])} % ({shares[kind][1]:.0f}/s)"
                                     for kind in ("all",) + THREADS)
                    if "frames" in shares:
                        text += f", {shares['frames'][0]:.1f} frames/s of {shares['frames'][1]:.2f} ms"
                    print(f"round {turn} {name} {screen}: {text}", file=record, flush=True)
                    print(f"round {turn} {name} {screen}: {text}", flush=True)
    return results


def self_check(game_dir, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    try:
        results = measure([("build", game_dir)], out_dir, 0.5, 1, 1024, 768)
    except ns.Skip as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return ns.SKIP
    except ns.Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        return 1
    figures = results["build"][0]
    if set(figures) != set(SCREENS) or any(set(shares) != set(THREADS + ("all",)) or
                                           shares[kind][0] < 0 or shares[kind][1] < 0
                                           for shares in figures.values() for kind in shares):
        print(f"FAILED: the idle spans measured were {figures}", flush=True)
        return 1
    # The game thread wakes at least every few milliseconds on every screen.
    if any(shares["game"][1] < 20 for shares in figures.values()):
        print(f"FAILED: no thread woke as the game thread does: {figures}", flush=True)
        return 1
    for line in table(results, ["build"]):
        print(line)
    print("self-check passed")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--self-check":
        return self_check(sys.argv[2], os.path.abspath(sys.argv[3]))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--shim")
    parser.add_argument("builds", nargs="+", metavar="NAME=GAME_DIR")
    arguments = parser.parse_args()
    builds = [tuple(build.split("=", 1)) for build in arguments.builds]
    builds = [(name, os.path.abspath(path)) for name, path in builds]
    width, height = (int(v) for v in arguments.size.split("x"))
    out_dir = os.path.abspath(arguments.out_dir)
    shim = os.path.abspath(arguments.shim) if arguments.shim else None
    results = measure(builds, out_dir, arguments.seconds, arguments.rounds, width, height, shim)
    with open(os.path.join(out_dir, "medians.txt"), "w") as medians:
        for line in table(results, [name for name, _ in builds]):
            print(line)
            print(line, file=medians)
    return 0


if __name__ == "__main__":
    sys.exit(main())
