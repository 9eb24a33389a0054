// The item selection and the crafting dialogs in the game as the menus start
// it: the skills are used as a hero uses them, the dialogs are driven by the
// engine's own events, and what they did is read back from the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "../gui/gui_environment.h"
#include "engine/sound_ids.h"
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "ability/spell_screens.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/log_message.h"
#include "game/save_game.h"
#include "gui/button.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/inventory.h"
#include "items/item_ids.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/diplomacy_screen.h"
#include "screens/enchant_weapon_screen.h"
#include "screens/item_selection_screen.h"
#include "screens/mix_potions_screen.h"
#include "screens/playing_state.h"
#include "screens/scribe_scroll_screen.h"
#include "screens/shape_magic_screen.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::formatTranslated;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::MonsterID;
using vorrak::GameStates::DiplomacyScreen;
using vorrak::GameStates::EnchantWeapon;
using vorrak::GameStates::MixPotions;
using vorrak::GameStates::ScribeScrollScreen;
using vorrak::GameStates::SelectItemState;
using vorrak::GameStates::ShapeMagicState;
using vorrak::testing::clickUntil;
using vorrak::testing::current;
using vorrak::testing::eventually;
using vorrak::testing::pressUntil;

// Expected texts are looked up by key in the game's own string table, so the comparisons hold for
// whatever wording is loaded. The result is a reference into that table; callers that append to it
// with + build their own string and leave the table alone.
std::string const& tr(char const* key) { return ResourceManager::getString(StringID(std::string_view(key))); }

// The kind alone does not say what a potion does: the effect is a property, written here after
// creation so that the test picks it. Effects are stored as 16-bit values, hence the cast, and the
// mixing rules add these numbers up.
std::shared_ptr<Item> potionOf(SpellID::Enum effect) {
    auto potion = createItem(ItemKind::POTION, 1);
    potion->setProperty(ItemProperty::EFFECT, int16_t(effect));
    return potion;
}

// A running game of one hero with an empty backpack, driven by the engine's input thread.
class CraftingInPlay : public ::testing::Test {
protected:
    // The tables have to be filled before a hero and a game can be made from them. Emptying the
    // backpack lets the tests count dialog buttons exactly, but worn equipment stays as the hero
    // started with it, so a test that lists weapons in hand must clear those slots itself. A
    // failed ASSERT here returns from this helper alone; the calling test goes on.
    void start(std::vector<TraitID::Enum> const& traits = {}) {
        vorrak::testing::initializeGameTables();
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", traits)});
        ASSERT_TRUE(hero);
        std::lock_guard frame(vorrak::frameLock());
        // The slots are reset in place rather than removed, since the backpack is a fixed run of
        // places that may each hold nothing.
        for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
        // Whatever starting the game reported is dropped, so that logged() and the sound checks
        // see what the test itself caused.
        shown.clear();
    }
    // The input thread goes first, so that no event is driven into a game being taken down. The
    // hero is let go next, before the running game that he belongs to ends.
    void TearDown() override {
        input.reset();
        hero.reset();
        vorrak::testing::endRunningGame();
    }
    // An ice giant on floor beside the hero, in place of whatever stood there
    // (a new monster never takes a held cell). Under the frame lock.
    std::shared_ptr<vorrak::Creatures::Monster> iceGiantBeside() {
        // The neighbour is chosen towards the middle of the level, which keeps it inside the grid
        // without a bounds check. On a level 40 wide, a hero at x 10 gets the giant at 11 and a
        // hero at x 39 gets it at 38.
        Level& level = *hero->getCurrentLevel();
        Position2D<short> const at = hero->getPosition();
        short const x = short(at.x < level.getSize() / 2 ? at.x + 1 : at.x - 1);
        // The cell is emptied before the spawn, as a monster left standing there would keep the
        // giant out. as_const picks the read-only overload of the grid for what is just a look.
        if (auto standing = std::as_const(level).getMonsterGrid()[x][at.y]) level.removeMonster(*standing);
        // The whole tile is replaced, not just its two layers, so no wall, fixture or leftover
        // tile data of the generated level can get in the way. The spawn may still yield nothing,
        // which is why the callers assert on the result.
        level.getTileXY(x, at.y) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        return level.spawnMonster(x, at.y, MonsterID::ICEGIANT, false);
    }
    // Adds the item and hands the same pointer back, so a test can later ask whether a button or
    // the pack holds this very object. Some tests call this while they already hold the frame
    // lock, so that lock must be one the same thread can take twice. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<Item> carry(std::shared_ptr<Item> item) {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(hero->getInventory().addItem(item));
        return item;
    }
    // This leaves the hero with a prepared spell and returns; the dialog is not open yet at that
    // point. Tests start the input thread and then wait with eventually() for the screen or the
    // refusal that follows.
    void prepare(SpellID::Enum spell) {
        std::lock_guard frame(vorrak::frameLock());
        hero->prepareSpell(spell, nullptr);
    }
    // Takes the lock for each question, as it is asked over and over as the condition of
    // clickUntil while the input thread is running.
    bool carries(std::shared_ptr<Item> const& item) {
        std::lock_guard frame(vorrak::frameLock());
        return hero->getInventory().contains(item);
    }
    // A line of the message log, told through the rules' presentation or written
    // into the game's log by a screen.
    bool logged(std::string const& text) {
        // The whole line has to match, not a part of it. These messages are forgotten on
        // shown.clear(), but the game's own log, searched next, is not: a line a screen wrote
        // there earlier in the test still counts as logged after a clear.
        if (std::any_of(shown.messages.begin(), shown.messages.end(),
                        [&](auto const& message) { return message.text == text; }))
            return true;
        // With no game there is no second log to search, and the answer is no rather than a crash.
        // Entries of the log may be null, so each is tested before its text is read.
        SaveGame* game = SaveGame::getCurrent();
        if (!game) return false;
        auto const lines = game->getLogMessages();
        return std::any_of(lines.begin(), lines.end(), [&](auto const& line) { return line && line->getText() == text; });
    }
    // Kept out of start() because a test may first want to set up the scene undisturbed, and some
    // tests never need real events: they hold the frame lock throughout and call the buttons
    // directly. Once the thread runs, clickUntil and pressUntil are called with the frame lock
    // released.
    void runInput() { input = std::make_unique<vorrak::testing::InputThread>(); }

    // Members are built in this order and destroyed in reverse, so the GUI environment exists
    // before everything below it and outlives it. The input thread is last for the same reason: it
    // is the first to go even when TearDown has not reset it.
    vorrak::testing::GuiEnvironment env{1024, 768};
    // Stands in for the presentation of the rules while the fixture lives and records the
    // messages, sounds and particles they ask for; the tests read those lists back.
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    std::unique_ptr<vorrak::testing::InputThread> input;
};

// --- Item selection ---

TEST_F(CraftingInPlay, ItemSelectionWithNothingThatFitsIsRefused) {
    // Bread is carried so that the pack is not simply empty: the refusal has to come from the
    // filter of MIX_POTIONS, which takes potions and nothing else.
    start();
    carry(createItem(ItemKind::FOOD_BREAD, 1));
    runInput();
    prepare(SpellID::MIX_POTIONS);
    ASSERT_TRUE(eventually([&] { return logged(tr("[SPELL_MISSING_VALID_ITEM]")); }));
    EXPECT_TRUE(current<PlayingState>()) << "no dialog opens";
    // The refusal must also drop the preparation, or the hero would be left holding a spell that
    // has nothing to act on.
    EXPECT_FALSE(hero->getPreparedSpell());
}

