/*
 * Builds the scroll writing screen and carries out its attempts. The constructor lays out the
 * widgets and wires their clicks: a spell button leads to select, which stores the spell and fills
 * in the costs and chance, and the craft button leads to scribe, which works on that stored spell.
 * Costs and power come from static functions that read the spell's profile, so the labels and the
 * payment use the same numbers. The click handlers keep a reference to the player, who must
 * therefore outlive the screen's buttons.
 */
#include "screens/scribe_scroll_screen.h"

#include <algorithm>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/message_history.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"

namespace vorrak::GameStates {

namespace {

using ability::SpellID;
using ability::SpellProfile;

constexpr FontSize costFont = 4;
constexpr int scribeScrollButtonWidth = 200;
constexpr int scribeScrollButtonHeight = 50;
constexpr vorrak::graphics::Colour red{255, 0, 0};
constexpr vorrak::graphics::Colour orange{255, 140, 0};

// A spell without a profile counts as level 0, which makes its gold cost 0 and its scroll power
// 10.
int levelOf(SpellID::Enum spell) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
    return profile ? profile->getLevel() : 0;
}

}  // namespace

// Linear in the level: a level 3 spell costs 45 gold, and scrollPowerOf gives its scroll a power
// of 25.
int ScribeScrollScreen::goldCostOf(SpellID::Enum spell) { return 15 * levelOf(spell); }

int ScribeScrollScreen::manaCostOf(SpellID::Enum spell) {
    // The spell's own cost: the writer's traits and effects do not change it.
    SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
    return profile ? profile->getBaseManaCost() : 0;
}

int ScribeScrollScreen::scrollPowerOf(SpellID::Enum spell) { return levelOf(spell) * 5 + 10; }

ScribeScrollScreen::ScribeScrollScreen(Creatures::Player& player) : GameState(true) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    backButton = std::make_shared<Button>(StringID("[BUTTON_BACK]"), SDLK_b);
    backButton->setSize(scribeScrollButtonWidth, scribeScrollButtonHeight);
    backButton->centerOn(w - scribeScrollButtonWidth - 5, h - scribeScrollButtonHeight - 5, true);
    backButton->setClickSound(SOUND_CLOTH_2);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);

    craftButton = std::make_shared<Button>(StringID("[BUTTON_CRAFT]"), 0);
    craftButton->setSize(scribeScrollButtonWidth, scribeScrollButtonHeight);
    craftButton->centerOn(w - scribeScrollButtonWidth - 5, backButton->getY() - scribeScrollButtonHeight, true);
    // No click sound here, because scribe plays one itself for each outcome: refusal, success or
    // failure.
    craftButton->setClickSound(std::nullopt);
    // Disabled until select runs, since selectedSpell starts as id 0 without the player having
    // chosen anything.
    craftButton->setEnabled(false);
    craftButton->setOnClick([this, &player] { scribe(player); });
    addComponent(craftButton);

    // The attempts' messages show at once in the screen's own view of the log.
    int historyY = h - 5;
    if (SaveGame* game = SaveGame::getCurrent()) {
        auto history = std::make_shared<MessageHistory>(*game);
        history->setPosition(10, h - history->getHeight() - 5);
        historyY = history->getY();
        addComponent(history);
    }

    chanceLabel = std::make_shared<Label>(StringID("[CRAFT_CHANCE]"), costFont);
    chanceLabel->setColour(orange);
    chanceLabel->setPosition(20, historyY - chanceLabel->getHeight() - 20);
    chanceLabel->setVisible(false);
    addComponent(chanceLabel);

    manaLabel = std::make_shared<Label>(StringID("[SPELL_MANA_COST]"), costFont);
    manaLabel->setColour(32, 32, 255);
    manaLabel->setPosition(20, chanceLabel->getY() - chanceLabel->getHeight());
    manaLabel->setVisible(false);
    addComponent(manaLabel);

    goldLabel = std::make_shared<Label>(StringID("[GOLD_COST]"), costFont);
    goldLabel->setColour(255, 255, 0);
    goldLabel->setPosition(20, manaLabel->getY() - manaLabel->getHeight());
    goldLabel->setVisible(false);
    addComponent(goldLabel);

    descriptionBox = std::make_shared<SpellDescriptionBox>(player);
    descriptionBox->setPosition(w / 2, 20);
    // As wide as the screen allows, short of the close button in the corner.
    int descriptionWidth = w - w / 2 - 20;
    if (auto const& closing = getCloseButton()) descriptionWidth = std::min(descriptionWidth, closing->getX() - w / 2 - 8);
    descriptionBox->setSize(float(descriptionWidth), float(h));
    addComponent(descriptionBox);

    spellList = std::make_shared<ScrollableComponentList>();
    // The list starts 20 pixels down and leaves 240 free beneath it for the labels and messages:
    // at a height of 1080 it ends at 840.
    spellList->setSize(300.0f, float(h - 260));
    spellList->setPosition(20, 20);
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile || profile->getSchool() == ability::SpellSchool::SPECIAL) continue;
        auto button = std::make_shared<SpellButton>(SpellID::Enum(id));
        // The id is captured by value because the loop variable changes and is gone by the time of
        // a click; the player is captured by reference and stays the caller's object.
        button->setOnLeftClick([this, &player, id] { select(player, SpellID::Enum(id)); });
        spellList->addComponent(button);
    }
    addComponent(spellList);
}

