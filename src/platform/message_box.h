// Modal message boxes, with a switch that keeps them from ever blocking a test run.
#pragma once

#include <SDL.h>
#include <string>

namespace vorrak::platform {

// While disabled, showSimpleMessageBox returns at once without showing anything.
void setMessageBoxesEnabled(bool enabled);
bool messageBoxesEnabled();

// SDL's simple box (flags as SDL_MESSAGEBOX_ERROR etc.); blocks until closed.
// Returns false when no box could be shown.
bool showSimpleMessageBox(Uint32 flags, std::string const& title, std::string const& text);

}  // namespace vorrak::platform
