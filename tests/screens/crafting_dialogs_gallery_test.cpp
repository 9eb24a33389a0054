// The item selection, the crafting dialogs and the two wish dialogs drawn
// with the game's pictures over a running game, at the two screen sizes
// players use most, each with something marked so that its preview shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "ability/spell_profile.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "screen_frames.h"
#include "screen_support.h"
#include "items/item_ids.h"
#include "screens/diplomacy_screen.h"
#include "screens/enchant_weapon_screen.h"
#include "screens/friendly_wizard_screen.h"
#include "screens/genie_wish_screen.h"
#include "screens/item_selection_screen.h"
#include "screens/mix_potions_screen.h"
#include "screens/scribe_scroll_screen.h"
#include "screens/screen_links.h"
#include "screens/shape_magic_screen.h"
#include "world/level.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

// Dialogs are built from a hero in a running game, pushed on gameEngine's state stack, marked,
// shown under a name and closed. The frame lock is held around changes to game or screen state and
// let go before show and drawnFrame are called. The layout tests instead read a dialog's
// components and compare their places with sums worked out from the current screen size, so the
// same expectations serve for both sizes.
class CraftingDialogsGallery : public vorrak::testing::RealAssetsTest {
protected:
    // Pushes the dialog and clicks its component first, as the player marks a row.
    template <typename Dialog>
    void showMarked(std::shared_ptr<Dialog> const& dialog, GUIComponent* row, std::string const& name) {
        {
            // Push, hover and press happen under one hold of the lock, so nothing else that takes
            // the lock can find the dialog pushed but its row not yet marked. The inner block ends
            // before show, which is called without the lock. Callers must not hold the lock
            // either, since it is taken twice here.
            std::lock_guard frame(vorrak::frameLock());
            gameEngine->pushState(dialog);
            // A null row means the dialog has nothing to mark and is shown as it opens. Otherwise
            // the row must belong to this dialog: the motion goes through the dialog, while the
            // press goes straight to the row. Both use a point 4 pixels in from the row's top left
            // corner, so that they fall within it and not on its edge.
            if (row) {
                dialog->handleMouseMotion(row->getX() + 4, row->getY() + 4);
                row->handleMouseButtonDown(SDL_BUTTON_LEFT, row->getX() + 4, row->getY() + 4);
            }
        }
        show(name);
        std::lock_guard frame(vorrak::frameLock());
        dialog->close();
    }
};

// The effect is stored on the item as a 16-bit property, hence the cast from the spell's enum
// value. The potion is not in any inventory until the caller adds it.
std::shared_ptr<Item> galleryPotionOf(SpellID::Enum effect) {
    auto potion = createItem(ItemKind::POTION, 1);
    potion->setProperty(ItemProperty::EFFECT, int16_t(effect));
    return potion;
}

