// Drawing a tile: what the player may see of it, read back from the screen.
#include <gtest/gtest.h>

#include "headless_view.h"
#include "world/tile.h"

using vorrak::graphics::Colour;

namespace {

class viewTile : public vorrak::testing::HeadlessView {};

TEST_F(viewTile, showsOnlyWhatThePlayerMaySee) {
    Colour const none;
    struct Case {
        char const* name;
        Tile tile;
        Colour top, bottom;  // the foreground covers the top half of its tile
    };
    Case const cases[] = {
        {"nothing", Tile(0, 0), none, none},
        {"floor", Tile(16, 0), FLOOR, FLOOR},
        {"hidden trap", Tile(16, 90, 0, 0), FLOOR, FLOOR},
        {"found trap", Tile(16, 90, 1, 0), UNKNOWN_TRAP, FLOOR},
        {"identified trap", Tile(16, 90, 1, 1), TRAP, FLOOR},
        {"concealed secret door", Tile(16, 42, 1, 69), WALL, WALL},
        {"found secret door", Tile(16, 42, 0, 69), SECRET_DOOR, FLOOR},
        {"unknown shrine", Tile(16, 152, 0, 0, 0), SHRINE_UNKNOWN, FLOOR},
        {"identified shrine", Tile(16, 152, 0, 0, 1), SHRINE, FLOOR},
        {"hidden treasure", Tile(16, 54, 0), FLOOR, FLOOR},
        {"found treasure", Tile(16, 54, 1), TREASURE, FLOOR},
        {"brazier on water", Tile(5, 71), BRAZIER, WATER},
    };
    int x = 0;
    for (auto const& c : cases) {
        c.tile.draw(*renderer, x, 100, 64, 64, Colour(255, 255, 255));
        EXPECT_TRUE(near(pixel(x + 32, 110), c.top)) << c.name << " top " << pixel(x + 32, 110);
        EXPECT_TRUE(near(pixel(x + 32, 150), c.bottom)) << c.name << " bottom " << pixel(x + 32, 150);
        EXPECT_EQ(pixel(x + 32, 170), none) << c.name << " outside its rectangle";
        x = (x + 64) % 768;
        if (x == 0) clear();
    }
}

TEST_F(viewTile, spritesAreTintedByTheLight) {
    Colour const light(128, 64, 255);
    Tile(16, 71).draw(*renderer, 10, 20, 32, 32, light);
    EXPECT_TRUE(near(pixel(26, 24), lit(BRAZIER, light))) << pixel(26, 24);
    EXPECT_TRUE(near(pixel(26, 48), lit(FLOOR, light))) << pixel(26, 48);
    EXPECT_EQ(pixel(43, 24), Colour());
}

}  // namespace
