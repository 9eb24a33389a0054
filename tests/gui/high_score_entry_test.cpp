// The highscore entry: the texts it makes of a run and where it draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/high_score_entry.h"
#include "gui_environment.h"

using vorrak::GUI::HighScoreEntry;
using vorrak::testing::GuiEnvironment;

namespace {

// The values sit at the edges on purpose: a negative score, no level gained, two players. End
// reason and rank picture stay unset, so each test adds them when it needs them.
HighScoreEntry::Run sampleRun() {
    HighScoreEntry::Run run;
    run.name = "Ysolde";
    run.comment = "Too greedy";
    run.score = -12;
    run.levelsGained = 0;
    run.staffPiecesFound = 7;
    run.turnsSurvived = 4321;
    run.playerCount = 2;
    run.rankName = "Giant maggot";
    return run;
}

TEST(HighScoreEntry, TextsOfARun) {
    GuiEnvironment env;
    HighScoreEntry::Run run = sampleRun();
    // Place 0 means that the run has no place, and the place text is then empty instead of "0".
    // The end text is empty too while the run has no end reason.
    HighScoreEntry unplaced(run, 0);
    EXPECT_EQ(unplaced.getWidth(), 320);
    EXPECT_EQ(unplaced.getHeight(), 90);
    EXPECT_EQ(unplaced.getPlaceText(), "");
    EXPECT_EQ(unplaced.getEndText(), "");
    EXPECT_EQ(unplaced.getScoreText(), "-12");
    // Levels are shown counting from one, so a run that gained none reads level 1.
    EXPECT_EQ(unplaced.getLevelText(), ResourceManager::getString("[EXPERIENCE_LEVEL]") + ": 1");
    // The second 7 is the total, the first the run's own count.
    EXPECT_EQ(unplaced.getStaffText(), ResourceManager::getString("[STAFF_PIECES_FOUND]") + ": 7/7");
    EXPECT_EQ(unplaced.getTurnsText(), ResourceManager::getString("[TURNS_SURVIVED]") + ": 4321");
    EXPECT_EQ(unplaced.getPlayersText(), ResourceManager::getString("[BUTTON_TWO_PLAYER]"));
    // A negative place is treated like 0.
    EXPECT_EQ(HighScoreEntry(run, -4).getPlaceText(), "");
    EXPECT_EQ(HighScoreEntry(run, 3).getPlaceText(), "3");
    run.endReason = "a falling rock";
    // The reason is joined directly to the translated phrase, with nothing put between them.
    EXPECT_EQ(HighScoreEntry(run, 1).getEndText(), ResourceManager::getString("[PLAYER_KILLED_BY]") + "a falling rock");
    // A player count without a caption of its own gives an empty text.
    run.playerCount = 9;
    EXPECT_EQ(HighScoreEntry(run, 1).getPlayersText(), "");
}

TEST(HighScoreEntry, ScaleFollowsTheScreenWidth) {
    struct Case {
        int width, unit, rowOffset, half, picture, font, second, rank;
    };
    // The unit is a sixteenth of the width, but at most 64: 800 gives 50, 1024 just reaches 64,
    // and 1040 would give 65 but stays at 64. At 800 the second column is 800 / 4 + 8 = 208 and
    // the rank column 208 + 50 + 800 / 3 = 524, with whole-number divisions.
    for (Case const& c : {Case{800, 50, 12, 25, 50, 3, 208, 524}, Case{1024, 64, 16, 32, 64, 5, 264, 669},
                          Case{1040, 64, 16, 32, 64, 5, 268, 678}, Case{1920, 64, 16, 32, 64, 5, 488, 1192}}) {
        HighScoreEntry::Scale const s = HighScoreEntry::scaleFor(c.width);
        EXPECT_EQ(s.unit, c.unit) << c.width;
        EXPECT_EQ(s.rowOffset, c.rowOffset) << c.width;
        EXPECT_EQ(s.half, c.half) << c.width;
        EXPECT_EQ(s.pictureSize, c.picture) << c.width;
        EXPECT_EQ(s.largeFont, c.font) << c.width;
        EXPECT_EQ(s.secondColumn, c.second) << c.width;
        EXPECT_EQ(s.rankColumn, c.rank) << c.width;
    }
}

TEST(HighScoreEntry, DrawsTheRankPictureAndTheTexts) {
    GuiEnvironment env(800, 600);
    // The picture has to lie in the folder before its texture is asked for. Its green of 200
    // stands out clearly from the black background checked beside it.
    vorrak::testing::writePicture(env.folder() / "graphics" / "rank.png", {30, 200, 90});
    HighScoreEntry::Run run = sampleRun();
    run.rankPicture = ResourceManager::getTexture(ResourceManager::getTextureID("rank.png"));
    run.endReason = "a falling rock";
    HighScoreEntry entry(run, 2);
    entry.setPosition(60, 100);
    entry.setColour(255, 255, 0);
    env.frame([&](Renderer& renderer) { entry.draw(renderer); });
    // The picture: 50 x 50 at x + 524.
    SDL_Color const inside = env.pixel(60 + 524 + 25, 100 + 25);
    EXPECT_EQ(inside.g, 200);
    // Two pixels left of the picture's edge the background must still be black, which pins down
    // where the picture begins.
    EXPECT_EQ(env.pixel(60 + 524 - 2, 100 + 25).g, 0);
    // Some text in each colour: yellow name, red end reason, cyan players.
    auto anyPixel = [&](SDL_Rect area, auto const& matches) {
        // Scans the area and stops at the first match. A few lit pixels are enough, so the check
        // does not depend on the exact shape of the glyphs.
        for (int y = area.y; y < area.y + area.h; ++y) {
            for (int x = area.x; x < area.x + area.w; ++x) {
                if (matches(env.pixel(x, y))) return true;
            }
        }
        return false;
    };
    // The name's row starts at 100 + 12 = 112.
    EXPECT_TRUE(anyPixel({60, 112, 150, 20}, [](SDL_Color c) { return c.r > 200 && c.g > 200 && c.b < 60; }));
    // The bottom row lies 56 further down, at 168. The limit for red is lower here because the end
    // reason is drawn in a darker red than full 255.
    EXPECT_TRUE(anyPixel({60, 168, 200, 16}, [](SDL_Color c) { return c.r > 120 && c.g < 60 && c.b < 60; }));
    // The same bottom row in the second column, at x 60 + 208 = 268.
    EXPECT_TRUE(anyPixel({268, 168, 150, 16}, [](SDL_Color c) { return c.r < 60 && c.g > 200 && c.b > 200; }));
    // The place, left of the entry.
    EXPECT_TRUE(anyPixel({10, 116, 48, 30}, [](SDL_Color c) { return c.r > 200 && c.g > 200 && c.b < 60; }));
    env.keepScreenshot("high_score_entry.png");
}

// Every text stands where the list puts it at both window sizes, in its own
// colour: the first column at x, the second at x + W / 4 + 8, the rank's name
// centred under its picture, the place left of the entry. Each text's box
// (measured, less the boxes of the other texts of its colour) holds its ink.
TEST(HighScoreEntry, EachTextStandsInItsPlaceAndColourAtBothWidths) {
    using vorrak::graphics::Colour;
    // The expected unit, offsets and font are written out here rather than taken from scaleFor, so
    // a wrong scale cannot confirm itself.
    struct Width {
        int w, h, unit, rowOffset, half;
        FontSize large;
    };
    for (Width const k : {Width{800, 600, 50, 12, 25, 3}, Width{1920, 1080, 64, 16, 32, 5}}) {
        SCOPED_TRACE(k.w);
        GuiEnvironment env(k.w, k.h);
        HighScoreEntry::Run run = sampleRun();
        run.endReason = "a falling rock";
        HighScoreEntry entry(run, 2);
        // At 800 wide this gives r = 112, x2 = 308 and x3 = 308 + 50 + 266 = 624; at 1920 it gives
        // r = 116, x2 = 588 and x3 = 588 + 64 + 640 = 1292.
        int const x = 100, y = 100, r = y + k.rowOffset, x2 = x + k.w / 4 + 8, x3 = x2 + k.unit + k.w / 3;
        entry.setPosition(x, y);
        entry.setColour(255, 255, 0);
        env.frame([&](Renderer& renderer) { entry.draw(renderer); });
        Colour const yellow{255, 255, 0};
        struct Text {
            std::string text;
            int x, y;
            FontSize size;
            Colour colour;
            // When set, x and y name the middle of the text instead of its top left corner.
            bool centred = false;
        };
        // The small rows stand 24, 40 and 56 below the first one at both widths; only the name and
        // the score change their font with the window.
        std::vector<Text> const texts = {
            {entry.getPlaceText(), x - k.unit, y + k.unit / 3, 5, yellow},
            {run.name, x, r, k.large, yellow},
            {entry.getLevelText(), x, r + 24, 3, yellow},
            {run.comment, x, r + 40, 3, {255, 255, 255}},
            {entry.getEndText(), x, r + 56, 3, {178, 34, 34}},
            {entry.getScoreText(), x2, r, k.large, yellow},
            {entry.getStaffText(), x2, r + 24, 3, yellow},
            {entry.getTurnsText(), x2, r + 40, 3, yellow},
            {entry.getPlayersText(), x2, r + 56, 3, {0, 255, 255}},
            {run.rankName, x3 + k.half, y + k.unit + 8, 4, yellow, true},
        };
        auto const box = [&](Text const& t) {
            TextSize const size = env.renderer().measureText(t.text, t.size, 0);
            return t.centred ? SDL_Rect{t.x - size.width / 2, t.y - size.height / 2, size.width, size.height}
                             : SDL_Rect{t.x, t.y, size.width, size.height};
        };
        // Ink of a colour: the colour itself, darkened by the glyph's coverage.
        auto const inkOf = [](SDL_Color p, Colour c) {
            // The brightest channel of the pixel against that of the colour tells how far it was
            // darkened. A pixel of (200, 200, 0) against yellow gives 200 / 255, about 0.78, and
            // all three channels then fit that factor.
            int const top = std::max({c.r, c.g, c.b});
            float const k = float(std::max({p.r, p.g, p.b})) / float(top);
            // Pixels much darker than the colour are left out, because near black the allowed
            // difference of 12 would let almost any colour match.
            if (k < 0.6f) return false;
            return std::abs(p.r - c.r * k) <= 12 && std::abs(p.g - c.g * k) <= 12 && std::abs(p.b - c.b * k) <= 12;
        };
        for (Text const& t : texts) {
            // An empty text would have no ink to find, so it is reported as its own failure before
            // the search.
            ASSERT_FALSE(t.text.empty());
            SDL_Rect const own = box(t);
            bool found = false;
            // The box is clipped to the window, and both loops end as soon as one pixel has been
            // accepted.
            for (int py = std::max(own.y, 0); py < std::min(own.y + own.h, k.h) && !found; ++py)
                for (int px = std::max(own.x, 0); px < std::min(own.x + own.w, k.w) && !found; ++px) {
                    bool elsewhere = false;
                    for (Text const& other : texts) {
                        SDL_Rect const b = box(other);
                        SDL_Point const at{px, py};
                        // A pixel that also lies in the box of another text of the same colour
                        // could be that text's ink, so it proves nothing and is passed over. Texts
                        // of other colours need no such care, as the colour check tells them
                        // apart. The addresses are compared so that a text never excludes itself.
                        elsewhere |= &other != &t && other.colour == t.colour && SDL_PointInRect(&at, &b);
                    }
                    found = !elsewhere && inkOf(env.pixel(px, py), t.colour);
                }
            EXPECT_TRUE(found) << t.text;
        }
    }
}

}  // namespace
