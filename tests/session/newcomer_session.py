#!/usr/bin/env python3
"""The scripted newcomer session: the built game program in a real X window.

Starts its own Xvfb, copies the built game folder into a fresh temporary folder,
runs the program there and drives it only with xdotool (mouse and keys), as a
newcomer would. What the game did is checked in its log, in the files it
writes and in screenshots (the X server's and the game's own), which are kept
in the artefact folder.

    newcomer_session.py one    GAME_DIR ARTEFACT_DIR   main menu to death and the hall of fame
    newcomer_session.py two    GAME_DIR ARTEFACT_DIR   two heroes taking turns

The game helps through two test settings (see src/screens/session_probe.h):
VORRAK_TEST_LOG_EXIT has it log each level's exit and walls and where the
current hero stands, so the script can walk there by keys; VORRAK_TEST_FRAIL
brings the heroes to one hit point for the death; VORRAK_TEST_SEED seeds each
new game, so a run meets the same levels every time. Exit code 77: skipped (no
X server could be started).
"""

import collections
import ctypes
import ctypes.util
import heapq
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 1024, 768

# Nothing waits a fixed time for the game: each step waits for what the screen
# shows (a screenshot) or what the game's probe logs, and fails with what it
# waited for when this guard runs out. Generous: the sanitizer build on a
# machine busy with other tests may take many seconds for one screen.
GUARD = 120

# Where the screens put their controls at 1024x768 (from their layout code).
MAIN_MENU = {"continue": (511, 301), "new game": (511, 364), "load game": (511, 427),
             "hall of fame": (511, 490), "options": (511, 553), "quit": (511, 616)}
PLAYER_COUNT = {1: (575, 482), 2: (575, 366)}
TRAIT_ROWS_X, TRAIT_FIRST_ROW_Y, TRAIT_ROW_HEIGHT = 150, 111, 32
TRAIT_OK, TRAIT_CLEAR = (902, 724), (971, 567)
NAME_FIELD, GENERATION_DONE, GENERATION_MIDDLE = (224, 275), (902, 724), (511, 724)
INGAME_MENU = {"continue": (511, 226), "options": (511, 296), "main menu": (511, 366), "save and quit": (511, 436)}
DEATH_OK = (824, 668)
FINAL_WORDS_FIELD = "512x40+256+360"

# Warnings a complete, fresh install gives: no settings file before the first
# exit, and the leaderboard server in server.ini is a placeholder address.
EXPECTED_WARNINGS = [
    re.compile(r"^Failed to load preferences from setup\.ini$"),
    re.compile(r"^Failed to check for updates$"),
    re.compile(r"^Failed to upload highscore \(server is not responding\)$"),
]

STEP = {"Right": (1, 0), "Left": (-1, 0), "Down": (0, 1), "Up": (0, -1)}

# The seeds of the sessions' new games. Seeded, a session meets the same
# levels on every run, so its length varies little (the fights still differ
# with the timing of the frames). The newcomer dies on the first level now and
# then; each further try starts the program again with the next seed of the
# list, since a new game of the same seed would meet the same dangers. The
# seeds whose newcomer got off the first level alive in trial runs come first.
NEWCOMER_SEEDS = (1, 7, 3, 6, 9, 11, 12, 13, 14, 15)
TWO_PLAYER_SEED = 1


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(f"[session {time.strftime('%H:%M:%S')}] {message}", flush=True)


def wait_until(what, ready, timeout=GUARD):
    """Polls `ready` until it gives something true, which it returns; fails
    naming `what` once the guard runs out."""
    deadline = time.time() + timeout
    while True:
        result = ready()
        if result:
            return result
        check(time.time() < deadline, f"{what}: not seen within {timeout} s")
        time.sleep(0.05)


# --- The X server -------------------------------------------------------------

class KeyboardState(ctypes.Structure):
    _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint),
                ("led_mask", ctypes.c_ulong), ("global_auto_repeat", ctypes.c_int),
                ("auto_repeats", ctypes.c_char * 32)]


def auto_repeat_off(display):
    """Turns the X server's own key repeat off. A key held a moment too long
    because the machine is busy must not be pressed again by the server; the
    game repeats held keys itself, and that repeat stays what the session
    checks."""
    name = ctypes.util.find_library("X11")
    if not name:
        raise Skip("libX11 is not installed")
    x11 = ctypes.CDLL(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for function in (x11.XAutoRepeatOff, x11.XCloseDisplay):
        function.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.POINTER(KeyboardState)]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Skip(f"the X server on {display} could not be reached")
    try:
        x11.XAutoRepeatOff(connection)
        x11.XSync(connection, 0)
        state = KeyboardState()
        x11.XGetKeyboardControl(connection, ctypes.byref(state))
        check(state.global_auto_repeat == 0, f"the X server on {display} still repeats held keys")
    finally:
        x11.XCloseDisplay(connection)


class VirtualScreen:
    def __init__(self):
        self.process = None
        self.display = None

    def __enter__(self):
        if shutil.which("Xvfb") is None:
            raise Skip("Xvfb is not installed (apt-get install xvfb)")
        read_end, write_end = os.pipe()
        try:
            # -displayfd: the server picks a free display number and writes it.
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except OSError as error:
            raise Skip(f"Xvfb could not be started: {error}")
        os.close(write_end)
        number = b""
        deadline = time.time() + 20
        os.set_blocking(read_end, False)
        while time.time() < deadline and not number.endswith(b"\n"):
            try:
                chunk = os.read(read_end, 16)
            except BlockingIOError:
                chunk = None
            if chunk == b"" or self.process.poll() is not None:
                break
            if chunk:
                number += chunk
            else:
                time.sleep(0.05)
        os.close(read_end)
        if not number.strip().isdigit():
            self.stop()
            raise Skip("Xvfb could not be started (no display number)")
        self.display = ":" + number.strip().decode()
        log(f"Xvfb on display {self.display}")
        try:
            auto_repeat_off(self.display)
        except Skip:
            self.stop()
            raise
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __exit__(self, *exc):
        self.stop()


# --- The game program -----------------------------------------------------------

