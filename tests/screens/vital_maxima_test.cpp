// Hit points and mana never stand above maxima that have fallen, whichever way
// a worn item's raise goes: taken off on the character sheet, swapped there,
// broken by wear in combat or by burning on the body, a conjured item running
// out; and a lowered strength that a sturdy hero's health follows. Each case
// starts a game, dresses the hero in leather armour giving 40 more health and
// mana, fills both and acts as the game does.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "../gui/gui_environment.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "gui/hud_game.h"
#include "gui/inventory_slot.h"
#include "gui/mouse_cursor.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screen_support.h"
#include "screens/character_info_screen.h"

namespace {

using vorrak::Creatures::Player;
using vorrak::testing::current;

// Serves both to build the armour and to work out the expected maxima, so a hero with 30 bare
// health has to read 70 while wearing it.
constexpr int MAXIMA_RAISE = 40;

// A raise of 0 adds no bonuses, which gives the plain leather of the swap case. Each call makes a
// new item, so an armour dragged in is a different object from the one worn.
std::shared_ptr<Item> raisingArmour(int raise) {
    auto armour = std::make_shared<Item>(getItemDefinition(ItemKind::ARMOUR_LEATHER));
    if (raise != 0) {
        armour->addAttributeBonus(AttributeID::MAX_HEALTH, int16_t(raise));
        armour->addAttributeBonus(AttributeID::MAX_MANA, int16_t(raise));
    }
    return armour;
}

// What an act may touch: the hero and the very armour it wears. Both are built afresh for each
// case, so properties set on the armour by one act do not reach the next.
struct MaximaScene {
    std::shared_ptr<Player> hero;
    std::shared_ptr<Item> armour;