TEST_F(CraftingInPlay, ItemSelectionOffersWhatTheFilterTakesMarksOneAndAbortsForNothing) {
    // Potions and other things alternate in the pack, so a list that ignored the filter or changed
    // the order would show it in the button count or in which item sits on which button.
    start();
    auto first = carry(potionOf(SpellID::VIEW_INVISIBLE));
    carry(createItem(ItemKind::FOOD_BREAD, 1));
    auto second = carry(potionOf(SpellID::WEAK_POISON));
    carry(createItem(ItemKind::GEM_RUBY, 1));
    // Read before the spell is prepared, as the value to compare with after Escape.
    int16_t const energy = hero->getEnergy();
    runInput();
    prepare(SpellID::MIX_POTIONS);
    ASSERT_TRUE(eventually([] { return current<SelectItemState>() != nullptr; }));
    // This shared pointer keeps the dialog and its buttons alive for the test even once the engine
    // has dropped the state.
    auto dialog = current<SelectItemState>();
    {
        std::lock_guard frame(vorrak::frameLock());
        ASSERT_EQ(dialog->getItemButtons().size(), 2u) << "the potions only, in backpack order";
        // The comparison is by pointer: the button must stand for the carried object itself, not
        // for a look-alike.
        EXPECT_EQ(dialog->getItemButtons()[0]->getItem(), first);
        EXPECT_EQ(dialog->getItemButtons()[1]->getItem(), second);
        EXPECT_FALSE(dialog->getSelectButton()->isEnabled());
        EXPECT_TRUE(vorrak::testing::shows(*dialog, tr("[SPELL_SELECT_ITEM_TARGET]")));
    }
    // Marking a second item moves the mark.
    ASSERT_TRUE(clickUntil(*dialog->getItemButtons()[0], [&] { return dialog->getSelectedItem() == first; }));
    EXPECT_TRUE(dialog->getSelectButton()->isEnabled());
    ASSERT_TRUE(clickUntil(*dialog->getItemButtons()[1], [&] { return dialog->getSelectedItem() == second; }));
    {
        // Both buttons are read under one lock, so no engine pass can change one of them between
        // the two checks.
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_FALSE(dialog->getItemButtons()[0]->isSelected());
        EXPECT_TRUE(dialog->getItemButtons()[1]->isSelected());
    }

    // Escape leaves: nothing cast, nothing spent, nothing used.
    ASSERT_TRUE(pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(hero->getEnergy(), energy);
    EXPECT_FALSE(hero->getPreparedSpell());
    EXPECT_TRUE(hero->getInventory().contains(first));
    EXPECT_TRUE(hero->getInventory().contains(second));
    // Leaving by choice must not be reported as having nothing that fits; the pack does hold two
    // valid potions.
    EXPECT_FALSE(logged(tr("[SPELL_MISSING_VALID_ITEM]")));
}

// The prayer statue offers every item that is not one of a kind.
TEST_F(CraftingInPlay, ItemSelectionAtThePrayerStatueOffersTheSacrifices) {
    // Three things are carried and two are offered: the magic apple in the middle is left out, and
    // bread and ruby keep their pack order around the gap.
    start();
    auto bread = carry(createItem(ItemKind::FOOD_BREAD, 1));
    carry(createItem(ItemKind::FOOD_MAGIC_APPLE, 1));  // the magic apple, one of a kind
    auto ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
    {
        std::lock_guard frame(vorrak::frameLock());
        Position2D<short> const at = hero->getPosition();
        Tile& tile = hero->getCurrentLevel()->getTile(at);
        // The hero's own cell is made into the statue, so no walking is needed. data1 is set to 0,
        // the value it must still have when the statue has taken no offering.
        tile.foreground = fg::PRAYER_BASE;
        tile.data1 = 0;
        // Activating the tile opens the dialog within this call, so the state can be read straight
        // away without waiting and without the input thread, which is started later just for the
        // click on Abort.
        tile.activateTile(*hero, at, true);
    }
    auto choice = current<SelectItemState>();
    ASSERT_TRUE(choice);
    EXPECT_TRUE(vorrak::testing::shows(*choice, SpellProfile::getSpellProfile(SpellID::SACRFICIAL_PRAYER)->getDescription()));
    ASSERT_EQ(choice->getItemButtons().size(), 2u);
    EXPECT_EQ(choice->getItemButtons()[0]->getItem(), bread);
    EXPECT_EQ(choice->getItemButtons()[1]->getItem(), ruby);
    runInput();
    ASSERT_TRUE(clickUntil(*choice->getAbortButton(), [] { return current<PlayingState>() != nullptr; }));
    EXPECT_TRUE(carries(bread));
    EXPECT_TRUE(carries(ruby));
}

// A scroll of an item spell: the chosen cast is the scroll's, not the hero's mana.
TEST_F(CraftingInPlay, ItemSelectionCastsFromTheScrollThatPreparedTheSpell) {
    // The scroll is marked as identified and given its own power, then used by a hero without
    // mana. If the dialog cast from the hero instead of from the scroll, the cast could not be
    // paid for and the scroll would stay in the pack.
    start();
    auto scroll = createItem(ItemKind::SPELL_SCROLL, 1);
    scroll->setProperty(ItemProperty::EFFECT, int16_t(SpellID::JEWELRY));
    scroll->setProperty(ItemProperty::UNIDENTIFIED, 0);
    scroll->setProperty(ItemProperty::EFFECT_POWER, 55);
    carry(scroll);
    auto ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->setMana(0);
        // Reading the scroll only prepares its spell; the scroll is still carried while the target
        // is being chosen and is used up when the choice is confirmed.
        scroll->use(*hero);
        ASSERT_EQ(hero->getPreparedSpell(), SpellID::JEWELRY);
    }
    runInput();
    ASSERT_TRUE(eventually([] { return current<SelectItemState>() != nullptr; }));
    auto choice = current<SelectItemState>();
    ASSERT_EQ(choice->getItemButtons().size(), 1u);
    ASSERT_TRUE(clickUntil(*choice->getItemButtons()[0], [&] { return choice->getSelectedItem() == ruby; }));
    // The scroll's disappearance is the sign that the cast went through. The gem is checked
    // afterwards under the lock, as is the mana, which must still be 0.
    ASSERT_TRUE(clickUntil(*choice->getSelectButton(), [&] { return !carries(scroll); }))
        << "the scroll is read up, though the hero has no mana";
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(hero->getMana(), 0);
    EXPECT_FALSE(hero->getInventory().contains(ruby)) << "the spell acted on the chosen gem";
}

// --- Mix potions ---

