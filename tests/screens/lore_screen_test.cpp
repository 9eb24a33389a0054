// The lore screen as a player meets it: a right click on the play screen, or
// the examine ability from the quick bar, shows what lies and stands on a tile
// (a creature the hero cannot judge as "???"), and Escape, Back or c return to
// play. The name rules of tiles are one table; the screen drawn with the game's
// own pictures is kept as PNG files when VORRAK_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>

#include "../gui/gui_environment.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "gui/attribute_label.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/image.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "gui/quickbar_slot.h"
#include "gui/scrollable_component_list.h"
#include "items/item_creation.h"
#include "items/item_hero.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/lore_screen.h"
#include "screens/new_hero.h"
#include "screens/options_screen.h"
#include "screens/playing_state.h"
#include "screens/screen_links.h"
#include "screens/select_number_of_players_screen.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::GameStates::SelectNumberOfPlayersScreen;

namespace {

using vorrak::testing::allComponents;
using vorrak::testing::countOf;
using vorrak::testing::current;
using vorrak::testing::shows;
using vorrak::testing::text;

// --- The tile name ---

TEST(LoreScreenTileName, NamesOnlyWhatThePlayerMayKnow) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    TileKind::initializeTiles();
    auto const& fgKinds = TileKind::foregroundKinds;
    auto const& bgKinds = TileKind::backgroundKinds;
    std::string const floor = bgKinds[bg::FLOOR_DIRT].getName();
    std::string const wall = bgKinds[bg::BRICKWALL].getName();
    auto const with = [&](std::string const& suffix) { return floor + " (" + suffix + ")"; };

    struct Case {
        char const* what;
        Tile tile;
        std::string name;
    };
    Case const cases[] = {
        {"bare floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), floor},
        {"an object", Tile(bg::FLOOR_DIRT, fg::BOULDER), with(fgKinds[fg::BOULDER].getName())},
        {"an unfound trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 0, 1), floor},
        {"a found, unknown trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 0), with(text("[UNIDENTIFIED_TRAP]"))},
        {"a found, identified trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 1), with(fgKinds[fg::TRAP_AXE].getName())},
        {"an identified rune trap", Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE, 1, 1),
         with(fgKinds[fg::RUNE_TRAP_CURSE].getName())},
        {"an open door", Tile(bg::FLOOR_DIRT, fg::OPEN_DOOR), with(fgKinds[fg::OPEN_DOOR].getName())},
        {"a closed door (hides nothing)", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR, TileState::LOCKED),
         with(fgKinds[fg::CLOSED_DOOR].getName())},
        {"an undiscovered secret door", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, TileState::CONCEALED, bg::BRICKWALL), wall},
        {"a discovered secret door", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 0, bg::BRICKWALL),
         with(fgKinds[fg::SECRET_DOOR].getName())},
        {"an illusionary wall", Tile(bg::FLOOR_DIRT, fg::ILLUSIONARY_WALL, TileState::CONCEALED, bg::BRICKWALL), wall},
        {"a hidden pit", Tile(bg::FLOOR_DIRT, fg::PIT_SPIKED_HIDDEN), floor},
        {"an open pit", Tile(bg::FLOOR_DIRT, fg::PIT_HOLE), with(fgKinds[fg::PIT_HOLE].getName())},
        {"buried treasure", Tile(bg::FLOOR_DIRT, fg::HIDDEN_TREASURE, 0), floor},
        {"dug-up treasure", Tile(bg::FLOOR_DIRT, fg::HIDDEN_TREASURE, 1), with(fgKinds[fg::HIDDEN_TREASURE].getName())},
        {"an unidentified shrine", Tile(bg::WHITE_MARBLE, fg::SHRINE_MUMMY, 1, 0, 0),
         bgKinds[bg::WHITE_MARBLE].getName() + " (" + fgKinds[fg::SHRINE_UNKNOWN].getName() + ")"},
        {"an identified shrine", Tile(bg::WHITE_MARBLE, fg::SHRINE_MUMMY, 1, 0, 1),
         bgKinds[bg::WHITE_MARBLE].getName() + " (" + fgKinds[fg::SHRINE_MUMMY].getName() + ")"},
    };
    for (Case const& c : cases) EXPECT_EQ(LoreScreen::getTileName(c.tile), c.name) << c.what;
    // The table above means something only when the kinds have distinct names.
    EXPECT_NE(fgKinds[fg::TRAP_AXE].getName(), text("[UNIDENTIFIED_TRAP]"));
    EXPECT_NE(fgKinds[fg::SHRINE_UNKNOWN].getName(), fgKinds[fg::SHRINE_MUMMY].getName());
    EXPECT_NE(floor, wall);
}

