// The encounter dialogs as the running game meets them: the genie's lamp, the
// old wizard and the trainer from the activate key, the death gaze from the
// monster ability, the visions from a step into an unknown room. Each is driven
// by the engine's own events and its outcome read from the game; the rules of
// each wish and request are tables; every dialog is drawn with the game's own
// pictures at two window sizes (kept as PNG files with VORRAK_SCREENSHOT_DIR),
// where the trainer's and the visions' parts are checked in their places.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <thread>

#include "../gui/gui_environment.h"
#include "engine/sound_ids.h"
#include "ability/skill_screens.h"
#include "ability/spell_effect.h"
#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/item_button.h"
#include "gui/item_slot.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/death_gaze_screen.h"
#include "screens/friendly_wizard_screen.h"
#include "screens/genie_wish_screen.h"
#include "screens/item_selection_screen.h"
#include "screens/merchant_screen.h"
#include "items/merchant.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "screens/trainer_screen.h"
#include "screens/visions_screen.h"
#include "support/test_creature.h"
#include "world/level.h"
#include "world/rooms.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::ability::SpellID;
using vorrak::graphics::Colour;
using vorrak::Creatures::MonsterID;
using vorrak::GameStates::DeathGaze;
using vorrak::GameStates::FriendlyWizardNPC;
using vorrak::GameStates::GenieWish;
using vorrak::GameStates::TrainerScreen;
using vorrak::GameStates::VisionsScreen;
namespace RoomType = vorrak::level::Rooms::RoomType;
using vorrak::testing::current;
using vorrak::testing::eventually;
using vorrak::testing::shows;
using vorrak::testing::text;

// A key pressed and let go at once (a held key would repeat into the play
// screen once the dialog has closed), again until the effect shows.
template <typename Predicate>
bool tapUntil(SDL_Keycode key, Predicate const& done) {
    for (int attempt = 0; attempt < vorrak::testing::attempts; ++attempt) {
        vorrak::testing::pushAndPump(vorrak::testing::keyEvent(key, true));
        vorrak::testing::pushAndPump(vorrak::testing::keyEvent(key, false));
        if (eventually(done, vorrak::testing::attemptMilliseconds)) return true;
    }
    return false;
}

uint32_t wishesGranted(vorrak::Creatures::Player const& hero) {
    return hero.getQuestLog().getCounter(vorrak::QuestLog::WISHES_GRANTED);
}

bool played(vorrak::QuietPresentation const& shown, SoundID sound) {
    return std::find(shown.sounds.begin(), shown.sounds.end(), sound) != shown.sounds.end();
}

// Seeds the generator so that the genie's next roll grants (or twists) a wish
// for a hero of this luck; false when no seed below 1000 does.
bool seedGenieRoll(bool grant, int luck) {
    for (uint64_t seed = 1; seed < 1000; ++seed) {
        globalRandom.seed(seed);
        if ((globalRandom.uniformInt(1, 100) <= luck + 45) == grant) {
            globalRandom.seed(seed);
            return true;
        }
    }
    return false;
}

// A game of two heroes on the play screen, the first one standing in the
// middle of the level on a cleared floor, its turn.
class EncounterInPlay : public ::testing::Test {
protected:
    EncounterInPlay() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~EncounterInPlay() override {
        form.reset();
        hero.reset();
        vorrak::testing::endRunningGame();
    }

    void startGame(std::vector<TraitID::Enum> const& traits = {}) {
        // Two players, as the menus seat them: Ann is player 0, Bo player 1.
        auto second = vorrak::testing::newHero("Bo");
        second.playerNumber = 1;
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", traits), second});
        ASSERT_TRUE(hero);
        level = hero->getCurrentLevel();
        ASSERT_NE(level, nullptr);
        std::lock_guard frame(vorrak::frameLock());
        centre = {short(level->getSize() / 2), short(level->getSize() / 2)};
        clearAround(centre, 8);
        hero->setPosition(centre, level->getLevelId());
        // Bo waits on the cleared floor, off the cells the tests use around
        // Ann (the lamp's square reaches 3 to her right): where the level put
        // the heroes depends on the level a test gets, and a hero on a cell
        // keeps a monster the test sets there off it.
        for (auto const& other : SaveGame::getCurrent()->getPlayableCharacters()) {
            if (other == hero || other->getCurrentLevel() != level) continue;
            short const corner = short(std::min(centre.x + 5, level->getSize() - 1));
            ASSERT_TRUE(level->placeCreature(*other, {corner, corner}, Level::Landing::EXACT));
        }
        hero->getSpellEffects().clear();
        shown.clear();
    }

    // Bare floor with nothing on it, nobody standing there.
    void clearAround(Position2D<short> const& middle, int reach) {
        for (int x = middle.x - reach; x <= middle.x + reach; ++x) {
            for (int y = middle.y - reach; y <= middle.y + reach; ++y) {
                if (!level->isInBoundsXY(x, y)) continue;
                Position2D<short> const p{short(x), short(y)};
                if (auto monster = level->getMonsterGrid()[x][y]) level->removeMonster(*monster);
                for (auto const& item : level->getItemsAt(p)) level->removeItem(item);
                level->getTile(p) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
            }
        }
    }

    Tile& underHero() { return level->getTile(hero->getPosition()); }

    // Ann takes a wolf's shape, and the wolf goes down to a new level, to the
    // cell above which Ann stays (a hero in another shape stays where it
    // changed, and its form may leave by the stairs).
    void formOnAnotherLevel() {
        auto* shape = vorrak::ability::SpellProfile::getSpellProfile(SpellID::WOLF_SHAPE);
        ASSERT_TRUE(shape);
        ASSERT_TRUE(hero->castAtTarget(*shape, 20, hero->getPosition(), nullptr, false));
        for (auto const& entry : SaveGame::getCurrent()->getPlayableCharacters())
            if (entry->getOwner() == hero) form = entry;
        ASSERT_TRUE(form);
        SaveGame& game = *SaveGame::getCurrent();
        below = game.getLevel(game.createLevel(level->getDungeonKind(), uint8_t(level->getDepth() + 1)));
        ASSERT_TRUE(below);
        Position2D<short> const cell = hero->getPosition();
        ASSERT_TRUE(below->isInGrid(cell.x, cell.y));
        if (auto const there = below->getMonsterGrid()[size_t(cell.x)][size_t(cell.y)]) below->removeMonster(*there);
        // Nothing lies there either: the use key would pick it up instead of
        // using what the test lays on the cell.
        for (auto const& item : below->getItemsAt(cell)) below->removeItem(item);
        ASSERT_TRUE(below->placeCreature(*form, cell, Level::Landing::EXACT));
        ASSERT_EQ(form->getCurrentLevel(), below);
        ASSERT_EQ(hero->getCurrentLevel(), level);
    }

    bool heroesTurn() const { return SaveGame::getCurrent()->getCurrentPlayer() == hero; }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* level = nullptr;
    Position2D<short> centre;
    // formOnAnotherLevel's: the wolf and the level it went down to.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> form;
    Level* below = nullptr;
};

// --- The genie's wish ---

class GenieWishInPlay : public EncounterInPlay {};

TEST_F(GenieWishInPlay, TheLampOpensTheWishesEscapeDoesNothingAndADigitKeyWishes) {
    ASSERT_NO_FATAL_FAILURE(startGame({TraitID::WISDOM}));
    uint8_t levelBefore = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        underHero().foreground = fg::PEDESTAL_LAMP;
        levelBefore = hero->getLevel();
    }
    vorrak::testing::InputThread input;
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<GenieWish>() != nullptr; }));
    vorrak::testing::settle();
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(underHero().foreground, fg::PEDESTAL_EMPTY) << "the lamp is spent before a wish is made";
        auto const wishes = current<GenieWish>();
        EXPECT_TRUE(shows(*wishes, text("[ROOM_MAGIC_LAMP]")));
        EXPECT_EQ(wishes->getWishButtons()[2]->getText(), "3 - " + text("[WISH_FOR_EXPERIENCE]"));
        EXPECT_EQ(wishesGranted(*hero), 0u);
    }
    vorrak::testing::pressOnce(SDLK_ESCAPE);
    vorrak::testing::settle();
    EXPECT_TRUE(eventually([] { return current<GenieWish>() != nullptr; }, 300)) << "Escape does not close the lamp";

    // 3: experience. WISDOM grants every wish.
    ASSERT_TRUE(tapUntil(SDLK_3, [&] { return hero->getLevel() > levelBefore; }));
    EXPECT_TRUE(eventually([&] { return current<PlayingState>() != nullptr && !heroesTurn(); }))
        << "the wish ends the hero's turn";
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(hero->getLevel(), levelBefore + 1);
    EXPECT_EQ(wishesGranted(*hero), 1u);
    EXPECT_TRUE(played(shown, SOUND_SUCCESS));
}