TEST_F(CraftingInPlay, MixPotionsTurnsTwoPotionsIntoTheirMixture) {
    // ALCHEMY matters twice here: it gives the dialog its result label, and it keeps the mixture
    // from exploding, so the test needs no seeded generator.
    start({TraitID::ALCHEMY});
    auto first = carry(potionOf(SpellID::VIEW_INVISIBLE));   // 1
    auto second = carry(potionOf(SpellID::HEAL_WOUNDS));     // 2
    carry(createItem(ItemKind::FOOD_BREAD, 1));
    runInput();
    prepare(SpellID::MIX_POTIONS);
    ASSERT_TRUE(eventually([] { return current<SelectItemState>() != nullptr; }));
    auto choice = current<SelectItemState>();
    ASSERT_TRUE(clickUntil(*choice->getItemButtons()[0], [&] { return choice->getSelectedItem() == first; }));
    ASSERT_TRUE(clickUntil(*choice->getSelectButton(), [] { return current<MixPotions>() != nullptr; }));
    auto mixing = current<MixPotions>();
    {
        std::lock_guard frame(vorrak::frameLock());
        // Three things are carried, yet one button is expected: the bread is no potion, and the
        // potion chosen first has a count of one. A stack of two would be offered to mix with
        // itself.
        ASSERT_EQ(mixing->getItemButtons().size(), 1u) << "a single potion is not offered to mix with itself";
        EXPECT_EQ(mixing->getItemButtons()[0]->getItem(), second);
        EXPECT_FALSE(mixing->getMixButton()->isEnabled());
        ASSERT_TRUE(mixing->getResultLabel()) << "an alchemist sees the outcome";
    }
    vorrak::testing::settle();
    ASSERT_TRUE(clickUntil(*mixing->getItemButtons()[0], [&] { return mixing->getSecondPotion() == second; }));
    // 1 + 2 = 3: MAGIC_MASTERY, shown before mixing.
    std::string const& outcome = SpellProfile::getSpellProfile(SpellID::MAGIC_MASTERY)->getName();
    // rfind with position 0 matches just at the start, so this asks whether the label begins with
    // the spell's name and allows further text after it. It is polled because the label need not
    // have changed by the time the second potion counts as chosen.
    EXPECT_TRUE(eventually([&] { return mixing->getResultLabel()->getText().rfind(outcome, 0) == 0; }));
    ASSERT_TRUE(clickUntil(*mixing->getMixButton(), [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();

    std::lock_guard frame(vorrak::frameLock());
    EXPECT_FALSE(hero->getInventory().contains(first));
    EXPECT_FALSE(hero->getInventory().contains(second));
    // Both ingredients are gone, so the one potion left in the pack must be the new one.
    auto const potions = hero->findItems([](Item const& item) { return item.getId() == ItemKind::POTION; });
    ASSERT_EQ(potions.size(), 1u);
    EXPECT_EQ(potions[0]->getProperty(ItemProperty::EFFECT), SpellID::MAGIC_MASTERY);
    EXPECT_TRUE(logged(formatTranslated("[CHARACTER_CRAFTED_ITEM]", potions[0]->getName())));
}

// Without ALCHEMY a mixture may explode: both potions are gone first, and only
// a mixture that holds gives a new one. The draw is the generator's next real;
// the mixture explodes when it is at most 0.15714 - LUCK / 70: about 15.7 % at
// LUCK 0, 1.4 % at LUCK 10, never from LUCK 11. Each case takes the first seed
// whose draw lies in its window, at or just beside the chance.
TEST_F(CraftingInPlay, MixPotionsWithoutAlchemyExplodesWhenTheDrawIsBelowTheChance) {
    // The rule is called directly through MixPotions::mix, with the frame lock held from start to
    // end and no input thread, so nothing else draws from the shared generator between seeding and
    // mixing.
    start();
    std::lock_guard frame(vorrak::frameLock());
    struct Case {
        int luck;
        float from, to;  // the window of the draw
        bool explodes;
    };
    // The windows sit close on both sides of the limit. At LUCK 10 it is 0.15714 - 10 / 70 =
    // 0.01428, so a draw under 0.0142 explodes and one from 0.0143 holds. At LUCK 11 it is 0.15714
    // - 0.157143, just below zero, so even a draw of 0 holds.
    Case const cases[] = {
        {0, 0.15f, 0.1571f, true},  {0, 0.1572f, 0.165f, false}, {10, 0.0f, 0.0142f, true},
        {10, 0.0143f, 0.03f, false}, {11, 0.0f, 0.005f, false},
    };
    // Taken once before any modifier is applied. Each case then adds the difference: a hero with a
    // LUCK of 3 gets +7 for the case of 10, and -3 for the case of 0.
    int const luck = hero->getAttribute(AttributeID::LUCK);
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "LUCK " << c.luck << ", a draw in [" << c.from << ", " << c.to << ")");
        // The effect of the case before has to go first, or the two modifiers could add up and the
        // LUCK would miss its target.
        hero->removeSpellEffect(SpellID::BLESSING_OF_WEALTH);
        hero->addSpellEffect(SpellID::BLESSING_OF_WEALTH, SpellEffect::PERMANENT, false,
                             {AttributeModifier{AttributeID::LUCK, int16_t(c.luck - luck)}});
        ASSERT_EQ(hero->getAttribute(AttributeID::LUCK), c.luck);
        std::optional<uint64_t> found;
        // Each candidate seed is judged by the first real it yields. The narrowest window is 0.005
        // wide, about one seed in 200, so 19999 candidates leave ample room; a window that still
        // gets no seed fails the case instead of testing the wrong draw.
        for (uint64_t seed = 1; seed < 20000 && !found; ++seed) {
            globalRandom.seed(seed);
            float const draw = globalRandom.uniformReal(0.0f, 1.0f);
            if (draw >= c.from && draw < c.to) found = seed;
        }
        ASSERT_TRUE(found);
        for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
        auto first = potionOf(SpellID::VIEW_INVISIBLE);
        auto second = potionOf(SpellID::HEAL_WOUNDS);
        hero->getInventory().addItem(first);
        hero->getInventory().addItem(second);
        // Health is put back to full for each case, so that what an explosion did to the hero in
        // one case does not carry over to the next.
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        shown.clear();
        // Seeded again right before the mixing, since the search has moved the generator on.
        // Anything that draws a number between this line and the roll would shift the draw out of
        // its window.
        globalRandom.seed(*found);
        MixPotions::mix(*hero, first, second);
        EXPECT_FALSE(hero->getInventory().contains(first));
        EXPECT_FALSE(hero->getInventory().contains(second));
        auto const potions = hero->findItems([](Item const& item) { return item.getId() == ItemKind::POTION; });
        // The potions are counted after both ingredients are known to be gone: none is left after
        // an explosion, one new potion otherwise.
        EXPECT_EQ(potions.size(), c.explodes ? 0u : 1u);
        if (c.explodes) {
            EXPECT_FALSE(shown.particles.empty()) << "the mixture goes up in flames";
        } else if (!potions.empty()) {
            // Effects 1 and 2 add up to 3, the same mixture as with ALCHEMY; lacking the trait
            // changes the risk, not the outcome.
            EXPECT_EQ(potions[0]->getProperty(ItemProperty::EFFECT), SpellID::MAGIC_MASTERY);
        }
    }
}

// --- Enchant weapon ---

TEST_F(CraftingInPlay, EnchantWeaponGivesARubysFlamesAndLeavesBrandedKindsOut) {
    // The pack holds one thing for each way of being left out: the flame blade is a weapon of a
    // kind with its own brand, and the potion is no gem. The gem is chosen in a first dialog and
    // the weapon in a second.
    start({TraitID::BLACKSMITHING});
    auto dagger = carry(createItem(ItemKind::WEAPON_DAGGER, 1));
    carry(createItem(ItemKind::WEAPON_FLAME_BLADE, 1));
    auto ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
    carry(potionOf(SpellID::HASTE));
    std::shared_ptr<Item> club;
    {
        std::lock_guard frame(vorrak::frameLock());
        // Empty hands first: nothing the hero started with joins the list.
        auto& worn = hero->getInventory().getEquipmentSlots();
        worn[Inventory::WEAPON_SLOT].reset();
        worn[Inventory::SHIELD_SLOT].reset();
        // The club is worn rather than carried, to show that the dialog lists the weapon in hand
        // as well, after those in the backpack.
        club = createItem(ItemKind::WEAPON_CLUB_MUNDANE, 1);
        hero->getInventory().equip(club, false);
    }
    // Kept for the check that confirming the gem costs nothing. The turn is spent by the
    // enchanting itself, not by opening the second dialog.
    int16_t const energy = hero->getEnergy();
    runInput();
    prepare(SpellID::ENCHANT_WEAPON);
    ASSERT_TRUE(eventually([] { return current<SelectItemState>() != nullptr; }));
    auto choice = current<SelectItemState>();
    ASSERT_EQ(choice->getItemButtons().size(), 1u) << "gems only";
    ASSERT_TRUE(clickUntil(*choice->getItemButtons()[0], [&] { return choice->getSelectedItem() == ruby; }));
    ASSERT_TRUE(clickUntil(*choice->getSelectButton(), [] { return current<EnchantWeapon>() != nullptr; }));
    auto enchanting = current<EnchantWeapon>();
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getEnergy(), energy) << "choosing the gem does not end the turn";
        ASSERT_EQ(enchanting->getItemButtons().size(), 2u) << "the backpack's plain dagger, then the club in hand";
        EXPECT_EQ(enchanting->getItemButtons()[0]->getItem(), dagger);
        EXPECT_EQ(enchanting->getItemButtons()[1]->getItem(), club);
        EXPECT_FALSE(enchanting->getConfirmButton()->isEnabled());
    }
    vorrak::testing::settle();
    ASSERT_TRUE(clickUntil(*enchanting->getItemButtons()[0], [&] { return enchanting->getSelectedWeapon() == dagger; }));
    EXPECT_EQ(enchanting->getBrandLabel()->getText(), tr("[FLAMING]") + "\n" + tr("[FLAMING_DESCRIPTION]"));
    // The ruby leaves the pack when the enchanting happens, so its absence is what the click waits
    // for; the return to the play screen is then awaited on its own.
    ASSERT_TRUE(clickUntil(*enchanting->getConfirmButton(), [&] { return !carries(ruby); }));
    ASSERT_TRUE(eventually([] { return current<PlayingState>() != nullptr; }));

    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(dagger->getEnchantment(), WeaponEnchantment::FLAMING) << "a ruby's brand is kept";
    // The club was listed too but not chosen, so it must come out unchanged.
    EXPECT_FALSE(club->getEnchantment());
    EXPECT_TRUE(logged(formatTranslated("[CHARACTER_CRAFTED_ITEM]", dagger->getName())));
    EXPECT_NE(std::find(shown.sounds.begin(), shown.sounds.end(), SOUND_METAL), shown.sounds.end());

    // The off hand joins the list last, and only with a melee weapon of a kind
    // without a brand: a shield or a flame blade there stays out.
    struct OffHand {
        char const* what;
        ItemID kind;
        bool listed;
    };
    OffHand const offHands[] = {
        {"a dagger", ItemKind::WEAPON_DAGGER, true},
        {"a shield", ItemKind::SHIELD_BUCKLER, false},
        {"a flame blade", ItemKind::WEAPON_FLAME_BLADE, false},
    };
    // This gem is never put in the pack. The dialogs built with it are neither shown nor updated;
    // just the list made by the constructor is examined.
    auto const sapphire = createItem(ItemKind::GEM_SAPPHIRE, 1);
    // The count with nothing in the off hand is measured rather than written down, so the rows
    // below hold whether or not the dagger enchanted above is still listed.
    size_t const emptyHanded = std::make_shared<EnchantWeapon>(*hero, sapphire)->getItemButtons().size();
    for (OffHand const& c : offHands) {
        SCOPED_TRACE(c.what);
        auto const off = createItem(c.kind, 1);
        // The slot is written directly, so the item lands in the off hand without the equipping
        // rules having a say.
        hero->getInventory().getEquipmentSlots()[Inventory::SHIELD_SLOT] = off;
        auto const dialog = std::make_shared<EnchantWeapon>(*hero, sapphire);
        ASSERT_EQ(dialog->getItemButtons().size(), emptyHanded + (c.listed ? 1 : 0));
        // When the off-hand item is listed it must be the last button; when it is not, the last
        // button must belong to something else. One comparison covers both.
        EXPECT_EQ(dialog->getItemButtons().back()->getItem() == off, c.listed);
    }
}


// --- What the pack holds at the act ---

