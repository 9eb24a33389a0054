// A test screen holding every HUD widget where the play screen puts it, drawn
// with the game's own pictures at the two screen sizes players use most. With
// VORRAK_SCREENSHOT_DIR set the frames are kept as PNG files to look at.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "game/save_game.h"
#include "gui/component_container.h"
#include "gui/hunger_thirst_indicator.h"
#include "gui/item_description.h"
#include "gui/message_history.h"
#include "gui/player_status_bars.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"
#include "gui/spell_description_box.h"
#include "hud/hud_fixture.h"
#include "items/item_ids.h"

using vorrak::GUI::HungerThirstIndicator;
using vorrak::GUI::PlayerStatusBars;
using vorrak::GUI::QuickBar;
using vorrak::GUI::QuickBarButton;
using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

namespace vorrak::testing {

namespace {

struct TestScreen : ComponentContainer {};

class HudScreen : public HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

}  // namespace

TEST_P(HudScreen, everyWidgetInItsPlace) {
    auto const [W, H] = GetParam();
    open(W, H);
    SaveGame& game = *SaveGame::getCurrent();
    game.addLogText(Colour(255, 255, 255), "You enter the first hall of the maze.");
    game.addLogText(Colour(255, 0, 0), "The rat bites you for 3 damage.");
    game.addLogText(Colour(0, 255, 0), "You feel refreshed.");

    auto screen = std::make_shared<TestScreen>();
    auto bars = std::make_shared<PlayerStatusBars>(hero);
    bars->setPosition(10, 10);
    auto thirst = std::make_shared<HungerThirstIndicator>(1);
    thirst->setPosition(W - thirst->getWidth() - 32, 10);
    auto hunger = std::make_shared<HungerThirstIndicator>(0);
    hunger->setPosition(thirst->getX() - hunger->getWidth() - 8, 10);
    auto history = std::make_shared<MessageHistory>(game);
    history->setPosition(10, std::min(H - history->getHeight() - H / 16, vorrak::GUI::quickBarTop(W, H) - history->getHeight()));
    auto quick = std::make_shared<QuickBar>();
    quick->centerOn(W / 2, H - quick->getHeight(), true);
    for (auto c : std::initializer_list<std::shared_ptr<GUIComponent>>{bars, thirst, hunger, history, quick})
        screen->addComponent(c);
    char const* icons[6] = {"gui/gui_character.png", "gui/gui_map.png",      "gui/gui_spellbook.png",
                            "gui/gui_skills.png",    "gui/gui_questlog.png", "gui/gui_options.png"};
    int const s = QuickBarButton::sideFor(W);
    int const xs[6] = {quick->getX() - s, quick->getX() - 2 * s, quick->getX() - 3 * s, quick->getX() + quick->getWidth(),
                       quick->getX() + quick->getWidth() + s, quick->getX() + quick->getWidth() + 2 * s};
    for (int i = 0; i < 6; ++i) {
        auto button = std::make_shared<QuickBarButton>(icons[i], SDL_Keycode(SDLK_ESCAPE));
        button->setPosition(xs[i], H - s);
        button->setCallback([] {});
        screen->addComponent(button);
    }

    auto sword = createItem(ItemKind::WEAPON_FLAME_BLADE, 1);
    auto potion = createItem(ItemKind::POTION, 2);
    hud.backpack = {sword, potion};
    bar().getSlot(0).setItem(sword);
    bar().getSlot(1).setItem(potion);
    bar().getSlot(2).setSpell(SpellID::VIEW_INVISIBLE);
    bar().getSlot(3).setSpell(SpellID::STONESKIN);
    hero->mana = 0;  // the stone skin costs more than is left: drawn dark

    frame([&](Renderer& r) { screen->drawComponents(r); });
    // The bars, the gauges and the quick bar are on screen, not black.
    EXPECT_NE(pixel(10 + 24 + 4 + 4, 10 + 12).r, 0);
    EXPECT_NE(pixel(quick->getX() + quick->getSlotSize() / 3 + 2, H - 2).r + pixel(quick->getX() + quick->getSlotSize() / 3 + 2, H - 2).g, 0);
    keep(fmt::format("hud_{}x{}.png", W, H));

    // The pointer on the sword's slot shows its description above the bar.
    int const S = quick->getSlotSize();
    MouseCursor::instance().warpTo(float(quick->getX() + S / 3 + S / 2), float(H - S / 2));
    screen->handleMouseMotion(quick->getX() + S / 3 + S / 2, H - S / 2);
    ASSERT_TRUE(screen->getOverlay());
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { screen->drawComponents(r); });
    auto box = screen->getOverlay();
    EXPECT_GE(box->getY(), 0);
    EXPECT_LE(box->getX() + box->getWidth(), W);
    keep(fmt::format("hud_{}x{}_item.png", W, H));
    // And on the spell's slot, the spell box.
    screen->handleMouseMotion(quick->getX() + S / 3 + 3 * S + S / 2, H - S / 2);
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { screen->drawComponents(r); });
    keep(fmt::format("hud_{}x{}_spell.png", W, H));
}

INSTANTIATE_TEST_SUITE_P(sizes, HudScreen, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace vorrak::testing
