// The play screen on a generated level, driven as a player drives it: events go
// through the engine's pump to its input thread. Turns skipped, a step, zoom,
// handing the turn on, the menu over the screen and back, a quick-bar key, and
// aiming a prepared spell, each seen in the game's state. With
// VORRAK_SCREENSHOT_DIR set the screen is kept as a PNG file to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "engine/audio_seams.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "game/record_writer.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/hint_box.h"
#include "game/hint_id.h"
#include "gui/hunger_thirst_indicator.h"
#include "gui/lore_perk_indicator.h"
#include "gui/message_history.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"
#include "gui/tile_description_tooltip.h"
#include "hud/hud_fixture.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "game/game_object.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screens/options_screen.h"
#include "screens/playing_state.h"
#include "screens/screen_driver.h"
#include "support/paced_frames.h"
#include "world/direction.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/level_generator.h"

using vorrak::ability::SpellID;
namespace fs = std::filesystem;

namespace vorrak::testing {

namespace {

// The in-game menu as the play screen sees it: a screen over it that Escape closes.
struct MenuStub : GameState {
    bool handleKeyDown(SDL_Keycode key) override {
        if (key != SDLK_ESCAPE) return false;
        close();
        return true;
    }
};

// The running game as the level view reads it: light map, particles, the heroes.
struct PlayView : vorrak::graphics::RunningGameView {
    PlayView() : particles(ParticleEngine::ManualSteps{}), lightMap(&particles) { setCurrent(this); }
    ~PlayView() override { setCurrent(nullptr); }
    ParticleEngine& getParticleEngine() override { return particles; }
    LightMap& getLightMap() override { return lightMap; }
    void invalidateLightMap() override { lightMap.invalidate(); }
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override { return characters; }

    ParticleEngine particles;
    LightMap lightMap;
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> characters;
};

// The running game's turn loop and the character's casting, as small as the
// screen needs: a turn ends by refilling energy.
struct PlayGame : HudTestGame {
    void endTurn() override {
        ++turns;
        hero->energy = hero->getAttribute(AttributeID::MAX_ENERGY);
    }
    void nextPlayableCharacter() override { ++delays; }
    void prepareSpell(vorrak::Creatures::PlayableCharacter&, SpellID::Enum spell) override { preparedSpell = spell; }
    std::optional<SpellID::Enum> getPreparedSpell(vorrak::Creatures::PlayableCharacter const&) const override {
        return preparedSpell;
    }
    void clearPreparedSpell(vorrak::Creatures::PlayableCharacter&) override { preparedSpell.reset(); }
    void castSpell(vorrak::Creatures::PlayableCharacter&, Position2D<short> const& at, std::shared_ptr<Item> const&) override {
        casts.emplace_back(*preparedSpell, at);
        preparedSpell.reset();
    }
    void openScreen(Screen screen, std::shared_ptr<vorrak::Creatures::PlayableCharacter> const&) override {
        opened.push_back(screen);
        if (screen == Screen::INGAME_MENU) gameEngine->pushState(std::make_shared<MenuStub>());
    }

    vorrak::graphics::Colour getLight(Position2D<short> const& p) const override {
        return fixedLight ? *fixedLight : view->lightMap.getLight(p);
    }
    std::shared_ptr<Item> getPreparedSpellSource(vorrak::Creatures::PlayableCharacter const&) const override { return source; }

    PlayView* view = nullptr;
    std::shared_ptr<TestCharacter> hero;
    std::atomic<int> turns{0};
    std::atomic<int> delays{0};
    std::optional<SpellID::Enum> preparedSpell;
    std::shared_ptr<Item> source;                           // the item the prepared spell comes from
    std::optional<vorrak::graphics::Colour> fixedLight;     // the light of every tile, when set
    std::vector<std::pair<SpellID::Enum, Position2D<short>>> casts;
};

// The level's own monsters go: each test sets down the ones its rule looks at,
// and an enemy the generator put in sight would be the one aimed at.
static void removeEveryMonster(Level& l) {
    for (short x = 0; x < l.getSize(); ++x) {
        for (short y = 0; y < l.getSize(); ++y) {
            if (auto const monster = l.getMonsterGrid()[size_t(x)][size_t(y)]) l.removeMonster(*monster);
        }
    }
}

class PlayScreen : public CharacterTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(folder.path());
        for (char const* part : {"graphics", "languages", "sounds", "music"})
            fs::create_directory_symlink(fs::path(VORRAK_GAME_DIR) / part, part);
        auto const [w, h] = GetParam();
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(w);
        preferences.resolutionHeight = uint32_t(h);
        {
            LogCapture quiet;
            gameEngine = std::make_unique<GameEngine>(preferences);
            ASSERT_TRUE(gameEngine->isUsable());
            MouseCursor::instance().attach(gameRenderer, gameEngine.get());
            ResourceManager::loadLanguage("english");
            vorrak::ability::SpellProfile::initializeSpells();
            initializeItems();
            // The table keeps this engine's pictures: filled again for every
            // test, so none outlives the engine that made it.
            vorrak::Creatures::initializeMonsters();
        }
        CharacterTest::SetUp();
        globalRandom.seed(1216);
        LevelGenerator::getGenerator(0).generate(level());
        removeEveryMonster(level());
        hero->baseAttributes[AttributeID::MAX_ENERGY] = 40;
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 30;
        hero->baseAttributes[AttributeID::MAX_MANA] = 20;
        hero->hitPoints = 30;
        hero->mana = 20;
        hero->energy = 40;
        hero->place(level().getEntrance());
        hero->setSprite("characters-male/male3.png");
        view.characters.push_back(hero);
        game.view = &view;
        game.hero = hero;
        game.current = hero;
    }
    void TearDown() override {
        input.reset();
        if (gameEngine) gameEngine->clearStates();
        screen.reset();
        CharacterTest::TearDown();
        MouseCursor::instance().attach(nullptr, nullptr);
        gameEngine.reset();
        fs::current_path(previous);
    }

