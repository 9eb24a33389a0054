// Drawing a tile: what the player may see of it, read back from the screen.
#include <gtest/gtest.h>

#include "headless_view.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::graphics::Colour;

namespace {

// Draws single tiles through a headless renderer and reads pixels back to check what shows and
// what stays hidden. One test walks a table of tiles and samples each in its upper half, its lower
// half and outside it; the other draws one tile under coloured light. The expected colours rest on
// a foreground covering just the upper half.
class viewTile : public vorrak::testing::HeadlessView {};

TEST_F(viewTile, showsOnlyWhatThePlayerMaySee) {
    Colour const none;
    struct Case {
        char const* name;
        Tile tile;
        Colour top, bottom;  // the foreground covers the top half of its tile
    };
    Case const cases[] = {
        {"nothing", Tile(bg::EMPTY, fg::EMPTY), none, none},
        {"floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), FLOOR, FLOOR},
        {"hidden trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 0, 0), FLOOR, FLOOR},
        {"found trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 0), UNKNOWN_TRAP, FLOOR},
        {"identified trap", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 1), TRAP, FLOOR},
        {"concealed secret door", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 1, bg::BRICKWALL), WALL, WALL},
        {"found secret door", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 0, bg::BRICKWALL), SECRET_DOOR, FLOOR},
        {"unknown shrine", Tile(bg::FLOOR_DIRT, fg::SHRINE_MUMMY, 0, 0, 0), SHRINE_UNKNOWN, FLOOR},
        {"identified shrine", Tile(bg::FLOOR_DIRT, fg::SHRINE_MUMMY, 0, 0, 1), SHRINE, FLOOR},
        {"hidden treasure", Tile(bg::FLOOR_DIRT, fg::HIDDEN_TREASURE, 0), FLOOR, FLOOR},
        {"found treasure", Tile(bg::FLOOR_DIRT, fg::HIDDEN_TREASURE, 1), TREASURE, FLOOR},
        {"brazier on water", Tile(bg::SEA, fg::BRAZIER), BRAZIER, WATER},
    };
    int x = 0;
    for (auto const& c : cases) {
        c.tile.draw(*renderer, x, 100, 64, 64, Colour(255, 255, 255));
        // The tile spans y 100 to 164 with its middle at 132, so 110 lies in the foreground half,
        // 150 in the lower half and 170 beyond the tile.
        EXPECT_TRUE(near(pixel(x + 32, 110), c.top)) << c.name << " top " << pixel(x + 32, 110);
        EXPECT_TRUE(near(pixel(x + 32, 150), c.bottom)) << c.name << " bottom " << pixel(x + 32, 150);
        EXPECT_EQ(pixel(x + 32, 170), none) << c.name << " outside its rectangle";
        // Twelve tiles of 64 pixels fill 768, then x returns to 0 and the view is cleared so that
        // no tile is drawn over an old one.
        x = (x + 64) % 768;
        if (x == 0) clear();
    }
}

TEST_F(viewTile, spritesAreTintedByTheLight) {
    Colour const light(128, 64, 255);
    Tile(bg::FLOOR_DIRT, fg::BRAZIER).draw(*renderer, 10, 20, 32, 32, light);
    EXPECT_TRUE(near(pixel(26, 24), lit(BRAZIER, light))) << pixel(26, 24);
    EXPECT_TRUE(near(pixel(26, 48), lit(FLOOR, light))) << pixel(26, 48);
    // The tile covers x 10 to 42, so 43 is just past its right edge.
    EXPECT_EQ(pixel(43, 24), Colour());
}

}  // namespace