    // A click on the sheet's slot of the kind, as the sheet takes it.
    void clickSheetSlot(std::function<std::shared_ptr<InventorySlot>(CharacterInfoScreen&)> const& pick) {
        // The sheet is opened through the HUD so that it becomes the current screen. Its slots
        // exist only from then on, hence a function that picks the slot instead of the slot
        // itself.
        vorrak::GUI::HudGame::getCurrent()->openScreen(vorrak::GUI::HudGame::Screen::CHARACTER_SHEET, hero);
        auto sheet = current<CharacterInfoScreen>();
        // A fatal assertion returns from this helper only; the case that called it goes on to its
        // own checks.
        ASSERT_TRUE(sheet);
        sheet->inventorySlotClicked(pick(*sheet));
    }
};

struct MaximaCase {
    char const* name;
    std::vector<TraitID::Enum> traits;
    std::function<void(MaximaScene&)> act;
    // What the maxima come to.
    enum { BARE, RAISED, LOWER } maxima;
};

class VitalMaxima : public ::testing::Test {
protected:
    // The GUI environment is a member, so it stands before the game tables are filled here, and it
    // is still there when the destructor ends the game.
    VitalMaxima() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~VitalMaxima() override {
        std::lock_guard frame(vorrak::frameLock());
        // The cursor is shared by the whole program, so an item left on it would be carried into
        // the next test.
        MouseCursor::instance().clearDragged();
        vorrak::testing::endRunningGame();
    }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
};

TEST_F(VitalMaxima, HitPointsAndManaFollowEveryFallingMaximum) {
    auto const armourSlot = [](CharacterInfoScreen& sheet) { return sheet.findEquipmentSlot(ItemType::ARMOUR); };
    MaximaCase const cases[] = {
        {"dragged off on the character sheet", {}, [&](MaximaScene& s) { s.clickSheetSlot(armourSlot); }, MaximaCase::BARE},
        {"swapped on the sheet for plain leather", {},
         [&](MaximaScene& s) {
             // The cursor must hold the new armour before the click: with an empty cursor the same
             // click takes the worn one off.
             MouseCursor::instance().setDraggedItem(raisingArmour(0));
             s.clickSheetSlot(armourSlot);
         },
         MaximaCase::BARE},
        {"swapped on the sheet for the same raise: nothing is lost", {},
         [&](MaximaScene& s) {
             // Catches a swap that cuts the hero's points between taking one armour off and
             // putting the other on: the maxima would end raised, but the points 40 short.
             MouseCursor::instance().setDraggedItem(raisingArmour(MAXIMA_RAISE));
             s.clickSheetSlot(armourSlot);
         },
         MaximaCase::RAISED},
        {"broken by a blow", {}, [](MaximaScene& s) { s.hero->damageEquipment(ItemType::ARMOUR, 10000); }, MaximaCase::BARE},
        {"burnt away on the body in the hero's turn", {},
         [](MaximaScene& s) {
             s.armour->setProperty(ItemProperty::BURNS_WHEN_EQUIPPED, 1);
             s.armour->setProperty(ItemProperty::MAX_DURABILITY, 1);
             s.armour->setDurability(1);
             s.hero->takeTurn();
         },
         MaximaCase::BARE},
        {"a conjured armour running out in the hero's turn", {},
         [](MaximaScene& s) {
             // A single turn is left, so the one turn taken next uses it up.
             s.armour->setProperty(ItemProperty::CONJURED_TURNS, 1);
             s.hero->takeTurn();
         },
         MaximaCase::BARE},
        {"a sturdy hero losing strength (the armour stays on)", {TraitID::STURDY},
         [](MaximaScene& s) { s.hero->changeAttribute(AttributeID::STRENGTH, -4, false); }, MaximaCase::LOWER},
    };
    for (MaximaCase const& c : cases) {
        SCOPED_TRACE(c.name);
        std::lock_guard frame(vorrak::frameLock());
        MaximaScene s;
        s.hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", c.traits)});
        ASSERT_TRUE(s.hero);
        Inventory& inventory = s.hero->getInventory();
        // Whatever the hero starts with is taken off first, so that the bare maxima below include
        // no bonus from worn items.
        for (auto& slot : inventory.getEquipmentSlots()) slot.reset();
        s.hero->spendEnergy(-1000);
        int const bareHealth = s.hero->getAttribute(AttributeID::MAX_HEALTH);
        int const bareMana = s.hero->getAttribute(AttributeID::MAX_MANA);
        s.armour = raisingArmour(MAXIMA_RAISE);
        inventory.equip(s.armour, false);
        ASSERT_EQ(s.hero->getAttribute(AttributeID::MAX_HEALTH), bareHealth + MAXIMA_RAISE);
        // Both amounts are meant to overshoot and rely on being stopped at the maximum; the
        // assertions below confirm that the hero starts exactly full.
        s.hero->heal(1000);
        s.hero->setMana(1000);
        ASSERT_EQ(s.hero->getHitPoints(), bareHealth + MAXIMA_RAISE);
        ASSERT_EQ(s.hero->getMana(), bareMana + MAXIMA_RAISE);

        c.act(s);

        int const maxHealth = s.hero->getAttribute(AttributeID::MAX_HEALTH);
        int const maxMana = s.hero->getAttribute(AttributeID::MAX_MANA);
        switch (c.maxima) {
        case MaximaCase::BARE:
            EXPECT_EQ(maxHealth, bareHealth);
            EXPECT_EQ(maxMana, bareMana);
            break;
        case MaximaCase::RAISED:
            EXPECT_EQ(maxHealth, bareHealth + MAXIMA_RAISE);
            EXPECT_EQ(maxMana, bareMana + MAXIMA_RAISE);
            break;
        case MaximaCase::LOWER:
            // Only a fall is asked for, not its size, and the mana maximum is left open.
            EXPECT_LT(maxHealth, bareHealth + MAXIMA_RAISE);
            break;
        }
        // Equality, not just an upper bound: a full hero falling from 70 to a maximum of 30 must
        // stand at 30, so losing too much fails as well.
        EXPECT_EQ(s.hero->getHitPoints(), maxHealth);
        // The turn's own mana regeneration cannot pass the maximum either.
        EXPECT_EQ(s.hero->getMana(), maxMana);
        MouseCursor::instance().clearDragged();
        vorrak::testing::endRunningGame();
    }
}

}  // namespace