// Nothing lies or stands there: the close button, Back, the picture and the name.
TEST(LoreScreenLayout, ABareTileShowsOnlyItsPictureAndName) {
    vorrak::testing::GuiEnvironment env(1024, 768);
    TileKind::initializeTiles();
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 3);
    level.getTileXY(5, 5) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    LoreScreen screen(level, {5, 5});
    auto const components = screen.getComponents();
    ASSERT_EQ(components.size(), 4u);
    EXPECT_EQ(components[0], screen.getCloseButton());
    auto const* back = dynamic_cast<Button const*>(components[1].get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getText(), text("[BUTTON_BACK]"));
    EXPECT_EQ(back->getX(), 1024 - 220 - 100);
    EXPECT_EQ(back->getY(), 768 - 70);
    EXPECT_TRUE(dynamic_cast<Image const*>(components[2].get()));
    EXPECT_EQ(components[2]->getX(), 60);
    EXPECT_EQ(components[2]->getWidth(), 128);
    auto const* name = dynamic_cast<Label const*>(components[3].get());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), TileKind::backgroundKinds[bg::FLOOR_DIRT].getName());
}

// --- In play ---

class LoreInPlay : public ::testing::Test {
protected:
    LoreInPlay() : env(1024, 768) { vorrak::testing::initializeGameTables(); }
    ~LoreInPlay() override { vorrak::testing::endRunningGame(); }

    // A game of two heroes on the play screen; the first one's turn.
    void startGame() {
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann"), vorrak::testing::newHero("Bo")});
        ASSERT_TRUE(hero);
        level = hero->getCurrentLevel();
        ASSERT_NE(level, nullptr);
    }

    // The n-th of the hero's four neighbours that lie inside the level, made a
    // bare floor tile with nothing on it.
    Position2D<short> clearNeighbour(int n) {
        Position2D<short> p = hero->getPosition();
        for (Position2D<short> offset : {Position2D<short>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            Position2D<short> const next = hero->getPosition() + offset;
            if (level->isInBounds(next) && n-- == 0) p = next;
        }
        EXPECT_FALSE(p == hero->getPosition()) << "no such neighbour inside the level";
        if (auto monster = level->getMonsterGrid()[p.x][p.y]) level->removeMonster(*monster);
        for (auto const& item : level->getItemsAt(p)) level->removeItem(item);
        level->getTile(p) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
        return p;
    }

    std::shared_ptr<vorrak::Creatures::Monster> placeMonster(Position2D<short> p, MonsterID::Enum id) {
        auto monster = level->spawnMonsterAt(p, id, false);
        EXPECT_TRUE(monster);
        return monster;
    }

    // Puts the camera on the hero, as the game's presentation does when a turn
    // begins (the quiet one here does not), draws a frame, and gives the screen
    // point over the middle of the tile. Left where it starts, the camera could
    // put the tile under the quick bar.
    SDL_Point pointOver(Position2D<short> tile) {
        std::lock_guard frame(vorrak::frameLock());
        Renderer& renderer = *gameEngine->getRenderer();
        renderer.setCameraPosition(hero->getDrawPosition());
        gameEngine->renderFrame();
        float const x = (float(tile.x) - renderer.getViewLeft() + 0.5f) * float(renderer.getTileWidth());
        float const y = (float(tile.y) - renderer.getViewTop() + 0.5f) * float(renderer.getTileHeight());
        return {int(x), int(y)};
    }

    // Clicks (again, should the click be lost) until the lore screen is up.
    std::shared_ptr<LoreScreen> clickForLore(SDL_Point at, Uint8 button) {
        for (int attempt = 0; attempt < vorrak::testing::attempts; ++attempt) {
            vorrak::testing::clickAt(at.x, at.y, button);
            if (vorrak::testing::eventually([] { return current<LoreScreen>() != nullptr; },
                                            vorrak::testing::attemptMilliseconds)) {
                vorrak::testing::settle();
                return current<LoreScreen>();
            }
        }
        return nullptr;
    }

    vorrak::testing::GuiEnvironment env;
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<vorrak::Creatures::Player> hero;
    Level* level = nullptr;
};

TEST_F(LoreInPlay, ARightClickShowsTheCreatureTheItemsAndTheTileAndClosingReturnsToPlay) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    Position2D<short> monsterTile, itemTile;
    std::shared_ptr<Item> bread;
    {
        std::lock_guard frame(vorrak::frameLock());
        monsterTile = clearNeighbour(0);
        itemTile = clearNeighbour(1);
        auto troll = placeMonster(monsterTile, MonsterID::TROLL);
        ASSERT_TRUE(troll);
        ASSERT_GT(troll->getLevel(), 3) << "a creature the new hero cannot judge";
        ASSERT_FALSE(hero->knowsCreature(*troll));
        bread = createItem(ItemKind::FOOD_BREAD, 1);
        level->addItem(itemTile, bread);
        level->getTile(itemTile).foreground = fg::BOULDER;
    }
    vorrak::testing::InputThread input;

