// The saved games under "saves", one entry per game folder, with the picked
// game's thumbnail, version and staff pieces on the right. Load starts the picked
// game (only one whose header reads as valid); a game whose body cannot be read
// leaves the screen as it was and says so in a message box, or, where no box
// can be shown, over the top of the picked save's picture. Back returns to the
// main menu.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "game/save_game_header.h"
#include "gui/game_state.h"

class Button;
class Label;
class ScrollableComponentList;

namespace vorrak::GameStates {

class LoadGameScreen : public GameState {
public:
    // Reads a game and shows it; false when the game could not be read (the
    // screen then stays). By default the running game's loader.
    using Loader = std::function<bool(std::filesystem::path const& folder)>;

    LoadGameScreen();
    explicit LoadGameScreen(Loader loader);

    // The picked save; null until an entry was hovered or clicked. Game thread,
    // or under the frame lock.
    vorrak::savegame::SaveGameHeader const* getSelectedHeader() const { return selectedHeader; }
    std::vector<vorrak::savegame::SaveGameHeader> const& getHeaders() const { return headers; }
    ScrollableComponentList& getList() { return *list; }
    Button& getLoadButton() { return *loadButton; }
    Button& getBackButton() { return *backButton; }
    // The lines that say a save was refused, once no box could say it; null until then.
    std::shared_ptr<Label> const& getLoadFailureLine() const { return loadFailureLine; }

private:
    void scanSaves();
    void select(vorrak::savegame::SaveGameHeader& header);
    void load();
    void drawSelection(Renderer& renderer, SDL_Rect const& area);

    // Filled once by the constructor and never changed: pointers into it stay valid.
    std::vector<vorrak::savegame::SaveGameHeader> headers;
    // Written by input, read by drawing; the frame lock keeps the two apart.
    vorrak::savegame::SaveGameHeader* selectedHeader = nullptr;
    Loader loader;
    std::shared_ptr<ScrollableComponentList> list;
    std::shared_ptr<GUIComponent> picture;  // the picked save's thumbnail, version and staff pieces
    std::shared_ptr<Button> loadButton;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Label> loadFailureLine;
};

}  // namespace vorrak::GameStates