TEST_F(GenieWishInPlay, BackMakesNoWishCostsNothingButTheLampStaysSpent) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    {
        std::lock_guard frame(vorrak::frameLock());
        underHero().foreground = fg::PEDESTAL_LAMP;
    }
    vorrak::testing::InputThread input;
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<GenieWish>() != nullptr; }));
    vorrak::testing::settle();
    int16_t energy = 0;
    std::shared_ptr<GenieWish> wishes;
    {
        std::lock_guard frame(vorrak::frameLock());
        energy = hero->getEnergy();
        wishes = current<GenieWish>();
    }
    ASSERT_TRUE(vorrak::testing::clickUntil(wishes->getBackButton(), [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(wishesGranted(*hero), 0u);
    EXPECT_TRUE(heroesTurn());
    EXPECT_EQ(hero->getEnergy(), energy);
    EXPECT_EQ(underHero().foreground, fg::PEDESTAL_EMPTY);
}

// Each wish on the running game's level, granted and twisted; the dialog is
// the one the lamp would open, its square around the hero.
class GenieWishRules : public EncounterInPlay {
protected:
    // The lamp one tile above the hero: the square's origin 3 left of and 1 above it.
    Position2D<short> origin() const { return {short(centre.x - 3), short(centre.y - 2)}; }
    Position2D<short> at(int i, int j) const { return {short(origin().x + i), short(origin().y + j)}; }

    void wish(GenieWish::Wish wish, bool grant) {
        auto dialog = std::make_shared<GenieWish>(origin(), *hero, nullptr);
        gameEngine->pushState(dialog);
        ASSERT_TRUE(seedGenieRoll(grant, hero->getAttribute(AttributeID::LUCK)));
        shown.clear();
        dialog->grantWish(wish);
        EXPECT_TRUE(played(shown, grant ? SOUND_SUCCESS : SOUND_DARKNESS));
        EXPECT_EQ(hero->getEnergy(), 0) << "every wish ends the turn";
    }

    size_t monstersInSquare() {
        size_t count = 0;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) count += level->getMonsterGrid()[at(i, j).x][at(i, j).y] != nullptr;
        return count;
    }
};

TEST_F(GenieWishRules, GrantedWishes) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    uint32_t counted = wishesGranted(*hero);
    auto const next = [&] {
        EXPECT_EQ(wishesGranted(*hero), ++counted);
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
    };

    // Life and mana: full, and the cumulative effects gone, two in a row alike.
    hero->setHitPoints(1);
    hero->setMana(0);
    hero->addSpellEffect(SpellID::STATUS_POISONED, 5, true, {});
    hero->addSpellEffect(SpellID::BLIND, 5, true, {});
    hero->addSpellEffect(SpellID::STATUS_WET, 5, false, {});
    hero->addSpellEffect(SpellID::CURSE_OF_FRIGG, 5, true, {});
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_LIFE_AND_MANA, true));
    EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(AttributeID::MAX_HEALTH));
    EXPECT_EQ(hero->getMana(), hero->getAttribute(AttributeID::MAX_MANA));
    ASSERT_EQ(hero->getSpellEffects().size(), 1u);
    EXPECT_EQ(hero->getSpellEffects()[0].getSpellID(), SpellID::STATUS_WET);
    next();

    // Treasure: coins on all 49 tiles of the square.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_TREASURE, true));
    size_t piles = 0;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) piles += level->getItemsAt(at(i, j)).size();
    EXPECT_EQ(piles, 49u);
    next();

    // Enemies: the level is emptied of monsters.
    level->spawnMonsterAt(at(0, 0), MonsterID::GIANTSNAIL, false);
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_ENEMIES_TO_DIE, true));
    for (auto const& column : level->getMonsterGrid())
        for (auto const& cell : column) EXPECT_EQ(cell, nullptr);
    next();

    // Immortality: both wards for 40 turns.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_IMMORTALITY, true));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::INVULNERABILITY));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::MAGIC_WARD));
    EXPECT_GE(hero->getAttribute(AttributeID::PHYSICAL_RESISTANCE), 100);
    EXPECT_GE(hero->getAttribute(AttributeID::MAGIC_RESISTANCE), 100);
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::INVULNERABILITY), 40 + 1);
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::MAGIC_WARD), 40 + 1);
    next();

    // The genie goes free: a lamp lies below the pedestal.
    clearAround(centre, 8);
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_GENIE_TO_BE_FREE, true));
    auto const lamp = level->getItemsAt(at(3, 2));
    ASSERT_EQ(lamp.size(), 1u);
    EXPECT_EQ(lamp[0]->getId(), ItemKind::MAGIC_GENIE_LAMP);
    next();

    // Nothing: still a granted wish that ends the turn.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_NOTHING, true));
    next();

    // The way down: the hero stands on the exit.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_COMPLETING_LEVEL, true));
    EXPECT_EQ(hero->getPosition(), level->getExit());
    next();
}

TEST_F(GenieWishRules, TwistedWishes) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_LT(hero->getAttribute(AttributeID::LUCK), 55) << "a new hero's wish can be twisted";
    auto const refill = [&] { hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY)); };

    // Life and mana: two curses instead.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_LIFE_AND_MANA, false));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::CURSE_OF_FRIGG));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::CURSE_OF_HEX));
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::CURSE_OF_HEX), hero->getLevel() + 30 + 1);
    refill();

    // Treasure: every tile of the square gets coins or one of the four guards;
    // the hero's own tile gets coins, as no guard lands on the hero.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_TREASURE, false));
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            auto const monster = level->getMonsterGrid()[at(i, j).x][at(i, j).y];
            bool const coins = !level->getItemsAt(at(i, j)).empty();
            EXPECT_NE(coins, monster != nullptr) << i << "," << j;
            if (at(i, j) == hero->getPosition()) {
                EXPECT_TRUE(coins);
            }
            if (monster) {
                auto const id = monster->getMonsterID();
                EXPECT_TRUE(id == MonsterID::GOLDEN_DRAGON || id == MonsterID::CRYSTALGOLEM ||
                            id == MonsterID::MIMIC || id == MonsterID::AMBERGOLEM)
                    << int(id);
            }
        }
    }
    clearAround(centre, 8);
    refill();

    // Experience: a monster of the depth or shallower on every tile of the
    // square but the hero's own.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_EXPERIENCE, false));
    EXPECT_EQ(monstersInSquare(), 48u);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            if (auto const monster = level->getMonsterGrid()[at(i, j).x][at(i, j).y]) {
                EXPECT_LE(vorrak::Creatures::MonsterProfile::get(monster->getMonsterID()).getLevel(), level->getDepth());
            }
    clearAround(centre, 8);
    refill();

    // The way down: a pitfall on each tile of the square, hidden.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_COMPLETING_LEVEL, false));
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) EXPECT_EQ(level->getTile(at(i, j)).foreground, fg::TRAP_PITFALL) << i << "," << j;
    clearAround(centre, 8);
    refill();

    // Enemies: the undead stay, every other monster of the level becomes an
    // undead, but for one Bo sneaks on: no undead rises onto him, and the
    // monster stays as it was.
    auto const skeleton = level->spawnMonsterAt(at(0, 0), MonsterID::SKELETON, false);
    auto const snail = level->spawnMonsterAt(at(6, 6), MonsterID::GIANTSNAIL, false);
    auto const sneakedOn = level->spawnMonsterAt(at(0, 6), MonsterID::GIANTSNAIL, false);
    ASSERT_TRUE(skeleton && snail && sneakedOn);
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> bo;
    for (auto const& other : SaveGame::getCurrent()->getPlayableCharacters())
        if (other != hero) bo = other;
    ASSERT_TRUE(bo);
    Position2D<short> const boWaits = bo->getPosition();
    bo->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
    bo->setPosition(at(0, 6), level->getLevelId());
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_ENEMIES_TO_DIE, false));
    EXPECT_EQ(level->getMonsterGrid()[at(0, 0).x][at(0, 0).y], skeleton);
    auto const risen = level->getMonsterGrid()[at(6, 6).x][at(6, 6).y];
    ASSERT_TRUE(risen);
    EXPECT_NE(risen, snail);
    EXPECT_EQ(level->getMonsterGrid()[at(0, 6).x][at(0, 6).y], sneakedOn);
    for (auto const& column : level->getMonsterGrid())
        for (auto const& cell : column)
            if (cell && cell != sneakedOn) {
                EXPECT_TRUE(cell->isCreatureType(vorrak::Creatures::CreatureType::UNDEAD));
            }
    bo->removeSpellEffect(SpellID::STEALTH);
    bo->setPosition(boWaits, level->getLevelId());
    clearAround(centre, 8);
    refill();

    // The genie goes free: the square walled in, a locked door, a djinn and the gold key inside.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_GENIE_TO_BE_FREE, false));
    for (int k = 0; k < 7; ++k) {
        if (k != 3) {
            EXPECT_EQ(level->getTile(at(k, 0)).background, bg::BRICKWALL);
        }
        EXPECT_EQ(level->getTile(at(0, k)).background, bg::BRICKWALL);
        EXPECT_EQ(level->getTile(at(6, k)).background, bg::BRICKWALL);
        EXPECT_EQ(level->getTile(at(k, 6)).background, bg::BRICKWALL);
    }
    Tile const& door = level->getTile(at(3, 0));
    EXPECT_EQ(door.foreground, fg::CLOSED_DOOR);
    EXPECT_EQ(door.state & 0x3, 0x2) << "locked, not hidden";
    EXPECT_EQ(door.data1, bg::BRICKWALL);
    // The djinn appears beside the hero, who stands where the key lies.
    ASSERT_EQ(hero->getPosition(), at(3, 2));
    auto const djinn = level->getMonsterGrid()[at(2, 1).x][at(2, 1).y];
    ASSERT_TRUE(djinn);
    EXPECT_EQ(djinn->getMonsterID(), MonsterID::DJINN);
    auto const key = level->getItemsAt(at(3, 2));
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0]->getId(), ItemKind::TOOL_GOLD_KEY);
    clearAround(centre, 8);
    refill();

    // Immortality: the death gaze of a djinn takes over; the lamp's dialog is gone.
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_IMMORTALITY, false));
    auto const gaze = current<DeathGaze>();
    ASSERT_TRUE(gaze);
    EXPECT_TRUE(shows(*gaze, vorrak::ability::SpellProfile::getSpellProfile(SpellID::DEATH_GAZE)->getName()));
    gaze->close();
    EXPECT_TRUE(current<PlayingState>());

    // Enemies again, with every undead kind extinct: none may rise, and each
    // monster stays where it stood, as it was.
    clearAround(centre, 8);
    refill();
    for (uint16_t id : vorrak::Creatures::RandomMonsterLists[vorrak::Creatures::CreatureType::UNDEAD])
        SaveGame::getCurrent()->makeExtinct(id);
    auto const kept = level->spawnMonsterAt(at(6, 6), MonsterID::GIANTSNAIL, false);
    ASSERT_TRUE(kept);
    ASSERT_NO_FATAL_FAILURE(wish(GenieWish::WISH_FOR_ENEMIES_TO_DIE, false));
    EXPECT_EQ(level->getMonsterGrid()[at(6, 6).x][at(6, 6).y], kept);
    EXPECT_EQ(kept->getLevelId(), level->getLevelId());
    EXPECT_TRUE(kept->isAlive());
}