    // Fires the ranged weapon and checks the refusal for want of the item: one
    // line of "[SPELL_MISSING_VALID_ITEM]" in its colour, and no cast.
    void expectShotRefused(Level const& l) {
        size_t const before = SaveGame::getCurrent()->getLogMessages().size();
        screen->fireRangedWeapon(*hero, l);
        auto const log = SaveGame::getCurrent()->getLogMessages();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back()->getText(), ResourceManager::getString(StringID("[SPELL_MISSING_VALID_ITEM]")));
        EXPECT_TRUE(log.back()->getColour() == vorrak::graphics::Colour(32, 32, 255));
        EXPECT_TRUE(game.casts.empty());
    }

    void start() {
        screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
        gameEngine->setState(screen);
        gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
        input = std::make_unique<InputThread>();
        settle();
    }
    void keep(std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        gameEngine->renderFrame();
        if (!target) return;
        fs::path const path = fs::path(target) / name;
        fs::remove(path);
        gameRenderer->takeScreenshot(path);
        gameEngine->renderFrame();
        // The frame queued the picture on the player's file writer.
        if (auto* writer = vorrak::serialization::RecordWriter::getActive()) writer->waitForPath(path);
        EXPECT_TRUE(fs::exists(path)) << path;
    }

    TempDir folder;
    fs::path previous;
    PlayView view;
    PlayGame game;
    std::shared_ptr<PlayingState> screen;
    std::unique_ptr<InputThread> input;
};

}  // namespace

TEST_P(PlayScreen, aPlayerDrivesTheScreen) {
    start();
    keep(fmt::format("play_{}x{}.png", GetParam().first, GetParam().second));

    // Three turns skipped with X.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(pressUntil(SDLK_x, [&] { return game.turns >= i; })) << i;
    EXPECT_GE(game.turns.load(), 3);

    // A step with an arrow key: to whichever side is open.
    Position2D<short> const from = hero->getPosition();
    struct Step {
        SDL_Keycode key;
        Position2D<short> offset;
    };
    std::optional<Step> open;
    for (Step const step : {Step{SDLK_RIGHT, {1, 0}}, Step{SDLK_DOWN, {0, 1}}, Step{SDLK_LEFT, {-1, 0}}, Step{SDLK_UP, {0, -1}}}) {
        Tile& next = level().getTile(from + step.offset);
        if (next.isWalkable() && !next.isDoor() && !next.isTrap()) {
            open = step;
            break;
        }
    }
    ASSERT_TRUE(open);
    EXPECT_TRUE(pressUntil(open->key, [&] { return hero->getPosition() == from + open->offset; }));

    // Zoom in and out with the key map's keys.
    int const size = gameRenderer->getTileSize();
    EXPECT_TRUE(pressUntil(SDLK_KP_PLUS, [&] { return gameRenderer->getTileSize() == size + 16; }));
    EXPECT_TRUE(pressUntil(SDLK_KP_MINUS, [&] { return gameRenderer->getTileSize() == size; }));

    // Tab hands the turn on.
    EXPECT_TRUE(pressUntil(SDLK_TAB, [&] { return game.delays >= 1; }));

    // Escape opens the menu over the screen; Escape in the menu brings it back.
    EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() != screen; }));
    settle();
    EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return gameEngine->getCurrentState() == screen; }));
    settle();

    // A quick-bar key prepares its spell; aimed spells are announced and the
    // cursor starts on the hero when no enemy is in sight; Escape cancels without the menu.
    {
        std::lock_guard frame(vorrak::frameLock());
        game.bars[hero.get()].getSlot(0).setSpell(SpellID::VIEW_INVISIBLE);
    }
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::VIEW_INVISIBLE);
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(pressUntil(SDLK_1, [&] { return game.preparedSpell.has_value() || !game.casts.empty(); }));
    if (profile->getTargetType() == vorrak::ability::SpellTargetType::SELF) {
        EXPECT_TRUE(eventually([&] { return game.casts.size() == 1; }));
    } else {
        EXPECT_TRUE(eventually([&] { return screen->getTarget() == std::optional(hero->getPosition()); }));
        EXPECT_TRUE(pressUntil(SDLK_ESCAPE, [&] { return !game.preparedSpell; }));
        settle();
        EXPECT_EQ(gameEngine->getCurrentState(), screen);
    }
    keep(fmt::format("play_{}x{}_after.png", GetParam().first, GetParam().second));
}