// An item marked in one of the item dialogs, then gone from the pack before
// the confirming click (no pass of the engine in between): the dialog acts on
// nothing, stays open with nothing marked, and its list lets go of what left.
TEST_F(CraftingInPlay, TheItemDialogsActOnlyOnWhatThePackHoldsAtTheAct) {
    // Everything runs on this thread under the frame lock. That is what makes the situation
    // possible: no engine pass can refresh the dialog between losing the item and the confirming
    // click.
    start();
    std::lock_guard frame(vorrak::frameLock());
    // The button list is held by pointer, not copied, so its size after an update shows what the
    // dialog dropped. The pointer stays good because the dialog that owns the list is held in the
    // same struct.
    struct Opened {
        std::shared_ptr<GameState> dialog;
        std::vector<std::shared_ptr<vorrak::GUI::ItemButton>> const* buttons;
        std::shared_ptr<Button> confirm;
    };
    auto potionsCarried = [&] {
        return hero->findItems([](Item const& item) { return item.getId() == ItemKind::POTION; }).size();
    };
    struct Row {
        char const* what;
        // Fills the pack and opens the dialog, whose first button is then marked.
        std::function<Opened()> open;
        std::function<void()> lose;
        std::function<void()> untouched;  // what the act would have changed
        size_t listedAfter;
    };
    // Shared by the callbacks of the rows, which capture them by reference: open fills them, then
    // lose and untouched read them. They must outlive the rows, and each row sets what it needs
    // before using it.
    std::shared_ptr<Item> bread, ruby, scroll, first, second, dagger;
    // Expects first to be set already, since the dialog is built around that potion. The dialog is
    // pushed onto the engine so that the test can tell whether it closed itself.
    auto mixing = [&] {
        auto dialog = std::make_shared<MixPotions>(*hero, first);
        gameEngine->pushState(dialog);
        return Opened{dialog, &dialog->getItemButtons(), dialog->getMixButton()};
    };
    // The dagger lies in the backpack and so comes before the club in hand, which makes it the
    // first button, the one that gets marked.
    auto enchanting = [&] {
        dagger = carry(createItem(ItemKind::WEAPON_DAGGER, 1));
        ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
        auto& worn = hero->getInventory().getEquipmentSlots();
        worn[Inventory::WEAPON_SLOT].reset();
        worn[Inventory::SHIELD_SLOT].reset();
        hero->getInventory().equip(createItem(ItemKind::WEAPON_CLUB_MUNDANE, 1), false);  // stays listed
        auto dialog = std::make_shared<EnchantWeapon>(*hero, ruby);
        gameEngine->pushState(dialog);
        return Opened{dialog, &dialog->getItemButtons(), dialog->getConfirmButton()};
    };
    auto twoPotions = [&] {
        first = carry(potionOf(SpellID::VIEW_INVISIBLE));
        second = carry(potionOf(SpellID::HEAL_WOUNDS));
        return mixing();
    };
    // listedAfter counts what remains after one update. With the bread gone the ruby is still
    // offered, so 1. With the gem or the first potion gone nothing can be made, so 0, although a
    // weapon or a second potion is still there.
    Row const rows[] = {
        {"an offering at the prayer statue",
         [&] {
             // The bread is carried first so that its button is the first one, which is the one
             // the loop marks and the row then takes away.
             bread = carry(createItem(ItemKind::FOOD_BREAD, 1));
             ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
             Position2D<short> const at = hero->getPosition();
             Tile& tile = hero->getCurrentLevel()->getTile(at);
             tile.foreground = fg::PRAYER_BASE;
             tile.data1 = 0;
             tile.activateTile(*hero, at, true);
             auto dialog = current<SelectItemState>();
             return Opened{dialog, &dialog->getItemButtons(), dialog->getSelectButton()};
         },
         [&] { hero->getInventory().removeItem(bread); },
         [&] { EXPECT_EQ(hero->getCurrentLevel()->getTile(hero->getPosition()).data1, 0) << "the statue took it"; },
         1},
        {"the target of a scroll's spell",
         [&] {
             scroll = createItem(ItemKind::SPELL_SCROLL, 1);
             scroll->setProperty(ItemProperty::EFFECT, int16_t(SpellID::JEWELRY));
             scroll->setProperty(ItemProperty::UNIDENTIFIED, 0);
             carry(scroll);
             ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
             auto dialog = std::make_shared<SelectItemState>(*hero, "", std::vector{ruby}, SpellID::JEWELRY, 0);
             // Ties the dialog to the scroll, as reading it would have done. Without a source the
             // check that the scroll stays unread would prove nothing.
             dialog->setSpellSource(scroll);
             gameEngine->pushState(dialog);
             return Opened{dialog, &dialog->getItemButtons(), dialog->getSelectButton()};
         },
         [&] { hero->getInventory().removeItem(ruby); },
         [&] { EXPECT_TRUE(hero->getInventory().contains(scroll)) << "the scroll was read for it"; },
         0},
        {"the second potion of a mixture", twoPotions, [&] { hero->getInventory().removeItem(second); },
         [&] {
             EXPECT_TRUE(hero->getInventory().contains(first));
             EXPECT_EQ(potionsCarried(), 1u) << "a mixture came of one potion";
         },
         0},
        {"the first potion of a mixture", twoPotions, [&] { hero->getInventory().removeItem(first); },
         [&] {
             EXPECT_TRUE(hero->getInventory().contains(second));
             EXPECT_EQ(potionsCarried(), 1u) << "a mixture came of one potion";
         },
         0},
        {"one of a stack of two mixed with itself",
         [&] {
             first = carry(potionOf(SpellID::VIEW_INVISIBLE));
             // A count of two is what lets the potion be offered to mix with itself. The row then
             // lowers the count to 1 instead of removing the item, so asking whether the pack
             // still contains the potion is not enough: the dialog has to look at the count as
             // well.
             first->setCount(2);
             return mixing();
         },
         [&] { first->setCount(1); },
         [&] {
             EXPECT_TRUE(hero->getInventory().contains(first));
             EXPECT_EQ(first->getProperty(ItemProperty::EFFECT), SpellID::VIEW_INVISIBLE);
         },
         0},
        {"the weapon to enchant", enchanting, [&] { hero->getInventory().removeItem(dagger); },
         [&] {
             EXPECT_TRUE(hero->getInventory().contains(ruby));
             EXPECT_FALSE(dagger->getEnchantment());
         },
         1},  // the club in hand
        {"the gem of an enchantment", enchanting, [&] { hero->getInventory().removeItem(ruby); },
         [&] { EXPECT_FALSE(dagger->getEnchantment()) << "a brand of a gem that is gone"; }, 0},
    };
    // The order within a row matters: open, mark the first button, lose the item, confirm, check
    // that nothing happened, and only then update and look at the list. An update before the click
    // would drop the button and leave nothing to test.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
        // Energy starts at its maximum, so that a turn spent by mistake shows as a drop.
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
        int16_t const energy = hero->getEnergy();
        Opened const opened = row.open();
        ASSERT_TRUE(opened.dialog);
        ASSERT_FALSE(opened.buttons->empty());
        auto& mark = *opened.buttons->front();
        // One pixel inside the corner is enough to hit the button. The pointer is moved there
        // before the press, as with a real mouse.
        int const x = mark.getX() + 1, y = mark.getY() + 1;
        mark.handleMouseMotion(x, y);
        mark.handleMouseButtonDown(SDL_BUTTON_LEFT, x, y);
        ASSERT_TRUE(opened.confirm->isEnabled());
        row.lose();
        // Called directly, so the dialog acts within this very call, with no event queue or engine
        // pass in between.
        opened.confirm->click();
        row.untouched();
        EXPECT_EQ(hero->getEnergy(), energy) << "the turn went on something that is gone";
        EXPECT_EQ(gameEngine->getCurrentState(), opened.dialog) << "the dialog acted and closed";
        EXPECT_FALSE(opened.confirm->isEnabled()) << "the mark stays on what left";
        // One pass is what lets the list catch up with the pack; the count is compared after it,
        // not before.
        opened.dialog->update();
        EXPECT_EQ(opened.buttons->size(), row.listedAfter) << "the list keeps what left the pack";
        // The dialog is closed here because it must have stayed open; the next row then starts
        // from the play screen again.
        opened.dialog->close();
    }
}

// A thing that leaves the pack takes only its own button with it: the mark on
// another thing stays, and so does the way to confirm it.
TEST_F(CraftingInPlay, AThingLeavingThePackKeepsTheMarkOnAnother) {
    // Bread and ruby are both offered at the statue, the ruby is marked and the bread is taken
    // away. The mark has to follow the item and not its place in the list, since the ruby moves
    // from the second place to the first.
    start();
    std::lock_guard frame(vorrak::frameLock());
    for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
    auto bread = carry(createItem(ItemKind::FOOD_BREAD, 1));
    auto ruby = carry(createItem(ItemKind::GEM_RUBY, 1));
    Position2D<short> const at = hero->getPosition();
    Tile& tile = hero->getCurrentLevel()->getTile(at);
    tile.foreground = fg::PRAYER_BASE;
    tile.data1 = 0;
    tile.activateTile(*hero, at, true);
    auto dialog = current<SelectItemState>();
    ASSERT_TRUE(dialog);
    // A reference to the dialog's own list, so the size and the front button read further down are
    // those after the update. The iterator found in it is used just before that, to get at the
    // button itself.
    auto const& buttons = dialog->getItemButtons();
    auto const marked = std::find_if(buttons.begin(), buttons.end(), [&](auto const& b) { return b->getItem() == ruby; });
    ASSERT_NE(marked, buttons.end());
    auto& mark = **marked;
    mark.handleMouseMotion(mark.getX() + 1, mark.getY() + 1);
    mark.handleMouseButtonDown(SDL_BUTTON_LEFT, mark.getX() + 1, mark.getY() + 1);
    ASSERT_TRUE(dialog->getSelectButton()->isEnabled());
    hero->getInventory().removeItem(bread);
    // This is the pass that drops the bread's button. The selection and the confirming button are
    // looked at right after it.
    dialog->update();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons.front()->isSelected());
    EXPECT_TRUE(dialog->getSelectButton()->isEnabled()) << "the mark on the ruby went with the bread";
    dialog->close();
}

