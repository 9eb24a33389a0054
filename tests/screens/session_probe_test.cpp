// The scripted session's probe: what it tells a script that walks by keys and
// closes hints by Escape must be whole, however the game's passes fall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/test_hero.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "game/save_game.h"
#include "screens/screen_support.h"
#include "screens/session_probe.h"
#include "support/test_support.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_kind.h"

namespace {

using ProbedHero = vorrak::testing::TestHero;

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::initializeGameTables();
        setenv("VORRAK_TEST_LOG_EXIT", "1", 1);
        probe = std::make_unique<SessionProbe>();
        unsetenv("VORRAK_TEST_LOG_EXIT");
        SaveGame::startNewGame({std::make_shared<ProbedHero>("Starter")}, 1);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // A hero made in `place`, standing on the first level's entrance; its
    // deleter only ends it, so the next hero made there has its address.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> heroIn(void* place, std::string name) {
        auto* hero = new (place) ProbedHero(std::move(name));
        hero->setPosition(SaveGame::getCurrent()->getLevel(1)->getEntrance(), 1);
        return {hero, [](ProbedHero* made) { made->~ProbedHero(); }};
    }

    // What the probe told, a word a line: "level", the hero's name, or the
    // hint box's "open" and "closed".
    static std::vector<std::string> told(vorrak::testing::LogCapture const& log) {
        std::vector<std::string> words;
        for (std::string const& text : log.texts(LogLevel::DEBUG)) {
            if (text.rfind("Test: ", 0) != 0) continue;
            std::string const line = text.substr(6);
            if (line.rfind("hint box ", 0) == 0) words.push_back(line.substr(9));
            else if (line.rfind("level ", 0) == 0) words.push_back("level");
            else words.push_back(line.substr(0, line.find(" at (")));
        }
        return words;
    }

    std::unique_ptr<SessionProbe> probe;
};

}  // namespace

// A hero made where a freed one lay, in the same place and state, is another
// hero: its level and place are told again.
TEST_F(ProbeTest, AHeroMadeWhereAFreedOneLayIsToldAnew) {
    alignas(ProbedHero) unsigned char place[sizeof(ProbedHero)];
    auto first = heroIn(place, "Ayla");
    probe->observe(first, 0, {});
    first.reset();
    auto second = heroIn(place, "Ayla");
    vorrak::testing::LogCapture log;
    probe->observe(second, 0, {});
    EXPECT_EQ(told(log), (std::vector<std::string>{"level", "Ayla"}));
    second.reset();
}

// Each opening and closing of the hint box is told in turn, also of a hint
// that opened and closed between two looks (a script waits for its closing),
// and when the closings, read first, lag behind; each key the screen took and
// each press the engine dropped is told, even one that changed nothing else.
TEST_F(ProbeTest, EveryHintOpenedOrClosedAndEveryKeyTakenIsTold) {
    void* const place = ::operator new(sizeof(ProbedHero));
    auto hero = heroIn(place, "Borin");
    probe->observe(hero, 0, {});
    struct Look {
        SessionProbe::Screen screen;  // hints closed and opened, keys taken, presses dropped, screen changes
        std::vector<std::string> told;
    };
    Look const looks[] = {
        {{0, 1, 0}, {"open"}},
        {{0, 1, 0}, {}},
        {{1, 2, 0}, {"closed", "open"}},
        {{3, 3, 0}, {"closed", "open", "closed"}},
        {{3, 5, 0}, {"open", "closed", "open"}},
        {{5, 5, 0}, {"closed"}},
        {{5, 5, 1}, {"Borin"}},
        {{5, 5, 1}, {}},
        {{5, 5, 2}, {"Borin"}},
        {{5, 5, 2, 1}, {"Borin"}},     // a press the engine dropped
        {{5, 5, 2, 1, 1}, {"Borin"}},  // a screen opened (and closed) since
    };
    for (size_t i = 0; i < std::size(looks); ++i) {
        vorrak::testing::LogCapture log;
        probe->observe(hero, 0, looks[i].screen);
        EXPECT_EQ(told(log), looks[i].told) << "look " << i;
    }
    hero.reset();
    ::operator delete(place);
}

// The map a script reads: a wall and a door that is locked or not yet found
// block ('#'), a door the hero may open is '+', a free cell with something
// lying on it '*', any other free cell '.'.
TEST_F(ProbeTest, TheMapMarksWallsOpenableDoorsAndWhatLiesOnFreeCells) {
    namespace bg = vorrak::level::tiles::bg;
    namespace fg = vorrak::level::tiles::fg;
    Level& level = *SaveGame::getCurrent()->getLevel(1);
    short const size = short(level.getSize());
    short const y = short((level.getEntrance().y + size / 2) % size);
    struct Cell {
        char const* what;
        Tile tile;
        uint8_t state;
        bool item;
        char shown;
    };
    Cell const cells[] = {
        {"floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), 0, false, '.'},
        {"wall", Tile(bg::BRICKWALL, fg::EMPTY), 0, false, '#'},
        {"door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR), 0, false, '+'},
        {"locked door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR), TileState::LOCKED, false, '#'},
        {"secret door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR), TileState::CONCEALED, false, '#'},
        {"bread on the floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), 0, true, '*'},
        {"bread in the wall", Tile(bg::BRICKWALL, fg::EMPTY), 0, true, '#'},
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
        Position2D<short> const at{short(1 + i), y};
        // The generated level may have left something lying on these cells.
        for (auto const& lying : level.getItemsAt(at)) level.removeItem(lying);
        level.getTile(at) = cells[i].tile;
        level.getTile(at).state = cells[i].state;
        if (cells[i].item) level.addItem(at, createItem(ItemKind::FOOD_BREAD, 1));
    }
    void* const place = ::operator new(sizeof(ProbedHero));
    auto hero = heroIn(place, "Cato");
    vorrak::testing::LogCapture log;
    probe->observe(hero, 0, {});
    std::string map;
    for (std::string const& text : log.texts(LogLevel::DEBUG))
        if (text.rfind("Test: level ", 0) == 0) map = text.substr(text.find(", map ") + 6);
    ASSERT_EQ(map.size(), size_t(size) * size_t(size) + size_t(size) - 1) << "rows of the level's size joined by '/'";
    for (size_t i = 0; i < std::size(cells); ++i)
        EXPECT_EQ(map[size_t(y) * size_t(size + 1) + 1 + i], cells[i].shown) << cells[i].what;
    hero.reset();
    ::operator delete(place);
}
