// The play screen keeps its widgets' pictures between frames and draws a widget
// again only when what it shows changed. Every kind of change a player sees must
// show on the very next frame: each case changes one thing, draws a frame with
// the kept pictures and compares it with a frame drawn without them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/save_game.h"
#include "graphics/cached_layer.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_data.h"
#include "screen_frames.h"
#include "screen_support.h"
#include "screens/playing_state.h"

namespace {

namespace fs = std::filesystem;
using vorrak::testing::current;

using HudPicture = vorrak::testing::ScreenPicture;

// Checks the in-game screen by drawing one state twice, once from kept widget pictures and once
// without them, and counting the pixels that differ. One test applies a chain of changes to a
// running two-hero game and compares the two frames after each. The other does so once after the
// video mode changes. Both start a game, take its play screen from the engine, and end the game
// when done; both run once for each window size listed at the bottom.
class HudKeptPictures : public vorrak::testing::RealAssetsTest {
protected:
    static HudPicture frame(PlayingState& screen) { return vorrak::testing::drawnFrame(screen); }
    static HudPicture uncachedFrame(PlayingState& screen) { return vorrak::testing::uncachedFrame(screen); }
    static size_t differing(HudPicture const& a, HudPicture const& b) { return vorrak::testing::differingPixels(a, b); }

    // Writes the picture as a PNG only when VORRAK_SCREENSHOT_DIR is set; otherwise it does
    // nothing. The window size goes into the file name, so runs at different sizes do not
    // overwrite each other.
    static void keep(HudPicture const& picture, std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        if (!target) return;
        // SDL does not copy the pixels here: the surface points into the picture's own vector, so
        // the picture must outlive it, and freeing the surface leaves the pixels alone. The row
        // length is the width times 4 bytes.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(picture.pixels.data()), picture.w, picture.h, 32, picture.w * 4,
            SDL_PIXELFORMAT_ARGB8888);
        savePNG(surface, (fs::path(target) / (name + "_" + std::to_string(picture.w) + "x" +
                                              std::to_string(picture.h) + ".png"))
                             .string());
        SDL_FreeSurface(surface);
    }
};

// The text names the case in failure messages and in the saved picture's file name; the function
// is run with the frame lock held.
struct HudChange {
    char const* what;
    std::function<void(PlayingState&, SaveGame&)> apply;
};