// A pass that lets go of what the pack lost changes the picture and says so
// (an idle pass is not drawn); the next one, with nothing left to follow, is idle.
TEST_F(CraftingInPlay, TheItemDialogsSayWhenAPassFollowedThePack) {
    start({TraitID::ALCHEMY, TraitID::BLACKSMITHING});
    auto first = carry(potionOf(SpellID::VIEW_INVISIBLE));
    auto second = carry(potionOf(SpellID::WEAK_POISON));
    auto gem = carry(createItem(ItemKind::GEM_RUBY, 1));
    auto dagger = carry(createItem(ItemKind::WEAPON_DAGGER, 1));
    std::lock_guard frame(vorrak::frameLock());
    // The three dialogs are built but not pushed onto the engine, so the calls to update() in this
    // test are the only passes they get and none goes by unseen.
    auto select = std::make_shared<SelectItemState>(*hero, tr("[SPELL_SELECT_ITEM_TARGET]"),
                                                    std::vector<std::shared_ptr<Item>>{first, second}, SpellID::MIX_POTIONS, 0);
    auto mixing = std::make_shared<MixPotions>(*hero, first);
    auto enchanting = std::make_shared<EnchantWeapon>(*hero, gem);
    struct Dialog {
        char const* what;
        GameState* dialog;
        std::vector<std::shared_ptr<vorrak::GUI::ItemButton>> const& buttons;
    };
    Dialog const dialogs[] = {
        {"item selection", select.get(), select->getItemButtons()},
        {"mix potions", mixing.get(), mixing->getItemButtons()},
        {"enchant weapon", enchanting.get(), enchanting->getItemButtons()},
    };
    // Sizes are noted before anything is lost, because the enchanting list may also hold what the
    // hero started with in hand. Each list is then expected to shrink by exactly one.
    std::vector<size_t> listed;
    for (Dialog const& d : dialogs) listed.push_back(d.buttons.size());
    // The mixture of the potion about to go is foreseen; the preview goes with it.
    ASSERT_EQ(mixing->getItemButtons().size(), 1u);
    auto& mark = *mixing->getItemButtons()[0];
    mark.handleMouseMotion(mark.getX() + 1, mark.getY() + 1);
    mark.handleMouseButtonDown(SDL_BUTTON_LEFT, mark.getX() + 1, mark.getY() + 1);
    ASSERT_EQ(mixing->getSecondPotion(), second);
    ASSERT_FALSE(mixing->getResultLabel()->getText().empty());
    // Two removals serve three dialogs: the second potion is listed by the item selection and by
    // the mixing, the dagger by the enchanting. The first potion and the gem stay, so the two
    // crafting dialogs remain usable.
    hero->getInventory().removeItem(second);
    hero->getInventory().removeItem(dagger);
    for (size_t i = 0; i < std::size(dialogs); ++i) {
        Dialog const& d = dialogs[i];
        SCOPED_TRACE(d.what);
        // Called before each update so that the answer read afterwards belongs to that one pass.
        // The first pass drops a button and must not report itself idle; the second finds nothing
        // more to drop and must.
        vorrak::expectUpdate();
        d.dialog->update();
        EXPECT_EQ(d.buttons.size(), listed[i] - 1) << "the list lets go of what left";
        EXPECT_FALSE(vorrak::updateSaidNothingChanged());
        vorrak::expectUpdate();
        d.dialog->update();
        EXPECT_TRUE(vorrak::updateSaidNothingChanged());
    }
    // Losing the potion takes away more than its button: the dialog must also forget it as the
    // second ingredient and blank the preview that was built from it.
    EXPECT_FALSE(mixing->getSecondPotion());
    EXPECT_TRUE(mixing->getResultLabel()->getText().empty()) << "the preview of a mixture of a potion gone";
}

// The three item dialogs share one face: the title at the top left, the
// confirming button and Abort in the lower corners, and the list of items
// under the title, each row the list's width.
TEST_F(CraftingInPlay, TheItemDialogsShareOneLayout) {
    start({TraitID::ALCHEMY, TraitID::BLACKSMITHING});
    auto first = carry(potionOf(SpellID::VIEW_INVISIBLE));
    carry(potionOf(SpellID::WEAK_POISON));
    auto gem = carry(createItem(ItemKind::GEM_RUBY, 1));
    carry(createItem(ItemKind::WEAPON_DAGGER, 1));
    // The expected places are worked out from the actual screen size. On a screen of 1024 by 768
    // the confirming button is at 20, 698 and Abort at 804, 698, both 200 by 50, and the list is
    // 568 high.
    int const w = MouseCursor::getScreenWidth(), h = MouseCursor::getScreenHeight();
    std::lock_guard frame(vorrak::frameLock());
    auto select = std::make_shared<SelectItemState>(*hero, tr("[SPELL_SELECT_ITEM_TARGET]"),
                                                    std::vector<std::shared_ptr<Item>>{first}, SpellID::MIX_POTIONS, 0);
    auto mixing = std::make_shared<MixPotions>(*hero, first);
    auto enchanting = std::make_shared<EnchantWeapon>(*hero, gem);
    struct Dialog {
        char const* what;
        GameState const* dialog;
        std::shared_ptr<Button> confirm;
        std::shared_ptr<Button> abort;
    };
    Dialog const dialogs[] = {
        {"item selection", select.get(), select->getSelectButton(), select->getAbortButton()},
        {"mix potions", mixing.get(), mixing->getMixButton(), mixing->getAbortButton()},
        {"enchant weapon", enchanting.get(), enchanting->getConfirmButton(), enchanting->getAbortButton()},
    };
    using Place = std::array<int, 4>;
    auto place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    for (Dialog const& d : dialogs) {
        SCOPED_TRACE(d.what);
        // The layout is read from the order of the components: title, confirming button, Abort,
        // list. The confirming button is the known one, and the others are found by their distance
        // from it.
        auto const parts = d.dialog->getComponents();
        auto const at = std::find(parts.begin(), parts.end(), d.confirm);
        // These three checks come before the iterator arithmetic: there must be one component
        // before the button and two after it, or the steps to title and list would leave the
        // range.
        ASSERT_NE(at, parts.end());
        ASSERT_NE(at, parts.begin());
        ASSERT_LT(at + 2, parts.end());
        auto const title = std::dynamic_pointer_cast<Label>(*(at - 1));
        ASSERT_TRUE(title) << "the title comes just before the confirming button";
        EXPECT_EQ(title->getX(), 20);
        EXPECT_EQ(title->getY(), 20);
        EXPECT_EQ(place(*d.confirm), (Place{20, h - 70, 200, 50}));
        EXPECT_FALSE(d.confirm->isEnabled()) << "nothing marked yet";
        EXPECT_EQ(*(at + 1), d.abort);
        EXPECT_EQ(place(*d.abort), (Place{w - 220, h - 70, 200, 50}));
        auto const list = std::dynamic_pointer_cast<ScrollableComponentList>(*(at + 2));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->getX(), 20);
        // The list starts 20 below the title's own bottom edge, so a title that takes more height
        // pushes the list down instead of running into it.
        EXPECT_EQ(list->getY(), title->getY() + title->getHeight() + 20);
        EXPECT_EQ(list->getHeight(), h - 200);
        ASSERT_GT(list->getItemCount(), 0u);
        for (auto const& row : list->getItems()) EXPECT_EQ(row->getWidth(), list->getWidth());
    }
}

// The weapons MAGIC_WEAPON conjures never were the pack's: they stay listed,
// and the chosen one is handed over.
TEST_F(CraftingInPlay, ItemSelectionKeepsConjuredWeaponsListed) {
    // These weapons are made by the spell and never enter the backpack. A dialog that dropped
    // whatever the pack does not hold would empty this list on its first pass, so it has to tell
    // an item that left the pack from one that was never in it.
    start();
    std::lock_guard frame(vorrak::frameLock());
    std::vector<std::shared_ptr<Item>> conjured;
    for (ItemID id : {ItemKind::WEAPON_CONJURED_BLADE, ItemKind::WEAPON_CONJURED_AXE, ItemKind::WEAPON_CONJURED_MACE,
                      ItemKind::WEAPON_CONJURED_SPEAR})
        conjured.push_back(createItem(id, 1));
    auto dialog = std::make_shared<SelectItemState>(*hero, "", conjured, SpellID::CONJURE_MAGIC_WEAPON_EFFECT, 20);
    gameEngine->pushState(dialog);
    // One pass before counting, since it is the update that lets go of items.
    dialog->update();
    ASSERT_EQ(dialog->getItemButtons().size(), 4u);
    auto& mace = *dialog->getItemButtons()[2];
    mace.handleMouseMotion(mace.getX() + 1, mace.getY() + 1);
    mace.handleMouseButtonDown(SDL_BUTTON_LEFT, mace.getX() + 1, mace.getY() + 1);
    dialog->getSelectButton()->click();
    EXPECT_NE(gameEngine->getCurrentState(), dialog);
    auto const& worn = hero->getInventory().getEquipmentSlots();
    // Where the mace ends up is left open: worn in a slot or lying in the backpack both count.
    // Slots may be empty, so each is tested before its kind is read.
    bool const handed = std::any_of(worn.begin(), worn.end(), [](auto const& item) { return item && item->getId() == ItemKind::WEAPON_CONJURED_MACE; }) ||
                        !hero->findItems([](Item const& item) { return item.getId() == ItemKind::WEAPON_CONJURED_MACE; }).empty();
    EXPECT_TRUE(handed) << "the conjured mace was not handed over";
}
// --- Diplomacy ---

TEST_F(CraftingInPlay, DiplomacyBuysAMonstersPeaceForTwiceItsLevel) {
    // The purse is emptied and filled with exactly the price, so the test also covers the limit:
    // having just enough must do, and nothing may be left over.
    start({TraitID::CHARISMA});
    std::shared_ptr<vorrak::Creatures::Monster> monster;
    int price = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        monster = iceGiantBeside();
        ASSERT_TRUE(monster);
        ASSERT_TRUE(monster->isHostile());
        // Twice the monster's level: for a monster of level 9 the price would be 18.
        price = 2 * int(monster->getProfile().getLevel());
        hero->removeGold(hero->getGold());
        hero->addGold(price, false);
        // A physical skill may be dodged; the talk opens its dialog once it lands.
        for (int attempt = 0; attempt < 50 && !current<DiplomacyScreen>(); ++attempt)
            hero->castSpell(SpellID::DIPLOMACY, monster->getPosition(), nullptr);
    }
    ASSERT_TRUE(current<DiplomacyScreen>()) << "the talk opens its dialog";
    auto talk = current<DiplomacyScreen>();
    EXPECT_EQ(talk->getGoldLabel()->getText(), tr("[GOLD_PIECES]") + std::to_string(price));
    EXPECT_EQ(talk->getOfferLabel()->getText(), formatTranslated("[DIPLOMACY_DESCRIPTION]", monster->getName(), price));
    ASSERT_TRUE(talk->getBuyButton()->isEnabled()) << "exactly the price is enough";
    runInput();
    ASSERT_TRUE(clickUntil(*talk->getBuyButton(), [] { return current<PlayingState>() != nullptr; }));
    std::lock_guard frame(vorrak::frameLock());
    // The price was all the hero had, so 0 shows that it was taken once and in full.
    EXPECT_EQ(hero->getGold(), 0);
    EXPECT_FALSE(monster->isHostile());
    EXPECT_NE(std::find(shown.sounds.begin(), shown.sounds.end(), SOUND_GOLD), shown.sounds.end());
}

