// One whole frame of the play screen at 1920 x 1080: the lit level view of a
// generated depth-150 level (161 x 161, so the view is full of level) with a hero, the HUD with a filled quick bar and messages,
// drawn with the game's own pictures. Run from the game folder, or with
// VORRAK_GAME_DIR naming it. Argument 0: the renderer the game picks; 1: software.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "graphics/font.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "screens/playing_state.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"

namespace {

namespace fs = std::filesystem;
using vorrak::ability::SpellID;

struct Hero : vorrak::Creatures::PlayableCharacter {
    Hero() : PlayableCharacter(GameObject::PLAYER) {}
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return 1; }
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }
    std::string name = "Hero";
};

struct View : vorrak::graphics::RunningGameView {
    View() : lightMap(&particles) { setCurrent(this); }
    ~View() override { setCurrent(nullptr); }
    ParticleEngine& getParticleEngine() override { return particles; }
    LightMap& getLightMap() override { return lightMap; }
    void invalidateLightMap() override { lightMap.invalidate(); }
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override { return {hero}; }
    ParticleEngine particles{ParticleEngine::ManualSteps{}};
    LightMap lightMap;
    std::shared_ptr<vorrak::Creatures::Creature> hero;
};

struct Hud : vorrak::GUI::HudGame {
    Hud() { setCurrent(this); }
    ~Hud() override { setCurrent(nullptr); }
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> getCurrentPlayer() const override { return hero; }
    QuickBarData* getQuickBar(vorrak::Creatures::PlayableCharacter&) override { return &bar; }
    std::optional<std::pair<int, int>> getFoodAndWater(vorrak::Creatures::PlayableCharacter const&) const override {
        return std::pair<int, int>{140, 75};
    }
    // The rest of the running game's answers: nothing happens in a drawn frame.
    using PC = vorrak::Creatures::PlayableCharacter;
    int getPendingPerkChoices(PC const&) const override { return 0; }
    void prepareSpell(PC&, SpellID::Enum) override {}
    bool backpackContains(PC const&, Item const&) const override { return false; }
    void useItem(PC&, std::shared_ptr<Item> const&) override {}
    std::optional<SpellID::Enum> getSpellForStance(uint8_t) const override { return std::nullopt; }
    std::string getPerkTypeName(uint8_t) const override { return {}; }
    void openPerkSelection(PC&) override {}
    vorrak::graphics::Colour getLight(Position2D<short> const&) const override { return {255, 255, 255}; }
    std::vector<uint8_t> getTriggeredHints() const override { return {}; }
    std::optional<SpellID::Enum> getPreparedSpell(PC const&) const override { return std::nullopt; }
    std::shared_ptr<Item> getPreparedSpellSource(PC const&) const override { return nullptr; }
    void clearPreparedSpell(PC&) override {}
    void castSpell(PC&, Position2D<short> const&, std::shared_ptr<Item> const&) override {}
    void endTurn() override {}
    void nextPlayableCharacter() override {}
    void activateTile(PC&) override {}
    std::vector<std::shared_ptr<Item>> findItems(PC const&) const override { return {}; }
    Inventory* getInventory(PC&) override { return nullptr; }
    void removeItem(PC&, std::shared_ptr<Item> const&) override {}
    bool chooseItemFor(PC&, SpellID::Enum, std::shared_ptr<Item> const&) override { return false; }
    void openScreen(Screen, std::shared_ptr<PC> const&) override {}
    void openLoreScreen(Position2D<short> const&) override {}
    void showNewSpells(PC&, std::vector<SpellID::Enum> const&) override {}
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> hero;
    QuickBarData bar;
};

void playScreenFrame1920x1080(benchmark::State& state) {
    char const* folder = std::getenv("VORRAK_GAME_DIR");
    auto const previous = fs::current_path();
    if (folder) fs::current_path(folder);
    if (!fs::exists("graphics")) {
        state.SkipWithError("run from the game folder or set VORRAK_GAME_DIR");
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    initFreeType();
    {
        auto renderer = std::make_unique<Renderer>(1920, 1080, false, state.range(0) ? "software" : "auto", false);
        renderer->loadFont("");
        MouseCursor::instance().attach(renderer.get(), nullptr);
        ResourceManager::loadLanguage("english");
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();

        auto game = std::make_unique<SaveGame>();
        globalRandom.seed(1216);
        auto level = std::make_unique<Level>(1, 0, 161, 150);
        vorrak::LevelGenerator::getGenerator(0).generate(*level);
        Position2D<short> const entrance = level->getEntrance();
        game->addLevel(std::move(level));
        for (int i = 0; i < 12; ++i) game->addLogText({255, 255, 255}, "The rat bites you. You strike the rat for 4 damage.");
        SaveGame::setCurrent(std::move(game));
        SaveGame& running = *SaveGame::getCurrent();

        auto hero = std::make_shared<Hero>();
        hero->setPosition(entrance, 1);
        hero->setSprite("characters-male/male3.png");
        View view;
        view.hero = hero;
        Hud hud;
        hud.hero = hero;
        auto items = std::vector{createItem(119, 1), createItem(296, 3), createItem(62, 1)};
        for (size_t i = 0; i < items.size(); ++i) hud.bar.getSlot(i).setItem(items[i]);
        for (size_t i = 3; i < 10; ++i) hud.bar.getSlot(i).setSpell(SpellID::Enum(i));
        renderer->setCameraPosition({float(entrance.x), float(entrance.y)});

        auto screen = std::make_shared<PlayingState>(running);
        auto frame = [&] {
            renderer->beginFrame();
            screen->render(*renderer);
            screen->drawComponents(*renderer);
            renderer->endFrame();
        };
        frame();  // first use loads the pictures and glyphs
        state.counters["levelSize"] = double(SaveGame::getCurrent()->getLevel(1)->getSize());
        for (auto _ : state) frame();
        state.SetLabel(state.range(0) ? "software" : "auto");
        screen.reset();
        SaveGame::setCurrent(nullptr);
        MouseCursor::instance().attach(nullptr, nullptr);
        ResourceManager::releaseAllTextures();
    }
    shutdownFreeType();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::current_path(previous);
}
BENCHMARK(playScreenFrame1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