// The genie stands still while the dialog is open and fades by 4 at each step
// of the particle once the dialog is gone.
TEST_F(GenieWishRules, TheGenieFadesOutWhenTheDialogGoes) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    auto const genie = std::make_shared<Particle>(nullptr, Particle::UpdateFunction{});
    auto dialog = std::make_shared<GenieWish>(origin(), *hero, genie);
    genie->update();
    EXPECT_EQ(genie->getAlpha(), 255);
    dialog.reset();
    genie->update();
    EXPECT_EQ(genie->getAlpha(), 255 - 4);
    genie->update();
    EXPECT_EQ(genie->getAlpha(), 255 - 8);
    EXPECT_TRUE(genie->isAlive());
}

// The lamp's and the wizard's dialogs share one face: the title centred left of
// the middle, the picture beside it, the yellow prompt, one 400 x 30 button a
// choice stacked under it, and Back near the bottom.
TEST_F(GenieWishRules, TheLampAndTheWizardShowTheirChoicesInOneFace) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    int const w = 1024, h = 768;
    auto genie = std::make_shared<GenieWish>(origin(), *hero, nullptr);
    auto wizard = std::make_shared<FriendlyWizardNPC>(centre, *hero);
    struct Dialog {
        GameState& screen;
        std::string title;
        std::vector<std::shared_ptr<Button>> choices;
        Button& back;
    };
    Dialog const dialogs[] = {
        {*genie, text("[ROOM_MAGIC_LAMP]"), {genie->getWishButtons().begin(), genie->getWishButtons().end()},
         genie->getBackButton()},
        {*wizard, text("[ROOM_WIZARD]"), {wizard->getRequestButtons().begin(), wizard->getRequestButtons().end()},
         wizard->getBackButton()},
    };
    for (Dialog const& d : dialogs) {
        SCOPED_TRACE(d.title);
        auto const parts = d.screen.getComponents();
        ASSERT_EQ(parts.size(), 3 + d.choices.size() + 1);
        auto const& title = static_cast<Label const&>(*parts[0]);
        EXPECT_EQ(title.getText(), d.title);
        EXPECT_EQ(title.getX(), w / 2 - 64 - title.getWidth() / 2);
        EXPECT_EQ(title.getY(), 20);
        auto const& picture = *parts[1];
        EXPECT_EQ(picture.getX(), title.getX() + title.getWidth() + 8);
        EXPECT_EQ(picture.getY(), title.getY());
        EXPECT_EQ(picture.getWidth(), 64);
        EXPECT_EQ(picture.getHeight(), 64);
        auto const& prompt = static_cast<Label const&>(*parts[2]);
        EXPECT_EQ(prompt.getText(), text("[SELECT_WISH]"));
        EXPECT_EQ(prompt.getColour(), (vorrak::graphics::Colour{255, 255, 0}));
        EXPECT_EQ(prompt.getY(), picture.getY() + 64 + 10);
        int y = prompt.getY() + prompt.getHeight() + 8;
        for (size_t i = 0; i < d.choices.size(); ++i) {
            Button const& choice = *d.choices[i];
            EXPECT_EQ(parts[3 + i], d.choices[i]);
            EXPECT_EQ(choice.getX(), w / 2 - 200);
            EXPECT_EQ(choice.getY(), y);
            EXPECT_EQ(choice.getWidth(), 400);
            EXPECT_EQ(choice.getHeight(), 30);
            EXPECT_EQ(choice.getText().rfind(std::to_string(i + 1) + " - ", 0), 0u);
            y += 30;
        }
        // Each choice is written in the face's size 4: its lit letters lie within
        // the width that size gives its text and fill most of it (a button's own
        // size draws it far wider).
        Button& first = *d.choices.front();
        Renderer& renderer = env.renderer();
        int const wide = renderer.measureText(first.getText(), 4).width;
        ASSERT_GT(std::abs(wide - renderer.measureText(first.getText(), 0).width), 8) << "the sizes differ enough to tell";
        env.frame([&](Renderer& r) { first.draw(r); });
        int left = w, right = -1;
        for (int y = first.getY(); y < first.getY() + first.getHeight(); ++y)
            for (int x = first.getX(); x < first.getX() + first.getWidth(); ++x)
                if (env.pixel(x, y).r > 100) left = std::min(left, x), right = std::max(right, x);
        EXPECT_LE(right - left + 1, wide);
        EXPECT_GE(right - left + 1, wide * 3 / 4);
        EXPECT_EQ(parts.back().get(), &d.back);
        EXPECT_EQ(d.back.getX(), w / 2 - 100);
        EXPECT_EQ(d.back.getY(), h - 100);
        EXPECT_EQ(d.back.getWidth(), 200);
        EXPECT_EQ(d.back.getHeight(), 50);
    }
}

// A lamp on the level's edge: the square of every wish moves in to lie inside
// the border, so that pits and walls land on the level's own tiles.
TEST_F(GenieWishRules, ALampOnTheEdgeKeepsTheSquareInsideTheLevel) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    int const size = level->getSize();
    for (Position2D<short> const lamp : {Position2D<short>{1, 1}, Position2D<short>{short(size - 2), short(size - 2)}}) {
        clearAround(lamp, 8);
        auto dialog = std::make_shared<GenieWish>(Position2D<short>{short(lamp.x - 3), short(lamp.y - 1)}, *hero, nullptr);
        gameEngine->pushState(dialog);
        ASSERT_TRUE(seedGenieRoll(false, hero->getAttribute(AttributeID::LUCK)));
        dialog->grantWish(GenieWish::WISH_FOR_COMPLETING_LEVEL);
        int pits = 0;
        for (int x = lamp.x - 8; x <= lamp.x + 8; ++x)
            for (int y = lamp.y - 8; y <= lamp.y + 8; ++y)
                if (level->isInGrid(x, y) && level->getTileConst({short(x), short(y)}).foreground == fg::TRAP_PITFALL) {
                    ++pits;
                    EXPECT_TRUE(level->isInBoundsXY(x, y)) << x << "," << y;
                }
        EXPECT_EQ(pits, 49) << "lamp at " << lamp.x << "," << lamp.y;
        clearAround(lamp, 8);
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
    }
}