// The screen's own rules called directly, as the input thread calls them.
TEST_P(PlayScreen, zoomCursorAndPointerRules) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    auto const [w, h] = GetParam();
    // Layout: the HUD where the play screen puts it.
    auto const& bar = *screen->getQuickbar().quickBar;
    EXPECT_EQ(bar.getY() + bar.getHeight(), h);
    EXPECT_EQ(bar.getX(), w / 2 - bar.getWidth() / 2);
    EXPECT_EQ(screen->getQuickbar().buttons[3]->getX(), bar.getX() + bar.getWidth());
    // The gauges at the top right (thirst outermost), the effect list under
    // them, the message log a sixteenth of the height above the bottom, or,
    // where that reaches down beside the quick bar (1024 x 768), just above
    // the bar's buttons.
    std::vector<std::shared_ptr<vorrak::GUI::HungerThirstIndicator>> gauges;
    std::shared_ptr<vorrak::GUI::BuffDebuffIndicator> effects;
    std::shared_ptr<MessageHistory> history;
    for (auto const& component : screen->getComponents()) {
        if (auto gauge = std::dynamic_pointer_cast<vorrak::GUI::HungerThirstIndicator>(component)) gauges.push_back(gauge);
        if (auto list = std::dynamic_pointer_cast<vorrak::GUI::BuffDebuffIndicator>(component)) effects = list;
        if (auto log = std::dynamic_pointer_cast<MessageHistory>(component)) history = log;
    }
    ASSERT_EQ(gauges.size(), 2u);
    ASSERT_TRUE(effects && history);
    auto const& thirst = *gauges[0];
    auto const& hunger = *gauges[1];
    EXPECT_EQ(std::pair(thirst.getX(), thirst.getY()), std::pair(w - thirst.getWidth() - 32, 10));
    EXPECT_EQ(std::pair(hunger.getX(), hunger.getY()), std::pair(thirst.getX() - hunger.getWidth() - 8, 10));
    EXPECT_EQ(std::pair(effects->getX(), effects->getY()), std::pair(w - 80, hunger.getY() + hunger.getHeight() + 8));
    int const sixteenthUp = h - history->getHeight() - h / 16;
    int const barTop = vorrak::GUI::quickBarTop(w, h);
    EXPECT_EQ(std::pair(history->getX(), history->getY()),
              std::pair(10, sixteenthUp + history->getHeight() <= barTop ? sixteenthUp : barTop - history->getHeight()));

    // Zoom: 16 pixels a step, limited to 16..255.
    gameRenderer->setTileSize(64);
    for (int i = 0; i < 12; ++i) screen->zoom(4);
    EXPECT_EQ(gameRenderer->getTileSize(), 255);
    gameRenderer->setTileSize(64);
    for (int i = 0; i < 5; ++i) screen->zoom(-4);
    EXPECT_EQ(gameRenderer->getTileSize(), 16);
    // A near-sighted character cannot zoom out below an eighth of the screen's height.
    hero->setTrait(TraitID::NEAR_SIGHTED);
    screen->zoom(-4);
    EXPECT_EQ(gameRenderer->getTileSize(), h / 8);
    hero->setTrait(TraitID::NEAR_SIGHTED, 0);
    gameRenderer->setTileSize(64);

    // The key-moved cursor stops at 1 and size - 2 on a level that does not wrap.
    Level& l = level();
    ASSERT_FALSE(l.isWrapping());
    for (int i = 0; i < l.getSize() + 5; ++i) screen->moveTarget(l, -1, 1);
    EXPECT_EQ(screen->getTarget(), std::optional(Position2D<short>{1, short(l.getSize() - 2)}));
    for (int i = 0; i < l.getSize() + 5; ++i) screen->moveTarget(l, 1, -1);
    EXPECT_EQ(screen->getTarget(), std::optional(Position2D<short>{short(l.getSize() - 2), 1}));

    // The pointer over a tile sets the target and opens its tooltip; off the valid
    // tiles the target goes; the same tile again changes nothing.
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    int const tile = gameRenderer->getTileSize();
    int const cx = int((float(hero->getPosition().x) - gameRenderer->getViewLeft()) * float(tile)) + tile / 2;
    int const cy = int((float(hero->getPosition().y) - gameRenderer->getViewTop()) * float(tile)) + tile / 2;
    EXPECT_FALSE(screen->handleMouseMotion(cx, cy));
    EXPECT_EQ(screen->getTarget(), std::optional(hero->getPosition()));
    auto const tooltip = screen->getOverlay();
    EXPECT_TRUE(std::dynamic_pointer_cast<vorrak::GUI::TileDescriptionTooltip>(tooltip));
    screen->handleMouseMotion(cx + 1, cy + 1);
    EXPECT_EQ(screen->getOverlay(), tooltip);
    gameRenderer->setCameraPosition({-40.0f, -40.0f});
    screen->handleMouseMotion(cx, cy);
    EXPECT_FALSE(screen->getTarget());

    // Aiming: the cursor starts on the hero with no enemy in sight; a right click cancels.
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    game.preparedSpell = SpellID::STONESKIN;
    screen->selectTarget(*hero, l);
    EXPECT_EQ(screen->getTarget(), std::optional(hero->getPosition()));
    EXPECT_TRUE(screen->handleMouseButtonDown(SDL_BUTTON_RIGHT, cx, cy));
    EXPECT_FALSE(game.preparedSpell);
    // Escape with a prepared spell cancels it and opens no menu.
    game.preparedSpell = SpellID::STONESKIN;
    EXPECT_TRUE(screen->handleKeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(game.preparedSpell);
    // Without energy the movement keys do nothing; the turn is handed on by the next update.
    hero->energy = 0;
    Position2D<short> const at = hero->getPosition();
    screen->handleKeyDown(SDLK_RIGHT);
    EXPECT_EQ(hero->getPosition(), at);
    screen->update();
    EXPECT_EQ(game.turns.load(), 1);

    // A screen over the play screen whose quick bar closes first is taken off the
    // stack before the next screen opens; one whose bar does not stays. Neither
    // closes for the options button, nor when a hero without magic is refused
    // the spell book.
    struct Sheet : GameState {};
    for (bool const closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst);
        gameEngine->setState(screen);
        auto sheet = std::make_shared<Sheet>();
        QuickbarButtons const made = sheet->createQuickbarGUIComponents(closeFirst);
        gameEngine->pushState(sheet);
        auto press = [&](int i) {
            auto const& b = *made.buttons[i];
            return sheet->handleMouseButtonDown(SDL_BUTTON_LEFT, b.getX() + 5, b.getY() + 5);
        };
        hero->setTrait(TraitID::NO_MAGIC);
        EXPECT_TRUE(press(2));
        EXPECT_EQ(gameEngine->getCurrentState(), sheet);
        hero->setTrait(TraitID::NO_MAGIC, 0);
        EXPECT_TRUE(press(5));
        ASSERT_TRUE(std::dynamic_pointer_cast<MenuStub>(gameEngine->getCurrentState()));
        gameEngine->removeState(gameEngine->getCurrentState().get());
        EXPECT_EQ(gameEngine->getCurrentState(), sheet);
        EXPECT_TRUE(press(0));
        EXPECT_EQ(gameEngine->getCurrentState(), closeFirst ? std::shared_ptr<GameState>(screen) : sheet);
    }
}