    // An unknown monster: "???" and the hint, no numbers, no traits.
    auto lore = clickForLore(pointOver(monsterTile), SDL_BUTTON_RIGHT);
    ASSERT_TRUE(lore);
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(shows(*lore, "???"));
        EXPECT_TRUE(shows(*lore, text("[NEED_MORE_LORE]")));
        EXPECT_TRUE(shows(*lore, TileKind::backgroundKinds[bg::FLOOR_DIRT].getName()));
        EXPECT_FALSE(shows(*lore, text("[CHARACTER_ATTRIBUTES]")));
        EXPECT_FALSE(shows(*lore, text("[TRAITS]")));
        EXPECT_EQ(countOf<AttributeLabel>(*lore), 0u);
        EXPECT_EQ(countOf<vorrak::GUI::ItemButton>(*lore), 0u);
        EXPECT_EQ(countOf<vorrak::GUI::BuffDebuffIndicator>(*lore), 1u);
    }
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();

    // A creature the hero knows: its name, nine numbers, the melee range and its traits.
    std::string snailName;
    {
        std::lock_guard frame(vorrak::frameLock());
        clearNeighbour(0);
        auto snail = placeMonster(monsterTile, MonsterID::GIANTSNAIL);
        ASSERT_TRUE(snail);
        ASSERT_TRUE(hero->knowsCreature(*snail));
        snailName = snail->getName();
    }
    lore = clickForLore(pointOver(monsterTile), SDL_BUTTON_RIGHT);
    ASSERT_TRUE(lore);
    std::shared_ptr<Button> back;
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(shows(*lore, snailName));
        EXPECT_FALSE(shows(*lore, "???"));
        EXPECT_TRUE(shows(*lore, text("[CHARACTER_ATTRIBUTES]")));
        EXPECT_TRUE(shows(*lore, text("[TRAITS]")));
        EXPECT_TRUE(shows(*lore, traitDefinitions[TraitID::BLIND_FIGHTING].getName()));
        EXPECT_EQ(countOf<AttributeLabel>(*lore), 9u);
        EXPECT_EQ(countOf<vorrak::GUI::DamageRangeLabel>(*lore), 1u);
        // The name at the middle's left, the creature 96 square under it, a quarter of the screen to its right.
        auto const parts = lore->getComponents();
        auto const named = std::find_if(parts.begin(), parts.end(), [&](auto const& c) {
            auto const* label = dynamic_cast<Label const*>(c.get());
            return label && label->getText() == snailName;
        });
        ASSERT_NE(named, parts.end());
        ASSERT_LT(named + 1, parts.end());
        int const w = MouseCursor::getScreenWidth(), nameX = w / 2 - 50;
        auto const& name = **named;
        auto const& sprite = **(named + 1);
        EXPECT_EQ(std::pair(name.getX(), name.getY()), std::pair(nameX, 5));
        EXPECT_TRUE(dynamic_cast<Image const*>(&sprite));
        EXPECT_EQ(std::tuple(sprite.getX(), sprite.getY(), sprite.getWidth(), sprite.getHeight()),
                  std::tuple(nameX + w / 4 - 48, name.getY() + name.getHeight(), 96, 96));
        for (auto const& component : lore->getComponents())
            if (auto button = std::dynamic_pointer_cast<Button>(component); button && button->getText() == text("[BUTTON_BACK]"))
                back = button;
    }
    ASSERT_TRUE(back);
    ASSERT_TRUE(vorrak::testing::clickUntil(*back, [] { return current<PlayingState>() != nullptr; }));
    vorrak::testing::settle();

    // The items lying on a tile, and the object standing there in the tile's name.
    lore = clickForLore(pointOver(itemTile), SDL_BUTTON_RIGHT);
    ASSERT_TRUE(lore);
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(shows(*lore, text("[ITEMS]")));
        EXPECT_NE(text("[ITEMS]"), "[ITEMS]");
        auto const all = allComponents(*lore);
        auto const button = std::find_if(all.begin(), all.end(), [](auto const& c) {
            return dynamic_cast<vorrak::GUI::ItemButton const*>(c.get()) != nullptr;
        });
        ASSERT_NE(button, all.end());
        EXPECT_EQ(static_cast<vorrak::GUI::ItemButton const&>(**button).getItem(), bread);
        // The list of items under its caption, a third of the screen wide, ending 64 above the bottom.
        auto const parts = lore->getComponents();
        auto const listed = std::find_if(parts.begin(), parts.end(), [](auto const& c) {
            return dynamic_cast<ScrollableComponentList const*>(c.get()) != nullptr;
        });
        ASSERT_NE(listed, parts.end());
        ASSERT_NE(listed, parts.begin());
        auto const& caption = **(listed - 1);
        auto const& list = **listed;
        int const top = caption.getY() + caption.getHeight();
        EXPECT_EQ(std::pair(caption.getX(), caption.getY()), std::pair(5, 200));
        EXPECT_EQ(std::tuple(list.getX(), list.getY(), list.getWidth(), list.getHeight()),
                  std::tuple(5, top, MouseCursor::getScreenWidth() / 3, MouseCursor::getScreenHeight() - top - 64));
        EXPECT_TRUE(shows(*lore, LoreScreen::getTileName(level->getTile(itemTile))));
        EXPECT_EQ(countOf<vorrak::GUI::BuffDebuffIndicator>(*lore), 0u) << "nobody stands there";
    }
    EXPECT_TRUE(vorrak::testing::pressUntil(SDLK_c, [] { return current<PlayingState>() != nullptr; }));
    input.stop();

    // A hero and a monster on one tile: only the monster, the first creature there, is shown.
    std::lock_guard frame(vorrak::frameLock());
    hero->setPosition(monsterTile, level->getLevelId());
    ASSERT_EQ(level->getCreaturesAt(monsterTile).size(), 2u);
    auto const shared = std::make_shared<LoreScreen>(*level, monsterTile);
    EXPECT_TRUE(shows(*shared, snailName));
    EXPECT_FALSE(shows(*shared, hero->getName()));
}

