/*
 * Builds a dialog in which the player can pay gold to change a monster's hostility. The
 * constructor does all the work: it fixes the price, stacks the components from top to bottom and
 * gives the two buttons their actions. Buying takes the gold, changes the monster and closes the
 * dialog; going back only closes it.
 */
#include "screens/diplomacy_screen.h"

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize diplomacyTitleFont = 6;
constexpr FontSize offerFont = 4;
constexpr FontSize goldFont = 3;
constexpr int portraitSize = 64;
constexpr int buttonWidth = 200;
constexpr int buttonHeight = 50;
}  // namespace

// A level 7 monster costs 14 gold.
int DiplomacyScreen::priceOf(Creatures::Monster const& monster) { return 2 * int(monster.getProfile().getLevel()); }

DiplomacyScreen::DiplomacyScreen(Creatures::Player& player, Creatures::Monster& monster) : GameState(true) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    // Computed once, so the offer text, the affordability check and the payment use the same
    // amount even if the monster's level changes while the dialog is open.
    int const price = priceOf(monster);
    // The monster stays alive while its portrait is shown, whatever befalls it.
    std::shared_ptr<Creatures::Creature> const held = monster.getSharedPtr();

    ability::SpellProfile const* profile = ability::SpellProfile::getSpellProfile(ability::SpellID::DIPLOMACY);
    // Without a profile the title is left empty instead of dereferencing null.
    auto title = std::make_shared<Label>(profile ? profile->getName() : std::string(), diplomacyTitleFont);
    title->centerOn(w / 2, 20, true);
    addComponent(title);

    // Drawn through the monster's own sprite every frame, so it shows as it looks now.
    auto portrait = std::make_shared<Image>([held](Renderer& renderer, SDL_Rect const& rect) {
        if (held) held->drawSprite(renderer, rect.x, rect.y, rect.w, rect.h, vorrak::graphics::Colour(255, 255, 255), 255);
    });
    portrait->setSize(portraitSize, portraitSize);
    portrait->centerOn(w - w / 6, 10, true);
    addComponent(portrait);

    offerLabel = std::make_shared<Label>(formatTranslated("[DIPLOMACY_DESCRIPTION]", monster.getName(), price), offerFont);
    // Each position is derived from the component above it, so the portrait must be sized and
    // placed before the label, and the label before the buy button.
    offerLabel->centerOn(w / 2, portrait->getY() + portrait->getHeight() + 10, true);
    addComponent(offerLabel);

    buyButton = std::make_shared<Button>(StringID("[BUTTON_BUY]"), 0);
    buyButton->setSize(buttonWidth, buttonHeight);
    buyButton->centerOn(w / 2, offerLabel->getY() + offerLabel->getHeight() + 10, true);
    // Exactly enough gold will do: at a price of 14, 14 gold enables the button and 13 does not.
    // This is decided once, when the dialog opens.
    buyButton->setEnabled(player.getGold() >= price);
    // The player is captured by reference and must outlive the button; the monster is kept alive
    // by `held`.
    buyButton->setOnClick([this, &player, held, price] {
        presentation().playSound(SOUND_GOLD);
        player.removeGold(price);
        // `held` points to the base class, so the cast gets back to the monster. It takes on the
        // player's own hostility rather than a fixed value, which puts both on the same side.
        if (auto* bought = dynamic_cast<Creatures::Monster*>(held.get())) bought->setHostile(player.isHostile());
        close();
    });
    addComponent(buyButton);

    auto moneyBag = std::make_shared<Image>(std::string("gui/moneybag.png"));
    moneyBag->setSize(portraitSize, portraitSize);
    moneyBag->setPosition(50, h - portraitSize - 10);
    addComponent(moneyBag);

    // The amount is written once; paying closes the dialog, so the purchase needs no refresh of
    // this text.
    goldLabel = std::make_shared<Label>(ResourceManager::getString(StringID("[GOLD_PIECES]")) + std::to_string(player.getGold()),
                                        goldFont);
    goldLabel->setColour(255, 255, 0);
    // Starts at the right edge of the money bag, a third of the way down its height.
    goldLabel->setPosition(moneyBag->getX() + moneyBag->getWidth(), moneyBag->getY() + moneyBag->getHeight() / 3);
    addComponent(goldLabel);

    backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    backButton->setSize(buttonWidth, buttonHeight);
    backButton->centerOn(w / 2, h - 100, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

DiplomacyScreen::~DiplomacyScreen() = default;

}  // namespace vorrak::GameStates
