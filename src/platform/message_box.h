// Modal message boxes and the browser, with a switch that keeps them from ever
// blocking a test run.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace vorrak::platform {

// While disabled, no box is shown and no browser opens: the calls return at once
// as if nothing could be shown (a choice box answers as if it was closed).
void setMessageBoxesEnabled(bool enabled);
bool messageBoxesEnabled();

// SDL's simple box (flags as SDL_MESSAGEBOX_ERROR etc.), over the parent window
// when one is given; blocks until closed. Returns false when no box could be
// shown (SDL_GetError tells why), so the caller can say it another way.
bool showSimpleMessageBox(Uint32 flags, std::string const& title, std::string const& text,
                          SDL_Window* parent = nullptr);

struct ChoiceButton {
    int id;
    std::string text;
    // SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT / _RETURNKEY_DEFAULT, or 0.
    Uint32 flags = 0;
};

// A box with buttons in the given order, without a parent window; blocks until
// the player answers. Returns the chosen button's id, or -1 when the box was
// closed without a choice or could not be shown.
int showChoiceBox(Uint32 flags, std::string const& title, std::string const& text,
                  std::vector<ChoiceButton> const& buttons);

// Opens a web address in the system's browser; false when it could not.
bool openURL(std::string const& url);

namespace testing {
// Test seam: while set, message boxes and the browser go to these instead of the
// system (empty functions restore the real ones).
using ChoiceHandler = std::function<int(std::string const& title, std::string const& text,
                                        std::vector<ChoiceButton> const& buttons)>;
void setChoiceHandler(ChoiceHandler handler);
using URLHandler = std::function<bool(std::string const& url)>;
void setURLHandler(URLHandler handler);
using SimpleBoxHandler =
    std::function<bool(Uint32 flags, std::string const& title, std::string const& text, SDL_Window* parent)>;
void setSimpleBoxHandler(SimpleBoxHandler handler);
}  // namespace testing

}  // namespace vorrak::platform