TEST_P(CraftingDialogsGallery, EveryDialog) {
    ASSERT_TRUE(vorrak::screens::startNewGame(
        {vorrak::testing::newHero("Wren", {TraitID::ALCHEMY, TraitID::BLACKSMITHING, TraitID::ARCANE_WRITINGS})}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);
    // Declared outside the locked block because the mixing and enchanting dialogs further down are
    // built from these same objects.
    std::shared_ptr<Item> first, gem;
    std::vector<std::shared_ptr<Item>> potions;
    {
        std::lock_guard frame(vorrak::frameLock());
        // Whatever the new hero carries in the backpack is dropped first, so it holds just the
        // four potions, the ruby, the dagger and the club added below.
        for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
        first = galleryPotionOf(SpellID::VIEW_INVISIBLE);
        // The first entry is the same object that the mixing dialog later starts from, not a
        // second potion like it. The other three give that dialog something to mix it with.
        potions = {first, galleryPotionOf(SpellID::STRONG_POISON), galleryPotionOf(SpellID::HASTE),
                   galleryPotionOf(SpellID::BARKSKIN)};
        for (auto const& potion : potions) hero->getInventory().addItem(potion);
        gem = createItem(ItemKind::GEM_RUBY, 1);
        hero->getInventory().addItem(gem);
        hero->getInventory().addItem(createItem(ItemKind::WEAPON_DAGGER, 1));
        hero->getInventory().addItem(createItem(ItemKind::WEAPON_GIANT_CLUB, 1));
        hero->addGold(40, false);
    }

    auto choice = std::make_shared<vorrak::GameStates::SelectItemState>(
        *hero, ResourceManager::getString(StringID("[SPELL_SELECT_ITEM_TARGET]")), potions, SpellID::MIX_POTIONS, 0);
    showMarked(choice, choice->getItemButtons()[1].get(), "crafting_select_item");

    auto mixing = std::make_shared<vorrak::GameStates::MixPotions>(*hero, first);
    // A fatal check, because the next line takes the button at index 0: with an empty list the
    // test ends here instead of reading past the end.
    ASSERT_FALSE(mixing->getItemButtons().empty());
    showMarked(mixing, mixing->getItemButtons()[0].get(), "crafting_mix_potions");

    auto enchanting = std::make_shared<vorrak::GameStates::EnchantWeapon>(*hero, gem);
    ASSERT_FALSE(enchanting->getItemButtons().empty());
    showMarked(enchanting, enchanting->getItemButtons()[0].get(), "crafting_enchant_weapon");

    // Held outside the block so that the monster outlives the lock: the diplomacy dialog is built
    // from a reference to it and stays open while it is shown.
    std::shared_ptr<vorrak::Creatures::Monster> monster;
    {
        std::lock_guard frame(vorrak::frameLock());
        // On free floor by the hero: a new monster never takes a held cell.
        Level& level = *hero->getCurrentLevel();
        auto const at = level.nearestFreeCell(hero->getPosition());
        ASSERT_TRUE(at);
        monster = level.spawnMonster(at->x, at->y, vorrak::Creatures::MonsterID::ICEGIANT, false);
        ASSERT_TRUE(monster);
    }
    showMarked(std::make_shared<vorrak::GameStates::DiplomacyScreen>(*hero, *monster), nullptr, "crafting_diplomacy");

    auto scribing = std::make_shared<vorrak::GameStates::ScribeScrollScreen>(*hero);
    showMarked(scribing, scribing->getSpellList()->getItems()[2].get(), "crafting_scribe_scroll");

    auto shaping = std::make_shared<vorrak::GameStates::ShapeMagicState>(
        SpellProfile::getSpellProfile(SpellID::SHAPE_MAGIC)->getName(), *hero, 6);
    {
        // This dialog does not go through showMarked because its row is only hovered, not pressed.
        // The push and the motion still share one hold of the lock, which ends before show.
        std::lock_guard frame(vorrak::frameLock());
        auto const& row = *shaping->getSpellList()->getItems()[0];
        gameEngine->pushState(shaping);
        shaping->handleMouseMotion(row.getX() + 4, row.getY() + 4);
    }
    show("crafting_shape_magic");
    monster.reset();
    hero.reset();
}

// The old wizard's services and the genie's wishes: a title with its
// picture, the prompt, the numbered choices and Back.
TEST_P(CraftingDialogsGallery, TheWishDialogs) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Wren")});
    ASSERT_TRUE(hero);
    auto wizard = std::make_shared<vorrak::GameStates::FriendlyWizardNPC>(hero->getPosition(), *hero);
    showMarked(wizard, nullptr, "crafting_friendly_wizard");
    auto genie = std::make_shared<vorrak::GameStates::GenieWish>(hero->getPosition(), *hero, nullptr);
    showMarked(genie, nullptr, "crafting_genie_wish");
}

