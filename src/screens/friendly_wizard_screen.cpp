/*
 * Builds the old wizard's dialog and carries out the request picked in it. The constructor turns
 * the request names into text keys, has addWishDialogFace lay out the buttons, and routes a pick
 * back as a number to grantRequest. That method applies the one service, then empties the wizard's
 * tile, logs the request, counts the wish, closes the dialog and ends the turn.
 */
#include "screens/friendly_wizard_screen.h"

#include <algorithm>

#include <fmt/format.h>

#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/image.h"
#include "items/inventory.h"
#include "screens/encounter_rules.h"
#include "screens/wish_dialog_face.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::GameStates {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Levels are square, so getSize() bounds both coordinates. Only the foreground is emptied; the
// background of the tile stays.
void removeTraps(Level& level) {
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) {
            Tile& tile = level.getTileXY(x, y);
            if (tile.hasFlag(TileFlag::TRAP | TileFlag::RUNE_TRAP)) tile.foreground = fg::EMPTY;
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
    WishChoices choices;
    choices.title = StringID("[ROOM_WIZARD]");
    choices.picture = std::make_shared<Image>(TileKind::foregroundKinds[fg::OLD_WIZARD].getTexture());
    // The index is both the button's place and the Request value, so wizardRequestNames must keep
    // the enum's order: index 1 gives "[ASK_TO_REMOVE_TRAPS]".
    for (uint8_t request = 0; request < COUNT; ++request)
        choices.keys.push_back(fmt::format("[{}]", wizardRequestNames[request]));
    choices.onChoice = [this](uint8_t request) { grantRequest(Request(request)); };
    WishDialogFace const face = addWishDialogFace(*this, choices);
    // requestButtons has COUNT slots, one for each key pushed above; more choices than that would
    // be written past its end.
    std::copy(face.choices.begin(), face.choices.end(), requestButtons.begin());
    // Back: the wizard stays and may be asked again later.
    backButton = face.back;
}

void FriendlyWizardNPC::grantRequest(Request request) {
    // Refused before anything changes, which also keeps the name lookup below within the names.
    if (request >= COUNT) return;
    // May be null: the three map services then do nothing, but the wish still counts and the turn
    // still ends.
    Level* level = encounter::actingLevel(player);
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
    // The wizard is just a foreground on this tile, so emptying it removes him.
    if (level && level->isInGrid(position.x, position.y)) level->getTile(position).foreground = fg::EMPTY;
    std::string const key = fmt::format("[{}]", wizardRequestNames[request]);
    presentation().addLogMessage(formatTranslated(StringID(key)), graphics::Colour{255, 255, 0});
    encounter::countWish(player);
    close();
    encounter::endWishTurn(player);
}

}  // namespace vorrak::GameStates
