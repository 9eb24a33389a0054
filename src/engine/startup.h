// The whole life of the program: start-up, the frame loop and shutdown.
#pragma once

class Renderer;

namespace vorrak {

// The game version, shown and logged as "{}.{}.{}".
inline constexpr int versionMajor = VORRAK_VERSION_MAJOR;
inline constexpr int versionMinor = VORRAK_VERSION_MINOR;
inline constexpr int versionPatch = VORRAK_VERSION_PATCH;

// The program's entry (main calls it). Exit codes: 0 after a normal end or when
// another copy runs; 1 when the assets are missing, when SDL, the window or the
// renderer cannot be made, when the panic key ended the program, or when the
// display went away (engine/display_loss.h).
int runGame(int argc, char* argv[]);

// One look at the pump's panic flag: on left Ctrl + C it shows its box, logs,
// sets the quit flag and ends the process with code 1 one second later;
// otherwise it returns at once.
void checkPanicKey();
// The panic-key watcher's loop: while the engine runs, checkPanicKey twice a second.
void watchPanicKey();

// Draws the start-up progress bar over the current picture and presents it.
void drawLoadingBar(Renderer& renderer, float percent);

}  // namespace vorrak