// The creature tooltip describes the tile under the pointer while nothing is
// aimed: it goes when the pointer leaves the map or moves onto the quick bar,
// when aiming starts, and when the camera moves another tile under the pointer.
TEST_P(PlayScreen, theCreatureTooltipGoesWithItsTile) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameEngine->setState(screen);
    auto const [w, h] = GetParam();
    auto const& bar = *screen->getQuickbar().quickBar;
    game.bars[hero.get()].getSlot(0).setSpell(SpellID::VIEW_INVISIBLE);
    Position2D<float> const onHero{float(hero->getPosition().x), float(hero->getPosition().y)};
    struct Case {
        char const* what;
        std::function<void(int x, int y)> act;
    };
    Case const cases[] = {
        {"the pointer leaves the map", [&](int x, int y) {
             gameRenderer->setCameraPosition({-40.0f, -40.0f});
             screen->handleMouseMotion(x, y);
         }},
        {"the pointer moves onto an empty slot of the quick bar", [&](int, int) {
             int const bx = bar.getX() + bar.getSlotSize() / 3 + 8 * bar.getSlotSize() + bar.getSlotSize() / 2;
             int const by = h - bar.getSlotSize() / 2;
             MouseCursor::instance().warpTo(float(bx), float(by));
             screen->handleMouseMotion(bx, by);
         }},
        {"aiming starts", [&](int, int) {
             {
                 // As a key or the quick bar prepares it: under the frame lock.
                 std::lock_guard frame(vorrak::frameLock());
                 game.preparedSpell = SpellID::STONESKIN;
             }
             // A pass that acts on a prepared spell is no idle one: its frame is drawn.
             vorrak::expectUpdate();
             screen->update();
             EXPECT_FALSE(vorrak::updateSaidNothingChanged());
         }},
        {"the camera moves", [&](int, int) {
             {
                 // As the game moves it: under the frame lock, a change the next frame shows.
                 std::lock_guard frame(vorrak::frameLock());
                 gameRenderer->setCameraPosition({onHero.x + 3.0f, onHero.y});
             }
             // Nor is one that lets a tooltip go.
             vorrak::expectUpdate();
             screen->update();
             EXPECT_FALSE(vorrak::updateSaidNothingChanged());
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        gameRenderer->setCameraPosition(onHero);
        screen->handleMouseMotion(0, 0);  // off the hero's tile first
        int const tile = gameRenderer->getTileSize();
        int const cx = int((onHero.x - gameRenderer->getViewLeft()) * float(tile)) + tile / 2;
        int const cy = int((onHero.y - gameRenderer->getViewTop()) * float(tile)) + tile / 2;
        MouseCursor::instance().warpTo(float(cx), float(cy));
        screen->handleMouseMotion(cx, cy);
        auto const tooltip = std::dynamic_pointer_cast<vorrak::GUI::TileDescriptionTooltip>(screen->getOverlay());
        ASSERT_TRUE(tooltip);
        screen->update();
        ASSERT_FALSE(tooltip->isMarkedForRemoval()) << "still over its tile";
        // Looked at once, the kept tooltip leaves the idle passes idle.
        vorrak::expectUpdate();
        screen->update();
        EXPECT_TRUE(vorrak::updateSaidNothingChanged()) << "an idle pass over a kept tooltip changed nothing";
        c.act(cx, cy);
        EXPECT_TRUE(tooltip->isMarkedForRemoval() || screen->getOverlay() != tooltip);
        game.preparedSpell.reset();
    }
    (void)w;
    gameEngine->clearStates();
}

// Aiming starts on the nearest visible enemy in the facing direction; the
// ranged weapon without a bow is refused with the message and no shot.
TEST_P(PlayScreen, aimingFindsTheEnemyAndTheBowlessShotIsRefused) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    Level& l = level();
    Position2D<short> const at = hero->getPosition();
    // An open line of floor beside the hero, in some direction.
    bool aimed = false;
    for (uint8_t d = 0; d < 4 && !aimed; ++d) {
        Direction const direction(d);
        Position2D<short> const one = at + direction.getOffset();
        Position2D<short> const two = one + direction.getOffset();
        if (!l.isInBounds(two) || l.getTile(one).blocksSight() || l.getTile(two).blocksSight()) continue;
        if (!l.isMonsterCellEmpty(two.x, two.y)) continue;
        hero->facing = direction;
        auto rat = monsterAt(two);
        screen->selectTarget(*hero, l);
        EXPECT_EQ(screen->getTarget(), std::optional(two));
        // The target stays while an enemy stands on it.
        screen->selectTarget(*hero, l);
        EXPECT_EQ(screen->getTarget(), std::optional(two));
        l.removeMonster(*rat);
        screen->selectTarget(*hero, l);
        EXPECT_EQ(screen->getTarget(), std::optional(at));
        aimed = true;
    }
    EXPECT_TRUE(aimed);
    expectShotRefused(l);
}

// With no spell prepared the hover cursor is drawn on its tile only where the
// tile's light is not black: any one channel above 0 is enough. Seen in what
// a frame would draw, with the target and without it.
TEST_P(PlayScreen, theHoverCursorIsDrawnOnlyOnALitTile) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    auto const frame = [&] {
        DrawFingerprint print;
        std::lock_guard lock(vorrak::frameLock());
        gameRenderer->beginFingerprint(print);
        screen->render(*gameRenderer);
        gameRenderer->endFingerprint();
        return print;
    };
    game.fixedLight = vorrak::graphics::Colour(0, 0, 0);
    DrawFingerprint const untargeted = frame();
    screen->moveTarget(level(), 0, 0);  // the target on the hero's tile
    ASSERT_EQ(screen->getTarget(), std::optional(hero->getPosition()));
    struct Case {
        vorrak::graphics::Colour light;
        bool cursor;
    };
    for (Case const& c : {Case{{0, 0, 0}, false}, Case{{1, 0, 0}, true}, Case{{0, 1, 0}, true}, Case{{0, 0, 1}, true}}) {
        game.fixedLight = c.light;
        EXPECT_EQ(!(frame() == untargeted), c.cursor)
            << "light " << int(c.light.r) << ", " << int(c.light.g) << ", " << int(c.light.b);
    }
}

// A friendly spell is cast on the hero at once when the hero plays alone or
// the spell comes from the potion; otherwise it is aimed like an attack.
TEST_P(PlayScreen, aFriendlySpellIsAimedUnlessTheHeroIsAloneOrItComesFromThePotion) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::HEAL_WOUNDS);
    ASSERT_TRUE(profile && profile->getTargetType() == vorrak::ability::SpellTargetType::FRIENDLY);
    auto const companion = std::make_shared<TestCharacter>();
    struct Case {
        char const* what;
        int heroes;
        std::shared_ptr<Item> source;
        bool atOnce;
    };
    Case const cases[] = {
        {"alone, from knowledge", 1, nullptr, true},
        {"two heroes, from knowledge", 2, nullptr, false},
        {"two heroes, from the potion", 2, createItem(ItemKind::POTION, 1), true},
        {"two heroes, from a scroll", 2, createItem(ItemKind::SPELL_SCROLL, 1), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        running.characters.resize(1);
        if (c.heroes == 2) running.characters.push_back(companion);
        game.casts.clear();
        game.source = c.source;
        game.preparedSpell = SpellID::HEAL_WOUNDS;
        screen->update();
        if (c.atOnce) {
            EXPECT_EQ(game.casts, (std::vector{std::pair{SpellID::HEAL_WOUNDS, hero->getPosition()}}));
        } else {
            EXPECT_TRUE(game.casts.empty());
            EXPECT_EQ(game.preparedSpell, std::optional(SpellID::HEAL_WOUNDS)) << "still waiting to be aimed";
            auto const log = SaveGame::getCurrent()->getLogMessages();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back()->getText(), ResourceManager::getString(StringID("[SPELL_SELECT_TARGET]")));
        }
        game.preparedSpell.reset();
        screen->update();  // idle again: the next spell is announced anew
    }
    game.source.reset();
}

// An intoxicated hero's view sways at the frames' pace; the sway draws from a
// generator of the screen's own, so drawing never moves the game's generator.
// It runs on the steady clock: half a second between two frames carries the
// view half a step further (less a quarter of that pull back to the hero), and
// a frame drawn at the same moment leaves it where it was.
TEST_P(PlayScreen, theSwayOfAnIntoxicatedViewFollowsTheSteadyClockAndLeavesTheGamesGeneratorAlone) {
    vorrak::testing::TestClock clock(*gameEngine);
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameEngine->setState(screen);
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    hero->addSpellEffect(SpellID::INTOXICATE, 20, false, {});
    auto const before = globalRandom.state();
    auto const frame = [&] {
        std::lock_guard lock(vorrak::frameLock());
        gameEngine->renderFrame();
        return screen->getSwayOffset();
    };
    // The first frame takes a whole step in a fresh direction.
    Position2D<float> const first = frame();
    ASSERT_GT(std::abs(first.x) + std::abs(first.y), 0.0f);
    clock.advance(std::chrono::milliseconds(500));
    Position2D<float> const later = frame();
    EXPECT_NEAR(later.x, first.x * 1.375f, 1e-4f);
    EXPECT_NEAR(later.y, first.y * 1.375f, 1e-4f);
    Position2D<float> const same = frame();
    EXPECT_EQ(same.x, later.x);
    EXPECT_EQ(same.y, later.y);
    EXPECT_EQ(globalRandom.state(), before);
}

