#include "screens/friendly_wizard_screen.h"

#include <fmt/format.h>

#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "items/inventory.h"
#include "screens/encounter_rules.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"

namespace vorrak::GameStates {

namespace {
constexpr SoundID SOUND_SUCCESS = 59;  // "success.ogg"
constexpr SoundID SOUND_JINGLE = 104;  // "spells/jingle.ogg"
constexpr uint8_t FOREGROUND_OLD_WIZARD = 166;

void removeTraps(Level& level) {
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) {
            Tile& tile = level.getTileXY(x, y);
            if (tile.hasFlag(TileFlag::TRAP | TileFlag::RUNE_TRAP)) tile.foreground = 0;
        }
    }
}

void revealMap(Level& level) {
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) level.markExplored({x, y}, false);
    }
}
}  // namespace

FriendlyWizardNPC::FriendlyWizardNPC(Position2D<short> position, Creatures::Player& player)
    : GameState(false), position(position), player(player) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[ROOM_WIZARD]"), 6);
    title->centerOn(w / 2 - 64, 20, true);
    addComponent(title);

    auto picture = std::make_shared<Image>(TileKind::foregroundKinds[FOREGROUND_OLD_WIZARD].getTexture());
    picture->setSize(64, 64);
    picture->setPosition(title->getX() + title->getWidth() + 8, title->getY());
    addComponent(picture);

    auto prompt = std::make_shared<Label>(StringID("[SELECT_WISH]"), 5);
    prompt->setColour(255, 255, 0);
    prompt->centerOn(w / 2, picture->getY() + picture->getHeight() + 10, true);
    addComponent(prompt);

    int y = prompt->getY() + prompt->getHeight() + 8;
    for (uint8_t n = 1; n <= COUNT; ++n) {
        Request const request = Request(n - 1);
        std::string const key = fmt::format("[{}]", wizardRequestNames[request]);
        auto button = std::make_shared<Button>(fmt::format("{} - {}", n, ResourceManager::getString(StringID(key))),
                                               SDL_Keycode('0' + n));
        button->setFontSize(4);
        button->setImage(static_cast<Texture*>(nullptr));
        button->setSize(400, 30);
        button->centerOn(w / 2, y, true);
        button->setOnClick([this, request] { grantRequest(request); });
        addComponent(button);
        requestButtons[request] = button;
        y += button->getHeight();
    }

    // The wizard stays and may be asked again later.
    backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    backButton->setSize(200, 50);
    backButton->centerOn(w / 2, h - 100, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

void FriendlyWizardNPC::grantRequest(Request request) {
    if (request >= COUNT) return;
    Level* level = player.getCurrentLevel();
    switch (request) {
    case ASK_FOR_FULL_RESTORATION: encounter::restoreFully(player); break;
    case ASK_TO_REMOVE_TRAPS:
        if (level) removeTraps(*level);
        break;
    case ASK_TO_REVEAL_MAP:
        if (level) revealMap(*level);
        break;
    case ASK_TO_REMOVE_MONSTERS:
        if (level) encounter::emptyMonsterGrid(*level);
        break;
    case ASK_FOR_IDENTIFICATION:
        presentation().playSound(SOUND_JINGLE);
        player.getInventory().identifyAll();
        break;
    case ASK_FOR_LORE_PERK: player.learnRandomPerk(); break;
    case COUNT: break;
    }

    presentation().playSound(SOUND_SUCCESS);
    if (level && level->isInGrid(position.x, position.y)) level->getTile(position).foreground = 0;
    std::string const key = fmt::format("[{}]", wizardRequestNames[request]);
    presentation().addLogMessage(formatTranslated(StringID(key)), graphics::Colour{255, 255, 0});
    encounter::countWish(player);
    close();
    encounter::endWishTurn(player);
}

}  // namespace vorrak::GameStates
