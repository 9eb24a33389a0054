// Characters drawn with the game's own sprites on floor, water and lava, at the
// two screen sizes the game is played in; the pictures are kept for a look.
#include <gtest/gtest.h>

#include <SDL.h>

#include "../graphics/graphics_fixture.h"
#include "character_fixture.h"
#include "graphics/texture.h"
#include "world/dungeon_kind.h"

namespace vorrak::testing {

namespace {

// The parameter is the window's width and height, so the test body runs once for each listed
// screen size, with a fresh fixture.
class CharacterSceneTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        // The skip comes before the directory, SDL or the current game is touched; TearDown counts
        // on that and returns at once for a skipped test.
        if (!std::filesystem::exists(std::filesystem::path(VORRAK_GAME_DIR) / "graphics/characters-male"))
            GTEST_SKIP() << "this build has no asset folder";
        std::filesystem::current_path(VORRAK_GAME_DIR);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ResourceManager::cleanUp();
        TileKind::initializeTiles();
        auto game = std::make_unique<SaveGame>();
        game->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 20, 1));
        SaveGame::setCurrent(std::move(game));
    }
    void TearDown() override {
        if (IsSkipped()) return;
        // The game and the cached resources go before the renderer, because an SDL renderer takes
        // its textures with it, and the renderer goes before the video subsystem it draws through.
        SaveGame::setCurrent(nullptr);
        ResourceManager::cleanUp();
        renderer.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::filesystem::current_path(previous);
    }
    std::filesystem::path previous;
    std::unique_ptr<Renderer> renderer;
    vorrak::ScopedQuietPresentation shown;
};

}  // namespace

TEST_P(CharacterSceneTest, HeroesOnFloorWaterAndLava) {
    auto const [width, height] = GetParam();
    renderer = std::make_unique<Renderer>(width, height, false, "software", false);
    Level& level = *SaveGame::getCurrent()->getLevel(1);
    uint8_t const grounds[] = {16, 5, 98};  // dirt floor, sea, lava
    // A sixth of the height leaves room for three rows and four columns: at 768 a side is 128 and
    // the step 160, so the last row ends at 384 + 128 = 512 and the last column at 544 + 128 =
    // 672.
    int const side = height / 6;
    renderer->beginFrame();
    SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
    SDL_RenderClear(renderer->getSDLRenderer());
    std::vector<std::shared_ptr<TestCharacter>> heroes;
    for (int i = 0; i < 3; ++i) {
        // One tile per ground, shared by its four facings; the hero is placed on that tile so that
        // its drawing can depend on the ground.
        Position2D<short> const p{short(2 + i), 2};
        level.getTile(p).background = grounds[i];
        for (uint8_t facing = 0; facing < 4; ++facing) {
            auto hero = std::make_shared<TestCharacter>();
            hero->place(p);
            hero->setSprite("characters-male/male" + std::to_string(i) + ".png");
            hero->facing = Direction(facing);
            hero->walkFrame = facing % 2 == 1;
            int const x = side / 2 + facing * (side + side / 4), y = side / 2 + i * (side + side / 4);
            // The tile has to be painted first, as the hero goes over the same square.
            level.getTileConst(p).draw(*renderer, x, y, side, side, vorrak::graphics::Colour{255, 255, 255});
            hero->drawSprite(*renderer, x, y, side, side, vorrak::graphics::Colour{255, 255, 255}, 255);
            heroes.push_back(hero);
        }
    }
    // Every row shows something (the sunk figures are checked pixel by pixel
    // in character_drawing_test.cpp).
    auto brightness = [&](int x, int y) {
        long sum = 0;
        for (int dy = 0; dy < side; dy += 3)
            for (int dx = 0; dx < side; dx += 3) {
                Pixel const p = readPixel(*renderer, x + dx, y + dy);
                sum += p.r + p.g + p.b;
            }
        return sum;
    };
    // The frame was cleared to black, so a sum above 0 means something was drawn; the first square
    // of a row stands for the whole row.
    for (int i = 0; i < 3; ++i) EXPECT_GT(brightness(side / 2, side / 2 + i * (side + side / 4)), 0) << i;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    // Read before endFrame, since SDL gives no promise about the back buffer once a frame has been
    // presented.
    SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch);
    renderer->endFrame();
    // The size in the name keeps the second run from overwriting the first one's picture.
    auto const out = std::filesystem::temp_directory_path() /
                     ("vorrak-characters-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    EXPECT_EQ(savePNG(shot, out.string()), 0);
    SDL_FreeSurface(shot);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, CharacterSceneTest,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace vorrak::testing