// A box the pointer opens lies over every panel: hovering an effect while a
// hint is open, the effect's box is whole, as drawn alone (at 1024 x 768 the
// box reaches under the hint, "Bleeding" showed as "leeding"; at 1920 x 1080
// they lie apart).
TEST_P(PlayScreen, anEffectsBoxLiesOverAnOpenHint) {
    auto const [w, h] = GetParam();
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameEngine->setState(screen);
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    hero->addSpellEffect(SpellID::STATUS_BLEEDING, 20, true, {});
    game.hints = {HintID::LOSE_LIFE};
    std::shared_ptr<vorrak::GUI::BuffDebuffIndicator> column;
    for (auto const& component : screen->getComponents())
        if (auto found = std::dynamic_pointer_cast<vorrak::GUI::BuffDebuffIndicator>(component)) column = found;
    ASSERT_TRUE(column);
    int const mx = column->getX() + 10, my = column->getY() + 10;
    screen->handleMouseMotion(mx, my);
    SDL_Rect const box{mx - 300, my, 290, 64};  // the box, left of the column's entry
    auto const shown = [&](auto const& draw) {
        std::lock_guard lock(vorrak::frameLock());
        gameRenderer->beginFrame();
        draw();
        std::vector<uint32_t> pixels(size_t(box.w) * size_t(box.h));
        SDL_RenderReadPixels(gameRenderer->getSDLRenderer(), &box, SDL_PIXELFORMAT_ARGB8888, pixels.data(), box.w * 4);
        gameRenderer->endFrame();
        return pixels;
    };
    auto const wholeScreen = [&] {
        screen->render(*gameRenderer);
        screen->drawComponents(*gameRenderer);
    };
    for (int i = 0; i < 3; ++i) shown(wholeScreen);  // the hint opens and fits its height
    ASSERT_FALSE(screen->getHintBox().isClosed());
    SDL_Rect const hint = screen->getHintBox().getBounds();
    if (w == 1024) {
        ASSERT_TRUE(SDL_HasIntersection(&hint, &box)) << "the box reaches under the hint";
    }
    auto const onScreen = shown(wholeScreen);
    auto const alone = shown([&] {
        column->draw(*gameRenderer);
        column->drawOpened(*gameRenderer);
    });
    EXPECT_TRUE(onScreen == alone) << "a panel lies over the effect's box";
    keep(fmt::format("effect_box_over_hint_{}x{}.png", w, h));
}

// An idle play screen (the hero's turn, nothing pressed, the pointer resting
// on the level, then on the quick bar) draws no frame but the one a second
// that shows what nobody announced, over simulated seconds of the main loop
// and the game thread. Also with the scripted session's probe on, which reads
// the game after every pass. A moved pointer is drawn.
TEST_P(PlayScreen, anIdlePlayScreenIsNotDrawnAgain) {
    auto const [w, h] = GetParam();
    for (bool const probed : {false, true}) {
        SCOPED_TRACE(probed ? "with the session's probe" : "as a player runs it");
        if (probed) setenv("VORRAK_TEST_LOG_EXIT", "1", 1);
        LogCapture quiet;
        screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
        gameEngine->setState(screen);
        gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
        {
            PacedFrames paced(*gameEngine, nullptr);
            auto const moveTo = [](int x, int y) {
                SDL_Event motion{};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.x = x;
                motion.motion.y = y;
                motion.common.timestamp = Uint32(TestClock::now() / 1'000'000);
                SDL_PushEvent(&motion);  // the loop's next turn pumps it
            };
            auto const idleFrames = [&](int x, int y) {
                moveTo(x, y);
                paced.runFor(std::chrono::seconds(2));  // the pointer's motion, a tooltip that opens
                uint64_t const before = paced.frames();
                paced.runFor(std::chrono::seconds(3));
                return paced.frames() - before;
            };
            EXPECT_LE(idleFrames(w / 2 + 70, h / 2 - 50), 3u) << "pointer on the level";
            EXPECT_LE(idleFrames(w / 2, h - 10), 3u) << "pointer on the quick bar";
            uint64_t const before = paced.frames();
            moveTo(w / 2 + 100, h / 2 + 60);
            paced.runFor(std::chrono::milliseconds(40));
            EXPECT_GE(paced.frames(), before + 1) << "a moved pointer is drawn";
        }
        gameEngine->clearStates();
        screen.reset();
        unsetenv("VORRAK_TEST_LOG_EXIT");
    }
}

// A screen over the play screen carries the quick bar's six buttons too: a
// click on each but the options button closes that screen before its own
// opens, with the button's own sound; the options open over it.
TEST_P(PlayScreen, aScreensQuickBarButtonsCloseItBeforeOpeningTheirOwn) {
    using S = vorrak::GUI::HudGame::Screen;
    struct Over : GameState {};
    std::vector<SoundID> heard;
    vorrak::testing::setSoundPlayObserver([&heard](SoundID id, int) { heard.push_back(id); });
    struct {
        S screen;
        std::vector<SoundID> sounds;
        bool closes;
    } const cases[QuickbarButtons::COUNT] = {
        {S::CHARACTER_SHEET, {SOUND_CLOTH}, true}, {S::AUTOMAP, {}, true},
        {S::SPELL_BOOK, {SOUND_PAGE_FLIP}, true},  {S::SKILLS, {SOUND_PAGE_FLIP}, true},
        {S::QUEST_LOG, {SOUND_PAGE_FLIP}, true},   {S::INGAME_MENU, {SOUND_BUTTON}, false},
    };
    for (size_t i = 0; i < QuickbarButtons::COUNT; ++i) {
        SCOPED_TRACE(i);
        screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
        gameEngine->setState(screen);
        auto const over = std::make_shared<Over>();
        QuickbarButtons const made = over->createQuickbarGUIComponents(true);
        gameEngine->pushState(over);
        game.opened.clear();
        heard.clear();
        auto const& button = *made.buttons[i];
        EXPECT_TRUE(over->handleMouseButtonDown(SDL_BUTTON_LEFT, button.getX() + 5, button.getY() + 5));
        EXPECT_EQ(game.opened, std::vector<S>{cases[i].screen});
        EXPECT_EQ(heard, cases[i].sounds);
        auto const now = gameEngine->getCurrentState();
        if (cases[i].closes) EXPECT_EQ(now, screen) << "the screen under the quick bar is closed";
        else EXPECT_TRUE(now != over && now != screen) << "the menu stands over the screen";
    }
    vorrak::testing::setSoundPlayObserver(nullptr);
    gameEngine->clearStates();
}