// The talk with a monster: every part where its layout puts it, the gold in
// yellow, and the monster's portrait drawn from the monster itself.
TEST_P(CraftingDialogsGallery, TheDiplomacyDialogLaysOutItsPartsAndDrawsTheMonster) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Wren", {TraitID::CHARISMA})});
    ASSERT_TRUE(hero);
    std::shared_ptr<vorrak::Creatures::Monster> monster;
    std::shared_ptr<vorrak::GameStates::DiplomacyScreen> talk;
    {
        std::lock_guard frame(vorrak::frameLock());
        Level& level = *hero->getCurrentLevel();
        auto const at = level.nearestFreeCell(hero->getPosition());
        ASSERT_TRUE(at);
        monster = level.spawnMonster(at->x, at->y, vorrak::Creatures::MonsterID::ICEGIANT, false);
        ASSERT_TRUE(monster);
        talk = std::make_shared<vorrak::GameStates::DiplomacyScreen>(*hero, *monster);
        gameEngine->pushState(talk);
    }
    int const w = MouseCursor::getScreenWidth(), h = MouseCursor::getScreenHeight();
    auto const parts = talk->getComponents();
    // Fatal, since the table below indexes parts up to 7. The close button takes index 0, so the
    // dialog's own parts start at 1.
    ASSERT_EQ(parts.size(), 8u) << "the close button, then the dialog's seven parts";
    using Place = std::array<int, 4>;
    // Position and size are packed into one array, so a single comparison covers all four numbers
    // and a failure prints them together.
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    auto bottom = [](GUIComponent const& c) { return c.getY() + c.getHeight(); };
    auto const& title = *parts[1];
    auto const& portrait = *parts[2];
    auto const& offer = *talk->getOfferLabel();
    auto const& bag = *parts[5];
    auto const& gold = *talk->getGoldLabel();
    struct Part {
        char const* what;
        size_t index;
        GUIComponent const* component;
        Place expected;
    };
    // Places are x, y, width, height. At 1024 by 768 the portrait's x is 1024 - 170 - 32 = 822,
    // which centres its 64 pixels one sixth of the width in from the right. The bag's y is 768 -
    // 64 - 10 = 694, and the gold beside it starts at x 114, y 694 + 21 = 715. Labels supply their
    // own width and height, as these depend on the text, so for them only the position is tested.
    Part const table[] = {
        {"title", 1u, &title, {w / 2 - title.getWidth() / 2, 20, title.getWidth(), title.getHeight()}},
        {"portrait", 2u, &portrait, {w - w / 6 - 32, 10, 64, 64}},
        {"offer", 3u, &offer, {w / 2 - offer.getWidth() / 2, bottom(portrait) + 10, offer.getWidth(), offer.getHeight()}},
        {"buy", 4u, talk->getBuyButton().get(), {w / 2 - 100, bottom(offer) + 10, 200, 50}},
        {"money bag", 5u, &bag, {50, h - 64 - 10, 64, 64}},
        {"gold", 6u, &gold, {bag.getX() + 64, bag.getY() + 64 / 3, gold.getWidth(), gold.getHeight()}},
        {"back", 7u, talk->getBackButton().get(), {w / 2 - 100, h - 100, 200, 50}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        // Ties the order of the component list to the getters: the button or label a getter
        // returns must be the very object at that index, not one that merely has the same place.
        EXPECT_EQ(parts[part.index].get(), part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
    EXPECT_EQ(talk->getGoldLabel()->getColour(), vorrak::graphics::Colour(255, 255, 0));
    // The portrait draws the monster's sprite into its square, and nothing outside it.
    vorrak::testing::drawnFrame(*talk);  // the first frame loads what it draws
    auto const withMonster = vorrak::testing::drawnFrame(*talk);
    // Hiding the portrait is the only change made between the two frames, so the pixels that
    // differ are those the portrait drew.
    parts[2]->setVisible(false);
    auto const without = vorrak::testing::drawnFrame(*talk);
    parts[2]->setVisible(true);
    // One index is used for both pixel arrays below, which only points at the same spot if the
    // rows are equally long.
    ASSERT_EQ(withMonster.w, without.w);
    size_t inside = 0, outside = 0;
    for (int y = 0; y < without.h; ++y)
        for (int x = 0; x < without.w; ++x) {
            // Pixels lie row after row. In a frame 1024 wide, the portrait's corner at x 822, y 10
            // has index 10 * 1024 + 822 = 11062.
            size_t const i = size_t(y) * size_t(without.w) + size_t(x);
            if (withMonster.pixels[i] == without.pixels[i]) continue;
            // The far edges are excluded, so the square covers exactly 64 columns and 64 rows: y
            // runs from 10 to 73.
            bool const in = x >= portrait.getX() && x < portrait.getX() + 64 && y >= 10 && y < 10 + 64;
            (in ? inside : outside) += 1;
        }
    // The integer division gives 409, so at least 410 of the 4096 pixels must change. Only a part
    // is asked for because a sprite need not fill its square.
    EXPECT_GT(inside, 64u * 64u / 10u) << "the monster drawn in its portrait";
    EXPECT_EQ(outside, 0u);
    // The lock is held for both steps, and the dialog is closed before this test gives up its hold
    // on the monster the dialog was built from.
    std::lock_guard frame(vorrak::frameLock());
    talk->close();
    monster.reset();
}

// The scribing desk: the spells down the left, the chosen one's description
// from the middle, the costs in their colours over the message history at the
// lower left, and Craft over Back in the lower right corner.
TEST_P(CraftingDialogsGallery, TheScribeScrollLaysOutItsParts) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Wren", {TraitID::ARCANE_WRITINGS})});
    ASSERT_TRUE(hero);
    // Held to the end of the test, which is possible because the desk is never pushed or drawn:
    // its parts already have their places once it is constructed.
    std::lock_guard frame(vorrak::frameLock());
    auto const desk = std::make_shared<vorrak::GameStates::ScribeScrollScreen>(*hero);
    int const w = MouseCursor::getScreenWidth(), h = MouseCursor::getScreenHeight();
    auto const parts = desk->getComponents();
    ASSERT_EQ(parts.size(), 9u) << "the close button, then the desk's eight parts";
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    auto const& history = *parts[3];
    auto const& chance = *desk->getChanceLabel();
    auto const& mana = *desk->getManaLabel();
    auto const& gold = *desk->getGoldLabel();
    int const closeX = desk->getCloseButton()->getX();
    struct Part {
        char const* what;
        size_t index;
        GUIComponent const* component;
        Place expected;
    };
    // At 1024 by 768 Craft sits at y 663 and is 50 high, so it ends where Back begins, at 713. The
    // cost labels stack upwards from the history, chance then mana then gold, each raised by the
    // height of the label below it. The description's right edge is the nearer of two limits, 20
    // pixels from the screen's edge or 8 pixels short of the close button. The spell list is 768 -
    // 260 = 508 high and so ends at y 528.
    Part const table[] = {
        {"back", 1u, desk->getBackButton().get(), {w - 305, h - 55, 200, 50}},
        {"craft", 2u, desk->getCraftButton().get(), {w - 305, h - 105, 200, 50}},
        {"history", 3u, &history, {10, h - history.getHeight() - 5, history.getWidth(), history.getHeight()}},
        {"chance", 4u, &chance, {20, history.getY() - chance.getHeight() - 20, chance.getWidth(), chance.getHeight()}},
        {"mana", 5u, &mana, {20, chance.getY() - chance.getHeight(), mana.getWidth(), mana.getHeight()}},
        {"gold", 6u, &gold, {20, mana.getY() - mana.getHeight(), gold.getWidth(), gold.getHeight()}},
        {"description", 7u, parts[7].get(), {w / 2, 20, std::min(w - w / 2 - 20, closeX - w / 2 - 8), h}},
        {"spells", 8u, desk->getSpellList().get(), {20, 20, 300, h - 260}},
    };
    for (Part const& part : table) {
        SCOPED_TRACE(part.what);
        EXPECT_EQ(parts[part.index].get(), part.component);
        EXPECT_EQ(place(*part.component), part.expected);
    }
    EXPECT_EQ(chance.getColour(), vorrak::graphics::Colour(255, 140, 0));
    EXPECT_EQ(mana.getColour(), vorrak::graphics::Colour(32, 32, 255));
    EXPECT_EQ(gold.getColour(), vorrak::graphics::Colour(255, 255, 0));
}

// A prompt over the items too long for one line wraps at two thirds of the
// screen's width rather than running off it.
TEST_P(CraftingDialogsGallery, AnItemChoicesLongPromptWrapsAtTwoThirdsOfTheWidth) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Wren")});
    ASSERT_TRUE(hero);
    std::lock_guard frame(vorrak::frameLock());
    // The cast drops the fraction: 675 pixels at a width of 1024, 1267 at 1920.
    int const limit = int(float(MouseCursor::getScreenWidth()) * 0.66f);
    // The prompt is joined to itself with a space until it measures wider than the limit on one
    // line, about doubling on each pass. This makes sure that wrapping is needed at both sizes,
    // however short the description is.
    std::string prompt = SpellProfile::getSpellProfile(SpellID::SACRFICIAL_PRAYER)->getDescription();
    while (gameRenderer->measureText(prompt, 5, 0).width <= limit) prompt += " " + prompt;
    auto const choice = std::make_shared<vorrak::GameStates::SelectItemState>(
        *hero, prompt, std::vector<std::shared_ptr<Item>>{}, SpellID::SACRFICIAL_PRAYER, 0);
    // The cast gives null if the component at index 1 is not a label, which the next check turns
    // into a clean stop.
    auto const title = std::dynamic_pointer_cast<Label>(choice->getComponents()[1]);
    ASSERT_TRUE(title);
    // The text must come through whole, so the width below cannot be met by cutting the prompt
    // short.
    EXPECT_EQ(title->getText(), prompt);
    EXPECT_LE(title->getWidth(), limit);
}

// Each pair is a screen width and height, and every test above runs once for each, ten runs in
// all.
INSTANTIATE_TEST_SUITE_P(Sizes, CraftingDialogsGallery,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