// The roll decides at LUCK + 45: that roll grants, one more twists; WISDOM
// grants whatever the roll.
TEST_F(GenieWishRules, TheRollGrantsUpToLuckPlus45AndWisdomAlways) {
    auto const seedRoll = [](int roll) {
        for (uint64_t seed = 1; seed < 20000; ++seed) {
            globalRandom.seed(seed);
            if (globalRandom.uniformInt(1, 100) == roll) {
                globalRandom.seed(seed);
                return true;
            }
        }
        return false;
    };
    for (bool wisdom : {false, true}) {
        SCOPED_TRACE(wisdom ? "wisdom" : "no wisdom");
        ASSERT_NO_FATAL_FAILURE(startGame(wisdom ? std::vector<TraitID::Enum>{TraitID::WISDOM} : std::vector<TraitID::Enum>{}));
        std::lock_guard frame(vorrak::frameLock());
        int const luck = hero->getAttribute(AttributeID::LUCK);
        ASSERT_LE(luck + 46, 100) << "a hero whose wish can be twisted";
        struct Case {
            int roll;
            bool granted;
        };
        std::vector<Case> const cases = wisdom ? std::vector<Case>{{luck + 46, true}, {100, true}}
                                               : std::vector<Case>{{luck + 45, true}, {luck + 46, false}};
        for (Case const& c : cases) {
            SCOPED_TRACE(c.roll);
            auto dialog = std::make_shared<GenieWish>(origin(), *hero, nullptr);
            gameEngine->pushState(dialog);
            ASSERT_TRUE(seedRoll(c.roll));
            shown.clear();
            dialog->grantWish(GenieWish::WISH_FOR_NOTHING);
            EXPECT_TRUE(played(shown, c.granted ? SOUND_SUCCESS : SOUND_DARKNESS));
            EXPECT_FALSE(played(shown, c.granted ? SOUND_DARKNESS : SOUND_SUCCESS));
            hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
        }
        hero.reset();
        vorrak::testing::endRunningGame();
    }
}

// --- The death gaze ---

struct GazeCase {
    int luck;
    bool blessed;
    float chance;
    char const* luckLine;
    char const* totalLine;
};

TEST(DeathGazeChance, LuckAndBlessingMakeTheChanceAndAFailedRollCostsHalfTheHealth) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    vorrak::testing::initializeGameTables();
    vorrak::ScopedQuietPresentation shown;
    GazeCase const cases[] = {
        {0, false, 30.0f, "+0%", "30%"},
        {10, false, 38.5f, "+8%", "38%"},
        {0, true, 65.0f, "+0%", "65%"},
        {83, false, 100.0f, "+70%", "100%"},  // 100.55: the roll treats it as 100
        {100, false, 100.0f, "+85%", "100%"},  // 115, shown as the roll treats it
        {-50, false, 0.0f, "-42%", "0%"},  // -12.5: bad luck lowers the chance, which stops at 0
    };
    std::string const luck = attributeDefinitions[AttributeID::LUCK].getName();
    std::string const total = text("[STAT_TOTAL]");
    for (GazeCase const& c : cases) {
        for (bool const fail : {false, true}) {
            if (fail && c.chance >= 100.0f) continue;  // the roll is below 100: no way to fail
            if (!fail && c.chance <= 0.0f) continue;   // nor to withstand a chance of 0
            SCOPED_TRACE(fmt::format("luck {} blessed {} fail {}", c.luck, c.blessed, fail));
            auto gazer = std::make_shared<vorrak::testing::TestCreature>(GameObject::MONSTER);
            auto victim = std::make_shared<vorrak::testing::TestCreature>();
            victim->attributes[AttributeID::LUCK] = int16_t(c.luck);
            victim->attributes[AttributeID::MAX_HEALTH] = 100;
            victim->hitPoints = 100;
            if (c.blessed) victim->traits[TraitID::BLESSED] = 1;
            // A seed whose roll falls on the wanted side of the chance.
            bool seeded = false;
            for (uint64_t seed = 1; seed < 1000 && !seeded; ++seed) {
                globalRandom.seed(seed);
                seeded = (globalRandom.uniformReal(0.0f, 1.0f) * 100.0f > c.chance) == fail;
                globalRandom.seed(seed);
            }
            ASSERT_TRUE(seeded);
            shown.clear();
            auto gaze = std::make_shared<DeathGaze>(gazer, victim);
            gaze->update();
            EXPECT_TRUE(gaze->isStarted());
            EXPECT_NEAR(gaze->getChance(), c.chance, 0.01f);
            ASSERT_TRUE(eventually([&] { return gaze->isFinished(); }));
            EXPECT_EQ(victim->hitPoints, 100) << "no harm before the game thread deals it";
            gaze->update();
            // Half the maximum health, less the third that every monster's blow
            // other than a physical one loses against a hero.
            EXPECT_EQ(victim->hitPoints, fail ? 100 - (50 - 50 / 3) : 100);
            // The scene's sounds, a line each, and its pauses: the gaze fading in,
            // two seconds on it, a second for each line.
            std::vector<SoundID> sounds{SOUND_DEATH_MAGIC, SOUND_INCREASE_ATTRIBUTE, SOUND_INCREASE_ATTRIBUTE,
                                                SOUND_INCREASE_ATTRIBUTE};
            if (c.blessed) sounds.push_back(SOUND_HOLY);
            sounds.push_back(SOUND_ROOM_EXPLORED);
            sounds.push_back(fail ? SOUND_DARKNESS : SOUND_SUCCESS);
            if (fail) sounds.push_back(vorrak::QuietPresentation::BLOW_SOUND);
            EXPECT_EQ(shown.sounds, sounds);
            std::chrono::milliseconds paused{0};
            for (auto const pause : shown.pauses) paused += pause;
            EXPECT_EQ(paused.count(), 255 * 6 + 2000 + (c.blessed ? 6 : 5) * 1000);
            {
                std::lock_guard frame(vorrak::frameLock());
                EXPECT_TRUE(shows(*gaze, text("[CHANCE_OF_SURVIVAL]")));
                EXPECT_TRUE(shows(*gaze, fmt::format("{}: {}", luck, c.luckLine)));
                EXPECT_TRUE(shows(*gaze, fmt::format("{}: {}", total, c.totalLine)));
                // The blessing's line, only for the blessed.
                std::string const blessing = traitDefinitions[TraitID::BLESSED].getName() + ": ";
                auto const texts = vorrak::testing::labelTexts(*gaze);
                auto const blessed = [&](std::string const& t) { return t.starts_with(blessing); };
                EXPECT_EQ(std::count_if(texts.begin(), texts.end(), blessed), c.blessed ? 1 : 0);
                EXPECT_TRUE(shows(*gaze, text(fail ? "[RESULT_FAILED]" : "[RESULT_SUCCESS]")));
                // Each line in its colour; luck and blessing with their 32 x 32 icon at the line's left.
                struct Line {
                    std::string text;
                    Colour colour;
                    bool icon;
                };
                std::vector<Line> lines{{fmt::format("{}: 30%", text("[STAT_BASE]")), Colour(150, 150, 150), false},
                                        {fmt::format("{}: {}", luck, c.luckLine), Colour(0, 255, 0), true},
                                        {fmt::format("{}: {}", total, c.totalLine), Colour(255, 255, 0), false},
                                        {text(fail ? "[RESULT_FAILED]" : "[RESULT_SUCCESS]"),
                                         fail ? Colour(255, 0, 0) : Colour(0, 255, 0), false}};
                if (c.blessed)
                    lines.push_back({fmt::format("{}: +35%", traitDefinitions[TraitID::BLESSED].getName()), Colour(0, 255, 255), true});
                auto const parts = vorrak::testing::allComponents(*gaze);
                for (Line const& line : lines) {
                    SCOPED_TRACE(line.text);
                    auto const found = std::find_if(parts.begin(), parts.end(), [&](auto const& part) {
                        auto const* label = dynamic_cast<Label const*>(part.get());
                        return label && label->getText() == line.text;
                    });
                    ASSERT_NE(found, parts.end());
                    auto const& label = static_cast<Label const&>(**found);
                    EXPECT_EQ(label.getColour(), line.colour);
                    size_t const icons = size_t(std::count_if(parts.begin(), parts.end(), [&](auto const& part) {
                        return dynamic_cast<Image const*>(part.get()) && part->getX() == label.getX() - 40 &&
                               part->getY() == label.getY() && part->getWidth() == 32 && part->getHeight() == 32;
                    }));
                    EXPECT_EQ(icons, line.icon ? 1u : 0u);
                }
                // Top to bottom under the victim's picture, 10 pixels apart; the
                // figures at W / 2 - 40, the heading and the result centred.
                auto const labelOf = [&](std::string const& wanted) -> Label const* {
                    for (auto const& part : parts)
                        if (auto const* label = dynamic_cast<Label const*>(part.get()); label && label->getText() == wanted)
                            return label;
                    return nullptr;
                };
                std::vector<std::string> order{text("[CHANCE_OF_SURVIVAL]"), lines[0].text, lines[1].text};
                if (c.blessed) order.push_back(lines[4].text);
                order.push_back(lines[2].text);
                order.push_back(lines[3].text);
                int top = 768 / 3 + 128;
                for (size_t i = 0; i < order.size(); ++i) {
                    SCOPED_TRACE(order[i]);
                    Label const* label = labelOf(order[i]);
                    ASSERT_NE(label, nullptr);
                    EXPECT_EQ(label->getY(), top);
                    bool const centred = i == 0 || i + 1 == order.size();
                    EXPECT_EQ(label->getX(), centred ? 1024 / 2 - label->getWidth() / 2 : 1024 / 2 - 40);
                    top += label->getHeight() + 10;
                }
            }
        }
    }
}

