// The character sheet over a real running game: opened from the play screen,
// items moved between the backpack and the equipment by clicks, the refusals,
// dropping, the refresh of the figures, the keys that close it, the VETERAN
// sheet at the start, and the sheet drawn with the game's own pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "gui/attribute_label.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/image.h"
#include "gui/inventory_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/spell_description_box.h"
#include "gui/tile_description_tooltip.h"
#include "gui/tooltip.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/character_generation_screen.h"
#include "screens/character_info_screen.h"
#include "screens/new_hero.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_world.h"

namespace fs = std::filesystem;
using vorrak::Creatures::Player;
using vorrak::testing::current;
using vorrak::testing::eventually;

namespace {

// Each call builds a new Item, so a test can follow one item by comparing pointers as it moves
// between slots and cursor. The count is a uint8_t, which bounds a stack made here at 255.
std::shared_ptr<Item> make(ItemID id, uint8_t count = 1) {
    auto item = std::make_shared<Item>(getItemDefinition(id));
    item->setCount(count);
    return item;
}

// Null while nothing is dragged. It takes no lock itself, so a caller that compares several things
// at one moment holds the frame lock around the call.
std::shared_ptr<Item> onCursor() { return MouseCursor::instance().getDragged().getItem(); }

// Starts a one-hero game on the play screen; the hero carries nothing and has
// energy to spare, so the sheet stays open while items move.
std::shared_ptr<Player> startGame(std::vector<TraitID::Enum> traits = {}, bool female = false) {
    // A failed start gives null, which is passed on; the tests stop on it with ASSERT_TRUE(hero).
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", traits, female)});
    if (!hero) return nullptr;
    Inventory& inventory = hero->getInventory();
    // The slots stay and only their contents go. The tests put items at fixed indices and count on
    // the other slots being empty, which a starting outfit would spoil.
    for (auto& entry : inventory.getBackpack()) entry.reset();
    for (auto& slot : inventory.getEquipmentSlots()) slot.reset();
    // Spending a negative amount adds energy. Without the reserve the costs of equipping could
    // exhaust the hero, and an exhausted hero's sheet closes at its next update.
    hero->spendEnergy(-1000);
    return hero;
}

// Called by tests that start several games in a loop and again by the fixture's destructor, so it
// also has to work when the last game has already been ended.
void endGame() {
    // As the game thread ends a game: under the frame lock.
    std::lock_guard frame(vorrak::frameLock());
    // The cursor is shared by all games of the process; an item left on it would still hang there
    // when the next case starts.
    MouseCursor::instance().clearDragged();
    gameEngine->setState(std::make_shared<vorrak::GameStates::SelectNumberOfPlayersScreen>());
    gameEngine->clearStates();
    // Comes after the states are cleared: a sheet refers to its hero by reference, so the screens
    // leave the engine before the game that owns the hero is let go.
    vorrak::testing::releaseRunningGame();
}

// A click on a component as the input thread would hand it over (pointer first).
void clickDirect(GUIComponent& component, Uint8 button = SDL_BUTTON_LEFT) {
    // One hold covers both calls, so no refresh or drawing under the same lock comes between the
    // move and the press. The component is called on this thread, so the effect can be checked on
    // return without the waiting that clickUntil does.
    std::lock_guard frame(vorrak::frameLock());
    int const x = component.getX() + component.getWidth() / 2, y = component.getY() + component.getHeight() / 2;
    component.handleMouseMotion(x, y);
    component.handleMouseButtonDown(button, x, y);
}

// Gives the first row with this attribute, or null when the sheet has none, as for the magic rows
// of a NO_MAGIC hero. Callers check the result before using it.
std::shared_ptr<AttributeLabel> rowOf(CharacterInfoScreen const& sheet, uint8_t attribute) {
    for (auto const& row : sheet.getAttributeLabels())
        if (row->getAttributeId() == attribute) return row;
    return nullptr;
}

// Lists the kinds in the order of the sheet's slots, not in the order of their values, and a kind
// with several lit slots appears once for each. Compare sorted copies when more than one kind may
// be lit.
std::vector<uint8_t> litKinds(CharacterInfoScreen const& sheet) {
    std::vector<uint8_t> lit;
    for (auto const& slot : sheet.getEquipmentSlots())
        if (slot->isHighlighted()) lit.push_back(slot->getKind());
    return lit;
}

// Meant for the list that takeSounds hands over. The tests also call takeSounds just before a step
// and ignore the result, so that the next list starts with that step.
bool contains(std::vector<SoundID> const& sounds, SoundID id) {
    return std::find(sounds.begin(), sounds.end(), id) != sounds.end();
}

// Holds the simulated window and one hero at a time. A test assigns hero from startGame first,
// because openSheet passes that member on; a test with several cases replaces it for each case
// after endGame.
class CharacterSheet : public ::testing::Test {
protected:
    CharacterSheet() : env(1024, 768) {
        vorrak::testing::initializeGameTables();
        // The sounds the tests listen for, as short tones (the environment writes a few of its own).
        fs::path const sounds = env.folder() / "sounds";
        // Each of these sounds gets a copy of the button's tone under its own file name, so the
        // button's file has to exist already; the environment, constructed before this body runs,
        // writes it.
        for (SoundID id : {SOUND_CLOTH_2, SOUND_ERROR, SOUND_ABSORB}) {
            // A sound's file name may contain a folder, and copy_file does not create missing
            // folders.
            fs::create_directories((sounds / getSoundFileName(id)).parent_path());
            // Without overwrite_existing the copy would fail with an exception where the target
            // file is already there.
            fs::copy_file(sounds / getSoundFileName(SOUND_BUTTON), sounds / getSoundFileName(id), fs::copy_options::overwrite_existing);
        }
    }
    // The body runs before the members are destroyed, so the environment is still up while the
    // game ends. It also runs after a failed ASSERT, which leaves the test body early with the
    // game still going.
    ~CharacterSheet() override { endGame(); }

    // The sheet of the hero pushed over the play screen, as the quick bar's button pushes it.
    std::shared_ptr<CharacterInfoScreen> openSheet() {
        // Needs a running game, since it goes through the current HudGame. The result is null when
        // the state on top afterwards is not a character sheet.
        vorrak::GUI::HudGame::getCurrent()->openScreen(vorrak::GUI::HudGame::Screen::CHARACTER_SHEET, hero);
        return current<CharacterInfoScreen>();
    }

    // Declared first and therefore destroyed last, after the hero and the quiet presentation that
    // were made on top of it.
    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<Player> hero;
};

// Follows one piece of armour from backpack slot 3 to the cursor, onto the hero, back to the
// cursor and into slot 7. The row text read at the start is the yardstick for both the rise and
// the return.
TEST_F(CharacterSheet, ArmourPutOnAndTakenOffByClicksChangesTheArmourRow) {
    hero = startGame();
    ASSERT_TRUE(hero);
    auto armour = make(ItemKind::ARMOUR_LEATHER);
    hero->getInventory().getBackpack()[3] = armour;
    vorrak::testing::InputThread input;

    // The default key of the character-sheet button (c) opens the sheet over the play screen.
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_c, [] { return current<CharacterInfoScreen>() != nullptr; }));
    vorrak::testing::settle();
    auto sheet = current<CharacterInfoScreen>();
    ASSERT_TRUE(sheet);
    auto const armourRow = rowOf(*sheet, AttributeID::ARMOUR);
    ASSERT_TRUE(armourRow);
    std::string const bare = armourRow->getValueText();
    int energy = hero->getEnergy();
    auto const armourSlot = sheet->findEquipmentSlot(ItemType::ARMOUR);
    ASSERT_TRUE(armourSlot);

    // Picked up: on the cursor, out of the backpack, its slot lit, the drop button shown.
    ASSERT_TRUE(vorrak::testing::clickUntil(*sheet->getBackpackSlots()[3], [&] { return onCursor() == armour; }));
    {
        // The input thread and the refresh work beside the test; one hold of the lock makes these
        // checks describe a single moment.
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_FALSE(hero->getInventory().contains(armour));
        EXPECT_EQ(litKinds(*sheet), std::vector<uint8_t>{ItemType::ARMOUR});
        EXPECT_TRUE(sheet->getDropButton()->isVisible());
    }

    // Put on: worn, 35 energy spent, and the armour row shows the leather's 2 points.
    ASSERT_TRUE(vorrak::testing::clickUntil(*armourSlot, [&] {
        return hero->getInventory().getEquipmentSlot(ItemType::ARMOUR) == armour;
    }));
    // The worn slot changes with the click but the text follows with a refresh, so the row has to
    // be waited for.
    ASSERT_TRUE(eventually([&] { return armourRow->getValueText() != bare; }));
    {
        std::lock_guard frame(vorrak::frameLock());
        // The row's text has to begin with a number, or stoi throws. If the bare row reads 3, the
        // row with the leather on must read 5.
        EXPECT_EQ(std::stoi(armourRow->getValueText()), std::stoi(bare) + 2);
        EXPECT_EQ(hero->getEnergy(), energy - 35);
        EXPECT_EQ(onCursor(), nullptr);
        EXPECT_FALSE(sheet->getDropButton()->isVisible());
        // Read again after the 35 were paid, so that the later comparison shows that taking off
        // and putting away cost nothing more.
        energy = hero->getEnergy();
    }

    // Taken off (free) and put into another backpack slot: the row falls back.
    ASSERT_TRUE(vorrak::testing::clickUntil(*armourSlot, [&] { return onCursor() == armour; }));
    // A worn item leaves its slot as soon as it is picked up, just as one from the backpack does;
    // it is on the cursor and not in both places.
    EXPECT_EQ(hero->getInventory().getEquipmentSlot(ItemType::ARMOUR), nullptr);
    ASSERT_TRUE(vorrak::testing::clickUntil(*sheet->getBackpackSlots()[7], [&] {
        return hero->getInventory().getBackpack()[7] == armour;
    }));
    // Equality with the text from before, and not just a smaller number, shows that nothing of the
    // bonus is left behind.
    ASSERT_TRUE(eventually([&] { return armourRow->getValueText() == bare; }));
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getEnergy(), energy);
        EXPECT_EQ(onCursor(), nullptr);
        EXPECT_TRUE(litKinds(*sheet).empty());
    }

    // The sheet's own quick-bar button closes it again, with its sound.
    env.takeSounds();
    ASSERT_TRUE(vorrak::testing::clickUntil(*sheet->getQuickbar().buttons[0], [] { return current<PlayingState>() != nullptr; }));
    // The list was emptied right before the click, so the cloth sound found here belongs to the
    // closing and not to the opening.
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_CLOTH_2));
    // The input thread ends before the fixture takes the screens down, so no late click can reach
    // them.
    input.stop();
}