// With the engine's key map in force, a key bound to one of the HUD's screen
// buttons fires that button and no other; a key bound to nothing fires none.
TEST_P(PlayScreen, aBoundKeyFiresOnlyItsOwnKeyMapButton) {
    KeyAction::Enum const actions[] = {KeyAction::OPEN_INVENTORY, KeyAction::OPEN_MAP, KeyAction::OPEN_SPELLBOOK,
                                       KeyAction::OPEN_SKILLS, KeyAction::OPEN_QUEST_LOG};
    std::map<KeyAction::Enum, int> fired;
    std::vector<std::unique_ptr<vorrak::GUI::QuickBarButton>> buttons;
    for (KeyAction::Enum action : actions) {
        buttons.push_back(std::make_unique<vorrak::GUI::QuickBarButton>("gui/gui_map.png", action));
        buttons.back()->setCallback([&fired, action] { ++fired[action]; });
    }
    auto const keyMap = gameEngine->preferences.getKeyMap();
    for (KeyAction::Enum action : actions) {
        std::vector<SDL_Keycode> keys;
        for (auto const& [key, bound] : keyMap)
            if (bound == action) keys.push_back(key);
        ASSERT_FALSE(keys.empty()) << KeyAction::names[action] << " has a default key";
        for (SDL_Keycode key : keys) {
            fired.clear();
            int taken = 0;
            for (auto const& button : buttons) taken += button->handleKeyDown(key);
            EXPECT_EQ(taken, 1) << SDL_GetKeyName(key);
            EXPECT_EQ(fired, (std::map<KeyAction::Enum, int>{{action, 1}})) << SDL_GetKeyName(key);
        }
    }
    ASSERT_FALSE(gameEngine->preferences.getKeyAction(SDLK_F12).has_value());
    fired.clear();
    for (auto const& button : buttons) EXPECT_FALSE(button->handleKeyDown(SDLK_F12));
    EXPECT_TRUE(fired.empty());
}

// Open floor around a tile, and no monster on the level: room for the aiming cases.
static void openFloorAround(Level& l, Position2D<short> at, int radius) {
    for (int dx = -radius; dx <= radius; ++dx)
        for (int dy = -radius; dy <= radius; ++dy) l.getTile({l.wrap(at.x + dx), l.wrap(at.y + dy)}) = Tile();
    removeEveryMonster(l);
}

// The automatic target: the facing direction first, then clockwise; a wall ends
// a direction; an unseen enemy is passed over; the search reaches as far as the
// view is wide; a monster that shoots back is the target in any case, the last
// direction holding one giving its nearest.
TEST_P(PlayScreen, theAutomaticTargetSearchesClockwiseAndPrefersAMonsterThatShootsBack) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setTileSize(255);
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    int const reach = int(gameRenderer->getViewWidthInTiles());
    ASSERT_GE(reach, 4);
    std::optional<vorrak::Creatures::MonsterID::Enum> shooter;
    for (uint16_t id = 0; id < vorrak::Creatures::MonsterID::COUNT && !shooter; ++id) {
        if (vorrak::Creatures::Monster(vorrak::Creatures::MonsterID::Enum(id)).hasRangedAttack())
            shooter = vorrak::Creatures::MonsterID::Enum(id);
    }
    ASSERT_TRUE(shooter);
    Tile wall;
    for (auto const& kind : TileKind::backgroundKinds)
        if (kind.getFlags() & TileFlag::BLOCKS_SIGHT) wall.background = kind.getId();
    ASSERT_TRUE(wall.blocksSight());

    Level& l = level();
    Position2D<short> const at = hero->getPosition();
    auto cell = [&](int dx, int dy) { return Position2D<short>{l.wrap(at.x + dx), l.wrap(at.y + dy)}; };
    enum Kind { PLAIN, UNSEEN, SHOOTER, WALL };
    struct Thing {
        Kind kind;
        int dx, dy;
    };
    struct Case {
        char const* what;
        std::vector<Thing> things;
        bool seesInvisible;
        std::pair<int, int> target;
    };
    std::vector<Case> cases = {
        {"the facing direction first", {{PLAIN, 2, 0}, {PLAIN, 0, 1}}, false, {2, 0}},
        {"a wall ends the direction, then clockwise: down before left before up",
         {{WALL, 1, 0}, {PLAIN, 2, 0}, {PLAIN, -2, 0}, {PLAIN, 0, -1}}, false, {-2, 0}},
        {"down comes right after right", {{PLAIN, 0, -1}, {PLAIN, -1, 0}, {PLAIN, 0, 3}}, false, {0, 3}},
        {"an unseen enemy is passed over", {{UNSEEN, 1, 0}, {PLAIN, 3, 0}}, false, {3, 0}},
        {"one who sees the invisible takes it", {{UNSEEN, 1, 0}, {PLAIN, 3, 0}}, true, {1, 0}},
        {"a shooter in a later direction wins", {{PLAIN, 1, 0}, {SHOOTER, 0, 2}, {SHOOTER, 0, 3}}, false, {0, 2}},
        {"the last direction holding a shooter", {{SHOOTER, 0, 2}, {PLAIN, -1, 0}, {SHOOTER, 0, -3}}, false, {0, -3}},
        {"a shooter behind a plain enemy", {{PLAIN, 1, 0}, {SHOOTER, 2, 0}}, false, {2, 0}},
    };
    // The edge of the reach, where the search does not wrap round to the hero (the
    // small screen; the large one sees across this small level).
    if (2 * reach + 2 < level().getSize()) {
        cases.push_back({"the last tile in reach", {{PLAIN, reach - 1, 0}}, false, {reach - 1, 0}});
        cases.push_back({"beyond reach: the hero's own tile", {{PLAIN, reach, 0}}, false, {0, 0}});
    }
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        openFloorAround(l, at, reach + 1);
        hero->facing = Direction(Direction::RIGHT);
        hero->setTrait(TraitID::SENSE_MONSTERS, c.seesInvisible ? 1 : 0);
        for (Thing const& t : c.things) {
            Position2D<short> const p = cell(t.dx, t.dy);
            if (t.kind == WALL) {
                l.getTile(p) = wall;
            } else if (t.kind == SHOOTER) {
                auto archer = std::make_shared<vorrak::Creatures::Monster>(*shooter);
                archer->setPosition(p, 1);
                l.placeMonster(p, archer);
            } else {
                auto enemy = monsterAt(p);
                if (t.kind == UNSEEN) enemy->addEffect(SpellID::INVISIBILITY);
            }
        }
        // The pointer off the map empties the target first.
        gameRenderer->setCameraPosition({-40.0f, -40.0f});
        screen->handleMouseMotion(1, 1);
        ASSERT_FALSE(screen->getTarget());
        gameRenderer->setCameraPosition({float(at.x), float(at.y)});
        screen->selectTarget(*hero, l);
        EXPECT_EQ(screen->getTarget(), std::optional(cell(c.target.first, c.target.second)));
    }
    hero->setTrait(TraitID::SENSE_MONSTERS, 0);
    openFloorAround(l, at, reach + 1);
}