class DeathGazeInPlay : public EncounterInPlay {};

TEST_F(DeathGazeInPlay, TheMonsterAbilityShowsTheSceneToAHeroOnly) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    auto const* gazeSpell = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(
        vorrak::ability::SpellProfile::getSpellProfile(SpellID::DEATH_GAZE));
    ASSERT_NE(gazeSpell, nullptr);
    std::shared_ptr<vorrak::Creatures::Monster> gazer, other;
    int hitPoints = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        gazer = level->spawnMonsterAt({short(centre.x + 2), centre.y}, MonsterID::DJINN, false);
        other = level->spawnMonsterAt({short(centre.x - 2), centre.y}, MonsterID::GIANTSNAIL, false);
        ASSERT_TRUE(gazer && other);
        // A monster meets no scene: the gaze deals with it itself.
        vorrak::ability::requestSkillScreen({vorrak::ability::SkillScreenRequest::Kind::DEATH_GAZE, gazer, other,
                                             SpellID::DEATH_GAZE});
        EXPECT_FALSE(current<DeathGaze>());
        // The hero's magic resistance is not what this is about.
        gazer->addSpellEffect(SpellID::PENETRATION, 10, false, {});
        hero->setHitPoints(hero->getAttribute(AttributeID::MAX_HEALTH));
        hero->setArmour(0);
        hitPoints = hero->getHitPoints();
        gazeSpell->applyToTarget(*gazer, 0, hero);
        ASSERT_TRUE(current<DeathGaze>());
    }
    auto const gaze = current<DeathGaze>();
    vorrak::testing::InputThread input;
    ASSERT_TRUE(eventually([] { return current<PlayingState>() != nullptr; })) << "the scene closes itself";
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_TRUE(gaze->isFinished());
    int const half = hero->getAttribute(AttributeID::MAX_HEALTH) / 2;
    int const expected = gaze->getRoll() > gaze->getChance() ? hitPoints - (half > 2 ? half - half / 3 : half) : hitPoints;
    EXPECT_EQ(int(hero->getHitPoints()), std::max(expected, 0));
}

// --- The friendly wizard ---

class FriendlyWizardInPlay : public EncounterInPlay {};

TEST_F(FriendlyWizardInPlay, BackKeepsTheWizardARequestRemovesHimAndEndsTheTurn) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    Position2D<short> const trap{short(centre.x + 3), centre.y}, rune{short(centre.x - 3), centre.y},
        chest{centre.x, short(centre.y + 3)};
    {
        std::lock_guard frame(vorrak::frameLock());
        underHero().foreground = fg::OLD_WIZARD;
        level->getTile(trap) = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE);  // hidden: nobody found it
        level->getTile(rune) = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE);
        level->getTile(chest) = Tile(bg::FLOOR_DIRT, fg::BOULDER);
        // Foresight spares a turn lost by mischance, not one the hero chose to spend.
        hero->addSpellEffect(SpellID::FUTURE_SIGHT, SpellEffect::PERMANENT, false, {});
    }
    vorrak::testing::InputThread input;
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<FriendlyWizardNPC>() != nullptr; }));
    vorrak::testing::settle();
    vorrak::testing::pressOnce(SDLK_ESCAPE);
    vorrak::testing::settle();
    auto const wizard = current<FriendlyWizardNPC>();
    ASSERT_TRUE(wizard) << "Escape does not send the wizard away";
    ASSERT_TRUE(vorrak::testing::clickUntil(wizard->getBackButton(), [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(underHero().foreground, fg::OLD_WIZARD);
        EXPECT_EQ(wishesGranted(*hero), 0u);
        EXPECT_TRUE(heroesTurn());
    }

    // Asked again: 2 removes every trap of the level, found or not.
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<FriendlyWizardNPC>() != nullptr; }));
    vorrak::testing::settle();
    ASSERT_TRUE(tapUntil(SDLK_2, [&] { return level->getTile(trap).foreground == fg::EMPTY; }));
    EXPECT_TRUE(eventually([&] { return current<PlayingState>() != nullptr && !heroesTurn(); }));
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_EQ(level->getTile(rune).foreground, fg::EMPTY);
    EXPECT_EQ(level->getTile(chest).foreground, fg::BOULDER) << "only traps go";
    EXPECT_EQ(level->getTile(centre).foreground, fg::EMPTY) << "the wizard is gone";
    EXPECT_EQ(wishesGranted(*hero), 1u);
    auto const said = std::find_if(shown.messages.begin(), shown.messages.end(),
                                   [](auto const& m) { return m.text == text("[ASK_TO_REMOVE_TRAPS]"); });
    ASSERT_NE(said, shown.messages.end());
    EXPECT_EQ(said->colour, (vorrak::graphics::Colour{255, 255, 0}));
}

// A hero in another shape is served where its form stands: the wizard a form
// met on another level reveals that level's map and leaves from there.
TEST_F(FriendlyWizardInPlay, AFormIsServedOnTheLevelItStandsOn) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_NO_FATAL_FAILURE(formOnAnotherLevel());
    Position2D<short> const cell = form->getPosition();
    below->getTile(cell).foreground = fg::OLD_WIZARD;
    underHero().foreground = fg::OLD_WIZARD;
    auto const unseen = [](Level const& on) {
        int count = 0;
        for (short x = 0; x < on.getSize(); ++x)
            for (short y = 0; y < on.getSize(); ++y) count += on.getExplored({x, y}) < 128;
        return count;
    };
    int const unseenAbove = unseen(*level);
    ASSERT_GT(unseen(*below), 0);
    form->setEnergy(100);
    // Foresight spares a hero a turn lost by mischance, not one it chose to spend.
    form->addSpellEffect(SpellID::FUTURE_SIGHT, SpellEffect::PERMANENT, false, {});
    auto dialog = std::make_shared<FriendlyWizardNPC>(cell, *hero);
    gameEngine->pushState(dialog);
    dialog->grantRequest(FriendlyWizardNPC::ASK_TO_REVEAL_MAP);
    EXPECT_EQ(unseen(*below), 0);
    EXPECT_EQ(unseen(*level), unseenAbove);
    EXPECT_EQ(below->getTile(cell).foreground, fg::EMPTY);
    EXPECT_EQ(underHero().foreground, fg::OLD_WIZARD);
    EXPECT_LE(form->getEnergy(), 0) << "the request ends the turn of the wolf that asked";
}

TEST_F(FriendlyWizardInPlay, EachRequestIsGrantedAndTheWizardLeaves) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    auto const ask = [&](FriendlyWizardNPC::Request request) {
        underHero().foreground = fg::OLD_WIZARD;
        uint32_t const before = wishesGranted(*hero);
        auto dialog = std::make_shared<FriendlyWizardNPC>(hero->getPosition(), *hero);
        gameEngine->pushState(dialog);
        dialog->grantRequest(request);
        EXPECT_EQ(underHero().foreground, fg::EMPTY);
        EXPECT_EQ(wishesGranted(*hero), before + 1);
        EXPECT_EQ(hero->getEnergy(), 0);
        hero->setEnergy(hero->getAttribute(AttributeID::MAX_ENERGY));
    };

    hero->setHitPoints(1);
    hero->setMana(0);
    hero->getInventory().equip(createItem(ItemKind::ARMOUR_PLATE_MAIL, 1), false);  // armour to restore
    ASSERT_GT(hero->getAttribute(AttributeID::ARMOUR), 0);
    hero->setArmour(0);
    hero->changeFood(-150);
    hero->changeWater(-150);
    hero->addSpellEffect(SpellID::STATUS_POISONED, 5, true, {});
    hero->addSpellEffect(SpellID::BLIND, 5, true, {});
    hero->addSpellEffect(SpellID::STATUS_WET, 5, false, {});
    ask(FriendlyWizardNPC::ASK_FOR_FULL_RESTORATION);
    EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(AttributeID::MAX_HEALTH));
    EXPECT_EQ(hero->getMana(), hero->getAttribute(AttributeID::MAX_MANA));
    EXPECT_EQ(hero->getArmour(), hero->getAttribute(AttributeID::ARMOUR));
    EXPECT_EQ(hero->getFood(), vorrak::Creatures::Player::MAX_FOOD);
    EXPECT_EQ(hero->getWater(), vorrak::Creatures::Player::MAX_WATER);
    ASSERT_EQ(hero->getSpellEffects().size(), 1u);
    EXPECT_EQ(hero->getSpellEffects()[0].getSpellID(), SpellID::STATUS_WET);

    ask(FriendlyWizardNPC::ASK_TO_REVEAL_MAP);
    for (short x = 0; x < level->getSize(); ++x) {
        for (short y = 0; y < level->getSize(); ++y) {
            uint8_t const seen = level->getExplored({x, y});
            EXPECT_GE(seen, 128);
            if (level->getTileXY(x, y).isBlocking()) {
                EXPECT_EQ(seen, 255);
            }
        }
    }

    level->spawnMonsterAt({short(centre.x + 2), centre.y}, MonsterID::GIANTSNAIL, false);
    // A leader leaves the level as in any removal: no longer counted there.
    auto const king = level->spawnMonsterAt({short(centre.x - 2), centre.y}, MonsterID::KINGRAT, false);
    ASSERT_TRUE(king);
    ASSERT_GT(level->getLeaderCount(king->getBaseType()), 0);
    ask(FriendlyWizardNPC::ASK_TO_REMOVE_MONSTERS);
    for (auto const& column : level->getMonsterGrid())
        for (auto const& cell : column) EXPECT_EQ(cell, nullptr);
    EXPECT_EQ(level->getLeaderCount(king->getBaseType()), 0);

    ask(FriendlyWizardNPC::ASK_FOR_IDENTIFICATION);
    for (auto const& item : hero->findItems([](Item const&) { return true; })) EXPECT_TRUE(item->isIdentified());

    auto const perks = [&] {
        int known = 0;
        for (uint8_t perk = 0; perk < PerkID::COUNT; ++perk) known += hero->hasPerk(PerkID::Enum(perk));
        return known;
    };
    int const perksBefore = perks();
    ask(FriendlyWizardNPC::ASK_FOR_LORE_PERK);
    EXPECT_EQ(perks(), perksBefore + 1);
}