// Each case starts its own game, places the worn items, picks up one item and compares the lit
// kinds. Taken together the cases say: a two-hander and a shield exclude each other unless the
// hero has MONKEY_GRIP, and a dual wielder may also put a one-hander into the shield slot while no
// two-hander is wielded.
TEST_F(CharacterSheet, SlotsLightOnlyWhereThePickedUpItemMayGo) {
    // The worn pairs are slot and item, in place before the sheet opens. The lit list is the full
    // expectation in any order; an empty one means that no slot may light.
    struct Case {
        char const* what;
        std::vector<TraitID::Enum> traits;
        ItemID picked;
        std::vector<std::pair<ItemType::Enum, ItemID>> worn;
        std::vector<uint8_t> lit;
    };
    using T = ItemType;
    // Take the dagger of the dual wielder: with free hands both SHIELD and MELEE_WEAPON light, but
    // with the giant club in hand the shield slot stays dark and MELEE_WEAPON alone is left.
    Case const cases[] = {
        {"armour: its own slot", {}, ItemKind::ARMOUR_LEATHER, {}, {T::ARMOUR}},
        {"two-hander with a shield worn", {}, ItemKind::WEAPON_GIANT_CLUB, {{T::SHIELD, ItemKind::SHIELD_BUCKLER}}, {}},
        {"two-hander, hands free", {}, ItemKind::WEAPON_GIANT_CLUB, {}, {T::MELEE_WEAPON}},
        {"two-hander with a shield, monkey grip", {TraitID::MONKEY_GRIP}, ItemKind::WEAPON_GIANT_CLUB, {{T::SHIELD, ItemKind::SHIELD_BUCKLER}}, {T::MELEE_WEAPON}},
        {"shield while a two-hander is wielded", {}, ItemKind::SHIELD_BUCKLER, {{T::MELEE_WEAPON, ItemKind::WEAPON_GIANT_CLUB}}, {}},
        {"one-hander of a dual wielder", {TraitID::DUAL_WEAPON_FIGHTING}, ItemKind::WEAPON_DAGGER, {}, {T::SHIELD, T::MELEE_WEAPON}},
        {"one-hander of a dual wielder beside a two-hander", {TraitID::DUAL_WEAPON_FIGHTING}, ItemKind::WEAPON_DAGGER,
         {{T::MELEE_WEAPON, ItemKind::WEAPON_GIANT_CLUB}}, {T::MELEE_WEAPON}},
        {"one-hander, single wielder", {}, ItemKind::WEAPON_LONGSWORD, {}, {T::MELEE_WEAPON}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        hero = startGame(c.traits);
        ASSERT_TRUE(hero);
        // Written straight into the slot, past the rules and the energy cost of equipping, so a
        // case can set up what it needs without clicks.
        for (auto const& [kind, id] : c.worn) hero->getInventory().getEquipmentSlot(kind) = make(id);
        auto picked = make(c.picked);
        hero->getInventory().getBackpack()[0] = picked;
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        clickDirect(*sheet->getBackpackSlots()[0]);
        EXPECT_EQ(onCursor(), picked);
        auto lit = litKinds(*sheet);
        // The sheet lists its slots in its own order and the table in another; sorting both sides
        // makes the comparison one of contents.
        std::sort(lit.begin(), lit.end());
        auto expected = c.lit;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lit, expected);
        // The picked item is still on the cursor here. Ending the game clears it, so that the next
        // case can pick up its own.
        endGame();
    }
}

// One sheet is taken through a chain of steps, and each step starts from where the one before left
// the item: the sword goes from slot 0 to the cursor, is refused twice and ends in slot 2. Moving
// a step means checking the positions after it.
TEST_F(CharacterSheet, RefusalsPlayTheErrorSoundAndChangeNothing) {
    hero = startGame();
    ASSERT_TRUE(hero);
    Inventory& inventory = hero->getInventory();
    auto sword = make(ItemKind::WEAPON_LONGSWORD);
    sword->setDurability(0);  // worn out
    inventory.getBackpack()[0] = sword;
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Compared again after the refusals and the move within the backpack, none of which may cost
    // energy.
    int const energy = hero->getEnergy();

    // A broken weapon lights its slot but is refused there...
    clickDirect(*sheet->getBackpackSlots()[0]);
    ASSERT_EQ(onCursor(), sword);
    env.takeSounds();
    clickDirect(*sheet->findEquipmentSlot(ItemType::MELEE_WEAPON));
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_ERROR));
    EXPECT_EQ(inventory.getEquipmentSlot(ItemType::MELEE_WEAPON), nullptr);
    // A refusal keeps the drag going: the item neither falls back to its old slot nor disappears.
    EXPECT_EQ(onCursor(), sword);
    // ...as is any slot that is not lit.
    clickDirect(*sheet->findEquipmentSlot(ItemType::HELM));
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_ERROR));
    EXPECT_EQ(inventory.getEquipmentSlot(ItemType::HELM), nullptr);
    EXPECT_EQ(onCursor(), sword);
    // A right click on a backpack item while something hangs on the cursor does nothing.
    auto bread = make(ItemKind::FOOD_BREAD);
    {
        // The sheet is open, and its refresh reads the backpack on another thread to add up the
        // weight, so writing to a slot now needs the frame lock.
        std::lock_guard frame(vorrak::frameLock());
        inventory.getBackpack()[5] = bread;
    }
    int const food = hero->getFood();
    // Both the bread's slot and the hero's food are compared, because using the bread would show
    // as a rise in food even if the stack stayed where it is.
    clickDirect(*sheet->getBackpackSlots()[5], SDL_BUTTON_RIGHT);
    EXPECT_EQ(inventory.getBackpack()[5], bread);
    EXPECT_EQ(hero->getFood(), food);
    // The broken weapon still moves within the backpack.
    clickDirect(*sheet->getBackpackSlots()[2]);
    EXPECT_EQ(inventory.getBackpack()[2], sword);
    EXPECT_EQ(onCursor(), nullptr);
    EXPECT_EQ(hero->getEnergy(), energy);

    // An item that came to the cursor another way (the quick bar) lights nothing
    // and is refused by every equipment slot.
    auto armour = make(ItemKind::ARMOUR_LEATHER);
    {
        std::lock_guard frame(vorrak::frameLock());
        inventory.getBackpack()[1] = armour;
    }
    {
        std::lock_guard frame(vorrak::frameLock());
        // This sets the drag past the sheet, which therefore has lit no slot. Unlike an item
        // picked up by a click, the armour still lies in backpack slot 1 while it is on the
        // cursor.
        MouseCursor::instance().setDraggedItem(armour);
    }
    clickDirect(*sheet->findEquipmentSlot(ItemType::ARMOUR));
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_ERROR));
    EXPECT_EQ(inventory.getEquipmentSlot(ItemType::ARMOUR), nullptr);
    // It goes into the backpack slot clicked, out of the one it was in.
    clickDirect(*sheet->getBackpackSlots()[9]);
    EXPECT_EQ(inventory.getBackpack()[9], armour);
    // The old slot has to be emptied with the move, or the same armour would lie in the backpack
    // twice.
    EXPECT_EQ(inventory.getBackpack()[1], nullptr);

    // A click on an empty slot with nothing dragged changes nothing.
    clickDirect(*sheet->getBackpackSlots()[20]);
    EXPECT_EQ(onCursor(), nullptr);
    EXPECT_FALSE(sheet->getDropButton()->isVisible());
    EXPECT_TRUE(litKinds(*sheet).empty());
}

