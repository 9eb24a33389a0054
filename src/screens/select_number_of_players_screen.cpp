#include "screens/select_number_of_players_screen.h"

#include <string>

#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "screens/screen_links.h"

namespace vorrak::GameStates {

namespace {

constexpr int selectNumberOfPlayersButtonWidth = 300;
constexpr int selectNumberOfPlayersButtonHeight = 50;
constexpr int pictureOffset = 110;  // from a button's left edge to its picture's centre
// The rows' centre lines below the title's top: the tallest picture (100) and a
// gap of 16 per row, so the rows are evenly spaced and the last one clears the
// back button at 800x600.
constexpr int firstRowCentre = 114;
constexpr int rowPitch = 116;
constexpr FontSize selectNumberOfPlayersTitleFont = 6;

}  // namespace

SelectNumberOfPlayersScreen::SelectNumberOfPlayersScreen() : GameState(false) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[NEW_GAME_BUTTON]"), selectNumberOfPlayersTitleFont);
    title->centerOn(w / 2, 20, true);
    addComponent(title);
    int const top = title->getY();
    int const centreX = w / 2 + 64;

    // From four players at the top down to one, one row every rowPitch pixels:
    // each picture sits left of its button, both centred on the row's line.
    struct Row {
        int players;
        char const* caption;
        char const* picture;
        int pictureWidth;
        int pictureHeight;
    };
    Row const rows[] = {
        {4, "[BUTTON_FOUR_PLAYER]", "gui/hot-seat4.png", 110, 100},
        {3, "[BUTTON_THREE_PLAYER]", "gui/hot-seat3.png", 110, 100},
        {2, "[BUTTON_TWO_PLAYER]", "gui/hot-seat2.png", 110, 64},
        {1, "[BUTTON_SINGLE_PLAYER]", "gui/single_player.png", 64, 64},
    };
    int centreY = top + firstRowCentre;
    for (Row const& row : rows) {
        auto button = std::make_shared<Button>(ResourceManager::getString(StringID(row.caption)), 0);
        button->setSize(selectNumberOfPlayersButtonWidth, selectNumberOfPlayersButtonHeight);
        button->centerOn(centreX, centreY, false);
        int const players = row.players;
        button->setOnClick([players] { vorrak::screens::openCharacterCreation(players); });
        countButtons[static_cast<size_t>(players - 1)] = button;
        addComponent(button);

        auto picture = std::make_shared<Image>(std::string(row.picture));
        picture->setSize(static_cast<float>(row.pictureWidth), static_cast<float>(row.pictureHeight));
        picture->centerOn(button->getX() - pictureOffset, centreY, false);
        addComponent(picture);
        centreY += rowPitch;
    }

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_ESCAPE);
    backButton->setSize(selectNumberOfPlayersButtonWidth, selectNumberOfPlayersButtonHeight);
    backButton->centerOn(centreX, h - 70, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

}  // namespace vorrak::GameStates