TEST_P(HudKeptPictures, EveryChangeShowsOnTheNextFrameAsAFreshDrawShowsIt) {
    auto const made = vorrak::testing::startRunningGame(
        {vorrak::testing::newHero("Ann"), vorrak::testing::newHero("Bo", {}, true)});
    ASSERT_TRUE(made);
    auto play = current<PlayingState>();
    ASSERT_TRUE(play);
    SaveGame& game = *SaveGame::getCurrent();
    // The hero and the bar are looked up on each call instead of being stored, since one of the
    // changes selects another hero.
    auto const player = [] { return vorrak::GUI::HudGame::currentPlayer(); };
    auto const bar = [&] { return vorrak::GUI::HudGame::currentQuickBar(player()); };
    ASSERT_TRUE(bar());
    for (int i = 0; i < 4; ++i) game.addLogText({255, 255, 255}, "The rat bites you. You strike the rat.");

    auto const quickBar = vorrak::testing::partsOf<vorrak::GUI::QuickBar>(*play).at(0);
    int const slot = quickBar->getSlotSize();
    int const slotY = quickBar->getY() + slot / 2;
    // The middle of the first slot, past the row button; adding 2 * slot moves the pointer two
    // slots to the right.
    int const slotX = quickBar->getX() + quickBar->getRowUpButton()->getWidth() + slot / 2;

    // Order matters: the changes pile up and none is undone. "hover gone" shows a difference only
    // because "hover highlight" came just before it.
    std::vector<HudChange> const changes = {
        {"hit points", [&](PlayingState&, SaveGame&) { player()->setHitPoints(player()->getHitPoints() / 2); }},
        {"mana", [&](PlayingState&, SaveGame&) { player()->setMana(0); }},
        {"energy", [&](PlayingState&, SaveGame&) { player()->setEnergy(int16_t(player()->getEnergy() / 3)); }},
        {"new message",
         [&](PlayingState&, SaveGame& g) { g.addLogText({255, 64, 64}, "A new message in red at the bottom."); }},
        {"quick bar slot",
         [&](PlayingState&, SaveGame&) { bar()->getSlot(4).setSpell(vorrak::ability::SpellID::ARCANE_BOLT); }},
        {"quick bar row", [&](PlayingState&, SaveGame&) { bar()->setRow(2); }},
        {"hover highlight", [&](PlayingState& s, SaveGame&) { s.handleMouseMotion(slotX + 2 * slot, slotY); }},
        {"hover gone", [&](PlayingState& s, SaveGame&) { s.handleMouseMotion(slotX, 5); }},
        {"selected hero",
         [&](PlayingState&, SaveGame& g) {
             // The current hero is read anew on each pass, so the break is needed: with the second
             // of two heroes current, the loop would pick the first and then switch straight back.
             for (auto const& hero : game.getPlayableCharacters())
                 if (hero != g.getCurrentPlayer()) {
                     g.setCurrentPlayer(hero);
                     break;
                 }
         }},
    };

    HudPicture before = frame(*play);
    before = frame(*play);  // the first frame loads what it draws
    keep(before, "hud_kept_pictures_before");
    for (HudChange const& change : changes) {
        {
            // The lock covers the change alone and is released before the frames are drawn.
            std::lock_guard lock(vorrak::frameLock());
            change.apply(*play, game);
        }
        // The frame under test is the first one after the change, so a picture that was not
        // renewed would show here.
        HudPicture const cached = frame(*play);
        HudPicture const fresh = uncachedFrame(*play);
        // The change shows at all (else the case proves nothing), and exactly as drawn afresh.
        EXPECT_GT(differing(before, fresh), size_t(0)) << change.what << " changed nothing on the screen";
        EXPECT_EQ(differing(cached, fresh), size_t(0)) << change.what;
        keep(cached, std::string("hud_kept_pictures_") + change.what);
        // The next change is measured against this state; against the very first picture, an
        // earlier change would already satisfy the check that something differs.
        before = fresh;
    }
    // Unchanged frames draw no widget again, and look the same.
    auto const* kept = play->getKeptPictures();
    ASSERT_TRUE(kept);
    // The last frame drawn was one without kept pictures, so an equal count also shows that such a
    // frame does not spoil them.
    uint64_t const redraws = kept->getRedrawCount();
    HudPicture const again = frame(*play);
    EXPECT_EQ(kept->getRedrawCount(), redraws);
    EXPECT_EQ(differing(again, before), size_t(0));
    play.reset();
    vorrak::testing::endRunningGame();
}

TEST_P(HudKeptPictures, ANewWindowSizeDrawsTheWidgetsAgain) {
    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    auto play = current<PlayingState>();
    ASSERT_TRUE(play);
    // Pictures are kept at the old size before the mode changes.
    frame(*play);
    frame(*play);
    auto const [w, h] = GetParam();
    Renderer& renderer = *gameEngine->getRenderer();
    // Width and height both differ from the starting size: 1024x768 becomes 1280x800, and
    // 1920x1080 becomes 1024x768.
    renderer.setVideoMode(w == 1024 ? 1280 : 1024, h == 768 ? 800 : 768, false);
    HudPicture const cached = frame(*play);
    HudPicture const fresh = uncachedFrame(*play);
    // Without a real change of width, the comparison below would prove nothing about resizing.
    EXPECT_NE(cached.w, w);
    EXPECT_EQ(differing(cached, fresh), size_t(0));
    play.reset();
    vorrak::testing::endRunningGame();
}

INSTANTIATE_TEST_SUITE_P(Sizes, HudKeptPictures,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)));

}  // namespace