TEST_F(LoreInPlay, EveryHeroExaminesFromTheQuickBarWithoutSpendingTheTurn) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    Position2D<short> tile;
    int energy = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        for (auto const& character : SaveGame::getCurrent()->getPlayableCharacters())
            EXPECT_EQ(character->getQuickBar()->getSlot(9).getSpell(), vorrak::ability::SpellID::EXAMINE_TILE)
                << character->getName();
        tile = clearNeighbour(0);
        ASSERT_TRUE(placeMonster(tile, MonsterID::GIANTSNAIL));
        energy = hero->getEnergy();
    }
    vorrak::testing::InputThread input;
    auto* hud = vorrak::GUI::HudGame::getCurrent();
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_0, [&] { return hud->getPreparedSpell(*hero).has_value(); }));
    EXPECT_EQ(hud->getPreparedSpell(*hero), vorrak::ability::SpellID::EXAMINE_TILE);
    auto lore = clickForLore(pointOver(tile), SDL_BUTTON_LEFT);
    ASSERT_TRUE(lore);
    {
        std::lock_guard frame(vorrak::frameLock());
        EXPECT_TRUE(shows(*lore, level->getMonsterGrid()[tile.x][tile.y]->getName()));
        EXPECT_FALSE(hud->getPreparedSpell(*hero));
        EXPECT_EQ(hero->getEnergy(), energy);
        EXPECT_EQ(hud->getCurrentPlayer(), hero) << "still the same hero's turn";
    }
    EXPECT_TRUE(vorrak::testing::pressUntil(SDLK_ESCAPE, [] { return current<PlayingState>() != nullptr; }));
    input.stop();
}