// The counterpart with one gold piece too few. The talk is opened directly through the screens'
// interface rather than by the skill, which could be dodged.
TEST_F(CraftingInPlay, DiplomacyWithoutTheGoldCanOnlyBeLeft) {
    start({TraitID::CHARISMA});
    std::shared_ptr<vorrak::Creatures::Monster> monster;
    {
        std::lock_guard frame(vorrak::frameLock());
        monster = iceGiantBeside();
        ASSERT_TRUE(monster);
        hero->removeGold(hero->getGold());
        // One below the price, the largest sum that must not be enough: for a monster of level 9
        // that is 17 of 18.
        hero->addGold(2 * int(monster->getProfile().getLevel()) - 1, false);
        vorrak::ability::SpellScreens::current().talkTo(*hero, *monster);
    }
    auto talk = current<DiplomacyScreen>();
    ASSERT_TRUE(talk);
    EXPECT_FALSE(talk->getBuyButton()->isEnabled());
    runInput();
    ASSERT_TRUE(clickUntil(*talk->getBackButton(), [] { return current<PlayingState>() != nullptr; }));
    EXPECT_TRUE(monster->isHostile());
    EXPECT_EQ(hero->getGold(), 2 * int(monster->getProfile().getLevel()) - 1);
}

// --- Scribe scroll ---

TEST_F(CraftingInPlay, ScribeScrollPaysGoldAndManaAndWritesTheScrollOrSpoilsIt) {
    // The outcome of the scribing is left to chance here: the test accepts a written scroll as
    // well as a spoilt one and checks what both have in common, the payment. The two outcomes are
    // forced with seeds in a later test.
    start({TraitID::ARCANE_WRITINGS});
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->castSpell(SpellID::SCRIBE_SCROLL, hero->getPosition(), nullptr);
    }
    auto screen = current<ScribeScrollScreen>();
    ASSERT_TRUE(screen) << "the skill opens its screen";
    EXPECT_FALSE(screen->getCraftButton()->isEnabled());
    EXPECT_FALSE(screen->getGoldLabel()->isVisible());
    // Every spell but the special skills, in id order.
    std::vector<SpellID::Enum> listed;
    // The expected list is built from the spell table by the same rule the screen follows. Ids
    // without a profile are skipped, so a place in this list and a row on the screen mean the same
    // spell.
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getSchool() != vorrak::ability::SpellSchool::SPECIAL) listed.push_back(SpellID::Enum(id));
    }
    ASSERT_EQ(screen->getSpellList()->getItemCount(), listed.size());
    // A shown spell that costs gold and mana the hero can hold.
    int const maxMana = hero->getAttribute(AttributeID::MAX_MANA);
    // Looks only among the rows on show, since a row scrolled out of view cannot be clicked.
    // Spells that cost no gold or no mana are passed over because one piece less than nothing
    // cannot be tested.
    size_t row = 0;
    while (row < screen->getSpellList()->getShownCount() &&
           (ScribeScrollScreen::goldCostOf(listed[row]) == 0 || ScribeScrollScreen::manaCostOf(listed[row]) == 0 ||
            ScribeScrollScreen::manaCostOf(listed[row]) > maxMana))
        ++row;
    ASSERT_LT(row, screen->getSpellList()->getShownCount());

    runInput();
    ASSERT_TRUE(clickUntil(*screen->getSpellList()->getItems()[row], [&] { return screen->getCraftButton()->isEnabled(); }));
    SpellID::Enum const spell = screen->getSelectedSpell();
    EXPECT_EQ(spell, listed[row]);
    int const gold = ScribeScrollScreen::goldCostOf(spell);
    int const mana = ScribeScrollScreen::manaCostOf(spell);
    // Fifteen gold pieces a level: a spell of level 3 costs 45.
    EXPECT_EQ(gold, 15 * SpellProfile::getSpellProfile(spell)->getLevel());
    EXPECT_EQ(screen->getGoldLabel()->getText(), tr("[GOLD_COST]") + std::to_string(gold));
    EXPECT_EQ(screen->getManaLabel()->getText(), tr("[SPELL_MANA_COST]") + std::to_string(mana));
    EXPECT_TRUE(screen->getChanceLabel()->isVisible());
    EXPECT_TRUE(vorrak::testing::shows(*screen, tr("[CRAFT_CHANCE]") + std::to_string(hero->getSpellCastChance(spell)) + "%"));

    // Lacking gold and mana: gold is asked for first, one refusal, nothing spent.
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->removeGold(hero->getGold());
        // One piece short, and no mana either. Both refusals would be justified, so this shows
        // which of the two is checked first.
        hero->addGold(gold - 1, false);
        hero->setMana(0);
        shown.clear();
    }
    ASSERT_TRUE(clickUntil(*screen->getCraftButton(), [&] { return logged(tr("[NOT_ENOUGH_GOLD]")); }));
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getGold(), gold - 1);
        // The list of sounds was cleared just before the click, so the count covers this refusal
        // alone: a second complaint about the mana would have shown up as a second error sound.
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_ERROR), 1);
        EXPECT_FALSE(logged(tr("[SPELL_NOT_ENOUGH_MANA]")));
    }
    // The gold but not the mana: the mana's refusal, one sound, nothing spent.
    {
        std::lock_guard frame(vorrak::frameLock());
        // The missing piece is added, which makes the gold exactly enough; the mana is one point
        // short, so the next refusal can only be about mana.
        hero->addGold(1, false);
        hero->setMana(int16_t(mana - 1));
        shown.clear();
    }
    ASSERT_TRUE(clickUntil(*screen->getCraftButton(), [&] { return logged(tr("[SPELL_NOT_ENOUGH_MANA]")); }));
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getGold(), gold);
        EXPECT_EQ(hero->getMana(), mana - 1);
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_ERROR), 1);
        hero->removeGold(1);
    }
    int16_t manaBefore = 0;
    // With both: paid whatever the roll says, and a scroll or the spoilt line.
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->addGold(1, false);
        hero->setMana(mana);
        // Read back from the hero instead of reusing the number that was set, so the later
        // subtraction starts from what he really has.
        manaBefore = hero->getMana();
        shown.clear();
    }
    auto const scrolls = [&] {
        return hero->findItems([](Item const& item) { return item.getId() == ItemKind::SPELL_SCROLL; });
    };
    // Either result ends the wait. Waiting for a scroll alone would fail whenever the roll spoils
    // it.
    ASSERT_TRUE(clickUntil(*screen->getCraftButton(), [&] {
        return !scrolls().empty() || logged(tr("[SCRIBE_SCROLL_FAILED]"));
    }));
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getGold(), 0);
        EXPECT_EQ(hero->getMana(), manaBefore - mana);
        // Just the written scroll has properties to check; after a spoilt one the payment above is
        // all there is to see.
        if (!scrolls().empty()) {
            auto const scroll = scrolls()[0];
            EXPECT_EQ(scroll->getProperty(ItemProperty::EFFECT), spell);
            EXPECT_TRUE(scroll->isIdentified());
            EXPECT_EQ(scroll->getProperty(ItemProperty::EFFECT_POWER), ScribeScrollScreen::scrollPowerOf(spell));
            EXPECT_TRUE(logged(formatTranslated("[CHARACTER_CRAFTED_ITEM]", SpellProfile::getSpellProfile(spell)->getName())));
        }
        EXPECT_TRUE(current<ScribeScrollScreen>()) << "the screen stays open for more";
    }
    // B leaves.
    ASSERT_TRUE(pressUntil(SDLK_b, [] { return current<PlayingState>() != nullptr; }));
}

// Enchanting ends the turn; buying a monster's peace does not (nor does
// scribing, below).
TEST_F(CraftingInPlay, EnchantingEndsTheTurnBuyingPeaceDoesNot) {
    start({TraitID::BLACKSMITHING, TraitID::CHARISMA});
    std::lock_guard frame(vorrak::frameLock());
    int16_t const full = hero->getAttribute(AttributeID::MAX_ENERGY);
    // Ending the turn leaves the energy at 0, so a maximum of 0 would make the two outcomes look
    // alike.
    ASSERT_GT(full, 0);

    hero->setEnergy(full);
    auto ruby = createItem(ItemKind::GEM_RUBY, 1);
    auto dagger = createItem(ItemKind::WEAPON_DAGGER, 1);
    hero->getInventory().addItem(ruby);
    hero->getInventory().addItem(dagger);
    // The rule is called without its dialog, so the energy it takes is its own doing and not that
    // of a closing screen.
    EnchantWeapon::enchant(*hero, ruby, dagger);
    EXPECT_EQ(hero->getEnergy(), 0) << "enchanting";

    hero->setEnergy(full);
    // Far more than the price, so that the purchase cannot fail for want of gold; this part is
    // about the energy alone.
    hero->addGold(100000, false);
    auto monster = iceGiantBeside();
    ASSERT_TRUE(monster);
    auto talk = std::make_shared<DiplomacyScreen>(*hero, *monster);
    gameEngine->pushState(talk);
    ASSERT_TRUE(talk->getBuyButton()->isEnabled());
    talk->getBuyButton()->click();
    EXPECT_FALSE(monster->isHostile());
    EXPECT_EQ(hero->getEnergy(), full) << "buying peace";
}

