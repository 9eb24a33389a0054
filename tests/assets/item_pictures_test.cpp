// Items drawn with the installed pictures: every kind and every look shows
// something, an identified potion or scroll carries its spell's icon and an
// unidentified one does not, and a burning light draws its lit picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ability/spell_profile.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "graphics/font.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "items/appearances.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

fs::path const picturesGameDir = VORRAK_GAME_DIR;

class ItemPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(picturesGameDir / "graphics")) GTEST_SKIP() << "asset build turned off";
        previous = fs::current_path();
        fs::current_path(picturesGameDir);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(initFreeType());
        // Pictures belong to the renderer that loaded them: none of an earlier
        // test's renderer may stand in for this one's.
        ResourceManager::releaseAllTextures();
        renderer = std::make_unique<Renderer>(1024, 768, false, "software", false);
        ASSERT_TRUE(renderer->isUsable());
        renderer->loadFont("");
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        globalRandom.seed(31);
        assignMushroomAppearances();
        assignPotionAppearances();
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
    }
    void TearDown() override {
        ResourceManager::releaseAllTextures();
        renderer.reset();
        shutdownFreeType();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!previous.empty()) fs::current_path(previous);
    }
    // Lit pixels of a rectangle of the frame.
    int lit(int x, int y, int w, int h) {
        std::vector<uint32_t> pixels(size_t(w * h));
        SDL_Rect const area{x, y, w, h};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        int n = 0;
        for (uint32_t p : pixels) n += (p & 0xFFFFFF) != 0;
        return n;
    }
    fs::path previous;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace

TEST_F(ItemPictures, KindsLooksCountsAndIconsReachTheScreen) {
    constexpr int side = 40;
    constexpr int columns = 1024 / side;
    vorrak::graphics::Colour const white(255, 255, 255);
    // Every kind once, in a grid.
    for (ItemID id = 1; id <= NUMBER_OF_ITEM_KINDS; ++id) {
        int const x = ((id - 1) % columns) * side, y = ((id - 1) / columns) * side;
        auto item = std::make_shared<Item>(getItemDefinition(id));
        item->render(*renderer, x, y, side, side, white, 255);
        EXPECT_GT(lit(x, y, side, side), side * side / 20) << "kind " << id;
    }
    // Below: the potion looks unidentified and identified, then mushrooms,
    // a stack of arrows and the lit torch.
    int const row = 15 * side;
    int x = 0;
    for (uint16_t effect : vorrak::items::potionEffects) {
        if (x + 2 * side > 1024) break;
        auto potion = std::make_shared<Item>(getItemDefinition(ItemKind::POTION));
        potion->setProperty(ItemProperty::EFFECT, int16_t(effect));
        potion->render(*renderer, x, row - side, side, side, white, 255);
        int const plain = lit(x + side - side / 2 - 6, row - side + 4, side / 2, side / 2);
        potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
        SDL_Rect const clear{x, row, side, side};
        renderer->fillRect(clear, 0, 0, 0, 255);
        potion->render(*renderer, x, row, side, side, white, 255);
        auto const* icon = vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(effect))->getIcon();
        if (icon) {
            // The icon covers the corner the plain potion leaves partly empty.
            EXPECT_GT(lit(x + side - side / 2 - 6, row + 4, side / 2, side / 2), plain) << "effect " << effect;
        }
        x += side;
    }
    EXPECT_NE(getPotionAppearance(vorrak::ability::SpellID::HASTE), getItemDefinition(ItemKind::POTION).getTexture());

    // The mushroom looks, a stack of twelve arrows, and a torch in the backpack and burning.
    x = 0;
    int const low = row + 2 * side;
    for (uint16_t effect : vorrak::items::mushroomEffects) {
        auto mushroom = std::make_shared<Item>(getItemDefinition(ItemKind::MUSHROOM));
        mushroom->setProperty(ItemProperty::EFFECT, int16_t(effect));
        EXPECT_NE(mushroom->getTexture(), nullptr);
        mushroom->render(*renderer, x, low, side, side, white, 255);
        EXPECT_GT(lit(x, low, side, side), side * side / 20) << "mushroom " << effect;
        x += side;
    }
    auto arrows = std::make_shared<Item>(getItemDefinition(ItemKind::AMMO_ARROW_NORMAL));
    arrows->setCount(12);
    arrows->render(*renderer, x + side, low, side, side, white, 255);
    auto torch = std::make_shared<Item>(getItemDefinition(ItemKind::LIGHT_TORCH));
    torch->render(*renderer, x + 3 * side, low, side, side, white, 255);
    torch->drawEquipped(*renderer, x + 4 * side, low, side, side, white, 255);
    EXPECT_NE(getItemDefinition(ItemKind::LIGHT_TORCH).getEquippedTexture(), getItemDefinition(ItemKind::LIGHT_TORCH).getTexture());
    EXPECT_GT(lit(x + 4 * side, low, side, side), side * side / 20);

    if (char const* shot = std::getenv("VORRAK_ITEM_SHOT")) {
        std::vector<uint32_t> all(1024 * 768);
        SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, all.data(), 1024 * 4);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(all.data(), 1024, 768, 32, 1024 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        savePNG(surface, shot);
        SDL_FreeSurface(surface);
    }
}