// With nothing on the cursor a right click uses the item; the sort button
// orders the backpack by type, empty slots last; the gold line shows the gold.
TEST_F(CharacterSheet, ARightClickUsesTheSortButtonSortsAndTheGoldIsShown) {
    hero = startGame();
    ASSERT_TRUE(hero);
    Inventory& inventory = hero->getInventory();
    auto bread = make(ItemKind::FOOD_BREAD, 2);
    auto sword = make(ItemKind::WEAPON_LONGSWORD);
    auto helm = make(ItemKind::HELM_LEATHER);
    {
        std::lock_guard frame(vorrak::frameLock());
        // Lowers the food first, so that eating the bread has room to show as a rise.
        hero->changeFood(-150);
        // Takes away whatever the hero started with, so the line must read exactly 1234 whatever
        // the starting gold.
        hero->removeGold(hero->getGold());
        hero->addGold(1234, false);
        // The three items lie in slots 3, 7 and 12, out of order and with gaps, so the sort has to
        // arrange them and also close up the empty slots.
        inventory.getBackpack()[7] = bread;
        inventory.getBackpack()[3] = helm;
        inventory.getBackpack()[12] = sword;
    }
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(vorrak::testing::shows(*sheet, ResourceManager::getString(StringID("[GOLD_PIECES]")) + "1234"));

    int const food = hero->getFood();
    clickDirect(*sheet->getBackpackSlots()[7], SDL_BUTTON_RIGHT);
    EXPECT_GT(hero->getFood(), food) << "the bread is eaten";
    // One piece of the stack of two is used; the same Item object stays with a count of 1.
    EXPECT_EQ(bread->getCount(), 1);
    EXPECT_EQ(onCursor(), nullptr);

    clickDirect(*sheet->getSortButton());
    std::lock_guard frame(vorrak::frameLock());
    auto const& pack = inventory.getBackpack();
    // The three items must fill slots 0 to 2 without a gap, which also makes the dereferencing in
    // the loop below valid.
    ASSERT_TRUE(pack[0] && pack[1] && pack[2]);
    EXPECT_FALSE(pack[3]);
    // Compares slots 0 with 1 and 1 with 2. Equal types would pass, as the order within one type
    // is not fixed here.
    for (size_t i = 1; i < 3; ++i) EXPECT_LE(pack[i - 1]->getType(), pack[i]->getType()) << i;
}

// A count is a uint8_t, so a joined stack may hold 255 at most. The cases stand on both sides of
// that bound, and a sum beyond it must lead to an exchange instead of a join.
TEST_F(CharacterSheet, StacksJoinOnlyWhileTheSumFitsInOneSlot) {
    struct Case {
        uint8_t dragged, lying;
        bool joined;
    };
    // 10 + 100 = 110 and 5 + 250 = 255 still fit. 10 + 250 = 260 would wrap to 4 in a uint8_t, and
    // 255 + 1 = 256 to 0, so these two must not join.
    for (Case const c : {Case{10, 100, true}, Case{5, 250, true}, Case{10, 250, false}, Case{255, 1, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.dragged) << " onto " << int(c.lying));
        hero = startGame();
        ASSERT_TRUE(hero);
        Inventory& inventory = hero->getInventory();
        auto moving = make(ItemKind::AMMO_ARROW_NORMAL, c.dragged);
        auto lying = make(ItemKind::AMMO_ARROW_NORMAL, c.lying);
        inventory.getBackpack()[0] = moving;
        inventory.getBackpack()[1] = lying;
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        clickDirect(*sheet->getBackpackSlots()[0]);
        ASSERT_EQ(onCursor(), moving);
        clickDirect(*sheet->getBackpackSlots()[1]);
        if (c.joined) {
            EXPECT_EQ(inventory.getBackpack()[1], lying);
            // The stack that lay in the slot takes up the dragged one and keeps its identity. The
            // sum on the right is computed as int, so the expectation itself cannot wrap.
            EXPECT_EQ(lying->getCount(), c.dragged + c.lying);
            EXPECT_EQ(onCursor(), nullptr);
            EXPECT_FALSE(sheet->getDropButton()->isVisible());
        } else {
            // The two change places; no count wraps.
            EXPECT_EQ(inventory.getBackpack()[1], moving);
            EXPECT_EQ(moving->getCount(), c.dragged);
            EXPECT_EQ(lying->getCount(), c.lying);
            // After an exchange the drag goes on with the other stack, which ends up on the cursor
            // and is cleared by endGame.
            EXPECT_EQ(onCursor(), lying);
        }
        endGame();
    }
}

// A stack of three is split on its way to the LIGHT_SOURCE slot: one torch is worn and two stay
// carried, for the price of a single equip.
TEST_F(CharacterSheet, OneTorchOfAStackIsEquippedAndTheRestStaysInTheBackpack) {
    hero = startGame();
    ASSERT_TRUE(hero);
    Inventory& inventory = hero->getInventory();
    auto torches = make(ItemKind::LIGHT_TORCH, 3);
    inventory.getBackpack()[4] = torches;
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    int const energy = hero->getEnergy();
    clickDirect(*sheet->getBackpackSlots()[4]);
    clickDirect(*sheet->findEquipmentSlot(ItemType::LIGHT_SOURCE));
    auto const worn = inventory.getEquipmentSlot(ItemType::LIGHT_SOURCE);
    ASSERT_TRUE(worn);
    EXPECT_EQ(worn->getCount(), 1);
    // Looks the rest up by its id, so the test does not depend on the slot it lands in. Exactly
    // one hit means that the rest is one stack and that the worn torch is not in the result.
    auto rest = hero->findItems([](Item const& item) { return item.getId() == ItemKind::LIGHT_TORCH; });
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->getCount(), 2);
    EXPECT_EQ(hero->getEnergy(), energy - vorrak::Creatures::PlayableCharacter::EQUIP_ENERGY);
}

// Three ways a drop can end, on one sheet: the conjured item vanishes, the coins are refused, and
// the sword reaches the floor and closes the sheet. The sword has to come last, because the sheet
// is gone afterwards.
TEST_F(CharacterSheet, DroppingConjuredSpecialAndOrdinaryItems) {
    hero = startGame();
    ASSERT_TRUE(hero);
    Inventory& inventory = hero->getInventory();
    auto conjured = make(ItemKind::WEAPON_DAGGER);
    // This property is what makes an ordinary dagger count as conjured; with it the drop destroys
    // the item instead of laying it down.
    conjured->setProperty(ItemProperty::CONJURED_TURNS, 20);
    auto coins = make(ItemKind::COINS_SMALL);
    auto sword = make(ItemKind::WEAPON_LONGSWORD);
    inventory.getBackpack()[0] = conjured;
    inventory.getBackpack()[1] = coins;
    inventory.getBackpack()[2] = sword;
    // The quick bar refers to the same sword that lies in the backpack, so dropping it has to
    // clear that entry too.
    hero->getQuickBar()->getSlot(1).setItem(sword);
    Level& level = *hero->getCurrentLevel();
    auto const under = [&] { return level.getItemsAt(hero->getPosition()); };
    // Something may already lie under the hero, so the later checks count from this number and not
    // from zero.
    size_t const lying = under().size();
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    int const energy = hero->getEnergy();
    // The Return key on the sheet acts on the dragged item as a drop.
    auto const drop = [&] {
        std::lock_guard frame(vorrak::frameLock());
        sheet->handleKeyDown(SDLK_RETURN);
    };

    // A conjured dagger is destroyed; the sheet stays, nothing is dragged or lit.
    clickDirect(*sheet->getBackpackSlots()[0]);
    ASSERT_TRUE(sheet->getDropButton()->isVisible());
    env.takeSounds();
    drop();
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_ABSORB));
    EXPECT_EQ(onCursor(), nullptr);
    EXPECT_FALSE(sheet->getDropButton()->isVisible());
    EXPECT_TRUE(litKinds(*sheet).empty());
    // An unchanged count tells a destroyed dagger from one that was laid on the floor.
    EXPECT_EQ(under().size(), lying);
    EXPECT_EQ(current<CharacterInfoScreen>(), sheet);

    // Special things cannot be dropped: they stay on the cursor.
    clickDirect(*sheet->getBackpackSlots()[1]);
    drop();
    EXPECT_TRUE(contains(env.takeSounds(), SOUND_ERROR));
    EXPECT_EQ(onCursor(), coins);
    clickDirect(*sheet->getBackpackSlots()[1]);  // back where it was
    EXPECT_EQ(inventory.getBackpack()[1], coins);

    // An ordinary sword lands under the hero, leaves the quick bar, costs 15 and closes the sheet.
    clickDirect(*sheet->getBackpackSlots()[2]);
    drop();
    auto const floor = under();
    ASSERT_EQ(floor.size(), lying + 1);
    // The newly dropped item is the last one in the tile's list.
    EXPECT_EQ(floor.back(), sword);
    EXPECT_FALSE(inventory.contains(sword));
    EXPECT_EQ(hero->getQuickBar()->getSlot(1).getItem(), nullptr);
    // The energy was read before all three drops, so paying DROP_ENERGY once also shows that
    // destroying the dagger and refusing the coins were free.
    EXPECT_EQ(hero->getEnergy(), energy - CharacterInfoScreen::DROP_ENERGY);
    EXPECT_EQ(onCursor(), nullptr);
    EXPECT_EQ(current<CharacterInfoScreen>(), nullptr);
}