// --- The trainer ---

TEST(TrainerPrice, FromTheBaseValueHalvedForEnergyAndCheaperWithCharisma) {
    struct Case {
        int base;
        AttributeID::Enum attribute;
        bool charisma;
        int price;
    } const cases[] = {
        {8, AttributeID::STRENGTH, false, 25},     {9, AttributeID::STRENGTH, false, 27},
        {10, AttributeID::STRENGTH, false, 33},    {20, AttributeID::STRENGTH, false, 133},
        {20, AttributeID::MAX_ENERGY, false, 66},  {20, AttributeID::MAX_ENERGY, true, 50},
        {0, AttributeID::LUCK, true, 19},
    };
    for (Case const& c : cases)
        EXPECT_EQ(TrainerScreen::lessonPrice(c.base, c.attribute, c.charisma), c.price)
            << c.base << " " << int(c.attribute) << " " << c.charisma;
}

class TrainerInPlay : public EncounterInPlay {
protected:
    void setGold(int amount) {
        hero->removeGold(hero->getGold());
        hero->addGold(amount, false);
    }
};

TEST_F(TrainerInPlay, ALessonCostsItsPriceRaisesTheAttributeAndIsSoldOnce) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    int price = 0;
    int16_t dexterity = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        underHero() = Tile(bg::FLOOR_DIRT, fg::TRAINER_1, AttributeID::DEXTERITY, 0);
        dexterity = hero->getBaseAttribute(AttributeID::DEXTERITY);
        price = TrainerScreen::lessonPrice(dexterity, AttributeID::DEXTERITY,
                                           hero->getTraitLevel(TraitID::CHARISMA) != 0);
        setGold(price - 1);
    }
    vorrak::testing::InputThread input;

    // One piece short: the buy button stays disabled; Escape closes.
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<TrainerScreen>() != nullptr; }));
    vorrak::testing::settle();
    {
        std::lock_guard frame(vorrak::frameLock());
        auto const trainer = current<TrainerScreen>();
        EXPECT_EQ(trainer->getPrice(), price);
        EXPECT_FALSE(trainer->getBuyButton().isEnabled());
        EXPECT_TRUE(shows(*trainer, text("[GOLD_PIECES]") + std::to_string(price - 1)));
    }
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();

    // Exactly the price: bought.
    {
        std::lock_guard frame(vorrak::frameLock());
        setGold(price);
    }
    ASSERT_TRUE(tapUntil(SDLK_e, [] { return current<TrainerScreen>() != nullptr; }));
    vorrak::testing::settle();
    auto const trainer = current<TrainerScreen>();
    ASSERT_TRUE(trainer);
    EXPECT_TRUE(trainer->getBuyButton().isEnabled());
    ASSERT_TRUE(vorrak::testing::clickUntil(trainer->getBuyButton(), [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_EQ(hero->getGold(), 0);
        EXPECT_EQ(hero->getBaseAttribute(AttributeID::DEXTERITY), dexterity + 4);
        EXPECT_EQ(underHero().data1, 1u << hero->getPlayerNumber());
        EXPECT_TRUE(heroesTurn()) << "a lesson costs no energy";
        setGold(1000);
        shown.clear();
    }

    // The same trainer refuses the same hero.
    vorrak::testing::tap(SDLK_e);
    EXPECT_TRUE(eventually([&] {
        return std::any_of(shown.messages.begin(), shown.messages.end(),
                           [](auto const& m) { return m.text == text("[TRAINER_ALREADY_USED]"); });
    }));
    vorrak::testing::settle();
    input.stop();
    EXPECT_TRUE(current<PlayingState>());
}

// A hero in another shape trades where its form stands: the steal chance
// counts the depth of the form's level, and a thief caught there empties the
// shop under the form, not the cell of the level the hero left.
TEST_F(TrainerInPlay, AFormTradesOnTheLevelItStandsOn) {
    ASSERT_NO_FATAL_FAILURE(startGame({TraitID::THIEVERY}));
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_NO_FATAL_FAILURE(formOnAnotherLevel());
    ASSERT_NE(below->getDepth(), level->getDepth());
    Position2D<short> const cell = form->getPosition();
    below->getTile(cell).foreground = fg::MERCHANT_1;
    underHero().foreground = fg::MERCHANT_1;
    vorrak::Merchant merchant(1, vorrak::MerchantType::PEDDLER);
    auto const crown = createItem(ItemKind::HELM_CROWN_OF_THE_EMPEROR, 1);
    ASSERT_TRUE(crown);
    merchant.getStock() = {crown};
    auto const screen = std::make_shared<vorrak::GameStates::MerchantScreen>(*hero, merchant, cell);
    gameEngine->pushState(screen);
    auto& slot = *screen->getMerchantSlots()[0];
    slot.handleMouseButtonDown(SDL_BUTTON_LEFT, slot.getX() + 1, slot.getY() + 1);
    ASSERT_TRUE(screen->getStealButton()->isVisible());
    int16_t const pickPockets = hero->getAttribute(AttributeID::PICK_POCKETS);
    EXPECT_EQ(screen->getStealChance(), std::max(0, vorrak::trade::stealChance(pickPockets, below->getDepth(), screen->getPrice(),
                                                                               hero->getMerchantStanding())));
    // Every attempt caught: the shop under the form goes.
    for (uint64_t seed = 1; seed < 1000; ++seed) {
        globalRandom.seed(seed);
        if (screen->getStealChance() < globalRandom.uniformInt(1, 100)) {
            globalRandom.seed(seed);
            break;
        }
    }
    screen->getStealButton()->click();
    EXPECT_EQ(below->getTile(cell).foreground, fg::EMPTY);
    EXPECT_EQ(underHero().foreground, fg::MERCHANT_1);
}

// A hero in another shape trains where its form stands: the form went to
// another level by the stairs, and the hero itself stays on the level where it
// changed shape, which holds a trainer of another attribute at that cell.
TEST_F(TrainerInPlay, AFormTrainsOnTheLevelItStandsOn) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_NO_FATAL_FAILURE(formOnAnotherLevel());
    Position2D<short> const cell = hero->getPosition();
    underHero() = Tile(bg::FLOOR_DIRT, fg::TRAINER_1, AttributeID::STRENGTH, 0);
    below->getTile(cell) = Tile(bg::FLOOR_DIRT, fg::TRAINER_2, AttributeID::DEXTERITY, 0);
    setGold(100000);

    ASSERT_TRUE(below->getTile(cell).activateTile(*form, cell, true));
    auto const trainer = current<TrainerScreen>();
    ASSERT_TRUE(trainer);
    EXPECT_EQ(&trainer->getTrainer(), &below->getTile(cell));
    int16_t const dexterity = hero->getBaseAttribute(AttributeID::DEXTERITY);
    trainer->getBuyButton().click();
    EXPECT_GT(hero->getBaseAttribute(AttributeID::DEXTERITY), dexterity);
    EXPECT_NE(below->getTile(cell).data1, 0) << "the form's trainer marks the lesson";
    EXPECT_EQ(level->getTile(cell).data1, 0) << "the trainer the hero left behind does not";
}