// A hero's lore shows its spell power row with the sheet's own "+", which
// stands only where a point raises the figure: a hero without magic gets none,
// and a click there spends nothing; a hero with magic gets one, and a click on
// the screen raises the figure the row then shows.
TEST_F(LoreInPlay, AHerosSpellPowerRowOffersAPlusOnlyWhereAPointRaisesIt) {
    for (bool const noMagic : {true, false}) {
        SCOPED_TRACE(noMagic ? "a hero without magic" : "a hero with magic");
        std::vector<TraitID::Enum> traits;
        if (noMagic) traits.push_back(TraitID::NO_MAGIC);
        hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann", traits)});
        ASSERT_TRUE(hero);
        std::unique_lock frame(vorrak::frameLock());
        hero->spendAttributePoints(-5);
        int const points = hero->getUnspentAttributePoints();
        auto const lore = std::make_shared<LoreScreen>(*hero->getCurrentLevel(), hero->getPosition());
        std::shared_ptr<AttributeLabel> power;
        for (auto const& component : allComponents(*lore))
            if (auto row = std::dynamic_pointer_cast<AttributeLabel>(component);
                row && row->getAttributeId() == AttributeID::SPELL_POWER)
                power = row;
        ASSERT_TRUE(power);
        EXPECT_EQ(power->getAttributeButton() != nullptr, !noMagic);
        int const before = hero->getAttribute(AttributeID::SPELL_POWER);
        int const x = power->getX() + power->getWidth() + power->getHeight() / 2;
        int const y = power->getY() + power->getHeight() / 2;
        EXPECT_EQ(lore->handleMouseButtonDown(SDL_BUTTON_LEFT, x, y), !noMagic);
        EXPECT_EQ(hero->getUnspentAttributePoints(), noMagic ? points : points - 1);
        EXPECT_EQ(hero->getAttribute(AttributeID::SPELL_POWER), noMagic ? 0 : before + 1);
        EXPECT_EQ(power->getValueText(), attributeDefinitions[AttributeID::SPELL_POWER].formatValue(
                                             hero->getAttribute(AttributeID::SPELL_POWER)));
        frame.unlock();
        vorrak::testing::endRunningGame();
    }
}

// --- Drawn with the game's own pictures and texts, at two window sizes ---

// One pixel in 100 at least must be lit.
class LoreGallery : public vorrak::testing::RealAssetsTest {
protected:
    void show(std::string const& name) { RealAssetsTest::show(name, 100); }
};

TEST_P(LoreGallery, UnknownAndKnownCreatures) {
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ann", {TraitID::STRONG})}, 1, 1));
    auto hero = SaveGame::getCurrent()->getCurrentPlayer();
    Level& level = *hero->getCurrentLevel();
    Position2D<short> const east = level.wrap(hero->getPosition() + Position2D<short>{1, 0});
    Position2D<short> const west = level.wrap(hero->getPosition() + Position2D<short>{-1, 0});
    for (Position2D<short> p : {east, west}) {
        if (auto monster = level.getMonsterGrid()[p.x][p.y]) level.removeMonster(*monster);
        level.getTile(p) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    }
    level.getTile(east) = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 0);  // a found trap, not yet identified
    auto troll = level.spawnMonsterAt(east, MonsterID::TROLL, false);
    ASSERT_TRUE(troll);
    // What acts on a creature shows even when the creature itself is unknown.
    troll->addSpellEffect(vorrak::ability::SpellID::STATUS_POISONED, 6, false, {});
    troll->addSpellEffect(vorrak::ability::SpellID::STATUS_WET, 10, false, {});
    for (ItemID id : {ItemKind::LIGHT_TORCH, ItemKind::FOOD_BREAD, ItemKind::GEM_AMBER, ItemKind::BOOTS_LEATHER}) level.addItem(east, createItem(id, 1));
    level.getTile(west) = Tile(bg::FLOOR_DIRT, fg::OPEN_DOOR);  // an open door
    auto snail = level.spawnMonsterAt(west, MonsterID::GIANTSNAIL, false);
    ASSERT_TRUE(snail);
    show("play_before_lore");  // also lights the tiles the lore screen pictures

    {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->pushState(std::make_shared<LoreScreen>(level, east));
    }
    show("lore_unknown");
    {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->getCurrentState()->close();
        gameEngine->pushState(std::make_shared<LoreScreen>(level, west));
    }
    show("lore_known");
    {
        std::lock_guard frame(vorrak::frameLock());
        gameEngine->getCurrentState()->close();
        gameEngine->pushState(std::make_shared<LoreScreen>(level, hero->getPosition()));
    }
    show("lore_hero");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoreGallery,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}));