// The ranged weapon: the first ammunition of the bow's kind; one piece spent
// before a shot at a visible enemy, the last one leaving the backpack and the
// quick bar; with no enemy in sight nothing is spent and the ammunition is used.
TEST_P(PlayScreen, theBowSpendsOnePieceOfItsOwnAmmunitionBeforeTheShot) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setCameraPosition({float(hero->getPosition().x), float(hero->getPosition().y)});
    Level& l = level();
    Position2D<short> const at = hero->getPosition();
    openFloorAround(l, at, 3);
    hero->facing = Direction(Direction::RIGHT);
    hero->equipment[ItemType::RANGED_WEAPON] = createItem(ItemKind::RANGED_SHORTBOW_MUNDANE, 1);
    auto const stones = createItem(ItemKind::AMMO_BULLET_ROCK, 5);
    auto const arrows = createItem(ItemKind::AMMO_ARROW_NORMAL, 2);
    Position2D<short> const foe{l.wrap(at.x + 2), at.y};
    auto rat = monsterAt(foe);

    // Only stones: refused, nothing spent.
    game.backpack = {stones};
    expectShotRefused(l);
    EXPECT_EQ(stones->getCount(), 5);

    // Stones listed first, arrows after: an arrow flies at the rat.
    game.backpack = {stones, arrows};
    game.bars[hero.get()].getSlot(2).setItem(arrows);
    screen->fireRangedWeapon(*hero, l);
    EXPECT_EQ(game.casts, (std::vector{std::pair{SpellID::SHOOT_ARROW, foe}}));
    EXPECT_EQ(arrows->getCount(), 1);
    EXPECT_EQ(stones->getCount(), 5);
    EXPECT_EQ(game.bars[hero.get()].getSlot(2).getItem(), arrows);
    // The last arrow leaves the backpack and the bar before it flies.
    screen->fireRangedWeapon(*hero, l);
    EXPECT_EQ(game.casts.size(), 2u);
    EXPECT_EQ(game.backpack, (std::vector{stones}));
    EXPECT_FALSE(game.bars[hero.get()].getSlot(2).getItem());

    // No enemy in sight: the arrows are used, to be aimed by hand, and none is spent.
    l.removeMonster(*rat);
    arrows->setCount(3);
    game.backpack = {arrows};
    screen->fireRangedWeapon(*hero, l);
    EXPECT_EQ(game.used, (std::vector{arrows}));
    EXPECT_EQ(arrows->getCount(), 3);
    EXPECT_EQ(game.casts.size(), 2u);
    EXPECT_EQ(screen->getTarget(), std::optional(at));
}

// Clicks, the wheel and the release key, with and without a prepared spell.
TEST_P(PlayScreen, clicksTheWheelAndTheReleaseKeyFollowThePreparedSpell) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    gameRenderer->setTileSize(64);
    Position2D<float> const onHero{float(hero->getPosition().x), float(hero->getPosition().y)};
    gameRenderer->setCameraPosition(onHero);
    Position2D<short> const at = hero->getPosition();
    int const tile = gameRenderer->getTileSize();
    int const cx = int((onHero.x - gameRenderer->getViewLeft()) * float(tile)) + tile / 2;
    int const cy = int((onHero.y - gameRenderer->getViewTop()) * float(tile)) + tile / 2;
    auto offTheMap = [&] {
        gameRenderer->setCameraPosition({-40.0f, -40.0f});
        screen->handleMouseMotion(cx, cy);
        gameRenderer->setCameraPosition(onHero);
    };

    // The wheel: a notch away from the player 16 pixels larger, one toward it 16 smaller.
    EXPECT_TRUE(screen->handleMouseWheel(-1));
    EXPECT_EQ(gameRenderer->getTileSize(), 80);
    EXPECT_TRUE(screen->handleMouseWheel(2));
    EXPECT_EQ(gameRenderer->getTileSize(), 48);
    gameRenderer->setTileSize(64);
    gameRenderer->setCameraPosition(onHero);

    // Nothing prepared: a right click on a tile opens its lore, a left one does nothing.
    screen->handleMouseMotion(cx, cy);
    EXPECT_FALSE(screen->handleMouseButtonDown(SDL_BUTTON_LEFT, cx, cy));
    EXPECT_TRUE(game.loreTiles.empty());
    EXPECT_TRUE(screen->handleMouseButtonDown(SDL_BUTTON_RIGHT, cx, cy));
    EXPECT_EQ(game.loreTiles, (std::vector{at}));

    // Prepared: the middle button does nothing; a left click off the map leaves the
    // spell prepared; one on a tile casts there; without energy any button cancels.
    game.preparedSpell = SpellID::STONESKIN;
    EXPECT_FALSE(screen->handleMouseButtonDown(SDL_BUTTON_MIDDLE, cx, cy));
    EXPECT_TRUE(game.preparedSpell);
    gameRenderer->setCameraPosition({-40.0f, -40.0f});
    EXPECT_FALSE(screen->handleMouseButtonDown(SDL_BUTTON_LEFT, cx, cy));
    EXPECT_TRUE(game.preparedSpell);
    EXPECT_TRUE(game.casts.empty());
    gameRenderer->setCameraPosition(onHero);
    EXPECT_TRUE(screen->handleMouseButtonDown(SDL_BUTTON_LEFT, cx, cy));
    EXPECT_EQ(game.casts, (std::vector{std::pair{SpellID::STONESKIN, at}}));
    game.preparedSpell = SpellID::STONESKIN;
    hero->energy = 0;
    EXPECT_TRUE(screen->handleMouseButtonDown(SDL_BUTTON_MIDDLE, cx, cy));
    EXPECT_FALSE(game.preparedSpell);
    hero->energy = 40;

    // While aiming, the movement keys move the cursor, not the hero.
    struct Move {
        KeyAction::Enum action;
        Position2D<short> by;
    };
    for (Move const m : {Move{KeyAction::MOVE_LEFT, {-1, 0}}, Move{KeyAction::MOVE_UP, {0, -1}},
                         Move{KeyAction::MOVE_RIGHT, {1, 0}}, Move{KeyAction::MOVE_DOWN, {0, 1}}}) {
        SCOPED_TRACE(KeyAction::names[m.action]);
        game.preparedSpell = SpellID::STONESKIN;
        offTheMap();
        screen->moveTarget(level(), 0, -2);  // off the level's last row
        EXPECT_TRUE(screen->handleKeyDown(gameEngine->preferences.getKeysFor(m.action).at(0)));
        EXPECT_EQ(screen->getTarget(), std::optional(at + Position2D<short>{0, -2} + m.by));
        EXPECT_EQ(hero->getPosition(), at);
    }

    // The release key: with no target it does nothing but is taken; with one it
    // casts there. The ranged weapon key goes to the quick bar while aiming.
    SDL_Keycode const release = gameEngine->preferences.getKeysFor(KeyAction::ACTIVATE_TILE).at(0);
    SDL_Keycode const fire = gameEngine->preferences.getKeysFor(KeyAction::FIRE_RANGED_WEAPON).at(0);
    game.casts.clear();
    game.preparedSpell = SpellID::STONESKIN;
    offTheMap();
    ASSERT_FALSE(screen->getTarget());
    EXPECT_TRUE(screen->handleKeyDown(release));
    EXPECT_TRUE(game.preparedSpell);
    EXPECT_TRUE(game.casts.empty());
    size_t const logged = SaveGame::getCurrent()->getLogMessages().size();
    screen->handleKeyDown(fire);
    EXPECT_EQ(SaveGame::getCurrent()->getLogMessages().size(), logged) << "no bow was asked for";
    screen->moveTarget(level(), 1, 0);
    EXPECT_TRUE(screen->handleKeyDown(release));
    EXPECT_EQ(game.casts, (std::vector{std::pair{SpellID::STONESKIN, level().wrap(at + Position2D<short>{1, 0})}}));
    // Nothing prepared: the key activates the hero's tile and the hover cursor goes.
    screen->moveTarget(level(), 1, 0);
    EXPECT_TRUE(screen->handleKeyDown(release));
    EXPECT_EQ(game.activations, 1);
    EXPECT_FALSE(screen->getTarget());
}

