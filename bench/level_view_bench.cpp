// The level view of a small level (a first level of a run: 12 x 12 tiles, lit
// all over, drawn with the game's own pictures) in a frame of the software
// renderer, the camera on a hero near its top right corner: the level covers
// about a quarter of a full-HD window and half of a 1024 x 768 one. Arguments:
// the window (0: 1024 x 768, 1: 1920 x 1080) and what blackens the rest
// (0: the view alone, as the game draws it; 1: the whole window cleared first,
// the frame's clear that the view used to leave to SDL when the level left much
// of the window empty, the view's own fills still on top; 2: the clear alone,
// no level). Run from the game folder, or with VORRAK_GAME_DIR naming it.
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
#include "items/item_kinds.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "tile_drawing.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"

namespace {

namespace fs = std::filesystem;

struct SmallLevelView : vorrak::graphics::RunningGameView {
    SmallLevelView() : lightMap(&particles) { setCurrent(this); }
    ~SmallLevelView() override { setCurrent(nullptr); }
    ParticleEngine& getParticleEngine() override { return particles; }
    LightMap& getLightMap() override { return lightMap; }
    void invalidateLightMap() override { lightMap.invalidate(); }
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override { return {}; }
    ParticleEngine particles{ParticleEngine::ManualSteps{}};
    LightMap lightMap;
};

// A viewer that sees as any hero without traits does.
struct Onlooker : vorrak::Creatures::PlayableCharacter {
    Onlooker() : PlayableCharacter(GameObject::PLAYER) {}
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return 1; }
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }
    std::string name = "Onlooker";
};

void smallLevelView(benchmark::State& state) {
    char const* folder = std::getenv("VORRAK_GAME_DIR");
    auto const previous = fs::current_path();
    if (folder) fs::current_path(folder);
    if (!fs::exists("graphics")) {
        state.SkipWithError("run from the game folder or set VORRAK_GAME_DIR");
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    {
        bool const large = state.range(0) != 0;
        int const how = int(state.range(1));
        auto renderer =
            std::make_unique<Renderer>(large ? 1920 : 1024, large ? 1080 : 768, false, "software", false);
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
        globalRandom.seed(1216);
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 12, 1);
        vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(*level);
        level->getAmbientLight() = {220, 200, 170};
        SmallLevelView view;
        Onlooker viewer;
        viewer.setPosition({9, 2}, 1);
        Position2D<float> const camera{9.0f, 2.0f};
        view.lightMap.recalculate(level->getAmbientLight(), viewer, level->getTiles(), false, level->getExit());
        auto const frame = [&] {
            renderer->beginFrame();
            if (how != 0) renderer->fillRect(nullptr, 0, 0, 0, 255);
            if (how != 2) level->draw(*renderer, camera, viewer);
            renderer->endFrame();
        };
        frame();  // the sprites are prepared on first use
        MainThreadClock clock;
        for (auto _ : state) frame();
        clock.report(state);
        state.SetLabel(how == 0 ? "view alone" : how == 1 ? "cleared first" : "clear alone");
        ResourceManager::releaseAllTextures();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::current_path(previous);
}
BENCHMARK(smallLevelView)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"fullHD", "blacken"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
