// Creatures drawn on the level view with the game's own pictures, as a player
// sees them: a lit room, a hero with mirror images and a torch, hurt monsters
// with their bars and effect icons, one at full health without. With
// VORRAK_SCREENSHOT_DIR set, the scenes are kept as PNG files to look at.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "ability/spell_profile.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "graphics/view_fakes.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

using vorrak::ability::SpellID;
using vorrak::graphics::Colour;
using vorrak::testing::TestCreature;
namespace fs = std::filesystem;
namespace bg = vorrak::level::tiles::bg;
namespace fg = vorrak::level::tiles::fg;

namespace {

// Gives each test a window size as its parameter and the game's data as its surroundings. SetUp
// starts SDL video, moves into the game directory and then loads texts, tiles and spells; the test
// makes the renderer itself before it draws or calls pixel or keep.
class scene : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        previous = fs::current_path();
        fs::current_path(VORRAK_GAME_DIR);
        vorrak::testing::LogCapture quiet;
        ResourceManager::releaseAllTextures();  // pictures belong to the renderer that loaded them
        ResourceManager::loadLanguage("english");
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
    }
    void TearDown() override {
        // The renderer goes first because it still needs the SDL video that the last line shuts
        // down.
        renderer.reset();
        fs::current_path(previous);
        ResourceManager::cleanUpTexts();  // later tests of the process read the keys as themselves
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Reads one pixel back from what has been drawn. ARGB8888 is a packed 32-bit value, so the
    // shifts hold for either byte order: 0xFF3C3C46 gives 60, 60, 70, and the alpha is dropped.
    // The 4 is the length in bytes of a row of one pixel.
    Colour pixel(int x, int y) const {
        uint32_t value = 0;
        SDL_Rect const r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    }
    // Does nothing unless the variable is set, so an ordinary run writes no files. RGBA32 means
    // the bytes R, G, B, A in memory on any machine, and the surface has to use the same format as
    // the read.
    void keep(std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        if (!target) return;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer->getSDLRenderer(), &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
        savePNG(shot, (fs::path(target) / name).string());
        SDL_FreeSurface(shot);
    }
    static Texture* picture(char const* path) {
        return ResourceManager::getTexture(ResourceManager::getTextureID(path));
    }

    // The working directory belongs to the whole process, so the old one is kept here for TearDown
    // to put back.
    fs::path previous;
    // Empty until the test creates it, since the size comes from the test's parameter.
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_P(scene, heroesAndHurtMonstersInALitRoom) {
    auto const [width, height] = GetParam();
    renderer = std::make_unique<Renderer>(width, height, false, "software", false);
    ASSERT_TRUE(renderer->isUsable());
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::FakeGame game;

    Level level(1, vorrak::dungeon::MAZEHOLD, 24, 1);
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 24; ++y) {
            // A ring of wall around the edge, and a short inner wall in column 8 from row 4 to row
            // 8.
            bool const wall = x == 0 || y == 0 || x == 23 || y == 23 || (x == 8 && y > 3 && y < 9);
            level.getTileXY(x, y) = Tile(wall ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
        }
    level.getAmbientLight() = Colour(60, 60, 70);

    auto hero = std::make_shared<TestCreature>();
    hero->setPosition({12, 12}, 1);
    hero->setHealth(40);
    hero->attributes[AttributeID::LIGHT_LEVEL] = 4;
    hero->spriteTexture = picture("monsters/MONSTER_AMAZON.png");
    hero->addSpellEffect(SpellID::ILLUSION, 10, false, {});
    hero->addLightEffect(SpellID::TORCH, 30, 3, {255, 200, 120});
    game.characters = {hero};

    // One row of the table below. Hit points are out of 40 and armour out of 4, the maxima the
    // loop gives to every monster.
    struct Placed {
        Position2D<short> at;
        char const* sprite;
        int16_t hitPoints;
        int16_t armour;
        std::vector<SpellID::Enum> effects;
    };
    // The order matters: the checks further down pick the petrified rat as number 3 and the hurt
    // priest as number 4.
    Placed const placed[] = {
        {{10, 10}, "monsters/MONSTER_GIANT_RAT.png", 6, 0, {SpellID::STATUS_POISONED, SpellID::BLIND}},
        {{14, 11}, "monsters/MONSTER_ELDERORCVETERAN.png", 30, 2,
         {SpellID::SLEEP, SpellID::STATUS_BLEEDING, SpellID::HASTE, SpellID::STATUS_DISEASED, SpellID::STONESKIN}},
        {{13, 14}, "monsters/MONSTER_NOSFERATU.png", 40, 0, {}},  // unhurt: no bars
        {{11, 13}, "monsters/MONSTER_KINGRAT.png", 20, 0, {SpellID::INSECT_SWARM, SpellID::PETRIFY}},
        {{14, 13}, "monsters/MONSTER_ELDERORCPRIEST.png", 10, 1, {}},  // hurt, no effects: the bars show
    };
    std::vector<std::shared_ptr<vorrak::testing::TestCreature>> monsters;
    for (Placed const& p : placed) {
        auto monster = std::make_shared<TestCreature>(GameObject::MONSTER);
        monster->setPosition(p.at, 1);
        monster->setHealth(40);
        monster->hitPoints = p.hitPoints;
        monster->attributes[AttributeID::ARMOUR] = 4;
        // The unhurt monster, with 40 hit points and 0 in the table, gets the full 4 armour, so
        // neither value is short of its maximum. The others keep the table's number, 0 included.
        monster->armourPoints = p.armour == 0 && p.hitPoints == 40 ? 4 : p.armour;
        monster->spriteTexture = picture(p.sprite);
        for (SpellID::Enum effect : p.effects) monster->addSpellEffect(effect, 5, false, {});
        monsters.push_back(monster);
    }

    // The light is worked out from the hero, the tiles and the ambient colour, so this has to
    // follow the setting of all three.
    game.lightMap.invalidate();
    game.lightMap.recalculate(level.getAmbientLight(), *hero, level.getTiles(), false, level.getExit());
    Position2D<float> const camera{12.5f, 12.5f};
    // Clears to black first, so that a second call shows nothing left from the first. The monsters
    // are captured by reference, and a change to their health shows at the next call.
    auto const drawScene = [&] {
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
        level.draw(*renderer, camera, *hero);
        // These monsters stand outside the level's grid: draw them the way the
        // level draws its own, in their tiles' light.
        for (VisibleTile const& tile : level.getVisibleTiles(*renderer, camera))
            for (auto const& monster : monsters)
                if (tile.tile == monster->getPosition())
                    monster->render(*renderer, tile.screenX, tile.screenY, renderer->getTileWidth(),
                                    renderer->getTileHeight(), tile.light, 255);
    };
    drawScene();
    // The size is part of the name, so the two runs do not overwrite each other's picture.
    keep("creatures_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_EQ(hero->sprites.size(), 4u) << "the hero and three mirror images";
    EXPECT_TRUE(monsters[3]->sprites.back().greyscale) << "the petrified rat";

    // The hurt priest's bars: the red quarter, the grey rest, the armour bar below;
    // healed, the same pixels show the floor and sprite again.
    Position2D<int> top{-1, -1};
    // Looks the priest's tile up in the same list the drawing used. If the tile is not in view,
    // top stays at -1 and the assertion below ends the test before any pixel is read.
    for (VisibleTile const& tile : level.getVisibleTiles(*renderer, camera))
        if (tile.tile == monsters[4]->getPosition()) top = {tile.screenX, tile.screenY};
    ASSERT_GE(top.x, 0);
    int const tw = renderer->getTileWidth();
    int const hb = renderer->getTileHeight() / 16;
    // With 10 of 40 hit points the left probe lies in the filled quarter and the second, near the
    // right edge, in the empty rest. The third is one bar height lower, in the armour bar.
    Position2D<int> const probes[] = {{top.x + 2, top.y + 1}, {top.x + tw - 3, top.y + 1}, {top.x + tw - 3, top.y + hb + 1}};
    std::vector<Colour> hurt;
    // The colours are copied now because the second drawing replaces them.
    for (auto const& p : probes) hurt.push_back(pixel(p.x, p.y));
    EXPECT_GT(hurt[0].r, hurt[0].g + 8) << "red health";
    // Both values go back to their maxima, as either one falling short would leave the creature
    // hurt.
    monsters[4]->hitPoints = 40;
    monsters[4]->armourPoints = 4;
    drawScene();
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(pixel(probes[i].x, probes[i].y), hurt[i]) << "probe " << i;
}

INSTANTIATE_TEST_SUITE_P(sizes, scene, ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)));