TEST_F(TrainerInPlay, WithoutMagicNoManaOrSpellPowerLessonsWhateverTheGold) {
    ASSERT_NO_FATAL_FAILURE(startGame({TraitID::NO_MAGIC}));
    std::lock_guard frame(vorrak::frameLock());
    setGold(100000);
    for (auto const attribute : {AttributeID::SPELL_POWER, AttributeID::MAX_MANA, AttributeID::STRENGTH}) {
        Tile trainerTile(bg::FLOOR_DIRT, fg::TRAINER_5, attribute, 0);
        TrainerScreen screen(*hero, trainerTile);
        EXPECT_EQ(screen.getBuyButton().isEnabled(), attribute == AttributeID::STRENGTH) << int(attribute);
    }
}

// A lesson raises the attribute by 4, by 8 for a FAST_LEARNER, and takes the
// price the dialog showed (a quarter off with CHARISMA); the trainer marks the
// bit of the player who bought it (the second player's is bit 1).
TEST_F(TrainerInPlay, ALessonRaisesByFourOrEightForAFastLearner) {
    struct Case {
        std::vector<TraitID::Enum> traits;
        AttributeID::Enum attribute;
        int raise;
        uint8_t player;  // the player number of the buyer
    };
    Case const cases[] = {
        {{}, AttributeID::STRENGTH, 4, 0},
        {{TraitID::FAST_LEARNER}, AttributeID::STRENGTH, 8, 0},
        {{TraitID::FAST_LEARNER, TraitID::CHARISMA}, AttributeID::MAX_ENERGY, 8, 0},
        {{}, AttributeID::DEXTERITY, 4, 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(int(c.attribute) * 10 + int(c.traits.size()) + 100 * c.player);
        ASSERT_NO_FATAL_FAILURE(startGame(c.traits));
        std::lock_guard frame(vorrak::frameLock());
        std::shared_ptr<vorrak::Creatures::Player> buyer;
        for (auto const& member : SaveGame::getCurrent()->getPlayableCharacters()) {
            auto player = std::dynamic_pointer_cast<vorrak::Creatures::Player>(member);
            if (player && player->getPlayerNumber() == c.player) buyer = player;
        }
        ASSERT_TRUE(buyer);
        int const base = buyer->getBaseAttribute(c.attribute);
        int const square = base * base;
        int price = square <= 77 ? 25 : square / 3;
        if (c.attribute == AttributeID::MAX_ENERGY) price /= 2;
        if (buyer->getTraitLevel(TraitID::CHARISMA) != 0) price -= price / 4;
        buyer->removeGold(buyer->getGold());
        buyer->addGold(price + 7, false);
        Tile trainerTile(bg::FLOOR_DIRT, fg::TRAINER_1, c.attribute, 0);
        auto screen = std::make_shared<TrainerScreen>(*buyer, trainerTile);
        EXPECT_EQ(screen->getPrice(), price);
        gameEngine->pushState(screen);
        ASSERT_TRUE(screen->getBuyButton().isEnabled());
        screen->getBuyButton().click();
        EXPECT_EQ(buyer->getBaseAttribute(c.attribute), base + c.raise);
        EXPECT_EQ(buyer->getGold(), 7);
        EXPECT_EQ(trainerTile.data1, 1u << c.player);
        buyer.reset();
        hero.reset();
        vorrak::testing::endRunningGame();
    }
}

// --- The prayer statue ---

class PrayerStatueInPlay : public EncounterInPlay {};

// The statue a hero's form kneels at takes the offering: the form went to
// another level and one cell aside, and the hero itself stays at a statue of
// the level above, which the prayer leaves alone.
TEST_F(PrayerStatueInPlay, AFormPraysAtTheStatueItStandsOn) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    std::lock_guard frame(vorrak::frameLock());
    ASSERT_NO_FATAL_FAILURE(formOnAnotherLevel());
    for (auto& slot : hero->getInventory().getBackpack()) slot.reset();
    auto const offering = createItem(ItemKind::GEM_RUBY, 1);
    ASSERT_TRUE(hero->getInventory().addItem(offering));
    ASSERT_GE(offering->getPrice(), below->getDepth() * 7) << "an offering the depth accepts whatever the luck";
    // The wolf steps one cell aside on its level: its statue stands neither on
    // the hero's level nor at the hero's cell.
    Position2D<short> const cell{short(form->getX() + 1), form->getY()};
    below->getTile(cell) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    if (auto const there = below->getMonsterGrid()[size_t(cell.x)][size_t(cell.y)]) below->removeMonster(*there);
    for (auto const& item : below->getItemsAt(cell)) below->removeItem(item);
    ASSERT_TRUE(below->placeCreature(*form, cell, Level::Landing::EXACT));
    below->getTile(cell) = Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE);
    below->getTile(hero->getPosition()) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    underHero() = Tile(bg::FLOOR_DIRT, fg::PRAYER_BASE);
    int const heroLevel = hero->getLevel();

    ASSERT_TRUE(below->getTile(cell).activateTile(*form, cell, true));
    auto const choice = current<vorrak::GameStates::SelectItemState>();
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->getItemButtons().size(), 1u);
    auto& entry = *choice->getItemButtons()[0];
    entry.handleMouseMotion(entry.getX() + 1, entry.getY() + 1);
    entry.handleMouseButtonDown(SDL_BUTTON_LEFT, entry.getX() + 1, entry.getY() + 1);
    ASSERT_EQ(choice->getSelectedItem(), offering);
    choice->getSelectButton()->click();

    EXPECT_FALSE(hero->getInventory().contains(offering));
    EXPECT_EQ(hero->getLevel(), heroLevel + 1);
    EXPECT_NE(below->getTile(cell).data1, 0) << "the form's statue marks the prayer";
    EXPECT_EQ(underHero().data1, 0) << "the statue the hero left behind does not";
}

// --- Visions ---

class VisionsInPlay : public EncounterInPlay {
protected:
    // An unknown room in the level's top left corner (the first level may be
    // only 12 tiles wide), its left middle tile right of the hero.
    Position2D<short> buildRoom() {
        Position2D<short> const corner{2, 1};
        clearAround({6, 5}, 5);
        hero->setPosition({1, 5}, level->getLevelId());
        for (int dx = 0; dx < 9; ++dx)
            for (int dy = 0; dy < 9; ++dy)
                level->getTile({short(corner.x + dx), short(corner.y + dy)}) =
                    Tile(bg::UNKNOWN_ROOM, fg::EMPTY);
        return corner;
    }

    bool told(RoomType::Enum kind) const {
        std::string const description = text(
            fmt::format("[ROOM_{}_DESCRIPTION]", vorrak::level::Rooms::roomTypeNames[kind]).c_str());
        return std::any_of(shown.messages.begin(), shown.messages.end(),
                           [&](auto const& m) { return m.text == description; });
    }
};

TEST_F(VisionsInPlay, AStepIntoARoomShowsItsKindTheSwitchChangesItOnceAndEscapeEnters) {
    ASSERT_NO_FATAL_FAILURE(startGame({TraitID::VISIONS}));
    Position2D<short> corner;
    {
        std::lock_guard frame(vorrak::frameLock());
        corner = buildRoom();
    }
    vorrak::testing::InputThread input;
    ASSERT_TRUE(tapUntil(SDLK_RIGHT, [] { return current<VisionsScreen>() != nullptr; }));
    vorrak::testing::settle();
    auto const visions = current<VisionsScreen>();
    RoomType::Enum picked{}, alternative{};
    {
        std::lock_guard frame(vorrak::frameLock());
        picked = visions->getChosenRoom();
        EXPECT_TRUE(shows(*visions, text(fmt::format("[ROOM_{}]", vorrak::level::Rooms::roomTypeNames[picked]).c_str())));
        EXPECT_EQ(level->getTile({short(corner.x + 4), short(corner.y + 4)}).background,
                  bg::UNKNOWN_ROOM)
            << "the room waits for the choice";
    }
    ASSERT_TRUE(vorrak::testing::clickUntil(visions->getSwitchButton(), [&] { return visions->getChosenRoom() != picked; }));
    {
        std::lock_guard frame(vorrak::frameLock());
        alternative = visions->getChosenRoom();
        EXPECT_NE(alternative, RoomType::STAFF_PIECE);
        EXPECT_FALSE(visions->getSwitchButton().isVisible()) << "one switch only";
    }
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();
    input.stop();
    std::lock_guard frame(vorrak::frameLock());
    EXPECT_NE(level->getTile({short(corner.x + 4), short(corner.y + 4)}).background,
              bg::UNKNOWN_ROOM);
    EXPECT_TRUE(told(alternative)) << "the room entered is the one switched to";
    EXPECT_FALSE(told(picked));
}

// --- Drawn with the game's own pictures and texts, at two window sizes ---

class EncounterDialogsGallery : public vorrak::testing::RealAssetsTest {
protected:
    void show(std::string const& name) { RealAssetsTest::show(name, 100, true); }
    void replace(std::shared_ptr<GameState> const& screen) {
        std::lock_guard frame(vorrak::frameLock());
        if (!current<PlayingState>()) gameEngine->getCurrentState()->close();
        gameEngine->pushState(screen);
    }
};

