// Drawing an item: the stack count sits a third of the width left of the
// right edge for one digit and half the width for two; a single thing shows
// no number. (The kinds' pictures are not installed here, so only the count
// reaches the screen.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "graphics/font.h"
#include "graphics/renderer.h"
#include "item_world.h"
#include "items/item_ids.h"

namespace {

class ItemDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(initFreeType());
        renderer = std::make_unique<Renderer>(800, 600, false, "software", false);
        ASSERT_TRUE(renderer->isUsable());
        renderer->loadFont("");  // the built-in font
    }
    void TearDown() override {
        renderer.reset();
        shutdownFreeType();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The leftmost lit column inside the rectangle after drawing the item; -1 when nothing is lit.
    int leftmostLit(Item& item, int x, int y, int w, int h) {
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
        item.render(*renderer, x, y, w, h, vorrak::graphics::Colour(255, 255, 255), 255);
        std::vector<uint32_t> pixels(size_t(w * h));
        SDL_Rect const area{x, y, w, h};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        for (int column = 0; column < w; ++column)
            for (int row = 0; row < h; ++row)
                if ((pixels[size_t(row * w + column)] & 0xFFFFFF) != 0) return column;
        return -1;
    }

    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_F(ItemDrawing, StackCountStandsByTheNumberOfDigits) {
    auto arrows = vorrak::testing::plainItem(ItemKind::AMMO_ARROW_NORMAL);
    int const w = 96;
    EXPECT_EQ(leftmostLit(*arrows, 40, 40, w, w), -1);  // one arrow: no number

    arrows->setCount(12);
    int const twelve = leftmostLit(*arrows, 40, 40, w, w);
    EXPECT_GE(twelve, w - w / 2);
    EXPECT_LT(twelve, w - w / 2 + 6);

    arrows->setCount(9);
    int const nine = leftmostLit(*arrows, 40, 40, w, w);
    EXPECT_GE(nine, w - w / 3);
    EXPECT_LT(nine, w - w / 3 + 6);
}