// Put on the quick bar instead of into a slot of the sheet, the item is no
// longer dragged: the Drop button and the lit slots go with it.
TEST_F(CharacterSheet, TheQuickBarTakingTheDraggedItemEndsTheDrag) {
    hero = startGame();
    ASSERT_TRUE(hero);
    auto armour = make(ItemKind::ARMOUR_LEATHER);
    hero->getInventory().getBackpack()[3] = armour;
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    vorrak::testing::InputThread input;
    ASSERT_TRUE(vorrak::testing::clickUntil(*sheet->getBackpackSlots()[3], [&] { return onCursor() == armour; }));
    ASSERT_TRUE(eventually([&] { return sheet->getDropButton()->isVisible(); }));

    auto const& bar = *sheet->getQuickbar().quickBar;
    int const size = bar.getSlotSize();
    // Four and a half slot sizes from the bar's left edge fall within entry 4: with slots of 40
    // that is 160 + 20 = 180 pixels. The wait ends once the bar has taken the item off the cursor.
    ASSERT_TRUE(vorrak::testing::clickAtUntil(bar.getX() + 4 * size + size / 2, bar.getY() + size / 2,
                                              [&] { return onCursor() == nullptr; }));
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(hero->getQuickBar()->getSlot(4).getItem(), armour);
    EXPECT_FALSE(sheet->getDropButton()->isVisible());
    EXPECT_TRUE(litKinds(*sheet).empty());
}

// The armour is taken off the hero and the sheet is closed in mid-drag. The item must go back to
// the inventory without being put on again.
TEST_F(CharacterSheet, AnItemLeftOnTheCursorGoesBackWhenTheSheetCloses) {
    hero = startGame();
    ASSERT_TRUE(hero);
    auto armour = make(ItemKind::ARMOUR_LEATHER);
    hero->getInventory().getEquipmentSlot(ItemType::ARMOUR) = armour;
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    clickDirect(*sheet->findEquipmentSlot(ItemType::ARMOUR));
    ASSERT_EQ(onCursor(), armour);
    // Compared at the end: handing the item back must add nothing to the message log.
    size_t const messages = SaveGame::getCurrent()->getLogMessages().size();
    vorrak::testing::InputThread input;
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_i, [] { return current<PlayingState>() != nullptr; }));
    // Waited for separately, since the play screen may already be on top a moment before the
    // cursor is emptied.
    ASSERT_TRUE(eventually([&] { return onCursor() == nullptr; }));
    input.stop();
    EXPECT_TRUE(hero->getInventory().contains(armour));
    // Together with the check before it this says that the armour is carried but no longer worn.
    EXPECT_EQ(hero->getInventory().getEquipmentSlot(ItemType::ARMOUR), nullptr);
    EXPECT_EQ(SaveGame::getCurrent()->getLogMessages().size(), messages);
}