TEST_P(EncounterDialogsGallery, EveryDialog) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ann", {TraitID::VISIONS})}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);
    Level& level = *hero->getCurrentLevel();
    show("play_before_encounters");

    replace(std::make_shared<GenieWish>(Position2D<short>{short(hero->getX() - 3), short(hero->getY() - 1)}, *hero,
                                        nullptr));
    show("genie_wish");
    replace(std::make_shared<FriendlyWizardNPC>(hero->getPosition(), *hero));
    show("friendly_wizard");
    Tile trainerTile(bg::FLOOR_DIRT, fg::TRAINER_4, AttributeID::LUCK, 0);
    auto trainer = std::make_shared<TrainerScreen>(*hero, trainerTile);
    replace(trainer);
    show("trainer");
    int const w = MouseCursor::getScreenWidth(), h = MouseCursor::getScreenHeight();
    using Place = std::array<int, 4>;
    auto const place = [](GUIComponent const& c) { return Place{c.getX(), c.getY(), c.getWidth(), c.getHeight()}; };
    auto const bottom = [](GUIComponent const& c) { return c.getY() + c.getHeight(); };
    struct Part {
        char const* what;
        GUIComponent const* component;
        Place expected;
    };
    {
        // A column down the middle, each part 10 below the one before: the
        // title, the trainer, the offer, the attribute's icon and Buy; the gold
        // at the lower left and Back at the bottom.
        auto const parts = trainer->getComponents();
        ASSERT_EQ(parts.size(), 9u) << "the close button, then the dialog's eight parts";
        auto const &title = *parts[1], &picture = *parts[2], &offer = *parts[3], &icon = *parts[4];
        auto const &bag = *parts[6], &gold = *parts[7];
        EXPECT_EQ(parts[5].get(), &trainer->getBuyButton());
        EXPECT_EQ(parts[8].get(), &trainer->getBackButton());
        Part const table[] = {
            {"title", &title, {w / 2 - title.getWidth() / 2, 20, title.getWidth(), title.getHeight()}},
            {"trainer", &picture, {w / 2 - 32, bottom(title) + 10, 64, 64}},
            {"offer", &offer, {w / 2 - offer.getWidth() / 2, bottom(picture) + 10, offer.getWidth(), offer.getHeight()}},
            {"attribute", &icon, {w / 2 - 32, bottom(offer) + 10, 64, 64}},
            {"buy", &trainer->getBuyButton(), {w / 2 - 100, bottom(icon) + 10, 200, 50}},
            {"money bag", &bag, {50, h - 64 - 10, 64, 64}},
            {"gold", &gold, {bag.getX() + 64, bag.getY() + 64 / 3, gold.getWidth(), gold.getHeight()}},
            {"back", &trainer->getBackButton(), {w / 2 - 100, h - 100, 200, 50}},
        };
        for (Part const& part : table) {
            SCOPED_TRACE(part.what);
            EXPECT_EQ(place(*part.component), part.expected);
        }
    }

    auto djinn = std::make_shared<vorrak::Creatures::Monster>(MonsterID::DJINN);
    auto gaze = std::make_shared<DeathGaze>(djinn, hero);
    replace(gaze);
    {
        std::lock_guard frame(vorrak::frameLock());
        gaze->update();
    }
    ASSERT_TRUE(eventually([&] { return gaze->isFinished(); }));
    show("death_gaze");

    auto visions = std::make_shared<VisionsScreen>(*hero, level, hero->getPosition(), RoomType::MAGIC_LAMP,
                                                   RoomType::FORGE);
    replace(visions);
    show("visions");
    auto const shown = visions->getComponents();
    ASSERT_EQ(shown.size(), 6u) << "the title, the description, the picture, Continue, the trait's icon and the switch";
    auto const title = std::dynamic_pointer_cast<Label>(shown[0]);
    auto const description = std::dynamic_pointer_cast<Label>(shown[1]);
    auto const firstPicture = std::dynamic_pointer_cast<Image>(shown[2]);
    auto const traitIcon = shown[4];
    ASSERT_TRUE(title && description && firstPicture);
    {
        // The room's title and description centred at the top, its picture
        // under them (half the width, smaller where it would reach the
        // buttons), Continue and the switch a quarter in from either side with
        // the trait's icon between them.
        int const side = std::max(64, std::min(w / 2, h - 50 - 50 - 10 - bottom(*description)));
        Part const table[] = {
            {"title", title.get(), {w / 2 - title->getWidth() / 2, 20, title->getWidth(), title->getHeight()}},
            {"description", description.get(),
             {w / 2 - description->getWidth() / 2, bottom(*title), description->getWidth(), description->getHeight()}},
            {"picture", firstPicture.get(), {w / 2 - side / 2, bottom(*description), side, side}},
            {"continue", &visions->getContinueButton(), {w / 4 - 100, h - 100, 200, 50}},
            {"trait icon", traitIcon.get(), {w / 2 - 45, h - 100, 90, 90}},
            {"switch", &visions->getSwitchButton(), {w - w / 4 - 100, h - 100, 200, 50}},
        };
        for (Part const& part : table) {
            SCOPED_TRACE(part.what);
            EXPECT_EQ(place(*part.component), part.expected);
        }
    }
    // The switch fades this room out and the other in. The alphas change
    // without the frame lock, which an idle screen would not notice: every step
    // asks for the frame that shows it. The fade out comes first, while the
    // lock held here keeps the new room's texts, and the fade in, waiting.
    {
        std::lock_guard frame(vorrak::frameLock());
        vorrak::frameRequests().takeRequests();
        visions->getSwitchButton().click();
        ASSERT_TRUE(eventually([&] { return title->getAlpha() == 0; })) << "the fade out never ended";
        EXPECT_EQ(vorrak::frameRequests().getRequestedTime(), 0) << "the fade out asked for no frame";
    }
    // Headless the fade runs through at once, on its own thread: it has ended
    // once the new room's description, the last thing it lights, stands whole.
    auto const faded = [&](VisionsScreen const& screen, char const* description) {
        auto const label = std::dynamic_pointer_cast<Label>(screen.getComponents()[1]);
        return label && label->getText() == text(description) && label->getAlpha() == 255;
    };
    ASSERT_TRUE(eventually([&] { return faded(*visions, "[ROOM_FORGE_DESCRIPTION]"); })) << "the fade never ended";
    show("visions_switched");
    {
        std::lock_guard frame(vorrak::frameLock());
        // The forge's name is far shorter than the lamp's: centred anew, it stands elsewhere.
        EXPECT_TRUE(shows(*visions, text("[ROOM_FORGE]")));
        // The new room's texts centred anew, its picture where the first one
        // was, and Continue alone in the middle.
        std::shared_ptr<Image> secondPicture;
        for (auto const& image : vorrak::testing::partsOf<Image>(*visions))
            if (image != firstPicture && image != traitIcon) secondPicture = image;
        ASSERT_TRUE(secondPicture);
        EXPECT_FALSE(traitIcon->isVisible());
        EXPECT_FALSE(visions->getSwitchButton().isVisible());
        int const side = firstPicture->getWidth();
        Part const table[] = {
            {"title", title.get(), {w / 2 - title->getWidth() / 2, 20, title->getWidth(), title->getHeight()}},
            {"description", description.get(),
             {w / 2 - description->getWidth() / 2, bottom(*title), description->getWidth(), description->getHeight()}},
            {"picture", secondPicture.get(), {firstPicture->getX(), firstPicture->getY(), side, side}},
            {"continue", &visions->getContinueButton(), {w / 2 - 100, h - 100, 200, 50}},
        };
        for (Part const& part : table) {
            SCOPED_TRACE(part.what);
            EXPECT_EQ(place(*part.component), part.expected);
        }
    }

    // The fade in asks for its frames as well: where the first picture has
    // faded already the fade out takes no step, so every frame asked for after
    // the switch is the fade in's.
    auto again = std::make_shared<VisionsScreen>(*hero, level, hero->getPosition(), RoomType::MAGIC_LAMP,
                                                 RoomType::TRAINER);
    replace(again);
    {
        std::lock_guard frame(vorrak::frameLock());
        auto const first = std::dynamic_pointer_cast<Image>(again->getComponents()[2]);
        ASSERT_TRUE(first);
        first->setAlpha(0);
        vorrak::frameRequests().takeRequests();
        again->getSwitchButton().click();
    }
    ASSERT_TRUE(eventually([&] { return faded(*again, "[ROOM_TRAINER_DESCRIPTION]"); })) << "the fade never ended";
    EXPECT_EQ(vorrak::frameRequests().getRequestedTime(), 0) << "the fade in asked for no frame";
    std::lock_guard frame(vorrak::frameLock());
    again->close();
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncounterDialogsGallery,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
