/*
 * Lets the player choose a second potion to mix with a given first one, and carries out the
 * mixing. The constructor fills an ItemChoice with the candidates and callbacks: marking an entry
 * stores secondPotion and refreshes the preview, confirming calls mix and closes the screen.
 * Preview and mix both take their result from mixtureOf, so the text shown matches the potion
 * made. The alchemy trait decides two things: whether there is a preview, and whether mixing can
 * explode.
 */
#include "screens/mix_potions_screen.h"

#include <algorithm>

#include "ability/spell_profile.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_pacing.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "items/appearances.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screens/item_choice_face.h"
#include "screens/pack_hold.h"

namespace vorrak::GameStates {

namespace {

using ability::SpellID;

constexpr FontSize mixPotionsTitleFont = 5;
constexpr FontSize mixPotionsPreviewFont = 4;
constexpr int mixPotionsMargin = 20;
constexpr vorrak::graphics::Colour mixPotionsCraftedColour{255, 140, 0};

// Half the screen, but never past its right edge (the preview starts beside a
// list that is itself half the screen wide).
int previewWidth(Label const& preview) {
    int const w = MouseCursor::getScreenWidth();
    // With a screen 1920 wide and the preview starting at 1060, the room left is 1920 - 1060 - 20
    // = 840, which is less than half the screen and so wins.
    return std::min(w / 2, w - preview.getX() - mixPotionsMargin);
}

bool hasAlchemy(Creatures::Player const& player) { return player.getTraitLevel(TraitID::ALCHEMY) != 0; }

std::string outcomeText(SpellID::Enum outcome) {
    ability::SpellProfile const* profile = ability::SpellProfile::getSpellProfile(outcome);
    // An effect without a spell profile gives an empty text, which leaves the preview blank.
    if (!profile) return {};
    return profile->getName() + "\n" + profile->getDescription();
}

}  // namespace

SpellID::Enum MixPotions::mixtureOf(int firstEffect, int secondEffect) {
    // The effects are 16-bit values; their sum is taken as a non-negative number.
    int const sum = int(uint16_t(firstEffect)) + int(uint16_t(secondEffect));
    // What two potions give is the potion effect at that sum, round the list.
    auto const& mixtures = vorrak::items::potionEffects;
    // The order of the two potions does not matter, since only their sum counts. In a list of 10
    // entries, effects 7 and 6 would give 13 and so entry 3. The list must not be empty.
    return SpellID::Enum(mixtures[size_t(sum) % mixtures.size()]);
}

MixPotions::MixPotions(Creatures::Player& player, std::shared_ptr<Item> firstPotion) : GameState(true) {
    ItemChoice choice;
    choice.title = std::make_shared<Label>(StringID("[SELECT_MIX_WITH]"), mixPotionsTitleFont);
    choice.confirmText = StringID("[BUTTON_MIX_POTIONS]");
    // The player is captured by reference and must outlive the screen; the first potion is held by
    // shared pointer.
    choice.onConfirm = [this, &player, firstPotion] {
        if (!secondPotion) return;
        mix(player, firstPotion, secondPotion);
        close();
    };
    choice.listWidth = float(MouseCursor::getScreenWidth() / 2);
    for (auto const& potion : player.findItems([](Item const& item) { return item.getId() == ItemKind::POTION; })) {
        // A single potion cannot be mixed with itself; a stack can.
        if (potion == firstPotion && potion->getCount() <= 1) continue;
        choice.items.push_back(potion);
    }
    // Both potions must still be in the backpack, two of one stack mixed with itself.
    choice.held = [&player, firstPotion](std::shared_ptr<Item> const& potion) {
        int const units = potion == firstPotion ? 2 : 1;
        return packHolds(player.getInventory(), firstPotion, units) && packHolds(player.getInventory(), potion, units);
    };
    choice.onMark = [this, firstPotion](std::shared_ptr<Item> const& potion) {
        secondPotion = potion;
        // The label is missing while addItemChoice runs and stays missing for a player without
        // alchemy, so each use tests it. Unmarking passes null, which clears the old preview.
        if (resultLabel && !potion) resultLabel->setText(std::string());
        if (resultLabel && firstPotion && potion) {
            resultLabel->setText(outcomeText(mixtureOf(firstPotion->getProperty(ItemProperty::EFFECT),
                                                       secondPotion->getProperty(ItemProperty::EFFECT))));
            resultLabel->setWrapWidth(previewWidth(*resultLabel));
        }
    };
    choiceFace = addItemChoice(*this, choice, itemButtons);
    mixButton = choiceFace.confirmButton;
    abortButton = choiceFace.abortButton;

    // Comes after addItemChoice because the label is placed at the right edge of the list built
    // there.
    if (hasAlchemy(player)) {
        resultLabel = std::make_shared<Label>(std::string(), mixPotionsPreviewFont);
        resultLabel->setPosition(choiceFace.list->getX() + choiceFace.list->getWidth(), choiceFace.list->getY());
        addComponent(resultLabel);
    }
}

MixPotions::~MixPotions() = default;

void MixPotions::update() {
    if (!choiceFace.followPack()) updateChangedNothing();
}

void MixPotions::mix(Creatures::Player& player, std::shared_ptr<Item> first, std::shared_ptr<Item> second) {
    if (!first || !second) return;
    // The outcome is read before the potions are used up. When both pointers name one stack, the
    // two removals below take two units from it.
    SpellID::Enum const outcome =
        mixtureOf(first->getProperty(ItemProperty::EFFECT), second->getProperty(ItemProperty::EFFECT));
    player.removeOneItem(first);
    player.removeOneItem(second);
    if (!hasAlchemy(player)) {
        // Luck lowers the risk by one seventieth per point: about 15.7 % at luck 0, 8.6 % at 5 and
        // 1.4 % at 10. From 11 on the value is below zero and no roll can reach it.
        float const chance = 0.15714f - float(player.getAttribute(AttributeID::LUCK)) * (1.0f / 70.0f);
        if (chance >= globalRandom.uniformReal(0.0f, 1.0f)) {
            // An explosion ends the mixing with both potions already spent and no new one made.
            Creatures::spawnExplosion(player, Creatures::translate("[ROD_MIXING_POTIONS]"), player.getPosition(), 5,
                                      15);
            return;
        }
    }
    auto mixture = createItem(ItemKind::POTION, 1);
    if (!mixture) return;
    // The new potion becomes the mixture only here, through its effect property; this has to
    // precede the pickup and the message that names it.
    mixture->setProperty(ItemProperty::EFFECT, int16_t(outcome));
    player.pickUpItem(mixture, false);
    Creatures::logMessage(formatTranslated("[CHARACTER_CRAFTED_ITEM]", mixture->getName()), mixPotionsCraftedColour);
    presentation().playSound(SOUND_POTION);
}

}  // namespace vorrak::GameStates