// Runs over traits that each change one part of the panel, then checks the counts, the grid of the
// backpack and the link between ring slots and inventory.
TEST_F(CharacterSheet, ThePanelFollowsTheHerosTraitsAndTheScreenSize) {
    struct Case {
        char const* what;
        std::vector<TraitID::Enum> traits;
        size_t rings, ranged, backpack, primaryRows;
    };
    // The plain hero is the base. RING_MASTER raises the rings from 2 to 8, CLUMSY removes the
    // ranged slot, PACK_MULE adds a fifth row of eleven (44 to 55), and NO_MAGIC takes two of the
    // nine primary rows.
    Case const cases[] = {
        {"plain", {}, 2, 1, 44, 9},
        {"ring master", {TraitID::RING_MASTER}, 8, 1, 44, 9},
        {"clumsy", {TraitID::CLUMSY}, 2, 0, 44, 9},
        {"pack mule", {TraitID::PACK_MULE}, 2, 1, 55, 9},
        {"no magic", {TraitID::NO_MAGIC}, 2, 1, 44, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        hero = startGame(c.traits);
        ASSERT_TRUE(hero);
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        size_t rings = 0, ranged = 0;
        for (auto const& slot : sheet->getEquipmentSlots()) {
            // The comparison counts as 0 or 1, so each slot of the kind adds one.
            rings += slot->getKind() == ItemType::RING;
            ranged += slot->getKind() == ItemType::RANGED_WEAPON;
        }
        EXPECT_EQ(rings, c.rings);
        EXPECT_EQ(ranged, c.ranged);
        auto const& backpack = sheet->getBackpackSlots();
        ASSERT_EQ(backpack.size(), c.backpack);
        EXPECT_EQ(sheet->getSlotSize(), 49);  // 768 x 0.065
        // Eleven columns; five rows shrink to end above the sort button, four keep the full size.
        int const s = backpack[0]->getWidth();
        if (c.backpack == 44) {
            EXPECT_EQ(s, 49);
        }
        // The rows between first and last slot come from integer division: (44 - 1) / 11 = 3 for
        // four rows and (55 - 1) / 11 = 4 for five.
        EXPECT_EQ(backpack.back()->getY() - backpack.front()->getY(), int((c.backpack - 1) / 11) * s);
        EXPECT_LE(backpack.back()->getY() + s, sheet->getSortButton()->getY());
        // Slot 10 ends the first row, ten widths from its start, and slot 11 begins the second row
        // at the same x as slot 0.
        EXPECT_EQ(backpack[10]->getX() - backpack[0]->getX(), 10 * s);
        EXPECT_EQ(backpack[11]->getX(), backpack[0]->getX());
        // Ring slot i reads ring slot i of the inventory.
        auto ring = make(ItemKind::MAGIC_RING_GOLD);
        {
            std::lock_guard frame(vorrak::frameLock());
            // Takes the last ring slot, index 1 or 7 depending on the case. The ring is put there
            // after the sheet was built, so the sheet must read the inventory live and keep no
            // copy.
            hero->getInventory().getRingSlot(c.rings - 1) = ring;
        }
        EXPECT_EQ(sheet->findEquipmentSlot(ItemType::RING, c.rings - 1)->getItem(), ring);
        size_t primary = 0;
        // A row counts as primary when its id is not above MAX_MANA, so the order of the attribute
        // ids matters here.
        for (auto const& row : sheet->getAttributeLabels()) primary += row->getAttributeId() <= AttributeID::MAX_MANA;
        EXPECT_EQ(primary, c.primaryRows);
        // The other 30 rows are there for each of these heroes, which gives 39 rows in all, or 37
        // without magic.
        EXPECT_EQ(sheet->getAttributeLabels().size(), c.primaryRows + 30);
        endGame();
    }
}

// Each equipment slot where it stands around the paper doll (1024 x 768: the
// doll 349 square, centred on x 409, top 76; slots 49 square), ring slot i at
// column i mod 4 and row i div 4; the buttons under the backpack.
TEST_F(CharacterSheet, TheSlotsStandAroundTheDollWhereTheLayoutPutsThem) {
    // RING_MASTER gives eight ring slots, enough to check both rows of four.
    hero = startGame({TraitID::RING_MASTER});
    ASSERT_TRUE(hero);
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    int const s = sheet->getSlotSize();
    int const dw = CharacterInfoScreen::dollSideFor(768), dh = dw;
    // Both products are cut to whole pixels before use: 409.6 becomes 409 and, less half the doll
    // (174), gives dx = 235; 76.8 becomes 76 for dy.
    int const dx = int(1024 * 0.4f) - dw / 2, dy = int(768 * 0.1f);
    ASSERT_EQ(s, 49);
    ASSERT_EQ(dw, 349);
    using Place = std::pair<int, int>;
    struct Row {
        ItemType::Enum kind;
        Place at;
    };
    // The rows stand in the order of the sheet's own slot list, as they are compared by index. All
    // offsets use integer division: for the helm x = 235 + 174 - 24 = 385 and y = 76 - 49 = 27.
    Row const rows[] = {
        {ItemType::HELM, {dx + dw / 2 - s / 2, dy - s}},
        {ItemType::SHIELD, {dx + dw, dy + s / 2}},
        {ItemType::LIGHT_SOURCE, {dx + dw, dy + 2 * s}},
        {ItemType::MELEE_WEAPON, {dx - s, dy + s / 2}},
        {ItemType::GLOVES, {dx - s, dy + 2 * s}},
        {ItemType::BELT, {dx + s / 2, dy + dh / 2}},
        {ItemType::ARMOUR, {dx + dw / 2 + s, dy + dh / 2 - s}},
        {ItemType::CLOAK, {dx + dw / 2 + s / 2, dy - s / 2}},
        {ItemType::AMULET, {dx + s / 2, dy - s / 2}},
        {ItemType::BOOTS, {dx + dw / 2 + 3 * s / 2, dy + dh - s}},
        {ItemType::RANGED_WEAPON, {dx + 3 * s / 2, dy + dh - s}},
    };
    auto const& slots = sheet->getEquipmentSlots();
    // Eleven fixed slots and then the eight rings. This has to hold before the loop, which takes
    // each index from the eleventh on for a ring.
    ASSERT_EQ(slots.size(), std::size(rows) + 8);
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        bool const ring = i >= std::size(rows);
        // Meaningful for rings alone; for the fixed slots the value is negative and is not used.
        int const r = int(i - std::size(rows));
        ItemType::Enum const kind = ring ? ItemType::RING : rows[i].kind;
        // Ring 5 stands in column 1 and row 1: x = 235 - 196 + 49 = 88 and y = 76 + 349 - 196 + 49
        // = 278.
        Place const at = ring ? Place{dx - 4 * s + (r % 4) * s, dy + dh - 4 * s + (r / 4) * s} : rows[i].at;
        EXPECT_EQ(slots[i]->getKind(), kind);
        EXPECT_EQ(Place(slots[i]->getX(), slots[i]->getY()), at);
        EXPECT_EQ(Place(slots[i]->getWidth(), slots[i]->getHeight()), Place(s, s));
    }
    // Half of eleven slots to the left of the doll's centre, and one slot more: 235 + 174 - 269 -
    // 49 = 91. The sort button shares this edge with the backpack.
    int const left = dx + dw / 2 - 11 * s / 2 - s;
    auto const& backpack = sheet->getBackpackSlots();
    ASSERT_FALSE(backpack.empty());
    EXPECT_EQ(Place(backpack[0]->getX(), backpack[0]->getY()), Place(left, dy + dh + 12));
    // 768 - 122.5 = 645.5, cut to 645. The backpack starts at 76 + 349 + 12 = 437, so its four
    // rows of 49 end at 633, above the buttons.
    int const buttonsY = int(768 - 2.5f * float(s));
    EXPECT_EQ(Place(sheet->getSortButton()->getX(), sheet->getSortButton()->getY()), Place(left, buttonsY));
    EXPECT_EQ(Place(sheet->getDropButton()->getX(), sheet->getDropButton()->getY()), Place(dx + dw, buttonsY));
    EXPECT_EQ(Place(sheet->getDropButton()->getWidth(), sheet->getDropButton()->getHeight()), Place(180, 40));
    EXPECT_FALSE(sheet->getDropButton()->isVisible());
    // The carried weight and the gold at the lower left, each beside its picture.
    int const weightY = dy + dh - 2 * s, bagY = weightY + s + 8;
    struct Figure {
        char const* what;
        int pictureY;
        std::string text;  // empty: whatever the figure reads
    } const figures[] = {
        {"weight", weightY, ""},
        {"gold", bagY, ResourceManager::getString(StringID("[GOLD_PIECES]")) + std::to_string(hero->getGold())},
    };
    auto const parts = sheet->getComponents();
    for (Figure const& figure : figures) {
        SCOPED_TRACE(figure.what);
        // Matches are counted instead of searched for, so a picture or label drawn twice in the
        // same place fails as a missing one does.
        size_t pictures = 0, labels = 0;
        for (auto const& part : parts) {
            // The cast gives null for a component that is not an Image, and the place then picks
            // out the one picture meant. The size is added as 0 or 1, so a picture of the wrong
            // size counts as missing.
            if (dynamic_cast<Image const*>(part.get()) && Place(part->getX(), part->getY()) == Place(8, figure.pictureY))
                pictures += Place(part->getWidth(), part->getHeight()) == Place(s, s);
            auto const* label = dynamic_cast<Label const*>(part.get());
            // The text starts right of the picture, a third of a slot down: for the weight x = 57
            // and y = 327 + 16 = 343.
            if (label && Place(label->getX(), label->getY()) == Place(8 + s, figure.pictureY + s / 3))
                labels += figure.text.empty() || label->getText() == figure.text;
        }
        EXPECT_EQ(pictures, 1u);
        EXPECT_EQ(labels, 1u);
    }
    // The attribute rows, a third of the screen wide; the primary ones stand one under the other.
    auto const& labels = sheet->getAttributeLabels();
    ASSERT_GT(labels.size(), 9u);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->getWidth(), 1024 / 3);
        // The first row has no row above it to measure from, and the rows past MAX_MANA are not
        // part of this column.
        if (i == 0 || labels[i]->getAttributeId() > AttributeID::MAX_MANA) continue;
        // Compares with the entry directly before it in the list, so the primary rows have to come
        // first and without others in between.
        EXPECT_EQ(Place(labels[i]->getX(), labels[i]->getY()),
                  Place(labels[0]->getX(), labels[i - 1]->getY() + labels[i - 1]->getHeight()));
    }
}

// The sheet refreshes its figures twice a second; a pass that finds them as
// they were asks for no frame (the sheet is costly to draw), one that changes
// a figure does.
TEST_F(CharacterSheet, ARefreshThatFindsEveryFigureAsItWasAsksForNoFrame) {
    // Counts passes and frame changes side by side: first over passes that find nothing new, then
    // over one that sees a heavier backpack.
    hero = startGame();
    ASSERT_TRUE(hero);
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The first pass fills the labels and may well change them, so it has to be over before the
    // counting starts.
    ASSERT_TRUE(eventually([&] { return sheet->getRefreshPasses() > 0; }, 60000));
    // The test's own holds of the lock are the drawing thread's: they count for nothing.
    vorrak::setFrameDrawingThread(std::this_thread::get_id());
    unsigned const passes = sheet->getRefreshPasses();
    uint64_t const changes = vorrak::frameChangeCount();
    // A pass may be under way while the counters are read. Waiting for two more means that at
    // least one began afterwards and ran in full.
    ASSERT_TRUE(eventually([&] { return sheet->getRefreshPasses() >= passes + 2; }, 60000));
    EXPECT_EQ(vorrak::frameChangeCount(), changes);

    {
        std::lock_guard frame(vorrak::frameLock());
        hero->getInventory().getBackpack()[0] = make(ItemKind::ARMOUR_LEATHER);
    }
    unsigned const later = sheet->getRefreshPasses();
    ASSERT_TRUE(eventually([&] { return sheet->getRefreshPasses() > later; }, 60000));
    EXPECT_GT(vorrak::frameChangeCount(), changes) << "the weight changed";
    // A default thread id names no thread, so the test's thread stops counting as the drawing
    // thread for whatever runs next.
    vorrak::setFrameDrawingThread({});
}

