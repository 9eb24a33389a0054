/*
 * Draws a character into a real renderer and reads pixels back to check which sprite frame is used
 * and how a fluid tile fades the lower half. The sheet gives every frame its own shade of red, so
 * a pixel's red value identifies the frame. Both tests go through draw(), which paints the hero
 * alone over black. SetUp first installs a SaveGame holding level 1, whose tile under the hero the
 * second test swaps.
 */
#include <gtest/gtest.h>

#include "../graphics/graphics_fixture.h"
#include "character_fixture.h"
#include "graphics/texture.h"
#include "world/dungeon_kind.h"
#include "world/tile_rules.h"

namespace vorrak::testing {
namespace bg = vorrak::level::tiles::bg;

namespace {

// A sheet of eight 4 x 4 frames; frame k is drawn in shade 20 + 25 k of red.
class CharacterDrawingTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        writeImage("graphics/hero.png", 32, 4, [](int x, int) { return Pixel{20 + 25 * (x / 4), 0, 0, 255}; });
        TileKind::initializeTiles();
        auto game = std::make_unique<SaveGame>();
        game->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 20, 1));
        SaveGame::setCurrent(std::move(game));
        hero = std::make_shared<TestCharacter>();
        hero->place({5, 5});
        hero->setSprite("hero.png");
    }
    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        GraphicsTest::TearDown();
    }
    // The frame drawn at a point of a 32 x 32 rectangle at the origin.
    // Draws the hero alone and reads back the pixels asked for.
    std::vector<Pixel> draw(Renderer& renderer, std::vector<std::pair<int, int>> const& at) {
        // The black clear makes blended values predictable, and the pixels are read before
        // endFrame closes the frame.
        renderer.beginFrame();
        SDL_SetRenderDrawColor(renderer.getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.getSDLRenderer());
        hero->drawSprite(renderer, 0, 0, 32, 32, vorrak::graphics::Colour{255, 255, 255}, 255);
        std::vector<Pixel> pixels;
        for (auto [x, y] : at) pixels.push_back(readPixel(renderer, x, y));
        renderer.endFrame();
        return pixels;
    }
    // Rounds to the nearest frame: the added 12 lets red be up to 12 off. Frame 5 is 145, and 133
    // to 157 all give 5.
    int frameAt(Renderer& renderer, int y) { return (draw(renderer, {{16, y}})[0].r - 20 + 12) / 25; }
    vorrak::ScopedQuietPresentation shown;
    std::shared_ptr<TestCharacter> hero;
};

}  // namespace

TEST_F(CharacterDrawingTest, FrameFollowsFacingAndWalkFrame) {
    Renderer& renderer = makeRenderer(800, 600);
    ASSERT_NE(hero->getSprite(), nullptr);
    EXPECT_EQ(hero->getSprite()->getHeight(), 4);
    for (uint8_t facing = 0; facing < 4; ++facing) {
        hero->facing = Direction(facing);
        hero->walkFrame = false;
        // Two neighbouring frames belong to a facing: facing 2 gives 5 with walkFrame off and 4
        // with it on.
        EXPECT_EQ(frameAt(renderer, 8), 2 * facing + 1) << int(facing);
        hero->walkFrame = true;
        EXPECT_EQ(frameAt(renderer, 8), 2 * facing) << int(facing);
    }
}

TEST_F(CharacterDrawingTest, HalfSunkInWaterOrLavaUnlessFloating) {
    Renderer& renderer = makeRenderer(800, 600);
    for (uint32_t const flag : {uint32_t(TileFlag::WATER), uint32_t(TileFlag::LAVA)}) {
        SCOPED_TRACE(flag == TileFlag::WATER ? "water" : "lava");
        uint8_t ground = bg::EMPTY;
        // The last matching kind wins; EMPTY left over means none matched.
        for (auto const& kind : TileKind::backgroundKinds)
            if (kind.getFlags() & flag) ground = kind.getId();
        ASSERT_NE(ground, bg::EMPTY);
        SaveGame::getCurrent()->getLevel(1)->getTile({5, 5}).background = ground;
        // Without this the lava pass would start with the LEVITATE effect added at the end of the
        // water pass.
        hero->spellEffects.clear();
        hero->facing = Direction(Direction::DOWN);  // frame 5: red 145
        auto const pixels = draw(renderer, {{16, 8}, {16, 24}});
        Pixel const top = pixels[0], bottom = pixels[1];
        EXPECT_TRUE(near(top, Pixel{145, 0, 0, 255}, 3)) << top;
        EXPECT_TRUE(near(bottom, Pixel{72, 0, 0, 255}, 3)) << bottom << ": half the alpha over black";

        hero->addEffect(SpellID::LEVITATE);
        EXPECT_TRUE(near(draw(renderer, {{16, 24}})[0], Pixel{145, 0, 0, 255}, 3));
    }
}

}  // namespace vorrak::testing
