// The pictures screens stretch over much of the window: the main menu's logo
// and the death and victory screens' pictures. Scaled in software into the
// kept picture the screen's first frame shows, each costs that frame tens of
// milliseconds at 1920 x 1080; they are made ahead instead, on the engine's
// workers, at the window's size (Texture::makeKeptPicture), and a screen whose
// picture is not made yet simply draws it as before. The icons of a running
// game's screens are loaded ahead too, by the drawing thread between frames
// (IconsAhead).
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/frame_pacing.h"

class SaveGame;
class Texture;

namespace vorrak::screens {

// The main menu logo's size on a screen that many pixels wide.
SDL_Point menuLogoSize(int screenWidth);

// Any thread: queue on the engine's workers those of the pictures not yet
// made, nor being made, at the window's size now; nothing without an engine
// or a renderer. The logo is all the title needs: start-up makes it alone,
// while the title waits. The death and victory pictures are made when a run
// begins, minutes before either screen can show.
void prepareMenuPicture();
void prepareEndOfRunPictures();

// An icon a screen of a running game shows on its first frame, and the side
// of the square the character sheet draws it in on this screen (0: none that
// is known ahead).
struct ScreenIcon {
    Texture* texture;
    int side;
};

// The icons the character sheet, the spell book and the other screens of a
// running game show on their first frame, each decoded, enlarged and made
// into a texture there (a few hundred microseconds apiece): with no game,
// those every game shows alike (attribute icons, paper dolls, the equipment
// slots' pictures, the dialogs' buttons); with one, also those of its heroes
// (their known spells and those spells' schools, the items they carry).
// Frame lock held.
std::vector<ScreenIcon> screenIcons(SaveGame const* game);

// The installed game's idle work: loads the icons of screenIcons for the
// current game that are not loaded yet, one after another, and without a
// graphics card scales them to the side the sheet draws them at
// (Texture::getScaledTexture), so that the screens showing them open at
// once. It looks at the game again a while after it ran out of icons (a hero
// learns spells and picks things up), when the game changed meanwhile.
// Drawing thread, frame lock held, as every texture is loaded.
class IconsAhead final : public vorrak::IdleWork {
public:
    // How long it rests after loading what it found before it looks again.
    static constexpr int64_t lookGap = 1'000'000'000;

    int64_t workUntil(int64_t deadline) override;

private:
    std::vector<ScreenIcon> pending;
    int64_t nextLook = std::numeric_limits<int64_t>::min();
    // The game and the frame lock's change count at the last look.
    bool looked = false;
    SaveGame const* lookedAtGame = nullptr;
    uint64_t lookedAtChanges = 0;
};

// Waits until the main menu's logo at the window's size is made (or failed),
// when it was queued; the frame lock must not be held.
void waitForMenuPicture();

}  // namespace vorrak::screens