// Takes the five points of one level from 5 to 4 by a real click and from 4 to 0 directly, with
// the weight line checked in between.
TEST_F(CharacterSheet, TheRefreshShowsPointsAndWeightAndThePlusButtonSpendsAPoint) {
    hero = startGame();
    ASSERT_TRUE(hero);
    hero->gainLevel();
    ASSERT_EQ(hero->getUnspentAttributePoints(), 5);
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The labels get their figures from a refresh, so at least one pass has to be over before they
    // are read.
    ASSERT_TRUE(eventually([&] { return sheet->getRefreshPasses() > 0; }));
    EXPECT_EQ(sheet->getUnspentPointsLabel()->getText(), "5");

    // Weight: the carried hundredths as a decimal, over the capacity.
    int const capacity = hero->getAttribute(AttributeID::MAX_CARRY_WEIGHT);
    auto heavy = make(ItemKind::ARMOUR_LEATHER);
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->getInventory().getBackpack()[0] = heavy;
    }
    sheet->refreshNow();
    int const carried = hero->getCarriedWeight();
    // Carried 1250 hundredths must read as 12.5, without trailing zeros, then a slash and the
    // capacity.
    EXPECT_EQ(sheet->getWeightLabel()->getText(),
              fmt::format("{}:\n{}/{}", attributeDefinitions[AttributeID::MAX_CARRY_WEIGHT].getName(),
                          float(carried) / 100.0f, capacity));
    // Hundredths read as the shortest decimal of the weight, not of a rounded product.
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->getInventory().getBackpack()[1] = make(ItemKind::AMMO_ARROW_NORMAL, 1);  // 15 hundredths
    }
    sheet->refreshNow();
    // The slash belongs to the text searched for and so ends the number: where 12.65 is expected,
    // a figure such as 12.6499996 does not match.
    EXPECT_NE(sheet->getWeightLabel()->getText().find(fmt::format("{}/", (carried + 15) / 100.0)), std::string::npos)
        << sheet->getWeightLabel()->getText();
    EXPECT_EQ(sheet->getWeightLabel()->getColour(), vorrak::graphics::Colour(255, 255, 255));

    // The "+" of STRENGTH: one point goes, STRENGTH rises by one, the label follows.
    auto const strength = rowOf(*sheet, AttributeID::STRENGTH);
    ASSERT_TRUE(strength && strength->getAttributeButton());
    int const before = hero->getBaseAttribute(AttributeID::STRENGTH);
    vorrak::testing::InputThread input;
    auto const plus = strength->getAttributeButton();
    // The wait is for exactly 4 points left, and the checks after it want STRENGTH up by exactly
    // one, so a click that counted twice would fail.
    ASSERT_TRUE(vorrak::testing::clickUntil(*plus, [&] { return hero->getUnspentAttributePoints() == 4; }));
    EXPECT_EQ(hero->getBaseAttribute(AttributeID::STRENGTH), before + 1);
    ASSERT_TRUE(eventually([&] { return sheet->getUnspentPointsLabel()->getText() == "4"; }));
    input.stop();

    // With the last point spent every "+" goes at the next refresh.
    {
        std::lock_guard frame(vorrak::frameLock());
        // Spends the remaining points without raising an attribute through a button, which brings
        // the count from 4 to 0.
        hero->spendAttributePoints(4);
    }
    sheet->refreshNow();
    env.frame([&](Renderer& renderer) { sheet->drawComponents(renderer); });
    for (auto const& row : sheet->getAttributeLabels()) EXPECT_FALSE(row->getAttributeButton()) << int(row->getAttributeId());
}

// Loads the hero to exactly the capacity, where the figure must still be white, then adds one more
// item, after which it must be red.
TEST_F(CharacterSheet, WeightTurnsRedOneHundredthPastTheCapacity) {
    hero = startGame();
    ASSERT_TRUE(hero);
    auto sheet = openSheet();
    ASSERT_TRUE(sheet);
    std::lock_guard frame(vorrak::frameLock());  // the refresh thread reads what this test fills
    int const capacity = hero->getAttribute(AttributeID::MAX_CARRY_WEIGHT);
    // The capacity is in whole units and item weights are in hundredths: a capacity of 80 is a
    // limit of 8000.
    int const limit = capacity * 100;
    // A kind whose weight divides the limit, so that the backpack weighs exactly that much.
    ItemID kind = 0;
    for (size_t id = 1; id < itemDefinitions.size() && kind == 0; ++id) {
        int const weight = itemDefinitions[id].getWeight();
        // Weightless kinds are passed over first, since dividing by their weight is undefined. The
        // load may fill 40 stacks at most, so the 44 slots still have room for the extra item. Id
        // 0 stands for nothing found yet and ends the search once it is replaced.
        if (weight > 0 && limit % weight == 0 && limit / weight <= Item::MAX_STACK * 40) kind = ItemID(id);
    }
    ASSERT_NE(kind, 0);
    int const each = getItemDefinition(kind).getWeight();
    size_t stacks = 0;
    // Deals the items out in full stacks with the remainder last: two and a half stacks' worth
    // fills two slots and half of a third. Afterwards stacks is the index of the first free slot.
    for (int left = limit / each; left > 0; left -= Item::MAX_STACK)
        hero->getInventory().getBackpack()[stacks++] = make(kind, uint8_t(std::min(left, Item::MAX_STACK)));
    sheet->refreshNow();
    ASSERT_EQ(hero->getCarriedWeight(), limit);
    EXPECT_EQ(sheet->getWeightLabel()->getColour(), vorrak::graphics::Colour(255, 255, 255));
    hero->getInventory().getBackpack()[stacks] = make(kind, 1);
    sheet->refreshNow();
    // The load passes the limit by the weight of one item of the chosen kind, so the limit itself
    // still counts as bearable.
    EXPECT_EQ(hero->getCarriedWeight(), limit + each);
    EXPECT_EQ(sheet->getWeightLabel()->getColour(), vorrak::graphics::Colour(255, 0, 0));
}

// Each way of closing gets a newly opened sheet. Escape and i close it without a sound, while c
// goes through the quick-bar button and plays one.
TEST_F(CharacterSheet, ClosedByItsKeysByAPreparedSpellAndByExhaustion) {
    hero = startGame();
    ASSERT_TRUE(hero);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_i}) {
        auto sheet = openSheet();
        ASSERT_TRUE(sheet);
        env.takeSounds();
        {
            std::lock_guard frame(vorrak::frameLock());
            // A true result means that the sheet has taken the key as its own.
            EXPECT_TRUE(sheet->handleKeyDown(key));
        }
        EXPECT_TRUE(current<PlayingState>()) << key;
        EXPECT_FALSE(contains(env.takeSounds(), SOUND_CLOTH_2)) << "closed silently";
    }
    {
        // The key of the action OPEN_INVENTORY reaches the sheet's quick-bar button.
        auto sheet = openSheet();
        env.takeSounds();
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(sheet->handleKeyDown(SDLK_c));
        EXPECT_TRUE(current<PlayingState>());
        EXPECT_TRUE(contains(env.takeSounds(), SOUND_CLOTH_2));
    }
    {
        auto sheet = openSheet();
        std::lock_guard frame(vorrak::frameLock());
        // An update with energy left and no spell prepared must leave the sheet open; only then
        // does the second update show that the spell closes it.
        sheet->update();
        EXPECT_EQ(current<CharacterInfoScreen>(), sheet);
        hero->prepareSpell(vorrak::ability::SpellID::EXAMINE_TILE, nullptr);
        sheet->update();
        EXPECT_TRUE(current<PlayingState>());
        // A spell left prepared would close the next sheet as well and hide whether exhaustion
        // does.
        hero->clearPreparedSpell();
    }
    {
        auto sheet = openSheet();
        std::lock_guard frame(vorrak::frameLock());
        // Spends exactly what is left, reserve included, so the hero stands at zero when the sheet
        // updates.
        hero->spendEnergy(hero->getEnergy());
        sheet->update();
        EXPECT_TRUE(current<PlayingState>());
    }
}

TEST_F(CharacterSheet, ASummonedCreatureGetsNoInventoryPanel) {
    hero = startGame();
    ASSERT_TRUE(hero);
    // A playable character that is not a player's hero.
    auto form = std::make_shared<vorrak::Creatures::SummonedCreature>();
    // Built directly and not pushed onto the engine; the checks look at what the constructor made.
    // The parts for heroes are null or empty here, not just hidden.
    auto sheet = std::make_shared<CharacterInfoScreen>(*form);
    EXPECT_TRUE(sheet->getEquipmentSlots().empty());
    EXPECT_TRUE(sheet->getBackpackSlots().empty());
    EXPECT_FALSE(sheet->getDropButton());
    EXPECT_FALSE(sheet->getUnspentPointsLabel());
    EXPECT_FALSE(sheet->getWeightLabel());
    // The 9 primary and 30 other rows, as for a hero who has magic.
    EXPECT_EQ(sheet->getAttributeLabels().size(), 39u);
}

// The first and the third of three heroes are veterans. Their sheets lie on top of each other over
// the play screen, and the second hero gets none.
TEST_F(CharacterSheet, VeteransSeeTheirSheetOverThePlayScreenAtTheStart) {
    vorrak::screens::NewHero first, second, third;
    first.name = "Ann";
    first.traits = {TraitID::VETERAN};
    second.name = "Bo";
    second.playerNumber = 1;
    third.name = "Cy";
    third.playerNumber = 2;
    third.traits = {TraitID::VETERAN};
    ASSERT_TRUE(vorrak::screens::startNewGame({first, second, third}, 3, 1));
    auto top = current<CharacterInfoScreen>();
    ASSERT_TRUE(top);
    // The third hero's sheet was pushed last and so lies on top; closing it uncovers the first
    // hero's, and closing that the play screen.
    EXPECT_EQ(top->getCharacter().getName(), "Cy");
    top->close();
    auto below = current<CharacterInfoScreen>();
    ASSERT_TRUE(below);
    EXPECT_EQ(below->getCharacter().getName(), "Ann");
    below->close();
    EXPECT_TRUE(current<PlayingState>());
}