// An item spell prepared by a summoned creature is refused in red, and that pass
// does not end its turn even without energy; the next pass does. A hero with no
// fitting item is refused the same way and keeps the turn.
TEST_P(PlayScreen, anItemSpellWithoutAnItemIsRefusedAndTheSummonsKeepsThatPass) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    std::optional<SpellID::Enum> itemSpell;
    for (uint16_t id = 0; id < SpellID::COUNT && !itemSpell; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getTargetType() == vorrak::ability::SpellTargetType::ITEM) itemSpell = SpellID::Enum(id);
    }
    ASSERT_TRUE(itemSpell);
    auto refused = [&](size_t before) {
        auto const log = SaveGame::getCurrent()->getLogMessages();
        return log.size() == before + 1 &&
               log.back()->getText() == ResourceManager::getString(StringID("[SPELL_MISSING_VALID_ITEM]")) &&
               log.back()->getColour() == vorrak::graphics::Colour(255, 0, 0);
    };

    game.preparedSpell = itemSpell;
    size_t before = SaveGame::getCurrent()->getLogMessages().size();
    screen->update();
    EXPECT_TRUE(refused(before));
    EXPECT_FALSE(game.preparedSpell);
    EXPECT_EQ(game.turns.load(), 0);

    auto const summons = std::make_shared<TestCharacter>(GameObject::SUMMONED_CREATURE);
    summons->setPosition(hero->getPosition(), 1);
    summons->energy = 0;
    game.current = summons;
    game.preparedSpell = itemSpell;
    before = SaveGame::getCurrent()->getLogMessages().size();
    screen->update();
    EXPECT_TRUE(refused(before));
    EXPECT_FALSE(game.preparedSpell);
    EXPECT_EQ(game.turns.load(), 0) << "the failed pass ends before the turn";
    screen->update();
    EXPECT_EQ(game.turns.load(), 1);
    game.current = hero;
}

INSTANTIATE_TEST_SUITE_P(sizes, PlayScreen, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

// The HUD at every window size the options offer: each widget shown lies inside
// the window and clear of every other one, and the lore perks' indicator waits
// over the skills button.
class PlayScreenLayout : public PlayScreen {};

TEST_P(PlayScreenLayout, noWidgetCoversAnother) {
    screen = std::make_shared<PlayingState>(*SaveGame::getCurrent());
    int const W = gameRenderer->getWidth(), H = gameRenderer->getHeight();
    SCOPED_TRACE(::testing::Message() << W << " x " << H);
    std::vector<std::pair<std::string, SDL_Rect>> shown;
    for (auto const& component : screen->getComponents()) {
        if (!component->isVisible()) continue;
        auto const& widget = *component;
        shown.emplace_back(typeid(widget).name(), SDL_Rect{component->getX(), component->getY(), component->getWidth(), component->getHeight()});
    }
    ASSERT_GE(shown.size(), 10u);
    for (size_t i = 0; i < shown.size(); ++i) {
        auto const& [name, place] = shown[i];
        EXPECT_TRUE(place.x >= 0 && place.y >= 0 && place.x + place.w <= W && place.y + place.h <= H)
            << name << " leaves the window at " << place.x << "," << place.y;
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(SDL_HasIntersection(&place, &shown[j].second))
                << name << " at " << place.x << "," << place.y << " covers " << shown[j].first << " at " << shown[j].second.x
                << "," << shown[j].second.y;
    }
    // The lore perks' indicator, shown while perks wait, stands centred over the skills button.
    std::shared_ptr<vorrak::GUI::LorePerkGainedIndicator> lore;
    for (auto const& component : screen->getComponents())
        if (auto found = std::dynamic_pointer_cast<vorrak::GUI::LorePerkGainedIndicator>(component)) lore = found;
    ASSERT_TRUE(lore);
    auto const& skills = *screen->getQuickbar().buttons[QuickbarButtons::SKILLS];
    EXPECT_EQ(lore->getX() + lore->getWidth() / 2, skills.getX() + skills.getWidth() / 2);
    EXPECT_EQ(lore->getY(), skills.getY() - skills.getHeight() - 10);
}

INSTANTIATE_TEST_SUITE_P(OfferedSizes, PlayScreenLayout, ::testing::ValuesIn(OptionsScreen::resolutionChoices({})));

}  // namespace vorrak::testing