ScribeScrollScreen::~ScribeScrollScreen() = default;

// Runs on each click in the list. The texts are computed at that moment, so the chance shown is
// the one the player had when selecting the spell.
void ScribeScrollScreen::select(Creatures::Player& player, SpellID::Enum spell) {
    selectedSpell = spell;
    descriptionBox->setSpell(spell);
    craftButton->setEnabled(true);
    for (Label* label : {goldLabel.get(), manaLabel.get(), chanceLabel.get()}) label->setVisible(true);
    goldLabel->setText(ResourceManager::getString(StringID("[GOLD_COST]")) + std::to_string(goldCostOf(spell)));
    manaLabel->setText(ResourceManager::getString(StringID("[SPELL_MANA_COST]")) + std::to_string(manaCostOf(spell)));
    chanceLabel->setText(ResourceManager::getString(StringID("[CRAFT_CHANCE]")) +
                         std::to_string(player.getSpellCastChance(spell)) + "%");
}

// Both checks come before anything is taken, so a refused attempt costs nothing; having exactly
// the required amount is enough. The selection is left untouched, so pressing the button again
// tries the same spell.
void ScribeScrollScreen::scribe(Creatures::Player& player) {
    SpellID::Enum const spell = selectedSpell;
    int const gold = goldCostOf(spell);
    int const mana = manaCostOf(spell);
    // Gold is asked for before mana: one refusal, one sound.
    if (player.getGold() < gold) {
        presentation().playSound(SOUND_ERROR);
        Creatures::logMessage(Creatures::translate("[NOT_ENOUGH_GOLD]"), red);
        return;
    }
    if (player.getMana() < mana) {
        presentation().playSound(SOUND_ERROR);
        Creatures::logMessage(Creatures::translate("[SPELL_NOT_ENOUGH_MANA]"), red);
        return;
    }
    // Paid before the roll, so a failed attempt costs as much as a successful one.
    player.spendMana(mana);
    player.removeGold(gold);
    // The chance is asked of the player again here, not taken from the label. With a chance of 70,
    // rolls from 1 to 70 succeed; at 0 none can, as the lowest roll is 1, and at 100 none fails.
    if (player.getSpellCastChance(spell) >= globalRandom.uniformInt(1, 100)) {
        presentation().playSound(SOUND_SCRIBE_SCROLL);
        Creatures::logMessage(formatTranslated("[CHARACTER_CRAFTED_ITEM]", Creatures::spellName(spell)), orange);
        if (auto scroll = createItem(ItemKind::SPELL_SCROLL, 1)) {
            // The scroll gets its spell, identified state and power before it is handed over, so
            // the pickup already deals with the finished item. The power depends on the spell's
            // level alone, not on the writer.
            scroll->setProperty(ItemProperty::EFFECT, int16_t(spell));
            scroll->setProperty(ItemProperty::UNIDENTIFIED, 0);
            scroll->setProperty(ItemProperty::EFFECT_POWER, int16_t(scrollPowerOf(spell)));
            player.pickUpItem(scroll, false);
        }
        return;
    }
    presentation().playSound(SOUND_MISCAST);
    Creatures::logMessage(Creatures::translate("[SCRIBE_SCROLL_FAILED]"), red);
}

}  // namespace vorrak::GameStates
