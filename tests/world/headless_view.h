// A headless drawing set-up for the world's view tests: a software renderer on
// the dummy video driver, a folder of single-colour sprites as the game's
// "graphics", the tile kinds registered over it, and pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "graphics/colour.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "support/test_support.h"
#include "world/tile_kind.h"

namespace vorrak::graphics {
inline std::ostream& operator<<(std::ostream& out, Colour const& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
}  // namespace vorrak::graphics

namespace vorrak::testing {

// Writes a square PNG of one colour; with topHalf, the lower half is pure black,
// which sprites treat as transparent, so what lies below shows there.
inline void writeSprite(std::filesystem::path const& path, vorrak::graphics::Colour colour, bool topHalf = false,
                        int side = 64) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    SDL_Rect const area{0, 0, side, topHalf ? side / 2 : side};
    SDL_FillRect(surface, &area, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, 255));
    ASSERT_EQ(savePNG(surface, path.string()), 0) << path;
    SDL_FreeSurface(surface);
}

class HeadlessView : public ::testing::Test {
protected:
    // Sprite colours of the scene.
    static constexpr vorrak::graphics::Colour FLOOR{200, 200, 200};
    static constexpr vorrak::graphics::Colour WALL{180, 40, 40};
    static constexpr vorrak::graphics::Colour WATER{40, 40, 220};
    static constexpr vorrak::graphics::Colour BRAZIER{240, 240, 0};
    static constexpr vorrak::graphics::Colour SECRET_DOOR{0, 200, 0};
    static constexpr vorrak::graphics::Colour TRAP{200, 0, 200};
    static constexpr vorrak::graphics::Colour UNKNOWN_TRAP{100, 100, 0};
    static constexpr vorrak::graphics::Colour TREASURE{250, 150, 50};
    static constexpr vorrak::graphics::Colour SHRINE{0, 150, 150};
    static constexpr vorrak::graphics::Colour SHRINE_UNKNOWN{120, 60, 0};
    static constexpr vorrak::graphics::Colour MIMIC{255, 100, 100};

    void SetUp() override { open(800, 600); }
    // A renderer of another drawing size.
    void reopen(int width, int height) {
        renderer = std::make_unique<Renderer>(width, height, false, "software", false);
        ASSERT_TRUE(renderer->isUsable());
        clear();
    }

    void open(int width, int height) {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        previousDirectory = std::filesystem::current_path();
        auto const g = folder.path() / "graphics";
        writeSprite(g / "background/dirtfloor.png", FLOOR);
        writeSprite(g / "background/brickwall.png", WALL);
        writeSprite(g / "background/sea_normal.png", WATER);
        writeSprite(g / "foreground/brazier.png", BRAZIER, true);
        writeSprite(g / "foreground/FOREGROUND_SECRET_DOOR.png", SECRET_DOOR, true);
        writeSprite(g / "foreground/FOREGROUND_TRAP_AXE.png", TRAP, true);
        writeSprite(g / "foreground/FOREGROUND_HIDDEN_TREASURE.png", TREASURE, true);
        writeSprite(g / "foreground/FOREGROUND_SHRINE_MUMMY.png", SHRINE, true);
        writeSprite(g / "foreground/FOREGROUND_SHRINE_UNKNOWN.png", SHRINE_UNKNOWN, true);
        writeSprite(g / "unknown_trap.png", UNKNOWN_TRAP, true);
        writeSprite(g / "monsters/MONSTER_MIMIC.png", MIMIC, true);
        std::filesystem::current_path(folder.path());
        {
            LogCapture quiet;  // sprites this scene does not use are missing
            TileKind::initializeTiles();
        }
        renderer = std::make_unique<Renderer>(width, height, false, "software", false);
        ASSERT_TRUE(renderer->isUsable());
        clear();
    }

    void TearDown() override {
        renderer.reset();
        std::filesystem::current_path(previousDirectory);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void clear() {
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
    }

    vorrak::graphics::Colour pixel(int x, int y) const {
        uint32_t value = 0;
        SDL_Rect const r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    }

    // Channels within 2 of each other (the software renderer's modulation rounds).
    static bool near(vorrak::graphics::Colour a, vorrak::graphics::Colour b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }

    // The colour of a sprite drawn in a light (texture colour modulation).
    static vorrak::graphics::Colour lit(vorrak::graphics::Colour sprite, vorrak::graphics::Colour light) {
        return {uint8_t(sprite.r * light.r / 255), uint8_t(sprite.g * light.g / 255), uint8_t(sprite.b * light.b / 255)};
    }

    TempDir folder;
    std::filesystem::path previousDirectory;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace vorrak::testing
