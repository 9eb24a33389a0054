// The options: resolution, render driver, sound and music volume, full screen,
// texture quality, update check, hints, faster animations, language, and the way
// to the key bindings. Every change goes straight into the engine's live
// preferences (written to "setup.ini" when the engine shuts down) and, where it
// has an immediate effect, is applied at once through the engine.
//
// A change of size, full-screen mode or language builds the screen anew for the
// new size or texts and makes it the only screen; closing that one leads to a new
// main menu. The components are added in a fixed order (resolution caption and
// list, driver, the two volumes, the five check boxes with the icon between them,
// language caption and list, Back, key bindings), which tests rely on.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "gui/game_state.h"

class OptionsScreen : public GameState {
public:
    OptionsScreen();

    // Rebuilds the screen once a size change handed to the main thread is applied.
    void update() override;

    // The sizes the resolution list offers, in order, one per size: the display's
    // modes, topped up with common sizes when it reports fewer than two.
    static std::vector<std::pair<int, int>> resolutionChoices(std::vector<std::pair<int, int>> const& displayModes);
    // "Auto", then SDL's render drivers, each with a capital first letter.
    static std::vector<std::string> renderDriverChoices();
    // The language folders under "languages", in listing order.
    static std::vector<std::string> languageFolders();

    // A new screen for the current size and language, made the only screen.
    static void rebuild();

private:
    void rebuildAfterSizeChange();

    std::atomic<bool> rebuildPending{false};
    uint64_t builtForLayout = 0;  // the renderer's layout count this screen was laid out for
};