// --- Laid out for every window size the options offer ---

// A hero's lore: the first row of its trait list is among the rows the list
// shows, without any scrolling, and every row shown lies inside the window and
// clear of the Back button (the list draws each row one row lower than the sum
// of the rows above it).
void expectTraitsInView(Level& level, vorrak::Creatures::Creature const& hero, std::string const& firstTrait) {
    Renderer const& renderer = *gameEngine->getRenderer();
    int const w = renderer.getWidth(), h = renderer.getHeight();
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    auto const lore = std::make_shared<LoreScreen>(level, hero.getPosition());
    std::shared_ptr<GUIComponent> row;
    std::shared_ptr<ScrollableComponentList> holder;
    std::shared_ptr<Button> back;
    for (auto const& component : lore->getComponents()) {
        if (auto button = std::dynamic_pointer_cast<Button>(component); button && button->getText() == text("[BUTTON_BACK]"))
            back = button;
        auto list = std::dynamic_pointer_cast<ScrollableComponentList>(component);
        if (!list) continue;
        for (auto const& item : list->getItems())
            if (auto label = std::dynamic_pointer_cast<Label>(item); label && label->getText() == firstTrait) {
                row = item;
                holder = list;
            }
    }
    ASSERT_TRUE(row) << "no row names " << firstTrait;
    ASSERT_TRUE(back);
    auto const shown = holder->getComponents();
    EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << firstTrait << " only after scrolling";
    SDL_Rect const backPlace{back->getX(), back->getY(), back->getWidth(), back->getHeight()};
    for (auto const& item : shown) {
        SDL_Rect const place{item->getX(), item->getY(), item->getWidth(), item->getHeight()};
        EXPECT_TRUE(place.x >= 0 && place.y >= 0 && place.x + place.w <= w && place.y + place.h <= h)
            << "a row outside the window at " << place.x << "," << place.y;
        EXPECT_FALSE(SDL_HasIntersection(&place, &backPlace)) << "a row under the Back button at " << place.y;
    }
}

// A hero with more traits than any window shows at once.
class LoreEverySize : public vorrak::testing::RealAssetsTest {
protected:
    void SetUp() override {
        RealAssetsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<TraitID::Enum> traits;
        for (uint8_t id = TraitID::STRONG; id <= TraitID::TRAP_EXPERTISE; ++id) traits.push_back(TraitID::Enum(id));
        ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ann", traits)}, 1, 1));
        hero = SaveGame::getCurrent()->getCurrentPlayer();
        firstTrait = traitDefinitions[TraitID::STRONG].getName();
    }
    SaveGame::CharacterPtr hero;
    std::string firstTrait;
};

TEST_P(LoreEverySize, TheFirstTraitRowIsInViewWithoutScrolling) {
    std::lock_guard frame(vorrak::frameLock());
    expectTraitsInView(*hero->getCurrentLevel(), *hero, firstTrait);
}

// Between the offered sizes too, every height from the lowest to the highest:
// the picture moves beside the list exactly where the list would otherwise
// show the traits' heading but not their first row.
TEST_P(LoreEverySize, AndAtEveryHeightBetween) {
    if (GetParam() != std::pair{1024, 768}) GTEST_SKIP() << "swept once";
    for (int height = 600; height <= 1080; height += 3) {
        gameEngine->setResolution(1024, height, false);
        std::lock_guard frame(vorrak::frameLock());
        ASSERT_EQ(gameEngine->getRenderer()->getHeight(), height);
        expectTraitsInView(*hero->getCurrentLevel(), *hero, firstTrait);
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(OfferedSizes, LoreEverySize, ::testing::ValuesIn(OptionsScreen::resolutionChoices({})));

}  // namespace