// A scroll is written when the roll is at most the hero's chance with the
// spell, and casts with power level x 5 + 10; a higher roll spoils it, and
// both cost gold (15 a level) and mana.
TEST_F(CraftingInPlay, ScribingSucceedsUpToTheChanceAndTheScrollCastsWithLevelTimesFivePlusTen) {
    // The roll is forced by seeding the generator, so both outcomes are tested right at the limit.
    // The frame lock is held throughout and scribe() is called directly, which keeps other draws
    // out.
    start({TraitID::ARCANE_WRITINGS});
    std::lock_guard frame(vorrak::frameLock());
    auto screen = std::make_shared<ScribeScrollScreen>(*hero);
    gameEngine->pushState(screen);
    int16_t const full = hero->getAttribute(AttributeID::MAX_ENERGY);
    // The shown rows: every spell but the special skills, in id order.
    std::vector<SpellID::Enum> listed;
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getSchool() != vorrak::ability::SpellSchool::SPECIAL) listed.push_back(SpellID::Enum(id));
    }
    int const maxMana = hero->getAttribute(AttributeID::MAX_MANA);
    std::set<int> levelsTried;
    // Walks the rows on show until two spells of different levels have been tried. Two levels are
    // needed to tell the formulas for cost and power from fixed numbers.
    for (size_t row = 0; row < screen->getSpellList()->getShownCount() && levelsTried.size() < 2; ++row) {
        SpellID::Enum const spell = listed[row];
        int const level = SpellProfile::getSpellProfile(spell)->getLevel();
        int const chance = hero->getSpellCastChance(spell);
        // A chance below 1 leaves no roll that succeeds, and one of 100 or more leaves none that
        // fails, so neither outcome could be forced for both sides. Spells of level 0 and those
        // beyond the hero's mana are left out too.
        if (level == 0 || ScribeScrollScreen::manaCostOf(spell) > maxMana || chance < 1 || chance >= 100 ||
            levelsTried.contains(level))
            continue;
        levelsTried.insert(level);
        SCOPED_TRACE(SpellProfile::getSpellProfile(spell)->getName());
        // The player's click on the spell's row.
        auto const& button = screen->getSpellList()->getItems()[row];
        int const x = button->getX() + button->getWidth() / 2, y = button->getY() + button->getHeight() / 2;
        screen->handleMouseMotion(x, y);
        screen->handleMouseButtonDown(SDL_BUTTON_LEFT, x, y);
        ASSERT_EQ(screen->getSelectedSpell(), spell);

        for (bool succeeds : {true, false}) {
            SCOPED_TRACE(succeeds ? "succeeds" : "fails");
            std::optional<uint64_t> seed;
            // Looks for a seed whose first roll hits the limit exactly. With a chance of 60, a
            // roll of 60 must write the scroll and a roll of 61 must spoil it. About one seed in a
            // hundred fits, so 4999 candidates are plenty.
            for (uint64_t s = 1; s < 5000 && !seed; ++s) {
                globalRandom.seed(s);
                int const roll = globalRandom.uniformInt(1, 100);
                // The boundary itself where a seed gives it.
                if (succeeds ? roll == chance : roll == chance + 1) seed = s;
            }
            ASSERT_TRUE(seed);
            for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
            hero->removeGold(hero->getGold());
            // Three pieces more than the price, so the remainder shows the exact amount taken: at
            // level 2 the hero holds 33, pays 30 and keeps 3, whatever the roll says.
            hero->addGold(15 * level + 3, false);
            hero->setMana(int16_t(maxMana));
            hero->setEnergy(full);
            shown.clear();
            // Seeded again last of all, because the search left the generator elsewhere; the roll
            // inside scribe() must be the first number drawn from here on.
            globalRandom.seed(*seed);
            screen->scribe(*hero);
            EXPECT_EQ(hero->getEnergy(), full) << "scribing does not end the turn";
            EXPECT_EQ(hero->getGold(), 3);
            EXPECT_EQ(hero->getMana(), maxMana - ScribeScrollScreen::manaCostOf(spell));
            auto const scrolls = hero->findItems([](Item const& item) { return item.getId() == ItemKind::SPELL_SCROLL; });
            ASSERT_EQ(scrolls.size(), succeeds ? 1u : 0u);
            if (succeeds) {
                EXPECT_EQ(scrolls[0]->getProperty(ItemProperty::EFFECT), spell);
                // Level times five plus ten: a scroll of level 2 casts with 20.
                EXPECT_EQ(scrolls[0]->getProperty(ItemProperty::EFFECT_POWER), level * 5 + 10);
                EXPECT_TRUE(scrolls[0]->isIdentified());
            } else {
                EXPECT_TRUE(logged(tr("[SCRIBE_SCROLL_FAILED]")));
            }
        }
    }
    // If the first page did not offer two usable levels, the loop would end early without a
    // complaint; this check turns that into a failure.
    EXPECT_EQ(levelsTried.size(), 2u) << "two spell levels on the first page";
}

// --- Shape magic ---

TEST_F(CraftingInPlay, ShapeMagicPreparesTheChosenSpellAndADraggedThingIsOnlyDropped) {
    start();
    std::string const title = SpellProfile::getSpellProfile(SpellID::SHAPE_MAGIC)->getName();
    {
        std::lock_guard frame(vorrak::frameLock());
        vorrak::ability::SpellScreens::current().chooseShapedSpell(title, *hero, 6);
        // Full mana gives the spell chosen later the best chance of being affordable; whether it
        // really is gets worked out from its cost before the click.
        hero->setMana(hero->getAttribute(AttributeID::MAX_MANA));
    }
    auto screen = current<ShapeMagicState>();
    ASSERT_TRUE(screen);
    // The same rule that fills the screen, asked for the same level, so index i here is row i
    // there. The clicks further down depend on that.
    auto const offered = ShapeMagicState::offeredSpells(6);
    ASSERT_EQ(screen->getSpellList()->getItemCount(), offered.size());
    // The title in the corner, the spells at the left, their description at the middle.
    auto const titles = vorrak::testing::partsOf<Label>(*screen);
    auto const titled = std::find_if(titles.begin(), titles.end(), [&](auto const& l) { return l->getText() == title; });
    ASSERT_NE(titled, titles.end());
    EXPECT_EQ(std::pair((*titled)->getX(), (*titled)->getY()), std::pair(4, 4));
    EXPECT_EQ(std::pair(screen->getSpellList()->getX(), screen->getSpellList()->getY()), std::pair(20, 20));
    auto const parts = screen->getComponents();
    EXPECT_NE(std::find(parts.begin(), parts.end(), screen->getDescriptionBox()), parts.end());
    EXPECT_EQ(std::pair(screen->getDescriptionBox()->getX(), screen->getDescriptionBox()->getY()),
              std::pair(MouseCursor::getScreenWidth() / 2, 40));
    runInput();
    // A spell hanging on the pointer is let go; the screen stays.
    MouseCursor::instance().toggleDraggedSpell(SpellID::MOONLIGHT);
    auto const firstButton = screen->getSpellList()->getItems()[0];
    // The spell on the pointer is meant to swallow this click: it is dropped, and the row below
    // the pointer is not chosen. The check that follows confirms the screen is still open.
    ASSERT_TRUE(clickUntil(*firstButton, [] { return !MouseCursor::instance().isDragging(); }));
    EXPECT_TRUE(current<ShapeMagicState>());
    // An aimed spell stays prepared on the play screen until a target is chosen.
    size_t aimed = 0;
    // The spell has to be one aimed at an enemy, since such a spell remains prepared while it
    // waits for its target and can be read back from the hero.
    auto const aimable = [&](SpellID::Enum spell) {
        return SpellProfile::getSpellProfile(spell)->getTargetType() == vorrak::ability::SpellTargetType::ENEMY;
    };
    while (aimed < screen->getSpellList()->getShownCount() && !aimable(offered[aimed])) ++aimed;
    ASSERT_LT(aimed, screen->getSpellList()->getShownCount()) << "an enemy spell among the first shown";
    // Prepared as a known spell would be: with the mana it waits for its target,
    // without it the preparation says why not. Either way the screen is gone.
    bool const affordable = SpellProfile::getSpellProfile(offered[aimed])->getManaCost(*hero) <= hero->getMana();
    // What the wait looks for depends on the mana: the prepared spell if the hero can pay, the
    // refusal in the log if he cannot. Waiting for the wrong one would run into the time limit.
    ASSERT_TRUE(clickUntil(*screen->getSpellList()->getItems()[aimed], [&] {
        return affordable ? hero->getPreparedSpell() == offered[aimed] : logged(tr("[SPELL_NOT_ENOUGH_MANA]"));
    }));
    EXPECT_FALSE(current<ShapeMagicState>());
}

// --- The rules behind the dialogs ---