TEST_F(CharacterSheet, TheFirstWayDownToANewDepthShowsTheSheetWithTheNewPoints) {
    hero = startGame();
    ASSERT_TRUE(hero);
    SaveGame& game = *SaveGame::getCurrent();
    // Puts the hero on the exit of level 1, so that activating the tile under him takes him down
    // to level 2.
    hero->setPosition(game.getLevel(1)->getExit(), 1);
    vorrak::GUI::HudGame::getCurrent()->activateTile(*hero);
    ASSERT_EQ(hero->getCurrentLevel(), game.getLevel(2));
    auto sheet = current<CharacterInfoScreen>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(&sheet->getCharacter(), hero.get());
    // Arriving at a new depth has brought points to spend; their number is not fixed here, and the
    // label is compared with whatever the hero has.
    EXPECT_GT(hero->getUnspentAttributePoints(), 0);
    sheet->refreshNow();
    EXPECT_EQ(sheet->getUnspentPointsLabel()->getText(), std::to_string(hero->getUnspentAttributePoints()));
}

// Builds the screen from a list of traits without a running game and checks the same nine or seven
// primary rows as on the sheet.
TEST_F(CharacterSheet, TheGenerationScreenShowsTheHerosPrimaryAttributes) {
    for (bool noMagic : {false, true}) {
        vorrak::TraitList traits{TraitID::STRONG};
        if (noMagic) traits.push_back(TraitID::NO_MAGIC);
        auto screen = std::make_shared<vorrak::GameStates::CharacterGenerationScreen>(traits, "Ann", false, 0, 1,
                                                                                       vorrak::screens::HeroesMade{});
        auto const& rows = screen->getAttributeRows();
        ASSERT_EQ(rows.size(), noMagic ? 7u : 9u);
        EXPECT_EQ(rows[0]->getAttributeId(), AttributeID::ATTACK);
        // Half the window's height, 384 pixels, and not a share of its width.
        EXPECT_EQ(rows[0]->getWidth(), 768 / 2);
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i]->getY(), rows[i - 1]->getY() + rows[i - 1]->getHeight());
        // Without magic the list ends two rows earlier, at MAX_ENERGY, so the missing rows come
        // off its end.
        EXPECT_EQ(rows.back()->getAttributeId(), noMagic ? AttributeID::MAX_ENERGY : AttributeID::MAX_MANA);
    }
}

// Every tooltip of the sheet (the attribute rows with their long breakdowns,
// the slots, the quick bar's buttons) opens inside the screen, above the quick
// bar and off its widget, at every size.
class SheetTooltips : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SheetTooltips, StayInsideTheScreenAndAboveTheQuickBar) {
    vorrak::testing::GuiEnvironment env(GetParam().first, GetParam().second);
    vorrak::testing::initializeGameTables();
    vorrak::ScopedQuietPresentation shown;
    auto hero = startGame({TraitID::STRONG});
    ASSERT_TRUE(hero);
    auto sheet = std::make_shared<CharacterInfoScreen>(*hero);
    gameEngine->pushState(sheet);
    sheet->refreshNow();
    // Makes sure that the refresh has given a row its explanation; otherwise the check of the
    // tooltip places would have little to look at.
    auto const ranged = rowOf(*sheet, AttributeID::RANGED_CRITICAL_CHANCE);
    ASSERT_TRUE(ranged && ranged->hasTooltipText());
    // The result is the number of tooltips looked at. Asking for more than 20 keeps the test from
    // passing because hardly any opened.
    EXPECT_GT(vorrak::testing::checkTooltipPlaces(env, *sheet), 20);
    // There is no CharacterSheet fixture here to end the game, so it is done by hand while the
    // local environment still exists.
    endGame();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetTooltips,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1024, 768), std::make_pair(1920, 1080)));

// The sheet drawn with the game's own pictures and texts at the two window
// sizes players use most; with VORRAK_SCREENSHOT_DIR set the frames are kept.
class SheetGallery : public vorrak::testing::RealAssetsTest {
protected:
    SheetGallery() : RealAssetsTest("graphics/inventory_male.png") {}

    // Fails when fewer than one pixel in `fraction` is lit.
    void show(std::shared_ptr<GameState> const& screen, std::string const& name, size_t fraction = 20) {
        // With the default of 20, a 1024 x 768 frame of 786432 pixels needs about 39322 lit ones.
        vorrak::testing::checkAndKeepFrame(screen, name, fraction);
    }
};

// Fills the sheet with a bit of everything: worn items, stacks of several sizes, unspent points
// and an item on the cursor.
TEST_P(SheetGallery, TheSheetOfAnEquippedHero) {
    auto hero = startGame({TraitID::STRONG}, true);
    ASSERT_TRUE(hero);
    // Leaves points to spend, so that the buttons beside the attributes are in the picture too.
    hero->gainLevel();
    Inventory& inventory = hero->getInventory();
    inventory.getEquipmentSlot(ItemType::ARMOUR) = make(ItemKind::ARMOUR_LEATHER);
    inventory.getEquipmentSlot(ItemType::MELEE_WEAPON) = make(ItemKind::WEAPON_LONGSWORD);
    inventory.getEquipmentSlot(ItemType::SHIELD) = make(ItemKind::SHIELD_BUCKLER);
    inventory.getEquipmentSlot(ItemType::LIGHT_SOURCE) = make(ItemKind::LIGHT_TORCH);
    inventory.getRingSlot(0) = make(ItemKind::MAGIC_RING_GOLD);
    inventory.getBackpack()[0] = make(ItemKind::AMMO_ARROW_NORMAL, 40);
    inventory.getBackpack()[1] = make(ItemKind::WEAPON_DAGGER);
    inventory.getBackpack()[2] = make(ItemKind::LIGHT_TORCH, 3);
    inventory.getBackpack()[3] = make(ItemKind::FOOD_BREAD, 2);
    inventory.getBackpack()[12] = make(ItemKind::WEAPON_GIANT_CLUB);
    auto sheet = std::make_shared<CharacterInfoScreen>(*hero);
    gameEngine->pushState(sheet);
    sheet->refreshNow();
    // A picked-up dagger on the cursor: the hands light up and the drop button shows.
    clickDirect(*sheet->getBackpackSlots()[1]);
    show(sheet, "character_sheet");
}

TEST_P(SheetGallery, APackMuleWithoutMagic) {
    auto hero = startGame({TraitID::PACK_MULE, TraitID::NO_MAGIC});
    ASSERT_TRUE(hero);
    Inventory& inventory = hero->getInventory();
    // Every third slot gets a stack whose count is its index plus one, from 1 arrow in slot 0 to
    // 55 in slot 54, so counts of one and two digits both appear and none is zero.
    for (size_t i = 0; i < inventory.getBackpackSize(); i += 3)
        inventory.getBackpack()[i] = make(ItemKind::AMMO_ARROW_NORMAL, uint8_t(i + 1));
    inventory.getEquipmentSlot(ItemType::MELEE_WEAPON) = make(ItemKind::WEAPON_GIANT_CLUB);
    auto sheet = std::make_shared<CharacterInfoScreen>(*hero);
    gameEngine->pushState(sheet);
    sheet->refreshNow();
    show(sheet, "character_sheet_pack_mule");
}

TEST_P(SheetGallery, TheGenerationScreenWithItsAttributeRows) {
    auto screen = std::make_shared<vorrak::GameStates::CharacterGenerationScreen>(
        vorrak::TraitList{TraitID::STRONG, TraitID::CONSTITUTION, TraitID::NO_MAGIC}, "Mirela", true, 3, 1,
        vorrak::screens::HeroesMade{});
    gameEngine->pushState(screen);
    // This screen is darker than the sheet, so one lit pixel in 50 is enough.
    show(screen, "generation_attributes", 50);
}

