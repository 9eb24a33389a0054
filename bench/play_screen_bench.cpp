// One whole frame of the play screen at 1920 x 1080: the level view of a generated depth-150 level (161 x 161, so the
// view is full of level) lit all over, with a hero, a dozen monsters in view (half of them wounded, so their bars
// show), a dozen particles (spell sprites, some turning, and hit numbers), the HUD with a filled quick bar and
// messages, drawn with the game's own pictures. Run from the game folder, or with VORRAK_GAME_DIR naming it;
// VORRAK_SCREENSHOT_DIR names a folder for a picture of the frame. Argument 0: the renderer the game picks; 1: software.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/thread_pool.h"
#include "game/record_writer.h"
#include "game/save_game.h"
#include "graphics/font.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screens/playing_state.h"
#include "world/dungeon_kind.h"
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

// withSave: every frame also carries out a turn's save thumbnail, as the frame
// after each hand-over does (the level drawn for the hero off-screen, the side
// panel and the hero's name over it, read back; encoded and written by the
// record writer's pool meanwhile).
void runPlayScreenFrames(benchmark::State& state, bool withSave) {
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
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 161, 150);
        vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD).generate(*level);
        // Lit all over (deep levels are dark but for the hero's torch), in a warm
        // light rather than white, so every sprite is tinted as in a lit room.
        level->getAmbientLight() = {220, 200, 170};
        // The hero stands on the free tile nearest the middle, so the level fills the view.
        Position2D<short> entrance = level->getEntrance();
        for (int ring = 0, found = 0; ring < 40 && !found; ++ring)
            for (short dx = short(-ring); dx <= ring && !found; ++dx)
                for (short dy = short(-ring); dy <= ring && !found; ++dy) {
                    Position2D<short> const p{short(80 + dx), short(80 + dy)};
                    if (!level->getTile(p).hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA) &&
                        level->isUnoccupied(p.x, p.y)) {
                        entrance = p;
                        found = 1;
                    }
                }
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
        auto items = std::vector{createItem(ItemKind::WEAPON_FLAME_BLADE, 1), createItem(ItemKind::POTION, 3),
                                 createItem(ItemKind::WEAPON_LONGSWORD, 1)};
        for (size_t i = 0; i < items.size(); ++i) hud.bar.getSlot(i).setItem(items[i]);
        SpellID::Enum const spells[] = {SpellID::MAGE_ARMOUR, SpellID::REVEAL_TRAPS, SpellID::ARCANE_BOLT,
                                        SpellID::MAGIC_BANDAGE, SpellID::REMOVE_TRAP, SpellID::SWORD_TO_PLOUGHSHARE,
                                        SpellID::ARCANE_STORM};
        for (size_t i = 0; i < std::size(spells); ++i) hud.bar.getSlot(items.size() + i).setSpell(spells[i]);
        renderer->setCameraPosition({float(entrance.x), float(entrance.y)});

        // A dozen monsters on free tiles around the hero (the level's own ones in
        // view are taken away first, so every run shows the same twelve).
        Level& shown = *running.getLevel(1);
        auto const inView = [&](Position2D<short> p) {
            return std::abs(p.x - entrance.x) <= 16 && std::abs(p.y - entrance.y) <= 9;
        };
        for (auto const& creature : shown.getAllCreatures())
            if (creature && creature->getType() == GameObject::MONSTER && inView(creature->getPosition()))
                shown.removeMonster(*creature);
        using vorrak::Creatures::MonsterID;
        MonsterID::Enum const kinds[] = {MonsterID::KOBOLD, MonsterID::TROLL, MonsterID::ZOMBIE,
                                         MonsterID::GOBLINPEON, MonsterID::MUMMY, MonsterID::VULTURE};
        int placed = 0;
        for (short dy = -6; dy <= 6 && placed < 12; dy += 3) {
            for (short dx = -13; dx <= 13 && placed < 12; dx += 3) {
                Position2D<short> const p{short(entrance.x + dx), short(entrance.y + dy)};
                if (p == entrance || !shown.isInBounds(p) || !shown.isUnoccupied(p.x, p.y)) continue;
                if (shown.getTile(p).hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA)) continue;
                auto monster = shown.spawnMonsterAt(p, kinds[placed % 6], false);
                if (!monster) continue;
                if (placed % 2 == 0) monster->setHitPoints(std::max(1, monster->getHitPoints() / 2));
                ++placed;
            }
        }
        state.counters["monsters"] = placed;

        // A dozen particles: spell sprites (every third one turning) and hit numbers.
        for (int i = 0; i < 12; ++i) {
            vorrak::graphics::ParticleProperties properties;
            properties.sprite = ResourceManager::getTexture(
                ResourceManager::getTextureID(i % 2 ? "particles/blast_fire.png" : "particles/acid_splash.png"));
            properties.position = Position2D<float>{float(entrance.x - 6 + i), float(entrance.y + (i % 3) - 1)};
            properties.angle = i % 3 == 0 ? 30.0 : 0.0;
            properties.alpha = 200;
            auto particle = vorrak::graphics::makeParticle(properties);
            if (i % 4 == 0) particle->setText(std::to_string(i + 3));
            view.particles.addParticle(particle);
        }
        view.particles.step();  // adopts them

        auto screen = std::make_shared<PlayingState>(running);
        auto frame = [&] {
            renderer->beginFrame();
            screen->render(*renderer);
            screen->drawComponents(*renderer);
            renderer->endFrame();
        };
        frame();  // first use loads the pictures and glyphs
        if (char const* shots = std::getenv("VORRAK_SCREENSHOT_DIR")) {
            // To look at what is measured: the frame as the player would see it.
            renderer->takeScreenshot(fs::path(shots) / "play-screen-1920x1080.png");
            frame();
        }
        state.counters["levelSize"] = double(SaveGame::getCurrent()->getLevel(1)->getSize());
        std::unique_ptr<vorrak::ThreadPool> pool;
        std::unique_ptr<vorrak::serialization::RecordWriter> writer;
        auto const thumbnail = fs::temp_directory_path() / "vorrak_bench_thumbnail.png";
        if (withSave) {
            // The thumbnail shows the front of the turn list: the hero.
            running.setCurrentPlayer(hero);
            pool = std::make_unique<vorrak::ThreadPool>(2);
            writer = std::make_unique<vorrak::serialization::RecordWriter>(*pool);
            vorrak::serialization::RecordWriter::setActive(writer.get());
        }
        for (auto _ : state) {
            if (withSave) {
                // The game's own thumbnail of a save, queued as a save queues it.
                renderer->queueRenderToDisk(thumbnail, [id = running.getUUID()](Renderer& target) {
                    SaveGame::drawThumbnail(target, id);
                });
            }
            frame();
            if (writer) {
                // The encoding is the pool's, as between two turns: not timed.
                state.PauseTiming();
                writer->waitUntilIdle();
                state.ResumeTiming();
            }
        }
        if (writer) {
            vorrak::serialization::RecordWriter::setActive(nullptr);
            writer.reset();
            fs::remove(thumbnail);
        }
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
void playScreenFrame1920x1080(benchmark::State& state) { runPlayScreenFrames(state, false); }
BENCHMARK(playScreenFrame1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void playScreenFrameWithSave1920x1080(benchmark::State& state) { runPlayScreenFrames(state, true); }
BENCHMARK(playScreenFrameWithSave1920x1080)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
