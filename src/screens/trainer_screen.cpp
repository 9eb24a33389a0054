/*
 * Builds the dialog in which a trainer tile sells one raise of a primary attribute. The
 * constructor takes the attribute from the tile's state, prices the lesson from the player's base
 * value and stacks the lesson's widgets downwards, each placed from the one above. Buying takes
 * the gold, raises the attribute, marks the tile for that player and closes the dialog. Player and
 * tile are captured by reference, so both must outlive the screen.
 */
#include "screens/trainer_screen.h"

#include "creatures/attribute_table.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "world/tile.h"
#include "world/tile_kind.h"

namespace vorrak::GameStates {

namespace {
constexpr int primaryAttributes = 9;  // ATTACK to MAX_MANA
}  // namespace

// Base values up to 8 cost a flat 25, which meets the formula smoothly since 77 / 3 is also 25 in
// whole numbers; base 9 costs 81 / 3 = 27. Base 20 costs 400 / 3 = 133, halved to 66 for
// MAX_ENERGY, and charisma then takes off 66 / 4 = 16, leaving 50. The order matters because each
// division rounds down.
int TrainerScreen::lessonPrice(int baseValue, AttributeID::Enum attribute, bool charisma) {
    int const square = baseValue * baseValue;
    int price = square <= 77 ? 25 : square / 3;
    if (attribute == AttributeID::MAX_ENERGY) price /= 2;
    if (charisma) price -= price / 4;
    return price;
}

TrainerScreen::TrainerScreen(Creatures::Player& player, Tile& trainer)
    : GameState(true), hero(player), trainerTile(trainer) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    // The state byte names a primary attribute; anything else is not a lesson
    // this trainer can give, and the dialog only shows itself without one.
    bool const teaches = trainer.state < primaryAttributes;
    // Index 0 stands in when the state names no primary attribute, so the table lookup and price
    // below still have a valid index; the buy button stays disabled in that case.
    auto const attribute = AttributeID::Enum(teaches ? trainer.state : 0);
    price = lessonPrice(player.getBaseAttribute(attribute), attribute, player.getTraitLevel(TraitID::CHARISMA) != 0);

    auto title = std::make_shared<Label>(StringID("[TRAINER_SCREEN]"), 6);
    title->centerOn(w / 2, 20, true);
    addComponent(title);

    Texture* const trainerTexture = TileKind::foregroundKinds[trainer.foreground].getTexture();
    // With a null texture nothing is drawn, but the picture keeps its 64 by 64 area, so the
    // widgets below do not shift.
    auto trainerPicture = std::make_shared<Image>([trainerTexture](Renderer& renderer, SDL_Rect const& r) {
        if (trainerTexture) renderer.drawTextureRect(trainerTexture, r, 255, 255, 255, 255);
    });
    trainerPicture->setSize(64, 64);
    trainerPicture->centerOn(w / 2, title->getY() + title->getHeight() + 10, true);
    addComponent(trainerPicture);

    AttributeDefinition const& definition = attributeDefinitions[attribute];
    auto description = std::make_shared<Label>(
        formatTranslated(StringID("[TRAINER_DESCRIPTION]"), price, definition.getName()), 4);
    description->centerOn(w / 2, trainerPicture->getY() + trainerPicture->getHeight() + 10, true);
    addComponent(description);

    Texture* const icon = definition.icon;
    auto attributePicture = std::make_shared<Image>([icon](Renderer& renderer, SDL_Rect const& r) {
        if (icon) renderer.drawTextureRect(icon, r, 255, 255, 255, 255);
    });
    attributePicture->setSize(64, 64);
    attributePicture->centerOn(w / 2, description->getY() + description->getHeight() + 10, true);
    addComponent(attributePicture);

    buyButton = std::make_shared<Button>(StringID("[BUTTON_BUY]"), 0);
    buyButton->setSize(200, 50);
    buyButton->centerOn(w / 2, attributePicture->getY() + attributePicture->getHeight() + 10, true);
    // NO_MAGIC bars only the lessons in SPELL_POWER and MAX_MANA; such a player can still train
    // the other primary attributes. Gold equal to the price is enough to buy.
    bool const magicBarred = player.getTraitLevel(TraitID::NO_MAGIC) != 0 &&
                             (attribute == AttributeID::SPELL_POWER || attribute == AttributeID::MAX_MANA);
    buyButton->setEnabled(teaches && player.getGold() >= price && !magicBarred);
    // The price shown is the price taken: fixed when the dialog was built.
    buyButton->setOnClick([this, price = price, &player, &trainer, attribute] {
        presentation().playSound(SOUND_GOLD);
        player.removeGold(price);
        // FAST_LEARNER doubles the raise from 4 to 8 without changing the price.
        player.changeAttribute(attribute, int16_t(player.getTraitLevel(TraitID::FAST_LEARNER) != 0 ? 8 : 4), true);
        // Each player number maps to one bit: number 3 sets bit 3, which is the value 8. The
        // modulo keeps the shift inside the byte, and the OR preserves bits that are already set.
        trainer.data1 = uint8_t(trainer.data1 | (1u << (player.getPlayerNumber() % 8)));
        presentation().pause(std::chrono::milliseconds(500));
        presentation().playSound(SOUND_LEVEL_UP);
        close();
    });
    addComponent(buyButton);

    auto moneyBag = std::make_shared<Image>(std::string("gui/moneybag.png"));
    moneyBag->setSize(64, 64);
    moneyBag->setPosition(50, h - 64 - 10);
    addComponent(moneyBag);

    // The amount is written once, when the dialog is built; buying closes the dialog, so the label
    // is not updated after the gold is taken.
    auto gold = std::make_shared<Label>(
        ResourceManager::getString(StringID("[GOLD_PIECES]")) + std::to_string(player.getGold()), 3);
    gold->setColour(255, 255, 0);
    gold->setPosition(moneyBag->getX() + moneyBag->getWidth(), moneyBag->getY() + moneyBag->getHeight() / 3);
    addComponent(gold);

    backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    backButton->setSize(200, 50);
    backButton->centerOn(w / 2, h - 100, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

}  // namespace vorrak::GameStates
