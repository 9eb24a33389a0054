// The pictures screens stretch over much of the window: the main menu's logo
// and the death and victory screens' pictures. Scaled in software into the
// kept picture the screen's first frame shows, each costs that frame tens of
// milliseconds at 1920 x 1080; they are made ahead instead, on the engine's
// workers, at the window's size (Texture::makeKeptPicture), and a screen whose
// picture is not made yet simply draws it as before.
#pragma once

#include <SDL_rect.h>

namespace vorrak::screens {

// The main menu logo's size on a screen that many pixels wide.
SDL_Point menuLogoSize(int screenWidth);

// Any thread: queues on the engine's workers those of the pictures not yet
// made, nor being made, at the window's size now. Nothing without an engine
// or a renderer.
void prepareScreenPictures();

// Waits until the main menu's logo at the window's size is made (or failed),
// when it was queued; the frame lock must not be held.
void waitForMenuPicture();

}  // namespace vorrak::screens