class Game:
    """One run of the program in `folder`, with its log read as it grows."""

    def __init__(self, session, folder, extra_env):
        self.session = session
        self.folder = folder
        self.log_path = os.path.join(folder, "log.txt")
        self.log_start = os.path.getsize(self.log_path) if os.path.exists(self.log_path) else 0
        env = dict(os.environ)
        for name in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER"):
            env.pop(name, None)
        env.update({"DISPLAY": session.display, "SDL_AUDIODRIVER": "dummy",
                    "ASAN_OPTIONS": "detect_leaks=0", "XDG_RUNTIME_DIR": folder,
                    "VORRAK_TEST_LOG_EXIT": "1"})
        env.update(extra_env)
        self.output_path = os.path.join(folder, f"output-{session.runs}.txt")
        self.output = open(self.output_path, "w")
        self.process = subprocess.Popen([os.path.join(folder, "vorrak")], cwd=folder, env=env,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        session.runs += 1

    def lines(self):
        """The log lines of this run."""
        try:
            with open(self.log_path, "rb") as file:
                file.seek(self.log_start)
                return file.read().decode("utf-8", "replace").splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, pattern, timeout=GUARD, after=0):
        """The first match of `pattern` among this run's log lines from index `after`."""
        expression = re.compile(pattern)
        deadline = time.time() + timeout
        while True:
            lines = self.lines()
            for index in range(after, len(lines)):
                found = expression.search(lines[index])
                if found:
                    return index, found
            check(self.process.poll() is None, f"the game ended while waiting for {pattern!r}")
            if time.time() > deadline:
                raise Failure(f"no log line {pattern!r} within {timeout} s")
            time.sleep(0.05)

    def wait_exit(self, timeout=GUARD):
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not exit")
        self.output.close()
        check(code == 0, f"the game exited with {code} (see {self.output_path})")
        check(any(line == "INFO: Exited cleanly" for line in self.lines()), "no 'Exited cleanly' in the log")

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if not self.output.closed:
            self.output.close()


