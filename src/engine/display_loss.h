// What the game does when its display goes away: the X server ends, or another
// program kills the window's connection or destroys the window.
//
// Xlib then calls its handlers, and their defaults end the process with exit(),
// whose static destructors take down the engine, the running game and the
// texture tables while the game thread, the particle thread and the workers go
// on using them (a use-after-free, or a hang in a destructor). The handlers
// installed here end the process with _Exit instead: nothing is destroyed under
// a running thread, and every thread stops with the process. Only what the
// player keeps is finished first: the files already queued are written. A save
// the game thread queues after that moment is dropped whole, never torn: the
// writer replaces a file crash-safely, and its temporary is swept the next time.
#pragma once

#include <string>

namespace vorrak {

// The status the process ends with when its display went away.
inline constexpr int lostDisplayExitCode = 1;

// Installs Xlib's IO error handler and error handler. Called once SDL has
// opened the display: the error handler SDL installs there first sets the
// display mode back by asking the server, from inside Xlib's handling of the
// error, where Xlib waits for that answer forever; it is replaced. (SDL and
// the drivers still put their own in front while they probe, and put this
// one back.)
void installDisplayLossHandlers();

// Ends the process for a display that went away, for `reason`: sets the
// engine's quit flag (the game thread starts no more turns), logs it, waits until
// the file writer has written what was queued, then _Exit with
// lostDisplayExitCode. Never returns; a second thread that comes here meanwhile
// waits for the first to end the process.
[[noreturn]] void endForLostDisplay(std::string const& reason);

}  // namespace vorrak
