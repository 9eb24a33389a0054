// Rebuilding the light map and drawing the level view, on a 161 x 161 level.
// The renderer is SDL_RENDER_DRIVER's (software when unset).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "creatures/creature.h"
#include "engine/random.h"
#include "graphics/light_map.h"
#include "items/item.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "engine/resource_manager.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"
#include "tile_drawing.h"

namespace {

namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

using vorrak::graphics::Colour;

// The viewer: a plain character with no senses.
struct Viewer : vorrak::Creatures::Creature {
    // Tile {80, 80} is the middle of the 161 x 161 level, whose indices run from 0 to 160. The
    // rebuild benchmark reads its light there and the view's camera is centred beside it.
    Viewer() : Creature(GameObject::PLAYER, 0) { setPosition({80, 80}, 1); }
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {0, 0}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    int16_t getAttribute(AttributeID::Enum, std::string* = nullptr) const override { return 0; }
    int16_t getBaseAttribute(AttributeID::Enum) const override { return 0; }
    void drawSprite(Renderer&, int, int, int, int, Colour const&, uint8_t) override {}
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum) const override { return false; }
    std::string const& getName() const override { return name; }
    uint8_t getTraitLevel(TraitID::Enum) const override { return 0; }
    uint8_t getLevel() const override { return 1; }
    std::string name;
};

// Registers itself as the current view for as long as it lives, so it has to exist before anything
// asks for the view's light map. Only one should live at a time: a second would take over the
// registration, and its destructor would leave none.
struct Game : vorrak::graphics::RunningGameView {
    Game() { setCurrent(this); }
    ~Game() override { setCurrent(nullptr); }
    // Neither benchmark is meant to need particles: a call to this ends the process at once rather
    // than skewing a timing.
    ParticleEngine& getParticleEngine() override { std::abort(); }
    LightMap& getLightMap() override { return lightMap; }
    void invalidateLightMap() override { lightMap.invalidate(); }
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const override {
        return {};
    }
    LightMap lightMap;
};

// A dungeon of floor with scattered walls and 20 braziers and campfires around the middle.
std::unique_ptr<Level> makeLevel() {
    TileKind::initializeTiles();  // the kinds' sprites are found under the working folder
    // The fixed seed gives every run the same walls, so timings compare like with like.
    globalRandom.seed(161);
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 161, 1);
    // The ring is tested first, so its tiles become wall without drawing a random number. Inside
    // it a roll below 15 makes a wall, roughly 15% of the tiles; the rest stay as the constructor
    // left them.
    for (int x = 0; x < 161; ++x)
        for (int y = 0; y < 161; ++y)
            if (x == 0 || y == 0 || x == 160 || y == 160 || globalRandom.uniformInt(0, 99) < 15)
                level->getTile({short(x), short(y)}) = Tile(bg::BRICKWALL, fg::EMPTY);
    // Five columns (x 60 to 100) by four rows (y 60 to 90), written after the walls so that no
    // wall replaces a light. For example, i = 7 gives a brazier at {80, 70}, and i = 12 a campfire
    // at {80, 80}, the viewer's own tile.
    for (int i = 0; i < 20; ++i) {
        short const x = short(60 + (i % 5) * 10);
        short const y = short(60 + (i / 5) * 10);
        level->getTile({x, y}) = Tile(bg::FLOOR_DIRT, i % 2 ? fg::BRAZIER : fg::CAMPFIRE);
    }
    level->getAmbientLight() = {20, 20, 30};
    return level;
}

void lightMapRebuild20Lights(benchmark::State& state) {
    auto level = makeLevel();
    Game game;
    Viewer viewer;
    for (auto _ : state) {
        // Inside the timed loop, because the level and viewer never change between iterations: the
        // map is marked stale before every recalculation.
        game.lightMap.invalidate();
        game.lightMap.recalculate(level->getAmbientLight(), viewer, level->getTiles(), false, level->getExit());
        // Reading one result and handing it to the benchmark library keeps the compiler from
        // discarding the work as unused.
        benchmark::DoNotOptimize(game.lightMap.getLight({80, 80}));
    }
}
BENCHMARK(lightMapRebuild20Lights)->Unit(benchmark::kMicrosecond);

// Makes a 64 x 64 opaque picture of a single colour, creating its folders first, so the view can
// be drawn without the game's own pictures.
void writeSprite(std::filesystem::path const& path, Colour colour) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
    savePNG(surface, path.string());
    SDL_FreeSurface(surface);
}

void levelViewDraw1920x1080(benchmark::State& state) {
    // The last argument 0 keeps a value the caller has already set. Both must be in place before
    // SDL starts, since it reads them when choosing its drivers.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // Kept so the working folder can be restored at the end, after the sprites have been looked up
    // by relative path.
    auto const previous = std::filesystem::current_path();
    auto const folder = std::filesystem::temp_directory_path() / "vorrak-view-bench";
    writeSprite(folder / "graphics/background/dirtfloor.png", {200, 200, 200});
    writeSprite(folder / "graphics/background/brickwall.png", {180, 40, 40});
    writeSprite(folder / "graphics/foreground/brazier.png", {240, 240, 0});
    writeSprite(folder / "graphics/foreground/campfire.png", {240, 120, 0});
    std::filesystem::current_path(folder);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    {
        char const* driver = std::getenv("SDL_RENDER_DRIVER");
        auto renderer = std::make_unique<Renderer>(1920, 1080, false, driver ? driver : "software", false);
        if (!useTileDrawing(*renderer, state)) return;
        auto level = makeLevel();
        Game game;
        Viewer viewer;
        level->getAmbientLight() = {120, 120, 120};  // every visible tile lit, so every tile is drawn
        game.lightMap.recalculate(level->getAmbientLight(), viewer, level->getTiles(), false, level->getExit());
        Position2D<float> const camera{80.5f, 80.5f};
        renderer->beginFrame();
        level->draw(*renderer, camera, viewer);  // first use loads the sprites
        // Starts at zero, so a failed read also counts as nothing drawn. The pixel is read before
        // the frame ends, because the back buffer's contents are not dependable once presented.
        // The mask drops alpha: opaque black, 0xFF000000, becomes 0 and reports the error.
        uint32_t centre = 0;
        SDL_Rect const middle{960, 540, 1, 1};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &middle, SDL_PIXELFORMAT_ARGB8888, &centre, 4);
        renderer->endFrame();
        if ((centre & 0xFFFFFF) == 0) state.SkipWithError("the view was not drawn");
        // Each iteration ends at a presented frame: a GPU renderer only queues
        // commands until then.
        MainThreadClock clock;
        for (auto _ : state) {
            renderer->beginFrame();
            level->draw(*renderer, camera, viewer);
            renderer->endFrame();
        }
        clock.report(state);
        // Counted after the loop, so the query adds nothing to the measured time.
        state.counters["tiles"] = double(level->getVisibleTiles(*renderer, camera).size());
        ResourceManager::releaseAllTextures();  // they belong to this renderer
    }
    // The block above has closed by now, so the renderer is destroyed while SDL's video is still
    // running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Leaves the temporary folder before deleting it, as some systems refuse to remove the working
    // folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
// Argument: 0 SDL's renderer draws the tiles, 1 the compositor with SSE2, 2 with
// AVX2. CPU is the process's time, main_cpu_ms the main thread's.
BENCHMARK(levelViewDraw1920x1080)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("draw")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
