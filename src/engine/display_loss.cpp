#include "engine/display_loss.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Xlib's names (None, Bool, Status, ...) are macros: this file is built on its
// own, never in a batch with others (src/CMakeLists.txt).
#include <X11/Xlib.h>

#include <fmt/format.h>

#include "engine/game_engine.h"
#include "engine/log.h"
#include "game/record_writer.h"
#include "platform/message_box.h"

namespace vorrak {
namespace {

std::atomic<bool> ending{false};

// The connection broke (the server ended, or the window's client was killed).
// Xlib's IO error handler must not return.
int onLostConnection(Display*) { endForLostDisplay("the connection to the X server broke"); }

// An error no one expected: Xlib's default would print it and exit, since the
// game cannot draw on (a window destroyed by another program is one).
int onXError(Display* display, XErrorEvent* error) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    endForLostDisplay(fmt::format("X error {} \"{}\" on request {}.{}", error->error_code, text,
                                  error->request_code, error->minor_code));
}

}  // namespace

void installDisplayLossHandlers() {
    XSetIOErrorHandler(onLostConnection);
    XSetErrorHandler(onXError);
}

void endForLostDisplay(std::string const& reason) {
    if (ending.exchange(true)) {
        // Another thread is ending the process; this one must not go on with a
        // display that is gone.
        while (true) ::pause();
    }
    // The game thread starts no more turns, and no box can be shown any more.
    if (GameEngine* engine = gameEngine.get()) engine->quit();
    platform::setMessageBoxesEnabled(false);
    writeLogf(LogLevel::WARNING, "Lost the display ({}): exiting", reason);
    // The files already queued (the last turn's save among them) reach the
    // disk; the writer's jobs touch neither the display nor anything a lock of
    // the game guards.
    if (auto* writer = serialization::RecordWriter::getActive()) writer->waitUntilIdle();
    std::fflush(nullptr);
    std::_Exit(lostDisplayExitCode);
}

}  // namespace vorrak