class Session:
    def __init__(self, game_dir, artefacts, screen):
        self.game_dir = game_dir
        self.artefacts = artefacts
        self.display = screen.display
        self.runs = 0
        self.shots = 0
        self.folder = tempfile.mkdtemp(prefix="vorrak-session-")
        shutil.copytree(game_dir, self.folder, dirs_exist_ok=True)
        self.game = None
        self.party_folder = None

    # --- input, as a person gives it ---

    # A gesture's own pauses (the pointer resting before a press, a press held
    # for a moment) are part of the gesture, as a person makes it, and go to
    # xdotool with it; no input waits for the game afterwards: what it changes
    # is waited for on the screen or in the log.

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], check=True, env=dict(os.environ, DISPLAY=self.display))

    def click(self, position):
        x, y = position
        self.xdotool("mousemove", str(x), str(y), "sleep", "0.1", "mousedown", "1", "sleep", "0.15", "mouseup", "1")

    def key(self, name):
        """A key held as a person holds an ordinary press: about a tenth of a
        second. Press and release come from one process: a release sent by a
        second one may start late on a busy machine, and a key held that long
        rightly repeats in the game."""
        self.xdotool("keydown", name, "sleep", "0.12", "keyup", name)

    def tap(self, name):
        """A key pressed and let go in the same instant, as remote desktops,
        on-screen keyboards and scripted input send it."""
        self.xdotool("key", "--delay", "0", name)

    def tap_click(self, position):
        """A click whose release comes with its press (touchpad tap-to-click)."""
        x, y = position
        self.xdotool("mousemove", str(x), str(y), "sleep", "0.1", "click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "120", text)

    # --- screenshots ---

    def shot(self, name):
        """The X server's picture of the screen, kept as an artefact."""
        self.shots += 1
        path = os.path.join(self.artefacts, f"{self.shots:02d}_{name}.png")
        subprocess.run(["import", "-window", "root", path], check=True,
                       env=dict(os.environ, DISPLAY=self.display))
        check(spread(path) > 0.02, f"{path} is a blank screen")
        return path

    def see(self, what, ready, name="seen"):
        """Screenshots until `ready(path)` holds, and the one that showed it,
        kept as an artefact. What an input changes is
        drawn by one of the game's next frames, which a busy machine may draw
        late: this waits for the picture, not for a time. Fails naming `what`
        when the guard runs out; the last screenshot is kept then."""
        deadline = time.time() + GUARD
        while True:
            path = self.shot(name)
            if ready(path):
                return path
            if time.time() >= deadline:
                raise Failure(f"{what}: not shown within {GUARD} s (last screenshot {path})")
            os.remove(path)
            self.shots -= 1

    def game_shot(self, name):
        """The game's own screenshot key; its file is copied to the artefacts."""
        before = len(self.game.lines())
        self.key("F5")
        _, found = self.game.wait_for(r"^INFO: Screenshot saved to (\S+)$", after=before)
        source = os.path.join(self.folder, found.group(1))
        # The picture is written with the game's next frame, after the log line:
        # waited for until its last chunk is there.
        wait_until(f"the game's screenshot {source}", lambda: png_complete(source))
        self.shots += 1
        path = os.path.join(self.artefacts, f"{self.shots:02d}_{name}_game.png")
        shutil.copyfile(source, path)
        # The file name has the second in it: a second shot within the same
        # second takes the same name, and is waited for anew.
        os.remove(source)
        check(spread(path) > 0.02, f"the game's screenshot {path} is blank")
        return path

    # --- the game ---

    def party_gone(self):
        """True once the running game's save folder, seen before, is gone: the
        game removes it when the last hero has died."""
        saves = os.path.join(self.folder, "saves")
        folders = [entry for entry in os.listdir(saves) if re.fullmatch(r"[0-9a-f]{32}", entry)] \
            if os.path.isdir(saves) else []
        if self.party_folder is None and len(folders) == 1:
            self.party_folder = folders[0]
        return self.party_folder is not None and self.party_folder not in folders

    def start(self, **extra_env):
        """Starts the program; returns the first screenshot of its main menu."""
        self.game = Game(self, self.folder, extra_env)
        self.game.wait_for(r"^INFO: Loaded language: english$")
        return self.see("the main menu", main_menu_shown, "main_menu")

    def finish(self):
        if self.game:
            self.game.kill()
        shutil.copyfile(os.path.join(self.folder, "log.txt"), os.path.join(self.artefacts, "log.txt"))
        for index in range(self.runs):
            source = os.path.join(self.folder, f"output-{index}.txt")
            if os.path.exists(source):
                shutil.copyfile(source, os.path.join(self.artefacts, f"output-{index}.txt"))
        shutil.rmtree(self.folder, ignore_errors=True)

    def check_log(self):
        """No ERROR and no unexpected WARNING in any run, nothing from the sanitizers."""
        with open(os.path.join(self.folder, "log.txt"), encoding="utf-8", errors="replace") as file:
            lines = file.read().splitlines()
        for line in lines:
            check(not line.startswith("ERROR:"), f"the game logged an error: {line}")
            if line.startswith("WARNING: "):
                text = line[len("WARNING: "):]
                check(any(expected.match(text) for expected in EXPECTED_WARNINGS),
                      f"the game logged an unexpected warning: {line}")
        for index in range(self.runs):
            with open(os.path.join(self.folder, f"output-{index}.txt"), errors="replace") as file:
                output = file.read()
            check("ERROR: AddressSanitizer" not in output and "runtime error:" not in output,
                  f"the sanitizers reported a fault in run {index} (see output-{index}.txt)")


# --- pictures ---------------------------------------------------------------------

def magick(*arguments):
    return subprocess.run(["convert", *arguments], check=True, capture_output=True, text=True).stdout.strip()


def spread(path, crop=None):
    """The standard deviation of the grey levels (0 for a flat picture)."""
    arguments = [path]
    if crop:
        arguments += ["-crop", crop, "+repage"]
    return float(magick(*arguments, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"))


def difference(first, second, crop=None):
    """The root mean square difference of two screenshots (0 same, 1 opposite)."""
    arguments = []
    for path in (first, second):
        arguments += ["(", path] + (["-crop", crop, "+repage"] if crop else []) + [")"]
    result = subprocess.run(["compare", "-metric", "RMSE", *arguments, "null:"], capture_output=True, text=True)
    found = re.search(r"\(([0-9.e-]+)\)", result.stderr)
    check(found is not None, f"compare failed: {result.stderr}")
    return float(found.group(1))


def button_shown(path, position):
    """A menu button is a flat purple plate; the brick background behind it is not."""
    x, y = position
    colour = magick(path, "-crop", f"160x8+{x - 80}+{y - 20}", "+repage", "-scale", "1x1!", "-format",
                    "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:")
    r, g, b = (int(value) for value in colour.split())
    return b > r and b > g and spread(path, f"160x8+{x - 80}+{y - 20}") < 0.06


def brightness(path, crop):
    """The mean grey level of a part of the picture (0 black, 1 white)."""
    return float(magick(path, "-crop", crop, "+repage", "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"))


def png_complete(path):
    """True once the file is a whole PNG picture: its closing chunk is written."""
    try:
        with open(path, "rb") as file:
            file.seek(0, os.SEEK_END)
            if file.tell() < 12:
                return False
            file.seek(-12, os.SEEK_END)
            return file.read() == b"\x00\x00\x00\x00IEND\xaeB`\x82"
    except FileNotFoundError:
        return False


# What tells the screens apart at 1024x768: the main menu's buttons stand on
# bricks; the others' on black. The trait screen has OK where the hero
# generation screen has Done, and only the latter a button between them.
def main_menu_shown(path):
    return button_shown(path, MAIN_MENU["new game"]) and brightness(path, "200x60+0+0") > 0.15


def player_count_shown(path):
    return (brightness(path, "200x60+0+0") < 0.05 and button_shown(path, (575, 135))
            and button_shown(path, PLAYER_COUNT[1]))


def traits_shown(path):
    return button_shown(path, TRAIT_OK) and not button_shown(path, GENERATION_MIDDLE)


def generation_shown(path):
    return button_shown(path, GENERATION_DONE) and button_shown(path, GENERATION_MIDDLE)


def character_sheet_shown(path):
    """The character sheet's close button, a grey plate with a light cross in the
    top right corner; the play screen shows the level there."""
    colour = magick(path, "-crop", "30x30+990+3", "+repage", "-scale", "1x1!", "-format",
                    "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:")
    r, g, b = (int(value) for value in colour.split())
    return (abs(r - 68) <= 8 and abs(g - 60) <= 8 and abs(b - 76) <= 8
            and 0.12 < spread(path, "30x30+990+3") < 0.25)


# --- walking by keys ----------------------------------------------------------------

# The hints of the game (HintID), each shown once a game.
HINT_COUNT = 10
LEVEL_LINE = re.compile(r"^DEBUG: Test: level (\d+) \(depth (\d+), size (\d+)\) exit at \((\d+), (\d+)\), map (\S+)$")
HERO_LINE = re.compile(r"^DEBUG: Test: (.+) at \((\d+), (\d+)\) on level (\d+), (\d+) hit points, (-?\d+) energy, "
                       r"carrying (\d+) items, (-?\d+) gold, (\d+) keys, (\d+) dropped, screen (\d+), monsters (.+)$")


class Hero:
    def __init__(self, found):
        self.name = found.group(1)
        self.position = (int(found.group(2)), int(found.group(3)))
        self.level = int(found.group(4))
        self.hit_points = int(found.group(5))
        self.energy = int(found.group(6))
        self.carried = int(found.group(7))
        self.gold = int(found.group(8))
        self.keys = int(found.group(9))  # keys the play screen has taken
        self.dropped = int(found.group(10))  # key presses the game let go (too late, or for another screen)
        self.screens = int(found.group(11))  # how often the current screen changed
        self.monsters = set() if found.group(12) == "-" else {
            tuple(int(value) for value in pair.split(",")) for pair in found.group(12).split()}

    def same_state(self, other):
        """The same hero in the same place and state (keys taken aside)."""
        return (self.name, self.level, self.position, self.hit_points, self.energy, self.carried, self.gold) == \
            (other.name, other.level, other.position, other.hit_points, other.energy, other.carried, other.gold)


class Walker:
    """Knows what the game's test lines tell: the level's walls and exit, where the hero is."""

    def __init__(self, session, start=0):
        self.session = session
        self.levels = {}
        self.read = start
        self.hero = None
        self.steps = 0
        self.bumps = 0
        self.blows = 0
        self.screens_seen = False
        # Cells found in the way (a monster that does not fall, a door that
        # stays shut): avoided until the hero has taken a few more steps.
        self.blocked = {}
        self.most_hit_points = 0
        self.heroes_seen = []
        self.pickups = []
        self.presses = 0
        # (name, level, place) of every line the probe told, and the last
        # step key with the hero before it and where the trail stood then.
        self.trail = []
        self.trail_before_key = 0
        self.last_step = None
        self.update()

    def update(self):
        lines = self.session.game.lines()
        for line in lines[self.read:]:
            level = LEVEL_LINE.match(line)
            if level:
                rows = level.group(6).split("/")
                self.levels[int(level.group(1))] = {
                    "exit": (int(level.group(4)), int(level.group(5))),
                    "depth": int(level.group(2)),
                    "rows": [list(row) for row in rows]}
                continue
            found = HERO_LINE.match(line)
            if found:
                hero = Hero(found)
                if self.hero and hero.name == self.hero.name and hero.level == self.hero.level:
                    dx = abs(hero.position[0] - self.hero.position[0])
                    dy = abs(hero.position[1] - self.hero.position[1])
                    if dx + dy == 1:
                        self.steps += 1
                    elif dx + dy == 0 and hero.energy < self.hero.energy:
                        # Energy spent where the hero stands: a blow, or a door that held.
                        self.blows += 1
                self.most_hit_points = max(self.most_hit_points, hero.hit_points)
                if not self.heroes_seen or self.heroes_seen[-1] != hero.name:
                    self.heroes_seen.append(hero.name)
                self.trail.append((hero.name, hero.level, hero.position))
                self.hero = hero
        self.read = len(lines)
        return self.hero

    def wait_for_hero(self):
        deadline = time.time() + GUARD
        next_look = time.time() + 3.0
        while self.update() is None or self.hero.level not in self.levels:
            check(time.time() < deadline, f"the game never told where the hero stands within {GUARD} s")
            check(self.session.game.process.poll() is None, "the game ended")
            if time.time() > next_look:
                self.uncover()
                next_look = time.time() + 3.0
            time.sleep(0.1)
        return self.hero

    def uncover(self):
        """A hero whose random traits include the veteran's starts with the
        character sheet open over the play screen, and a level gained opens it
        too; it covers the play screen, whose probe then tells nothing: a
        player closes it first. True when it was closed."""
        if not character_sheet_shown(self.session.shot("looking_for_the_hero")):
            return False
        log("a character sheet covers the play screen: closed")
        self.session.key("Escape")
        self.session.see("the character sheet closing", lambda path: not character_sheet_shown(path))
        return True

    def free(self, level, cell):
        rows = self.levels[level]["rows"]
        x, y = cell
        if y < 0 or y >= len(rows) or x < 0 or x >= len(rows[y]):
            return False
        return rows[y][x] != "#" and self.blocked.get((level, cell), -1) < self.steps

    def route(self, goal):
        """Shortest route by keys over the free cells, or None; cells in the way
        are tried again when there is no way around them."""
        keys = self.search(goal)
        if keys is None and self.blocked:
            self.blocked.clear()
            keys = self.search(goal)
        return keys

    def search(self, goal):
        """Cheapest route: a step costs 1, more beside a monster and much more
        into one (it has to be fought), as a newcomer keeps clear of them."""
        level, start = self.hero.level, self.hero.position
        near = {(x + dx, y + dy) for x, y in self.hero.monsters for dx, dy in STEP.values()}
        cost = {start: 0}
        previous = {start: None}
        queue = [(0, start)]
        while queue:
            spent, cell = heapq.heappop(queue)
            if spent > cost[cell]:
                continue
            if cell == goal:
                keys = []
                while previous[cell] is not None:
                    cell, key = previous[cell]
                    keys.append(key)
                return keys[::-1]
            for key, (dx, dy) in STEP.items():
                following = (cell[0] + dx, cell[1] + dy)
                if not self.free(level, following):
                    continue
                step = 1 + (30 if following in self.hero.monsters else 0) + (4 if following in near else 0)
                if spent + step < cost.get(following, 1 << 30):
                    cost[following] = spent + step
                    previous[following] = (cell, key)
                    heapq.heappush(queue, (spent + step, following))
        return None

    def distances(self):
        """Road distance from the hero to every free cell it can reach."""
        level = self.hero.level
        distance = {self.hero.position: 0}
        queue = collections.deque([self.hero.position])
        while queue:
            cell = queue.popleft()
            for dx, dy in STEP.values():
                following = (cell[0] + dx, cell[1] + dy)
                if following not in distance and self.free(level, following):
                    distance[following] = distance[cell] + 1
                    queue.append(following)
        return distance

    def farthest(self):
        """The free cell farthest from the hero by road (not the exit)."""
        distance = self.distances()
        exit_cell = self.levels[self.hero.level]["exit"]
        return max((cell for cell in distance if cell != exit_cell), key=lambda cell: distance[cell])

    def nearest_monster(self):
        """The cell of the monster nearest to the hero by road, or None when
        the hero knows of none it can reach."""
        distance = self.distances()
        reachable = [cell for cell in self.hero.monsters if cell in distance]
        return min(reachable, key=lambda cell: distance[cell]) if reachable else None

    def nearest_item(self):
        """The nearest cell with items lying on it, or None."""
        rows = self.levels[self.hero.level]["rows"]
        distance = self.distances()
        items = [cell for cell in distance if rows[cell[1]][cell[0]] == "*"]
        return min(items, key=lambda cell: distance[cell]) if items else None

    def pick_up(self):
        """Takes what lies where the hero stands (the tile's use key)."""
        x, y = self.hero.position
        rows = self.levels[self.hero.level]["rows"]
        if rows[y][x] != "*":
            return
        rows[y][x] = "."
        before = (self.hero.carried, self.hero.gold)
        self.press("space")
        after = (self.hero.carried, self.hero.gold)
        self.pickups.append((self.hero.position, before, after))
        log(f"picked up at {self.hero.position}: (items, gold) {before} -> {after}")

    def press(self, key):
        """One key, held and tapped in turn; true when the hero's place, hit
        points, energy, load or turn changed."""
        self.check_single_step()
        before = self.hero
        self.trail_before_key = len(self.trail)
        self.send(key)
        if key in STEP:
            self.last_step = (key, before, self.trail_before_key)
        # Out of energy: the monsters have their turn; keys pressed meanwhile
        # would be dropped, so wait until someone may act again.
        if self.hero.energy <= 0:
            wait_until("a hero's turn after the monsters'",
                       lambda: self.update().energy > 0 or self.hero.name != before.name or
                       self.session.party_gone() or self.session.game.process.poll() is not None)
        return not self.hero.same_state(before)

    def send(self, key, tap=None, opens_screen=False):
        """Sends a key to the play screen until the game takes it. The probe
        counts the keys the play screen took and the presses the game let go
        (one that came while a pass was busy too long, or for another screen):
        its line past this press tells which, and a dropped press is sent
        again. Screens it opened over the play screen are closed again, unless
        opening one is what it is sent for. True when the play screen took it."""
        for _ in range(20):
            before = self.update()
            self.presses += 1
            if self.presses % 2 if tap is None else tap:
                self.session.tap(key)
            else:
                self.session.key(key)
            outcome = self.wait_for_key(before)
            if outcome == "taken" and self.hero.screens != before.screens and not opens_screen:
                self.close_screens_over(self.hero.screens)
            if outcome != "dropped":
                return outcome == "taken"
            log(f"the game let the press of {key} go; pressed again")
        raise Failure(f"the game let twenty presses of {key} go")

    def wait_for_key(self, before):
        """What became of the press after `before`: "taken", "dropped", or
        "gone" (the turn passed, the party or the game is gone, a screen over
        the play screen took it). A character sheet over the play screen is
        closed."""
        deadline = time.time() + GUARD
        next_look = time.time() + 5.0
        while True:
            self.update()
            if self.hero.keys > before.keys:
                return "taken"
            if self.hero.dropped > before.dropped:
                return "dropped"
            if self.hero.name != before.name:
                return "gone"
            if self.session.party_gone() or self.session.game.process.poll() is not None:
                return "gone"
            check(time.time() < deadline, f"the game told nothing of a key press within {GUARD} s")
            if time.time() > next_look:
                if self.uncover():
                    return "gone"
                next_look = time.time() + 5.0
            time.sleep(0.03)

    def close_screens_over(self, opened):
        """A key opened screens over the play screen (a first visit down the
        stairs gains a level and opens the character sheet; a level with
        modifiers lists them over it): each is closed by Escape, the next
        press once the picture shows the last one's effect, until the play
        screen, current again, tells a line of its own (its probe looks only
        while it is current), with the screen count past `opened`."""
        log("a key opened a screen over the play screen: closed")
        for _ in range(6):
            if self.update().screens != opened:
                return
            before = self.session.shot("over_the_play_screen")
            self.session.key("Escape")
            self.session.see("a screen over the play screen closing on Escape",
                             lambda path: self.update().screens != opened or difference(before, path) > 0.05)
        check(self.update().screens != opened, "the screens over the play screen did not close on Escape")

    def check_single_step(self):
        """One press is one step: the hero never walks two tiles for it (a
        repeat that came too early, or the press handled twice). Checked on
        what the probe told since the last step key, before the next key."""
        if not self.last_step:
            return
        key, before, start = self.last_step
        self.last_step = None
        self.update()
        dx, dy = STEP[key]
        twice = (before.position[0] + 2 * dx, before.position[1] + 2 * dy)
        check((before.name, before.level, twice) not in self.trail[start:],
              f"one press of {key} walked the hero two steps, from {before.position} to {twice}")

    def walk_to(self, goal, max_keys=400, stop=None):
        """Walks by arrow keys until the hero stands on `goal` (or `stop` says so)."""
        level = self.hero.level
        for _ in range(max_keys):
            if stop and stop():
                return True
            if self.session.party_gone():
                return False
            if self.hero.level != level or self.hero.position == goal:
                return self.hero.position == goal
            keys = self.route(goal)
            check(keys is not None, f"no way from {self.hero.position} to {goal} on level {level}")
            key = keys[0]
            dx, dy = STEP[key]
            target = (self.hero.position[0] + dx, self.hero.position[1] + dy)
            tries = 0
            while True:
                before = (self.hero.position, self.hero.level)
                self.press(key)
                if (self.hero.position, self.hero.level) != before:
                    if self.hero.level == level:
                        self.pick_up()
                    break
                if (stop and stop()) or self.session.party_gone():
                    break
                # Something stands in the way (a monster to fight, a door, a
                # stone that has to be lifted): keep at it for a while, less
                # long when the fight goes badly, then look for another way.
                tries += 1
                self.bumps += 1
                hurt = self.hero.hit_points * 3 < self.most_hit_points
                if tries >= 8 or (hurt and tries >= 2):
                    self.blocked[(level, target)] = self.steps + 12
                    break
        return False


# --- the sessions ------------------------------------------------------------------

def pick_traits(session, trait_rows, clicker):
    """Clicks the trait rows one by one; each chosen trait moves into the
    right-hand column, which is waited for before the next click (a row's
    place in the list changes with it)."""
    for row in trait_rows:
        before = session.see("the trait screen", traits_shown)
        clicker((TRAIT_ROWS_X, TRAIT_FIRST_ROW_Y + row * TRAIT_ROW_HEIGHT))
        session.see(f"the trait of row {row} chosen",
                    lambda path: difference(before, path, "480x300+500+95") > 0.02)


def create_hero(session, player, name, trait_rows, shots=True, instant=False):
    """Trait selection (traits picked with the mouse) and the generation screen.
    With `instant`, OK is an instant click and the name is confirmed by an
    instant tap of Return; otherwise both are clicks held for a moment. Gives
    the last screenshot of the generation screen (none without `shots`)."""
    if not shots:
        # The screens remember the seat's last hero: cleared first.
        session.see("the trait screen", traits_shown)
        session.click(TRAIT_CLEAR)
        pick_traits(session, trait_rows, session.click)
        session.click(TRAIT_OK)
        session.see("the hero generation screen", generation_shown)
        session.click(NAME_FIELD)
        for _ in range(20):
            session.key("BackSpace")
        session.type(name)
        session.click(GENERATION_DONE)
        return None
    before = session.see(f"player {player}'s trait screen", traits_shown, f"player{player}_traits")
    pick_traits(session, trait_rows, session.click)
    # The chosen traits moved into the right-hand column and the points left fell.
    picked = session.see("the trait points left falling",
                         lambda path: difference(before, path, "120x40+560+715") > 0.01,
                         f"player{player}_traits_picked")
    check(difference(before, picked, "480x300+500+95") > 0.02, "no trait was chosen")
    if instant:
        session.tap_click(TRAIT_OK)
    else:
        session.click(TRAIT_OK)
    generation = session.see("the hero generation screen", generation_shown, f"player{player}_generation")
    session.click(NAME_FIELD)
    session.type(name)
    named = session.see("the name typed in", lambda path: difference(generation, path, "420x50+15+250") > 0.01,
                        f"player{player}_named")
    if instant:
        session.tap("Return")
    else:
        session.click(GENERATION_DONE)
    return named


HINT_LINE = re.compile(r"^DEBUG: Test: hint box (open|closed)$")


def hint_lines(session, after=0):
    """The game's words on the hint box from log line `after` on."""
    return [found.group(1) for found in map(HINT_LINE.match, session.game.lines()[after:]) if found]


def hint_shown(session):
    """Whether the play screen shows a hint box now, by the game's last word on it."""
    told = hint_lines(session)
    return bool(told) and told[-1] == "open"


def close_hints(walker):
    """Escape closes the hint box: the probe tells the closing in the pass
    that took the press. A hint that waited behind it opens a frame later, and
    is closed in turn once it is told."""
    session = walker.session
    for _ in range(HINT_COUNT + 1):
        if not hint_shown(session):
            return
        mark = len(session.game.lines())
        walker.send("Escape", tap=True, opens_screen=True)
        wait_until("the hint box closing on Escape", lambda: "closed" in hint_lines(session, mark))
    check(not hint_shown(session), "Escape did not close the hint box")


def ingame_menu_shown(path):
    return button_shown(path, INGAME_MENU["save and quit"])


def open_ingame_menu(walker):
    """Escape opens the game menu once no hint box takes the press: the pass
    that takes a press tells whether it closed a hint; one that did not opens
    the menu, which the screen then shows."""
    session = walker.session
    for _ in range(HINT_COUNT + 2):
        mark = len(session.game.lines())
        check(walker.send("Escape", tap=True, opens_screen=True), "the play screen did not take Escape")
        if "closed" in hint_lines(session, mark):
            continue
        session.see("the in-game menu", ingame_menu_shown, "ingame_menu")
        return
    raise Failure("Escape did not open the in-game menu")


# Compared below the top, where a hint box may open over the play screen.
BELOW_THE_HINTS = f"{WIDTH}x{HEIGHT - 200}+0+200"


def open_and_close(session, walker, key, what):
    """Opens a screen with its key and closes it again with the same key."""
    close_hints(walker)
    before = session.shot(f"before_{what}")
    check(walker.send(key, tap=False, opens_screen=True), f"the play screen did not take the {what}'s key")
    opened = session.see(f"the {what} opening with its key",
                         lambda path: difference(before, path, BELOW_THE_HINTS) >= 0.05, what)
    session.game_shot(what)
    session.key(key)
    session.see(f"the {what} closing with its key",
                lambda path: difference(before, path, BELOW_THE_HINTS) < 0.05 and difference(opened, path) >= 0.05,
                f"after_{what}")
    walker.update()


def walk_down(session, walker, screens_seen):
    """Walks to the stairs and takes them; false when the hero died on the way."""
    start_level = walker.hero.level
    walker.screens_seen = screens_seen
    # Items within a few steps are picked up on the way.
    item = walker.nearest_item()
    if item and walker.distances()[item] <= 6:
        walker.walk_to(item, max_keys=20)
    while True:
        if session.party_gone():
            return False
        exit_cell = walker.levels[start_level]["exit"]
        enough = walker.steps >= 20 or walker.blows > 0
        if not walker.screens_seen:
            walker.walk_to(exit_cell, max_keys=60, stop=lambda: walker.steps >= 6)
            if session.party_gone():
                return False
            session.shot("walked")
            open_and_close(session, walker, "c", "character sheet")
            open_and_close(session, walker, "m", "automap")
            walker.screens_seen = True
        elif walker.hero.position == exit_cell and enough:
            break
        elif walker.hero.position == exit_cell:
            # Nothing met on the way yet: a look around first.
            walker.walk_to(walker.farthest(), max_keys=40, stop=lambda: walker.steps >= 20 or walker.blows > 0)
        else:
            check(walker.walk_to(exit_cell, max_keys=200) or session.party_gone(),
                  f"the hero did not reach the exit at {exit_cell}")
    log(f"{walker.steps} steps, {walker.blows} blows without a step, carrying {walker.hero.carried} items")
    for cell, before, after in walker.pickups:
        check(after[0] > before[0] or after[1] > before[1],
              f"nothing was picked up at {cell}: (items, gold) {before} -> {after}")
    session.shot("on_the_stairs")
    # The use key takes the stairs; a press the game takes without leaving
    # (a monster's blow came first) is followed by another.
    for _ in range(10):
        if walker.hero.level != start_level or session.party_gone():
            break
        walker.press("space")
    if session.party_gone():
        return False
    check(walker.hero.level != start_level, "the stairs did not lead down")
    walker.wait_for_hero()
    check(walker.levels[walker.hero.level]["depth"] == 2, "the stairs did not lead to depth 2")
    return True


def play_screen_shown(last_other):
    """The play screen drawn over what showed before it (`last_other`)."""
    return lambda path: difference(last_other, path) > 0.05


def death_screen_shown(path):
    """The death screen's OK plate (its upper half: the caption lies below)."""
    return button_shown(path, (DEATH_OK[0], DEATH_OK[1] + 27))


def leave_for_the_main_menu(session, death):
    """OK on the death screen leads to the main menu."""
    session.click(DEATH_OK)
    return session.see("the main menu after the death screen",
                       lambda path: main_menu_shown(path) and difference(death, path) > 0.05, "main_menu_after_death")


def newcomer_session(session):
    name = "Brenna"
    # --- 1. The main menu, New game, one hero, traits, name, the play screen.
    menu = session.start(VORRAK_TEST_SEED=str(NEWCOMER_SEEDS[0]))
    session.see("the main menu's background moving", lambda path: difference(menu, path) > 0.001, "main_menu_later")
    check(not button_shown(menu, MAIN_MENU["continue"]), "Continue is shown before any game was played")
    session.game_shot("main_menu")
    session.click(MAIN_MENU["new game"])
    session.see("the number of heroes", player_count_shown, "player_count")
    session.click(PLAYER_COUNT[1])
    # Constitution, Dodge and Combat Training: a newcomer's guess at staying alive.
    last_shown = create_hero(session, 1, name, [6, 6, 5], instant=True)
    session.game.wait_for(rf"^INFO: New game for 1 players at depth 1: {name}$")

    # --- 2. and 3. Walk by the arrow keys towards the stairs down: at least 20
    # steps or a monster fought on the way; the screens by their keys. The first
    # level is dangerous: a hero that dies there is mourned and a new one made.
    screens_seen = False
    game_started = 0
    for attempt in range(1, len(NEWCOMER_SEEDS) + 1):
        walker = Walker(session, game_started)
        hero = walker.wait_for_hero()
        check(hero.name == name and walker.levels[hero.level]["depth"] == 1, "the hero is not on the first level")
        if attempt == 1:
            session.see("the play screen", play_screen_shown(last_shown), "play_screen")
            session.game_shot("play_screen")
        if walk_down(session, walker, screens_seen):
            break
        screens_seen = screens_seen or walker.screens_seen
        log(f"the hero died on the first level ({walker.steps} steps); a new game")
        death = session.see("the death screen", death_screen_shown, f"died_on_level_1_attempt_{attempt}")
        check(attempt < len(NEWCOMER_SEEDS), f"{attempt} heroes in a row died on the first level")
        leave_for_the_main_menu(session, death)
        session.party_folder = None
        # Back at the main menu: Escape quits, and the next try's program
        # starts with the next seed.
        session.key("Escape")
        session.game.wait_exit()
        session.start(VORRAK_TEST_SEED=str(NEWCOMER_SEEDS[attempt]))
        game_started = 0
        session.click(MAIN_MENU["new game"])
        session.see("the number of heroes", player_count_shown)
        session.click(PLAYER_COUNT[1])
        create_hero(session, 1, name, [6, 6, 5], shots=False)
        session.game.wait_for(rf"^INFO: New game for 1 players at depth 1: {name}$", after=game_started)
    session.shot("level_2")
    session.game_shot("level_2")
    saved = walker.hero

    # --- 4. Save and quit from the in-game menu; Continue brings the hero back.
    open_ingame_menu(walker)
    session.click(INGAME_MENU["save and quit"])
    session.game.wait_exit()
    saves = os.path.join(session.folder, "saves")
    folders = [entry for entry in os.listdir(saves) if re.fullmatch(r"[0-9a-f]{32}", entry)]
    check(len(folders) == 1, f"one game folder expected in saves/, found {folders}")
    check(os.path.getsize(os.path.join(saves, folders[0], "vorrak.sav")) > 0, "the save file is empty")
    with open(os.path.join(session.folder, "setup.ini")) as file:
        check(f"[LAST_SAVE]: {folders[0]}" in file.read(), "setup.ini does not name the last save")

    session.start(VORRAK_TEST_FRAIL="1")
    menu = session.see("Continue on the main menu after a save",
                       lambda path: button_shown(path, MAIN_MENU["continue"]), "main_menu_continue")
    session.game_shot("main_menu_continue")
    session.click(MAIN_MENU["continue"])
    walker = Walker(session)
    hero = walker.wait_for_hero()
    check((hero.name, hero.level, hero.position) == (saved.name, saved.level, saved.position),
          f"Continue loaded {hero.name} at {hero.position} on level {hero.level}, "
          f"not {saved.name} at {saved.position} on level {saved.level}")
    session.see("the play screen after Continue", play_screen_shown(menu), "continued")

    # --- 5. Death by the rules (the hero is frail now), final words, the hall of fame.
    dead = session.party_gone
    for _ in range(20):
        if dead():
            break
        # The frail hero seeks the monsters out: waiting for them to come
        # can take minutes on a quiet level.
        walker.walk_to(walker.nearest_monster() or walker.farthest(), max_keys=80, stop=dead)
        if not dead():
            # Let the monsters come.
            for _ in range(5):
                if dead():
                    break
                walker.press("x")
    check(dead(), "the frail hero did not die")
    death = session.see("the death screen", death_screen_shown, "death_screen")
    session.game_shot("death_screen")
    session.click((WIDTH // 2, 330))
    session.type("Tell them I found the stairs")
    session.see("the final words typed in", lambda path: difference(death, path, FINAL_WORDS_FIELD) > 0.01,
                "final_words")
    menu = leave_for_the_main_menu(session, death)
    check(not button_shown(menu, MAIN_MENU["continue"]), "Continue is still shown for a dead party")
    session.click(MAIN_MENU["hall of fame"])
    session.see("the hall of fame", lambda path: not main_menu_shown(path) and difference(menu, path) > 0.05,
                "hall_of_fame")
    session.game_shot("hall_of_fame")
    with open(os.path.join(saves, "index.data"), "rb") as file:
        scores = file.read()
    check(name.encode() in scores and b"Tell them I found the stairs" in scores,
          "the hall of fame file does not hold the run and its final words")
    session.key("Escape")
    session.see("the main menu after the hall of fame", main_menu_shown, "main_menu_end")
    session.key("Escape")
    session.game.wait_exit()
    session.check_log()


def two_player_session(session):
    names = ["Ayla", "Borin"]
    session.start(VORRAK_TEST_SEED=str(TWO_PLAYER_SEED))
    session.click(MAIN_MENU["new game"])
    session.see("the number of heroes", player_count_shown, "player_count")
    session.click(PLAYER_COUNT[2])
    # The first hero's screens are confirmed by instant clicks and taps, the
    # second's by held ones; neither confirms the screen that follows it.
    create_hero(session, 1, names[0], [0, 3], instant=True)
    last_shown = create_hero(session, 2, names[1], [1, 4])
    session.game.wait_for(rf"^INFO: New game for 2 players at depth 1: {names[0]}, {names[1]}$")
    walker = Walker(session)
    walker.wait_for_hero()
    session.see("the play screen", play_screen_shown(last_shown), "play_screen")
    session.game_shot("play_screen")

    # The two arrived together on the entrance. The first steps off it and back
    # onto it, where the second still stands: they trade places, each on a
    # cell of its own, and the second's turn finds him on the cell she left.
    entrance, level = walker.hero.position, walker.hero.level
    rows = walker.levels[level]["rows"]
    off = None
    for key, (dx, dy) in STEP.items():
        cell = (entrance[0] + dx, entrance[1] + dy)
        if walker.free(level, cell) and rows[cell[1]][cell[0]] == "." and cell not in walker.hero.monsters:
            off = (key, cell)
            break
    check(off is not None, f"no open floor beside the entrance {entrance}")
    key, beside = off
    back = next(k for k, step in STEP.items() if step == (-STEP[key][0], -STEP[key][1]))
    walker.press(key)
    check(walker.hero.position == beside, f"{names[0]} did not step off the entrance to {beside}")
    walker.press(back)
    check(walker.hero.name == names[0] and walker.hero.position == entrance,
          f"{names[0]} did not step back onto the entrance, where {names[1]} stood: at {walker.hero.position}")
    session.game_shot("traded_places")

    # Each hero walks until the turn passes to the other. The view and the HUD
    # follow the hero whose turn it is: where the two stand apart, the screen
    # changes with the turn (waited for, since the next frame shows it).
    views = []
    for turn in range(4):
        hero = walker.hero
        check(hero.name == names[turn % 2], f"turn {turn} is {hero.name}'s, not {names[turn % 2]}'s")
        # Each turn begins with the two on cells of their own; the second has
        # moved only where a step of the first traded places with him.
        other = [place for name, lvl, place in walker.trail if name != hero.name and lvl == hero.level]
        if other:
            check(hero.position != other[-1], f"{hero.name} starts his turn on {other[-1]}, the other hero's cell")
        if turn == 1:
            check(hero.position in other, f"{hero.name} starts his turn at {hero.position}, where no step of "
                  f"{names[0]} traded him to")
        if views and views[-1][0] != hero.position:
            previous = views[-1][1]
            shown = session.see(f"the view following the turn to {hero.name}",
                                lambda path: difference(previous, path) > 0.01, f"turn_{turn}_{hero.name}")
        else:
            shown = session.shot(f"turn_{turn}_{hero.name}")
        views.append((hero.position, shown))
        passed = lambda: walker.hero.name != hero.name
        for _ in range(10):
            if passed():
                break
            walker.walk_to(walker.farthest(), max_keys=30, stop=passed)
        check(passed(), f"the turn never passed from {hero.name}")
    check(walker.heroes_seen[:4] == [names[0], names[1], names[0], names[1]],
          f"the turn did not alternate: {walker.heroes_seen}")

    # The same stairs, one hero after the other: the first down waits on the
    # arrival, passing his turns, and the second, coming later, lands on a
    # cell of his own beside him, not on him.
    top = walker.hero.level
    stairs = walker.levels[top]["exit"]
    arrived = {}
    for _ in range(60):
        if session.party_gone():
            break
        hero = walker.hero
        if hero.level != top:
            walker.wait_for_hero()
            arrived.setdefault(hero.name, hero.position)
            check(hero.position == arrived[hero.name],
                  f"{hero.name} left the arrival {arrived[hero.name]} for {hero.position}")
            if len(arrived) == 2:
                break
            walker.press("x")
        elif hero.position == stairs:
            walker.press("space")
        else:
            walker.walk_to(stairs, max_keys=80, stop=lambda: walker.hero.name != hero.name)
    check(len(arrived) == 2, f"the two did not both come down the stairs: {arrived}")
    check(arrived[names[0]] != arrived[names[1]],
          f"both heroes stand on {arrived[names[0]]} after coming down the stairs in turn")
    session.game_shot("down_the_stairs_in_turn")
    open_ingame_menu(walker)
    session.click(INGAME_MENU["save and quit"])
    session.game.wait_exit()
    session.check_log()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("one", "two"):
        print(__doc__)
        return 2
    which, game_dir, artefacts = sys.argv[1:]
    shutil.rmtree(artefacts, ignore_errors=True)
    os.makedirs(artefacts)
    try:
        check(os.path.exists(os.path.join(game_dir, "vorrak")), f"no game program in {game_dir}")
        with VirtualScreen() as screen:
            for tool in ("xdotool", "import", "convert", "compare"):
                check(shutil.which(tool) is not None, f"{tool} is missing (scripts/setup.sh installs it)")
            session = Session(game_dir, artefacts, screen)
            try:
                (newcomer_session if which == "one" else two_player_session)(session)
            finally:
                session.finish()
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