TEST(ShapeMagicOffer, OneLevelFromTheTaughtSchoolsInNameOrder) {
    vorrak::testing::GuiEnvironment env;
    vorrak::testing::initializeGameTables();
    // Every level a spell has, not only the two the High school spells ask
    // for: the High school and the spellsongs have spells at some of them.
    int top = 0;
    // Finds the highest level in the spell table, so the loop below covers whatever levels the
    // table has. Ids without a profile are skipped.
    for (uint16_t id = 0; id < SpellID::COUNT; ++id)
        if (auto const* profile = SpellProfile::getSpellProfile(SpellID::Enum(id))) top = std::max(top, int(profile->getLevel()));
    ASSERT_GE(top, 14);
    for (int level = 0; level <= top; ++level) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        auto const offered = ShapeMagicState::offeredSpells(level);
        // These two levels must offer something. For the others an empty offer is fine, and the
        // checks in the loop then have nothing to look at.
        if (level == 6 || level == 14) {
            ASSERT_FALSE(offered.empty());
        }
        std::string previous;
        for (SpellID::Enum spell : offered) {
            SpellProfile const& profile = *SpellProfile::getSpellProfile(spell);
            EXPECT_EQ(profile.getLevel(), level) << profile.getName();
            EXPECT_NE(profile.getSchool(), vorrak::ability::SpellSchool::HIGH_MAGIC) << profile.getName();
            EXPECT_NE(profile.getSchool(), vorrak::ability::SpellSchool::SPELLSONGS) << profile.getName();
            // NR_OF_PLAYER_TRAITS is the count of the traits and not a trait itself, so a school
            // that names it has no trait by which it could be learnt, and its spells must not be
            // offered.
            EXPECT_NE(profile.getSchool().getRequiredTrait(), TraitID::NR_OF_PLAYER_TRAITS) << profile.getName();
            EXPECT_FALSE(profile.requiresCrystal()) << profile.getName();
            EXPECT_FALSE(profile.isOncePerLevel()) << profile.getName();
            // Equal names are allowed, a step backwards is not. The comparison is that of
            // std::string, by character code and not by the rules of a language.
            EXPECT_LE(previous, profile.getName());
            previous = profile.getName();
        }
    }
}

// ENCHANT_WEAPON does not consume the turn in its profile although enchanting ends it: the skill
// itself just leads to the second dialog, and the energy is taken when the weapon is enchanted.
// MIX_POTIONS is the one of the four whose profile does.
TEST(CraftingSkillRows, TargetsTurnsAndFilters) {
    vorrak::testing::GuiEnvironment env;
    vorrak::testing::initializeGameTables();
    using vorrak::ability::SpellTargetType;
    struct Row {
        SpellID::Enum spell;
        SpellTargetType::Enum target;
        bool endsTurn;
    };
    Row const rows[] = {
        {SpellID::SCRIBE_SCROLL, SpellTargetType::SELF, false},
        {SpellID::MIX_POTIONS, SpellTargetType::ITEM, true},
        {SpellID::DIPLOMACY, SpellTargetType::ENEMY, false},
        {SpellID::ENCHANT_WEAPON, SpellTargetType::ITEM, false},
    };
    for (Row const& row : rows) {
        SpellProfile const* profile = SpellProfile::getSpellProfile(row.spell);
        ASSERT_TRUE(profile);
        SCOPED_TRACE(profile->getName());
        EXPECT_EQ(profile->getTargetType(), row.target);
        EXPECT_EQ(profile->consumesTurn(), row.endsTurn);
        EXPECT_EQ(profile->getSchool(), vorrak::ability::SpellSchool::SPECIAL);
        EXPECT_EQ(profile->getBaseManaCost(), 0);
    }
    EXPECT_TRUE(SpellProfile::getSpellProfile(SpellID::DIPLOMACY)->isPhysical());
    // The filter belongs to the item-target kind of spell, so the profile has to be cast down. The
    // pointer form gives null for a different kind, which the assertion below catches before
    // either filter is used.
    auto const* mix = dynamic_cast<vorrak::ability::ItemTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::MIX_POTIONS));
    auto const* enchant =
        dynamic_cast<vorrak::ability::ItemTargetSpell const*>(SpellProfile::getSpellProfile(SpellID::ENCHANT_WEAPON));
    ASSERT_TRUE(mix && enchant);
    // Both ends of the gem range, one gem within it and three things that are not gems. The gems
    // are taken as one unbroken run of ids from amber to turquoise, both included.
    for (ItemID id : {ItemKind::FOOD_BREAD, ItemKind::GEM_RUBY, ItemKind::WEAPON_DAGGER, ItemKind::POTION, ItemKind::GEM_AMBER,
                       ItemKind::GEM_TURQUOISE}) {
        auto const item = createItem(id, 1);
        EXPECT_EQ(mix->filter(*item), id == ItemKind::POTION) << id;
        EXPECT_EQ(enchant->filter(*item), id >= ItemKind::GEM_AMBER && id <= ItemKind::GEM_TURQUOISE) << id;
    }
}

TEST(MixPotionsTable, TheSumOfTheEffectsPicksTheMixture) {
    // The mixture of effects a and b is entry (a + b) mod 46 of this table.
    SpellID::Enum const mixtures[46] = {
        SpellID::VIEW_INVISIBLE, SpellID::WEAK_POISON, SpellID::STRONG_POISON,
        SpellID::MAGIC_MASTERY, SpellID::EARTHEN_STRENGTH, SpellID::PROTECTION_FROM_PETRIFICTATION,
        SpellID::FIRE_WARD, SpellID::LIGHTNING_WARD, SpellID::ICE_WARD,
        SpellID::AGILE, SpellID::ILLUSION, SpellID::INVISIBILITY,
        SpellID::LUCK, SpellID::BLESSING_OF_THE_STARS, SpellID::POISON_PROTECTION,
        SpellID::MAGE_ARMOUR, SpellID::REVEAL_TRAPS, SpellID::SENSE_EARTH,
        SpellID::STONESKIN, SpellID::REFRESH, SpellID::BARKSKIN,
        SpellID::BREATH_OF_WINTER, SpellID::HASTE, SpellID::WARD_AGAINST_MISSILES,
        SpellID::RESTORE_MODERATE_HEALTH, SpellID::RESTORE_MODERATE_MANA, SpellID::RESTORE_FULL_MANA,
        SpellID::POWER, SpellID::WALK_ON_WATER, SpellID::VIGOUR,
        SpellID::UNGUENT_OF_UNDEATH, SpellID::REGENERATION, SpellID::LEVITATE,
        SpellID::AURA_OF_FIRE, SpellID::SHADOW_CLOAK, SpellID::RUNE_STRIKE,
        SpellID::PRISMATIC_BULWARK, SpellID::THOUSAND_BLADES, SpellID::MAGIC_WARD,
        SpellID::ARCANE_MIGHT, SpellID::VITALITY, SpellID::RESTORATION,
        SpellID::GUIDANCE, SpellID::BRAVERY, SpellID::NEUTRALIZE_POISON,
        SpellID::TELEPORT_SHIELD,
    };
    // Each entry is reached in three ways: with a second effect of 0, split between the two
    // potions, and with 46 added to the sum.
    for (int index = 0; index < 46; ++index) {
        EXPECT_EQ(MixPotions::mixtureOf(index, 0), mixtures[index]) << index;
        // Split between the two potions, in either order.
        EXPECT_EQ(MixPotions::mixtureOf(index / 2, index - index / 2), mixtures[index]) << index;
        // The sum is 46 + index here, so it has to wrap round. For index 45 the effects are 69 and
        // 22, together 91, and 91 mod 46 is 45 again.
        EXPECT_EQ(MixPotions::mixtureOf(46 + index - index / 2, index / 2), mixtures[index]) << index;
    }
    struct Case {
        int first, second;
        SpellID::Enum expected;
    };
    Case const cases[] = {
        {296, 296, SpellID::VITALITY},  // a stack mixed with itself: 592 mod 46 = 40
        {65535, 1, SpellID::LEVITATE},  // a 16-bit effect counts as non-negative: 65536 mod 46 = 32
        {-1, 1, SpellID::LEVITATE},     // the same effect read as a signed value
    };
    // -1 read as an unsigned 16-bit number is 65535, so the last two cases are the same sum.
    // Without that conversion -1 + 1 would be 0 and give entry 0 instead of entry 32.
    for (Case const& c : cases) {
        EXPECT_EQ(MixPotions::mixtureOf(c.first, c.second), c.expected) << c.first << " + " << c.second;
    }
}

TEST(EnchantWeaponBrands, EachGemItsBrandAndAnythingElseFlames) {
    // Twelve gems with a brand each, then the ids just outside the range. Those two get FLAMING,
    // the same as the ruby, so the function has an answer for an id that is no gem instead of
    // failing.
    std::pair<ItemID, WeaponEnchantment> const table[] = {
        {ItemKind::GEM_AMBER, WeaponEnchantment::DEADLY},
        {ItemKind::GEM_DIAMOND, WeaponEnchantment::TRUE_STRIKE},
        {ItemKind::GEM_EMERALD, WeaponEnchantment::POISON},
        {ItemKind::GEM_JADE, WeaponEnchantment::DRAGON_SLAYER},
        {ItemKind::GEM_MOONSTONE, WeaponEnchantment::GLOWING},
        {ItemKind::GEM_ONYX, WeaponEnchantment::VAMPYRIC},
        {ItemKind::GEM_OPAL, WeaponEnchantment::HOLY},
        {ItemKind::GEM_RUBY, WeaponEnchantment::FLAMING},
        {ItemKind::GEM_SAPPHIRE, WeaponEnchantment::FREEZING},
        {ItemKind::GEM_TIGEREYE, WeaponEnchantment::DEMON_SLAYER},
        {ItemKind::GEM_TOPAZ, WeaponEnchantment::SHOCKING},
        {ItemKind::GEM_TURQUOISE, WeaponEnchantment::ARCANE},
        // the kinds on either side of the gems
        {ItemKind::GEM_AMBER - 1, WeaponEnchantment::FLAMING},
        {ItemKind::GEM_TURQUOISE + 1, WeaponEnchantment::FLAMING},
    };
    for (auto const& [gem, brand] : table) EXPECT_EQ(EnchantWeapon::brandOfGem(gem), brand) << gem;
}

}  // namespace
