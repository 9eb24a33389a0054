// The character sheet, the spell book and the in-game menu keep their widgets'
// pictures between frames, as the play screen does, and draw a widget again
// only when what it shows changed; a picture is made only of a widget that
// stood still for a frame, so a first frame costs what drawing it costs. Each
// case changes one thing a player sees,
// draws a frame with the kept pictures and compares it with a frame drawn
// without them; a frame after which nothing changed draws no widget again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "graphics/cached_layer.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/hud_game.h"
#include "gui/inventory_slot.h"
#include "gui/mouse_cursor.h"
#include "gui/spell_description_box.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"
#include "screen_frames.h"
#include "screen_support.h"
#include "screens/character_info_screen.h"
#include "screens/ingame_menu.h"
#include "screens/playing_state.h"
#include "screens/spell_book_screen.h"

namespace {

using vorrak::Creatures::Player;
using vorrak::GUI::HudGame;
using vorrak::testing::current;

using Picture = vorrak::testing::ScreenPicture;
using vorrak::testing::differingPixels;

struct Change {
    char const* what;
    std::function<void()> apply;
};

class ScreensKeptPictures : public vorrak::testing::RealAssetsTest {
protected:
    void TearDown() override {
        {
            std::lock_guard frame(vorrak::frameLock());
            MouseCursor::instance().clearDragged();
        }
        vorrak::testing::endRunningGame();
        RealAssetsTest::TearDown();
    }

    // A one-hero game on the play screen; the hero carries nothing, knows the
    // spells of its level and has energy to spare, so no screen closes itself.
    std::shared_ptr<Player> startGame() {
        auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
        if (!hero) return nullptr;
        std::lock_guard frame(vorrak::frameLock());
        for (auto& entry : hero->getInventory().getBackpack()) entry.reset();
        hero->learnAvailableSpells();
        hero->spendEnergy(-1000);
        return hero;
    }

    // One frame of the current screen as the engine draws it, read back before it is shown.
    static Picture frame() { return vorrak::testing::drawnFrame(*gameEngine->getCurrentState()); }

    // The same frame drawn without kept pictures.
    static Picture uncachedFrame() { return vorrak::testing::uncachedFrame(*gameEngine->getCurrentState()); }

    // Each change shows on the next frame exactly as a fresh drawing shows it;
    // then, once the widgets' pictures are made (the frame after one in which a
    // widget stood still), a frame with nothing changed draws no widget again
    // and looks the same.
    static void checkChanges(std::vector<Change> const& changes) {
        auto const screen = gameEngine->getCurrentState();
        ASSERT_TRUE(screen->getKeptPictures()) << "the screen keeps its widgets' pictures";
        Picture before = frame();
        // Its first frame draws as it would without them: no picture is made yet.
        EXPECT_EQ(screen->getKeptPictures()->getRedrawCount(), 0u);
        before = frame();  // the first frame loads what it draws
        for (Change const& change : changes) {
            {
                std::lock_guard lock(vorrak::frameLock());
                change.apply();
            }
            Picture const cached = frame();
            Picture const fresh = uncachedFrame();
            EXPECT_GT(differingPixels(before, fresh), size_t(0)) << change.what << " changed nothing on the screen";
            EXPECT_EQ(differingPixels(cached, fresh), size_t(0)) << change.what;
            before = fresh;
        }
        Picture const settled = frame();
        EXPECT_EQ(differingPixels(settled, before), size_t(0));
        uint64_t const redraws = screen->getKeptPictures()->getRedrawCount();
        Picture const again = frame();
        EXPECT_EQ(screen->getKeptPictures()->getRedrawCount(), redraws) << "a widget was drawn again for nothing";
        EXPECT_EQ(differingPixels(again, before), size_t(0));
    }
};

TEST_P(ScreensKeptPictures, TheCharacterSheetShowsEveryChangeOnTheNextFrame) {
    auto const hero = startGame();
    ASSERT_TRUE(hero);
    HudGame::getCurrent()->openScreen(HudGame::Screen::CHARACTER_SHEET, hero);
    auto const sheet = current<CharacterInfoScreen>();
    ASSERT_TRUE(sheet);
    auto const armour = std::make_shared<Item>(getItemDefinition(ItemKind::ARMOUR_LEATHER));
    // Each change is followed by the refresh pass the sheet's thread would run,
    // so that no later pass of that thread changes a figure between two frames.
    auto const refreshed = [&](std::function<void()> change) {
        return [&sheet, change] {
            change();
            sheet->refreshNow();
        };
    };
    std::vector<Change> const changes = {
        {"hit points", refreshed([&] { hero->setHitPoints(hero->getHitPoints() / 2); })},
        {"an item in the backpack", refreshed([&] { hero->getInventory().getBackpack()[2] = armour; })},
        // The equipment slots that may take it light up.
        {"the item taken onto the pointer",
         refreshed([&] { sheet->inventorySlotClicked(sheet->getBackpackSlots().at(2)); })},
        {"an attribute point to spend", refreshed([&] { hero->spendAttributePoints(-1); })},
    };
    checkChanges(changes);
}

TEST_P(ScreensKeptPictures, TheSpellBookShowsEveryChangeOnTheNextFrame) {
    auto const hero = startGame();
    ASSERT_TRUE(hero);
    HudGame::getCurrent()->openScreen(HudGame::Screen::SPELL_BOOK, hero);
    auto const book = current<SpellBookScreen>();
    ASSERT_TRUE(book);
    auto spell = vorrak::ability::SpellID::Enum(0);
    while (spell < vorrak::ability::SpellID::COUNT && !hero->knowsSpell(spell))
        spell = vorrak::ability::SpellID::Enum(spell + 1);
    ASSERT_LT(spell, vorrak::ability::SpellID::COUNT) << "the hero knows a spell";
    auto unknown = vorrak::ability::SpellID::Enum(0);
    while (hero->knowsSpell(unknown)) unknown = vorrak::ability::SpellID::Enum(unknown + 1);
    std::vector<Change> const changes = {
        {"the spell described", [&] { book->getDescriptionBox()->setSpell(spell); }},
        {"a spell added to the list", [&] { book->addSpell(unknown, false); }},
    };
    checkChanges(changes);
}

TEST_P(ScreensKeptPictures, TheInGameMenuShowsItsButtonsAndTheScreenBeneathAsTheyChange) {
    auto const hero = startGame();
    ASSERT_TRUE(hero);
    auto const play = current<PlayingState>();
    ASSERT_TRUE(play);
    gameEngine->pushState(std::make_shared<vorrak::GameStates::IngameMenu>(play));
    auto const menu = current<vorrak::GameStates::IngameMenu>();
    ASSERT_TRUE(menu);
    Button& options = menu->getButton(1);
    std::vector<Change> const changes = {
        {"a button under the pointer",
         [&] { menu->handleMouseMotion(options.getX() + options.getWidth() / 2, options.getY() + 5); }},
        {"the pointer gone", [&] { menu->handleMouseMotion(2, 2); }},
        // The play screen beneath is no kept picture of the menu: drawn every frame.
        {"hit points beneath the veil", [&] { hero->setHitPoints(hero->getHitPoints() / 2); }},
        // The level beneath, drawn by the play screen's own drawing, not by its widgets.
        {"the level beneath zoomed", [&] { play->handleMouseWheel(-1); }},
    };
    checkChanges(changes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensKeptPictures,
                         ::testing::Values(std::make_pair(1024, 768), std::make_pair(1920, 1080)));

}  // namespace
