// The pictures screens stretch over much of the window: the main menu's logo
// and the death and victory screens' pictures. Scaled in software into the
// kept picture the screen's first frame shows, each costs that frame tens of
// milliseconds at 1920 x 1080; they are made ahead instead, on the engine's
// workers, at the window's size (Texture::makeKeptPicture), and a screen whose
// picture is not made yet simply draws it as before.
#pragma once

#include <SDL_rect.h>

#include <vector>

class SaveGame;
class Texture;

namespace vorrak::screens {

// The main menu logo's size on a screen that many pixels wide.
SDL_Point menuLogoSize(int screenWidth);

// Any thread: queues on the engine's workers those of the pictures not yet
// made, nor being made, at the window's size now. Nothing without an engine
// or a renderer.
void prepareScreenPictures();

// The icons the character sheet and the spell book show (their first frame
// would decode and enlarge each, a few hundred of microseconds apiece): with no
// game, those every game shows alike (attribute icons, paper dolls, the
// equipment slots' pictures); with one, those of its heroes (their known
// spells and those spells' schools, the items they carry). Under the frame lock
// when a game is named.
std::vector<Texture*> screenIcons(SaveGame const* game);
// Queues the decoding of those icons on the engine's workers
// (Texture::reserveDecoding), at the enlargement the render quality asks for
// now: start-up for those of every game, the play screen for its heroes'.
// Nothing without an engine.
void prepareScreenIcons(SaveGame const* game);

}  // namespace vorrak::screens