// The spell box a quick-bar entry opens above the bar lies over the sheet's
// attribute rows: drawn see-through, the rows read through "Examine"'s lines.
// The box on the sheet must look as it does alone on black.
TEST_P(SheetGallery, AQuickBarSpellBoxHidesTheRowsBeneathIt) {
    auto hero = startGame({TraitID::STRONG});
    ASSERT_TRUE(hero);
    // Shows the first row of the quick bar, so that the entry set next is the one under the
    // pointer below.
    hero->getQuickBar()->setRow(0);
    hero->getQuickBar()->getSlot(1).setSpell(vorrak::ability::SpellID::EXAMINE_TILE);
    auto sheet = std::make_shared<CharacterInfoScreen>(*hero);
    gameEngine->pushState(sheet);
    sheet->refreshNow();
    auto& bar = *sheet->getQuickbar().quickBar;
    int const S = bar.getSlotSize();
    auto const hover = [&](int x, int y) {
        std::lock_guard frame(vorrak::frameLock());
        bar.handleMouseMotion(x, y);
    };
    // A third of a slot, one whole slot and a half lead to the second entry: with S = 48 that is
    // 16 + 48 + 24 = 88 pixels from the bar's left edge.
    hover(bar.getX() + S / 3 + S + S / 2, bar.getY() + S / 2);
    // The description appears through the hover; the cast gives null if none opened or if it is
    // not a spell box.
    auto const box = std::dynamic_pointer_cast<SpellDescriptionBox>(bar.getDescription());
    ASSERT_TRUE(box);
    show(sheet, "character_sheet_spell_box");  // its frames also fit the box to its text
    // The box with a margin of 8 pixels on each side, hence 16 more in width and height. It is
    // measured after the frames above, since they still change the box's size.
    SDL_Rect const panel{box->getX() - 8, box->getY() - 8, box->getWidth() + 16, box->getHeight() + 16};
    Renderer& renderer = *gameEngine->getRenderer();
    // Draws one frame on black and returns the pixels of the panel. They are read before endFrame,
    // while the picture is still in the render target; a row is panel.w * 4 bytes because ARGB8888
    // takes four bytes a pixel.
    auto const drawn = [&](auto const& draw) {
        std::vector<uint32_t> pixels(size_t(panel.w) * size_t(panel.h));
        std::lock_guard frame(vorrak::frameLock());
        renderer.beginFrame();
        SDL_SetRenderDrawColor(renderer.getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.getSDLRenderer());
        draw(renderer);
        SDL_RenderReadPixels(renderer.getSDLRenderer(), &panel, SDL_PIXELFORMAT_ARGB8888, pixels.data(), panel.w * 4);
        renderer.endFrame();
        return pixels;
    };
    // The components come after the sheet's own picture, as they lie on top of it.
    auto const sheetFrame = [&](Renderer& r) {
        sheet->render(r);
        sheet->drawComponents(r);
    };
    // The pointer still rests on the entry, so this frame includes the box. It is compared pixel
    // by pixel with the box drawn alone.
    auto const onSheet = drawn(sheetFrame);
    auto const alone = drawn([&](Renderer& r) { box->draw(r); });
    EXPECT_TRUE(onSheet == alone) << "the sheet beneath shows through the spell box";
    // The box did lie over the sheet's rows.
    hover(0, 0);
    // Guards the comparison above: had the box lain over bare black, it would have looked the same
    // in any case. With the pointer away the same area must show something else.
    EXPECT_FALSE(drawn(sheetFrame) == alone) << "nothing of the sheet lies beneath the box";
}

// A hero with COMBAT_EXPERTISE swings at a Jotun Whelp until it has missed
// twice in a row: the creature panel beside the pointer and the sheet's hit
// chance explanation, drawn as the player sees them, read the chance its next
// swing rolls, and the explanation names the misses in a row with their part.
TEST_P(SheetGallery, AnExpertsHitChanceAfterTwoMissesInARow) {
    auto hero = startGame({TraitID::COMBAT_EXPERTISE});
    ASSERT_TRUE(hero);
    Level& level = *hero->getCurrentLevel();
    // A side away from the level's rim, where the hero can reach.
    Direction side(Direction::RIGHT);
    // Takes the first direction whose neighbouring tile is at least one tile from the rim: on a
    // level of size 50 both coordinates must lie between 1 and 48.
    for (uint8_t d : {Direction::RIGHT, Direction::LEFT, Direction::DOWN, Direction::UP}) {
        Position2D<short> const p = hero->getPosition() + Direction(d).getOffset();
        side = Direction(d);
        if (p.x >= 1 && p.y >= 1 && p.x <= level.getSize() - 2 && p.y <= level.getSize() - 2) break;
    }
    // The tile on the chosen side, whichever of the four directions that is.
    Position2D<short> const east = hero->getPosition() + side.getOffset();
    // The tile is cleared of any monster and made plain floor, so that nothing but the whelp
    // spawned there later meets the swings.
    if (auto monster = level.getMonsterGrid()[east.x][east.y]) level.removeMonster(*monster);
    level.getTile(east) = Tile(vorrak::level::tiles::bg::FLOOR_DIRT, vorrak::level::tiles::fg::EMPTY);
    // A fixed seed makes the same hits and misses come up in each run.
    globalRandom.seed(20261218);
    std::shared_ptr<vorrak::Creatures::Monster> whelp;
    // Ends at two misses in a row, or after 400 swings at the latest; the check after the loop
    // tells the two apart.
    for (int swing = 0; swing < 400 && hero->getMissStreak() < 2; ++swing) {
        if (!whelp || !whelp->isAlive()) {
            // A killed whelp is taken off the level first, because its successor is spawned on the
            // same tile.
            if (whelp) level.removeMonster(*whelp);
            whelp = level.spawnMonsterAt(east, vorrak::Creatures::MonsterID::JOTUN, false);
            ASSERT_TRUE(whelp);
        }
        // Each swing costs energy; topping it up keeps exhaustion from stopping the series before
        // the misses come.
        hero->spendEnergy(-1000);
        // Moving against an occupied tile is an attack, so the hero stays where he is and side
        // keeps pointing at the whelp.
        hero->moveInDirection(side);
    }
    ASSERT_EQ(hero->getMissStreak(), 2);
    ASSERT_TRUE(whelp && whelp->isAlive());
    hero->spendEnergy(-1000);
    // Read after the last swing. Nothing swings from here on, so the streak and this chance stay
    // valid for both pictures.
    int const chance = hero->getMeleeOdds(*whelp).hit;

    auto const play = current<PlayingState>();
    ASSERT_TRUE(play);
    {
        std::lock_guard frame(vorrak::frameLock());
        gameRenderer->setCameraPosition({float(hero->getX()), float(hero->getY())});
        int const tile = gameRenderer->getTileSize();
        // From tile to pixel: the distance from the view's left edge times the tile size, plus
        // half a tile to hit the middle. With east.x = 12, a left edge of 4.5 and tiles of 64 that
        // is 480 + 32 = 512.
        int const x = int((float(east.x) - gameRenderer->getViewLeft()) * float(tile)) + tile / 2;
        int const y = int((float(east.y) - gameRenderer->getViewTop()) * float(tile)) + tile / 2;
        // Two steps are needed: the warp moves the pointer that is drawn, and the motion call
        // tells the play screen what lies under it.
        MouseCursor::instance().warpTo(float(x), float(y));
        play->handleMouseMotion(x, y);
    }
    auto const panel = std::dynamic_pointer_cast<vorrak::GUI::TileDescriptionTooltip>(play->getOverlay());
    ASSERT_TRUE(panel);
    auto const figures = vorrak::GUI::TileDescriptionTooltip::combatFigures(*whelp, hero.get());
    // The panel gives the chance from the whelp's side, as its dodge: a dodge of 38 stands for a
    // hit chance of 62.
    EXPECT_EQ(100 - figures.dodge, chance);
    show(play, "hit_chance_panel");

    auto sheet = std::make_shared<CharacterInfoScreen>(*hero);
    gameEngine->pushState(sheet);
    sheet->refreshNow();
    auto const row = rowOf(*sheet, AttributeID::MELEE_HIT_CHANCE);
    ASSERT_TRUE(row);
    std::string const explanation = row->getTooltipText();
    // The expected line is built from the game's own text with the trait's name and the streak of
    // 2, so the check holds in any language.
    EXPECT_NE(explanation.find(vorrak::formatTranslated("[MISSES_IN_A_ROW]", traitDefinitions[TraitID::COMBAT_EXPERTISE].getName(), 2)),
              std::string::npos)
        << explanation;
    // This line names both sides: the hero's chance against the whelp, which must be the figure
    // read before, and the whelp's chance against the hero.
    EXPECT_NE(explanation.find(vorrak::formatTranslated("[MELEE_CHANCES_AGAINST]", whelp->getName(), chance,
                                                        whelp->getMeleeOdds(*hero).hit)),
              std::string::npos)
        << explanation;
    {
        std::lock_guard frame(vorrak::frameLock());
        MouseCursor::instance().warpTo(float(row->getX() + row->getWidth() / 2), float(row->getY() + row->getHeight() / 2));
        // Sets the tooltip directly instead of waiting for it to open by hovering; the pointer was
        // moved to the row's middle so that the picture matches.
        sheet->setTooltip(std::make_shared<Tooltip>(row));
    }
    show(sheet, "hit_chance_sheet");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetGallery, ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)));

}  // namespace
