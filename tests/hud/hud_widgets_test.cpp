// The HUD widgets' sizes at the screen sizes players use, their texts, the
// hover boxes that open where the screen has room, and their keys and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "creatures/attribute_table.h"
#include "creatures/steps_left.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_pacing.h"
#include "game/save_game.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/component_container.h"
#include "gui/hunger_thirst_indicator.h"
#include "gui/item_description.h"
#include "gui/message_history.h"
#include "gui/player_status_bars.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/screen_edges.h"
#include "gui/spell_description_box.h"
#include "gui/tooltip.h"
#include "gui/trait_button.h"
#include "hud/hud_fixture.h"
#include "items/item_figures.h"
#include "items/item_ids.h"

using vorrak::GUI::HungerThirstIndicator;
using vorrak::GUI::PlayerStatusBars;
using vorrak::GUI::QuickBar;
using vorrak::GUI::QuickBarButton;
using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

namespace vorrak::testing {

namespace {

struct WidgetScreen : ComponentContainer {};

// A block of pixels, to compare two frames where no single pixel is known.
std::vector<uint32_t> widgetPixels(Renderer& renderer, int x, int y, int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    SDL_Rect const r{x, y, w, h};
    SDL_RenderReadPixels(renderer.getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    return pixels;
}

bool near(Colour a, Colour b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace

TEST_F(HudTest, sizesFollowTheScreen) {
    struct Case {
        int width, height;
        int barW, barH, gauge, slot, quickBarW, button, historyH;
    };
    for (Case const c : {Case{800, 600, 114, 18, 50, 39, 403, 50, 100}, Case{1024, 768, 146, 24, 64, 49, 506, 64, 128},
                         Case{1920, 1080, 150, 24, 64, 64, 661, 64, 128}}) {
        SCOPED_TRACE(c.width);
        open(c.width, c.height);
        PlayerStatusBars bars(hero);
        EXPECT_EQ(bars.getWidth(), c.barW);
        EXPECT_EQ(bars.getHeight(), c.barH);
        EXPECT_EQ(HungerThirstIndicator(1).getWidth(), c.gauge);
        QuickBar quick;
        EXPECT_EQ(quick.getSlotSize(), c.slot);
        EXPECT_EQ(quick.getWidth(), c.quickBarW);
        EXPECT_EQ(quick.getHeight(), c.slot);
        EXPECT_EQ(quick.getRowUpButton()->getWidth(), c.slot / 3);
        EXPECT_EQ(QuickBarButton("gui/gui_map.png", SDL_Keycode(SDLK_ESCAPE)).getWidth(), c.button);
        MessageHistory history(*SaveGame::getCurrent());
        EXPECT_EQ(history.getWidth(), 440);
        EXPECT_EQ(history.getHeight(), c.historyH);
    }
    // The gauge: 40 up to a width of 639, a sixteenth of the width from 640 to 1039, 64 from 1040;
    // the quick-bar buttons: a sixteenth of the width up to 1023, 64 above.
    struct Side {
        int width, gauge, button;
    };
    for (Side const c : {Side{600, 40, 37}, Side{639, 40, 39}, Side{640, 40, 40}, Side{800, 50, 50}, Side{1023, 63, 63},
                         Side{1024, 64, 64}, Side{1039, 64, 64}, Side{1040, 64, 64}, Side{1920, 64, 64}}) {
        EXPECT_EQ(HungerThirstIndicator::sideFor(c.width), c.gauge) << c.width;
        EXPECT_EQ(QuickBarButton::sideFor(c.width), c.button) << c.width;
    }
    EXPECT_EQ(QuickBar::slotSizeFor(720), 46);
    EXPECT_EQ(QuickBar::slotSizeFor(985), 64);
}

TEST_F(HudTest, statusBarsShowFiguresStepsAndSkipEmptyMaxima) {
    Texture* steps = ResourceManager::getTexture(ResourceManager::getTextureID("gui/steps.png"));
    EXPECT_EQ(PlayerStatusBars::barText(23, 40, 5, steps), "23/40 (5" + steps->toTextCode() + ")");
    EXPECT_EQ(PlayerStatusBars::barText(23, 40, std::nullopt, steps), "23/40");
    EXPECT_EQ(PlayerStatusBars::barText(23, 40, 5, nullptr), "23/40");
    // The count is the steps the hero really takes: it acts while its energy is
    // above 0, so a step may cost more than is left (23 at 5 a step is five).
    struct Steps {
        int energy, steps;
    };
    for (Steps const c : {Steps{23, 5}, Steps{25, 5}, Steps{26, 6}, Steps{1, 1}, Steps{0, 0}, Steps{-3, 0}}) {
        hero->energy = int16_t(c.energy);
        EXPECT_EQ(vorrak::Creatures::stepsLeft(*hero), std::optional(c.steps)) << c.energy;
        int taken = 0;
        while (hero->getEnergy() > 0 && taken <= c.steps) {
            Position2D<short> const before = hero->getPosition();
            hero->moveInDirection(taken % 2 == 0 ? Direction::RIGHT : Direction::LEFT);
            ASSERT_NE(hero->getPosition(), before) << "every step is taken";
            ++taken;
        }
        EXPECT_EQ(taken, c.steps) << c.energy;
    }
    // The cost is the move rule's own, with the traits and effects that change it.
    hero->setTrait(TraitID::PATHFINDER);
    hero->energy = 23;
    ASSERT_EQ(hero->getMoveEnergyCost(), 3);
    EXPECT_EQ(vorrak::Creatures::stepsLeft(*hero), std::optional(8));
    hero->setTrait(TraitID::PATHFINDER, 0);
    hero->addEffect(SpellID::PETRIFY);
    hero->energy = 23;
    EXPECT_EQ(vorrak::Creatures::stepsLeft(*hero), std::optional(0)) << "a petrified hero takes no step";
    std::erase_if(hero->spellEffects, [](SpellEffect const& e) { return e.getSpellID() == SpellID::PETRIFY; });
    hero->energy = 23;

    open(1920, 1080);
    PlayerStatusBars bars(hero);
    bars.setPosition(10, 10);
    // Health 23 of 40: the bar starts after its 24-pixel icon, frame grey, fill red.
    frame([&](Renderer& r) { bars.draw(r); });
    int const barLeft = 10 + 24 + 4;
    EXPECT_TRUE(near(pixel(barLeft + 1, 20), Colour(64, 64, 64)));
    EXPECT_TRUE(near(pixel(barLeft + 4, 12), Colour(178, 34, 34)));
    EXPECT_TRUE(near(pixel(barLeft + 148, 12), Colour(64, 64, 64)));  // right of 23/40 of the fill
    // Without its icon a bar starts at the widget's own left edge.
    Texture* const healthIcon = std::exchange(attributeDefinitions[AttributeID::MAX_HEALTH].icon, nullptr);
    frame([&](Renderer& r) { bars.draw(r); });
    attributeDefinitions[AttributeID::MAX_HEALTH].icon = healthIcon;
    EXPECT_TRUE(near(pixel(10 + 1, 20), Colour(64, 64, 64)));
    EXPECT_TRUE(near(pixel(10 + 4, 12), Colour(178, 34, 34)));
    frame([&](Renderer& r) { bars.draw(r); });
    // The armour bar stands W + H + 8 to the right.
    EXPECT_TRUE(near(pixel(10 + 182 + 24 + 4 + 3, 12), Colour(150, 150, 150)));
    // The energy bar (23 of 40, a step costs 5) reads "23/40 (5" with the steps
    // picture and a bracket: its white text spans well beyond the health bar's "23/40".
    auto whiteSpan = [&](int top) {
        int left = 150, right = -1;
        auto const bar = widgetPixels(*renderer, barLeft, top, 150, 24);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 150; ++x) {
                uint32_t const p = bar[size_t(y * 150 + x)];
                if (std::min({(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff}) > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left;
    };
    ASSERT_EQ(hero->getMoveEnergyCost(), 5);
    EXPECT_GT(whiteSpan(10), 10);
    EXPECT_GT(whiteSpan(10 + 24 + 4), whiteSpan(10) + 12);
    // Hit points below 0 show as 0: the same bar as at 0.
    auto healthBar = [&](int hitPoints) {
        hero->hitPoints = int16_t(hitPoints);
        frame([&](Renderer& r) { bars.draw(r); });
        return widgetPixels(*renderer, 10, 10, 182, 24);
    };
    EXPECT_TRUE(healthBar(-5) == healthBar(0));
    EXPECT_FALSE(healthBar(1) == healthBar(0));
    hero->hitPoints = 23;
    // Diseased or poisoned, each alone: the health bar turns green.
    hero->addEffect(SpellID::STATUS_DISEASED);
    frame([&](Renderer& r) { bars.draw(r); });
    EXPECT_TRUE(near(pixel(barLeft + 4, 12), Colour(0, 255, 0)));
    std::erase_if(hero->spellEffects, [](SpellEffect const& e) { return e.getSpellID() == SpellID::STATUS_DISEASED; });
    frame([&](Renderer& r) { bars.draw(r); });
    EXPECT_TRUE(near(pixel(barLeft + 4, 12), Colour(178, 34, 34)));
    // Poisoned: the health bar turns green; no mana maximum: no mana bar.
    hero->addEffect(SpellID::STATUS_POISONED);
    hero->baseAttributes[AttributeID::MAX_MANA] = 0;
    frame([&](Renderer& r) { bars.draw(r); });
    EXPECT_TRUE(near(pixel(barLeft + 4, 12), Colour(0, 255, 0)));
    EXPECT_TRUE(near(pixel(barLeft + 1, 10 + 2 * 28 + 5), Colour(0, 0, 0)));
    // An expired character draws nothing.
    bars.setCreature(nullptr);
    frame([&](Renderer& r) { bars.draw(r); });
    EXPECT_TRUE(near(pixel(barLeft + 1, 20), Colour(0, 0, 0)));
}

TEST_F(HudTest, gaugesFollowTraitsAndTheCurrentCharacter) {
    open(1920, 1080);
    HungerThirstIndicator thirst(1), hunger(0);
    thirst.setPosition(1920 - 64 - 32, 10);
    hunger.setPosition(thirst.getX() - 64 - 8, 10);
    EXPECT_EQ(thirst.getX(), 1824);
    EXPECT_EQ(hunger.getX(), 1752);
    auto drawn = [&](HungerThirstIndicator& gauge) {
        frame([&](Renderer& r) { gauge.draw(r); });
        for (int y = 10; y < 74; y += 4)
            for (int x = gauge.getX(); x < gauge.getX() + 64; x += 4)
                if (!near(pixel(x, y), Colour(0, 0, 0), 2)) return true;
        return false;
    };
    EXPECT_TRUE(drawn(hunger));
    EXPECT_TRUE(drawn(thirst));
    // Only a player eats and drinks: while a summoned creature has the turn, both are blank.
    hud.current = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                       Position2D<short>{11, 14}, 1);
    EXPECT_FALSE(drawn(hunger));
    EXPECT_FALSE(drawn(thirst));
    hud.current = hero;
    // The figure in the middle is black: between 150 and 160 food, the pixels
    // that change in the gauge's middle band (the fill's edge lies higher) are
    // black in one of the two frames and white in neither.
    auto middle = [&](int food) {
        hud.supplies = std::pair<int, int>(food, 90);
        frame([&](Renderer& r) { hunger.draw(r); });
        return widgetPixels(*renderer, hunger.getX(), 10 + 24, 64, 16);
    };
    auto const fewer = middle(150), more = middle(160);
    int black = 0, white = 0;
    for (size_t i = 0; i < fewer.size(); ++i) {
        if (fewer[i] == more[i]) continue;
        for (uint32_t const p : {fewer[i], more[i]}) {
            black += (p & 0xffffff) == 0;
            white += (p & 0xffffff) == 0xffffff;
        }
    }
    EXPECT_GT(black, 10);
    EXPECT_EQ(white, 0);
    hud.supplies = std::pair<int, int>(150, 90);
    hero->setTrait(TraitID::VAMPIRISM);
    EXPECT_FALSE(drawn(hunger));
    EXPECT_TRUE(drawn(thirst));
    hero->setTrait(TraitID::GENIEKIND);
    EXPECT_FALSE(drawn(thirst));
    hero->setTrait(TraitID::GENIEKIND, 0);
    hud.supplies.reset();  // a character that eats nothing: both blank
    EXPECT_FALSE(drawn(thirst));
}

// The gauge fills from the bottom in proportion to its figure (200 is full);
// a vampire's thirst gauge shows its food, tinted red.
TEST_F(HudTest, gaugesFillFromTheBottomAndAVampireDrinksItsFood) {
    open(1920, 1080);
    HungerThirstIndicator thirst(1);
    thirst.setPosition(100, 10);
    ASSERT_EQ(thirst.getHeight(), 64);
    // The top and bottom eighths of the gauge, clear of the figure in its middle.
    auto strips = [&](int food, int water) {
        hud.supplies = std::pair<int, int>(food, water);
        frame([&](Renderer& r) { thirst.draw(r); });
        return std::pair{widgetPixels(*renderer, 100, 10, 64, 8), widgetPixels(*renderer, 100, 10 + 56, 64, 8)};
    };
    auto const empty = strips(0, 0), full = strips(0, 200), half = strips(200, 100);
    ASSERT_FALSE(empty.second == full.second);
    EXPECT_TRUE(half.first == empty.first) << "half full: the top still empty";
    EXPECT_TRUE(half.second == full.second) << "half full: the bottom filled";
    EXPECT_TRUE(strips(200, 0).second == empty.second) << "the thirst gauge shows water";

    hero->setTrait(TraitID::VAMPIRISM);
    EXPECT_TRUE(strips(0, 200).second == empty.second) << "a vampire's water is not shown";
    auto const red = strips(200, 0);
    ASSERT_FALSE(red.second == empty.second) << "a vampire's food fills it";
    int brightGreen = 0;
    for (size_t i = 0; i < full.second.size(); ++i) {
        uint32_t const plain = full.second[i], tinted = red.second[i];
        EXPECT_EQ((tinted >> 16) & 0xff, (plain >> 16) & 0xff) << i;  // red kept
        EXPECT_LE(tinted & 0xff, (plain & 0xff) * 50 / 255 + 1) << i;  // blue and green cut to 50/255
        EXPECT_LE((tinted >> 8) & 0xff, ((plain >> 8) & 0xff) * 50 / 255 + 1) << i;
        brightGreen += ((plain >> 8) & 0xff) > 120;
    }
    EXPECT_GT(brightGreen, 10) << "the picture has colour the tint can take away";
    hero->setTrait(TraitID::VAMPIRISM, 0);
}

TEST_F(HudTest, quickBarKeysRowsAndHeldModifiers) {
    open(1024, 768);
    QuickBar quick;
    bar().getSlotInRow(9, 0).setSpell(SpellID::VIEW_INVISIBLE);
    EXPECT_TRUE(quick.handleKeyDown(SDLK_0));
    ASSERT_EQ(hud.prepared.size(), 1u);
    EXPECT_EQ(hud.prepared[0], SpellID::VIEW_INVISIBLE);
    EXPECT_FALSE(quick.handleKeyDown(SDLK_KP_1));
    EXPECT_TRUE(quick.handleKeyDown(SDLK_F4));
    EXPECT_EQ(bar().getRow(), 3);
    // The row buttons wrap around.
    quick.setPosition(100, 700);
    quick.draw(*renderer);
    auto clickOn = [&](Button& b) { return quick.handleMouseButtonDown(SDL_BUTTON_LEFT, b.getX() + 2, b.getY() + 2); };
    EXPECT_TRUE(clickOn(*quick.getRowUpButton()));
    EXPECT_EQ(bar().getRow(), 0);
    EXPECT_TRUE(clickOn(*quick.getRowDownButton()));
    EXPECT_EQ(bar().getRow(), 3);

    // Held modifiers show another row until they are all released.
    bar().setRow(0);
    SDL_SetModState(KMOD_LCTRL);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 1);
    SDL_SetModState(SDL_Keymod(KMOD_LCTRL | KMOD_LALT));
    quick.draw(*renderer);
    SDL_SetModState(KMOD_LALT);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 1);
    EXPECT_TRUE(quick.handleKeyDown(SDLK_F3));  // undone when the modifier goes
    SDL_SetModState(KMOD_NONE);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 0);
    bar().setRow(1);
    SDL_SetModState(KMOD_LCTRL);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 0);
    SDL_SetModState(KMOD_NONE);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 1);
    bar().setRow(0);
    SDL_SetModState(KMOD_RSHIFT);
    quick.draw(*renderer);
    EXPECT_EQ(bar().getRow(), 0);
    SDL_SetModState(KMOD_NONE);

    // While no one has the turn (the party is gone) the bar takes no key and no
    // click, and a slot under the pointer opens no box.
    hud.current = nullptr;
    for (SDL_Keycode key : {SDLK_1, SDLK_0, SDLK_F2}) EXPECT_FALSE(quick.handleKeyDown(key)) << SDL_GetKeyName(key);
    int const x = quick.getX() + quick.getRowUpButton()->getWidth() + quick.getSlotSize() / 2;
    int const y = quick.getY() + quick.getSlotSize() / 2;
    EXPECT_TRUE(quick.handleMouseMotion(x, y));
    EXPECT_FALSE(quick.getDescription());
    EXPECT_FALSE(quick.handleMouseButtonDown(SDL_BUTTON_LEFT, x, y));
    EXPECT_EQ(bar().getRow(), 0) << "F2 chose no row";
}

// An item or spell description grows to what it holds and stays inside the
// screen with its frame, wherever the pointer puts it and at every size.
TEST_F(HudTest, descriptionBoxesGrowToFitAndStayInsideTheScreen) {
    for (auto const& size : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        int const W = size.first;
        int const H = size.second;
        open(W, H);
        auto book = createItem(ItemKind::TOOL_LORE_BOOK, 1);  // a lore book: picture, perk and text
        hud.backpack.push_back(book);
        int const floor = vorrak::GUI::quickBarTop(W, H);
        auto inside = [&](GUIComponent const& box, int margin) {
            return box.getX() >= margin && box.getY() >= margin && box.getX() + box.getWidth() <= W - margin &&
                   box.getY() + box.getHeight() <= floor - margin;
        };
        for (auto [x, y] : {std::pair{0, 0}, std::pair{W, 0}, std::pair{0, H}, std::pair{W, H}, std::pair{W / 2, H / 2}}) {
            auto itemBox = std::make_shared<ItemDescription>(book);
            itemBox->setPosition(x, y);
            auto spellBox = std::make_shared<SpellDescriptionBox>(hero);
            spellBox->setSpell(SpellID::VIEW_INVISIBLE);
            spellBox->setPosition(x, y);
            for (int i = 0; i < 2; ++i) {
                frame([&](Renderer& r) {
                    itemBox->draw(r);
                    spellBox->draw(r);
                });
            }
            EXPECT_GT(itemBox->getHeight(), 120) << "grown to its text";
            EXPECT_TRUE(inside(*itemBox, 8)) << W << "x" << H << " at " << x << "," << y << ": " << itemBox->getX()
                                             << "," << itemBox->getY() << " " << itemBox->getWidth() << "x"
                                             << itemBox->getHeight();
            EXPECT_TRUE(inside(*spellBox, 10)) << W << "x" << H << " at " << x << "," << y;
        }

        // Hovered on the quick bar at the bottom edge, in its first and last slot.
        auto screen = std::make_shared<WidgetScreen>();
        auto quick = std::make_shared<QuickBar>();
        screen->addComponent(quick);
        int const S = quick->getSlotSize(), B = S / 3;
        quick->setPosition((W - quick->getWidth()) / 2, H - S);
        bar().setRow(0);
        bar().getSlot(0).setItem(book);
        bar().getSlot(9).setItem(book);
        for (int slot : {0, 9}) {
            quick->handleMouseMotion(quick->getX() + B + slot * S + S / 2, quick->getY() + S / 2);
            auto box = quick->getDescription();
            ASSERT_TRUE(box);
            // Off the bar it describes, from its first frame on, with its frame of 8.
            auto offTheBar = [&] { return box->getY() + box->getHeight() + 8 <= quick->getY(); };
            EXPECT_TRUE(offTheBar()) << W << "x" << H << " slot " << slot << " as opened";
            // The first frame grows it: the frame that shows it grown is asked for,
            // since an idle screen draws none by itself.
            vorrak::frameRequests().takeRequests();
            frame([&](Renderer& r) { box->draw(r); });
            EXPECT_EQ(vorrak::frameRequests().getRequestedTime(), 0);
            frame([&](Renderer& r) { box->draw(r); });
            EXPECT_TRUE(offTheBar()) << W << "x" << H << " slot " << slot << ": " << box->getY() << " + "
                                     << box->getHeight();
            EXPECT_TRUE(inside(*box, 8)) << W << "x" << H << " slot " << slot << ": " << box->getY() << " + "
                                         << box->getHeight();
            if (W == 1920 && slot == 9) {
                frame([&](Renderer& r) { box->draw(r); });
                keep("quick_bar_item_description_1920x1080.png");
            }
            quick->handleMouseMotion(0, 0);
        }
        bar().getSlot(0).clear();
        bar().getSlot(9).clear();
        hud.backpack.clear();
    }
}

// A box that describes a thing opens over whatever the screen shows, rows of
// text included: the spell box over the sheet's attribute rows let them read
// through its own lines. Each box a player can open (an item's, a spell's, a
// quick-bar entry's, a trait's) looks the same over a wall of text as over black.
TEST_F(HudTest, descriptionBoxesHideTheTextBeneathThem) {
    for (auto const& size : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
        int const W = size.first;
        int const H = size.second;
        SCOPED_TRACE(::testing::Message() << W << "x" << H);
        open(W, H);
        auto book = createItem(ItemKind::TOOL_LORE_BOOK, 1);
        hud.backpack.push_back(book);
        // The wall: white rows of the sheet's kind, top to bottom, edge to edge.
        auto const wall = [&](Renderer& r) {
            std::string row;
            while (int(row.size()) < W / 4) row += "Strength 12  Luck 7  ";
            for (int y = 0; y < H; y += r.getFontHeight(3)) r.drawText(row, 0, y, 3, Colour(255, 255, 255), 255);
        };
        auto quick = std::make_shared<QuickBar>();
        auto screen = std::make_shared<WidgetScreen>();
        screen->addComponent(quick);
        int const S = quick->getSlotSize(), B = S / 3;
        quick->setPosition((W - quick->getWidth()) / 2, H - S);
        bar().setRow(0);
        bar().getSlot(0).setItem(book);
        bar().getSlot(1).setSpell(SpellID::MOONLIGHT);
        auto const onTheBar = [&](int slot) {
            quick->handleMouseMotion(quick->getX() + B + slot * S + S / 2, quick->getY() + S / 2);
            return quick->getDescription();
        };
        auto trait = std::make_shared<TraitButton>(TraitID::TROLL_BLOOD, nullptr);
        trait->setPosition(W / 2, H / 3);

        struct Case {
            char const* name;
            std::shared_ptr<GUIComponent> box;
            int frame;  // the frame drawn around the box's bounds
        };
        auto itemBox = std::make_shared<ItemDescription>(book);
        itemBox->setPosition(W / 4, H / 4);
        auto spellBox = std::make_shared<SpellDescriptionBox>(hero);
        spellBox->setSpell(SpellID::STONESKIN);
        spellBox->setPosition(W / 3, H / 5);
        std::vector<Case> const cases{
            {"item", itemBox, 8},
            {"spell", spellBox, 8},
            {"quick-bar item", onTheBar(0), 8},
            {"quick-bar spell", onTheBar(1), 8},
            {"trait", std::make_shared<Tooltip>(trait), 8},
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(c.box);
            // Twice over black: the first frame fits the box to its text.
            frame([&](Renderer& r) { c.box->draw(r); });
            frame([&](Renderer& r) { c.box->draw(r); });
            SDL_Rect const panel{c.box->getX() - c.frame, c.box->getY() - c.frame, c.box->getWidth() + 2 * c.frame,
                                 c.box->getHeight() + 2 * c.frame};
            auto const pixels = [&] {
                std::vector<Colour> shown;
                for (int y = panel.y; y < panel.y + panel.h; ++y)
                    for (int x = panel.x; x < panel.x + panel.w; ++x) shown.push_back(pixel(x, y));
                return shown;
            };
            auto const alone = pixels();
            frame(wall);
            auto const wallAlone = pixels();
            ASSERT_TRUE(std::any_of(wallAlone.begin(), wallAlone.end(), [](Colour c) { return c.r > 200 && c.g > 200; }))
                << "the wall's text lies under the box";
            frame([&](Renderer& r) {
                wall(r);
                c.box->draw(r);
            });
            keep(fmt::format("box_over_text_{}_{}x{}.png", c.name, W, H));
            EXPECT_TRUE(pixels() == alone) << "the text beneath shows through the box";
        }
        // An effect's box, left of the effect column with a gap, at least 64 high.
        using vorrak::GUI::BuffDebuffIndicator;
        BuffDebuffIndicator column;
        column.setPosition(W - 80, 82);
        hero->spellEffects.clear();
        hero->spellEffects.emplace_back(SpellID::STONESKIN, 5, false, std::vector<AttributeModifier>{{AttributeID::ARMOUR, 4}});
        column.setCreature(hero);
        int const mx = W - 70, my = 82 + 10;
        int const bx = BuffDebuffIndicator::boxLeftFor(W - 80);
        EXPECT_EQ(bx + BuffDebuffIndicator::BOX_WIDTH + BuffDebuffIndicator::BOX_GAP, W - 80);
        column.handleMouseMotion(mx, my);
        auto const area = [&](int left, int top, int width, int height) {
            std::vector<Colour> shown;
            for (int y = top; y < top + height; ++y)
                for (int x = left; x < left + width; ++x) shown.push_back(pixel(x, y));
            return shown;
        };
        auto const effectBox = [&] { return area(bx, my, BuffDebuffIndicator::BOX_WIDTH, 64); };
        auto const entry = [&] { return area(W - 80, 82, 64, 64); };  // the hovered entry, its turns included
        frame([&](Renderer& r) {
            column.draw(r);
            column.drawOpened(r);
        });
        auto const effectAlone = effectBox();
        auto const entryUnderBox = entry();
        // The text keeps its margin: the box's first columns and rows stay black.
        auto const lit = [](std::vector<Colour> const& shown) {
            return std::any_of(shown.begin(), shown.end(), [](Colour c) { return c.r > 60 || c.g > 60 || c.b > 60; });
        };
        EXPECT_FALSE(lit(area(bx, my, BuffDebuffIndicator::BOX_MARGIN, 64)));
        EXPECT_FALSE(lit(area(bx, my, BuffDebuffIndicator::BOX_WIDTH, BuffDebuffIndicator::BOX_MARGIN)));
        EXPECT_TRUE(lit(area(bx + BuffDebuffIndicator::BOX_MARGIN, my + BuffDebuffIndicator::BOX_MARGIN, 60, 32)))
            << "the name begins just inside the margin";
        auto const name = area(bx + BuffDebuffIndicator::BOX_MARGIN, my + BuffDebuffIndicator::BOX_MARGIN, 60, 16);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](Colour c) { return c.r == c.g && c.g == c.b; }))
            << "the name is written in white";
        frame([&](Renderer& r) { column.draw(r); });
        EXPECT_TRUE(entry() == entryUnderBox) << "the box covers its own entry and turns";
        frame([&](Renderer& r) {
            wall(r);
            column.draw(r);
            column.drawOpened(r);
        });
        keep(fmt::format("box_over_text_effect_{}x{}.png", W, H));
        EXPECT_TRUE(effectBox() == effectAlone) << "the text beneath shows through the effect's box";
        quick->handleMouseMotion(0, 0);
        hud.backpack.clear();
    }
}

TEST_F(HudTest, quickBarDragDropUseAndDescriptions) {
    open(1024, 768);
    auto screen = std::make_shared<WidgetScreen>();
    auto quick = std::make_shared<QuickBar>();
    screen->addComponent(quick);
    int const S = quick->getSlotSize(), B = S / 3;
    quick->setPosition((1024 - quick->getWidth()) / 2, 768 - S);
    auto slotCentre = [&](int i) { return std::pair<int, int>(quick->getX() + B + i * S + S / 2, quick->getY() + S / 2); };

    auto sword = createItem(ItemKind::WEAPON_LONGSWORD, 1);
    hud.backpack.push_back(sword);
    bar().getSlot(2).setItem(sword);
    bar().getSlot(4).setSpell(SpellID::VIEW_INVISIBLE);
    // The sword's picture is drawn in its slot.
    auto slotPixels = [&](int i) {
        frame([&](Renderer& r) { quick->draw(r); });
        return widgetPixels(*renderer, slotCentre(i).first - S / 2, quick->getY(), S, S);
    };
    auto const withSword = slotPixels(2);
    bar().getSlot(2).clear();
    EXPECT_NE(slotPixels(2), withSword);
    bar().getSlot(2).setItem(sword);
    EXPECT_EQ(slotPixels(2), withSword);

    // Hovering an item opens its description above the pointer, as the overlay.
    auto [x2, y2] = slotCentre(2);
    EXPECT_TRUE(quick->handleMouseMotion(x2, y2));
    EXPECT_EQ(quick->getHoveredSlot(), 2u);
    auto box = quick->getDescription();
    ASSERT_TRUE(std::dynamic_pointer_cast<ItemDescription>(box));
    EXPECT_EQ(screen->getOverlay(), box);
    // Placed at (x, y - 120), which the box itself flips above: too low for 32 + 120 more.
    EXPECT_EQ(box->getX(), x2);
    EXPECT_EQ(box->getY(), y2 - 240);
    // A spell slot replaces it with a spell box; the strip right of slot 10 is no slot.
    auto [x4, y4] = slotCentre(4);
    quick->handleMouseMotion(x4, y4);
    EXPECT_TRUE(box->isMarkedForRemoval());
    auto const spellBox = quick->getDescription();
    EXPECT_TRUE(std::dynamic_pointer_cast<SpellDescriptionBox>(spellBox));
    // Above the bar with its frame of 10, also once grown to its text.
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { spellBox->draw(r); });
    EXPECT_LE(spellBox->getY() + spellBox->getHeight() + 10, quick->getY());
    EXPECT_FALSE(quick->handleMouseMotion(quick->getX() + B + 10 * S + 2, y4));
    EXPECT_EQ(quick->getHoveredSlot(), 10u);
    EXPECT_FALSE(quick->getDescription());

    // Right click uses like the digit key; an item that left the backpack is emptied instead.
    quick->handleMouseMotion(x2, y2);
    EXPECT_TRUE(quick->handleMouseButtonDown(SDL_BUTTON_RIGHT, x2, y2));
    ASSERT_EQ(hud.used.size(), 1u);
    // Pick the sword up, drop it on the spell: the spell goes, the sword moves.
    EXPECT_TRUE(quick->handleMouseButtonDown(SDL_BUTTON_LEFT, x2, y2));
    EXPECT_TRUE(bar().getSlot(2).isEmpty());
    EXPECT_EQ(MouseCursor::instance().getDragged().getItem(), sword);
    quick->handleMouseMotion(x4, y4);
    EXPECT_FALSE(quick->getDescription()) << "dropping, not reading: no second description";
    EXPECT_TRUE(quick->handleMouseButtonDown(SDL_BUTTON_LEFT, x4, y4));
    EXPECT_EQ(bar().getSlot(4).getItem(), sword);
    EXPECT_FALSE(MouseCursor::instance().isDragging());
    // An empty slot with nothing dragged takes no click.
    quick->handleMouseMotion(x2, y2);
    EXPECT_FALSE(quick->handleMouseButtonDown(SDL_BUTTON_LEFT, x2, y2));
    // Equipped elsewhere: using the entry empties it.
    hud.backpack.clear();
    EXPECT_TRUE(quick->handleKeyDown(SDLK_5));
    EXPECT_TRUE(bar().getSlot(4).isEmpty());
    EXPECT_EQ(hud.used.size(), 1u);
    // Only a player uses items: an item entry on another character is emptied.
    {
        auto const satyr = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                                 Position2D<short>{11, 14}, 1);
        hud.backpack.push_back(sword);
        QuickBarSlot entry;
        entry.setItem(sword);
        entry.activate(nullptr);
        EXPECT_EQ(entry.getItem(), sword) << "no character: the entry stays, unused";
        entry.activate(satyr);
        EXPECT_TRUE(entry.isEmpty());
        EXPECT_EQ(hud.used.size(), 1u);
        entry.setItem(sword);
        entry.activate(hero);
        EXPECT_EQ(hud.used.size(), 2u) << "the player uses it";
        hud.backpack.clear();
        hud.used.pop_back();
    }

    // An item from outside any backpack (dragged off the floor) is picked up by
    // the current hero as it lands on that hero's bar.
    struct Picker : TestCharacter {
        explicit Picker(HudTestGame& game) : game(game) {}
        bool pickUpItem(std::shared_ptr<Item> item, bool) override {
            game.backpack.push_back(std::move(item));
            return true;
        }
        HudTestGame& game;
    };
    auto const picker = std::make_shared<Picker>(hud);
    hud.current = picker;
    auto const potion = createItem(ItemKind::POTION, 1);
    MouseCursor::instance().setDraggedItem(potion);
    EXPECT_TRUE(quick->handleMouseButtonDown(SDL_BUTTON_LEFT, x2, y2));
    EXPECT_EQ(hud.bars[picker.get()].getSlot(2).getItem(), potion);
    EXPECT_EQ(hud.backpack, (std::vector<std::shared_ptr<Item>>{potion}));
}

// A gem's box holds little text: its value and weight go below the kind
// written under the picture, not over it ("Gem" over "Value: 300").
TEST_F(HudTest, theValueLineStaysBelowTheKindUnderThePicture) {
    for (auto const& size : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}}) {
        open(size.first, size.second);
        auto opal = createItem(ItemKind::GEM_OPAL, 1);
        ItemDescription box(opal);
        box.setPosition(20, 20);
        for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { box.draw(r); });
        int const X = box.getX(), Y = box.getY(), W = box.getWidth(), H = box.getHeight();
        // Below the picture, in the right-hand column: the grey kind, then the yellow value.
        int kindBottom = -1, valueTop = Y + H;
        for (int y = Y + 90; y < Y + H; ++y) {
            for (int x = X + W - 90; x < X + W; ++x) {
                Colour const p = pixel(x, y);
                bool const grey = p.r >= 70 && p.r <= 200 && std::abs(p.r - p.g) < 8 && std::abs(p.g - p.b) < 8;
                bool const yellow = p.r > 150 && p.g > 150 && p.b < 80;
                if (grey) kindBottom = std::max(kindBottom, y);
                if (yellow) valueTop = std::min(valueTop, y);
            }
        }
        SCOPED_TRACE(::testing::Message() << size.first << "x" << size.second);
        ASSERT_GE(kindBottom, 0) << "the kind is drawn";
        ASSERT_LT(valueTop, Y + H) << "the value is drawn";
        EXPECT_LT(kindBottom, valueTop);
        if (size.first == 1024) keep("gem_description_1024x768.png");
    }
}

TEST_F(HudTest, descriptionBoxesOpenWhereTheScreenHasRoomAndGrow) {
    open(800, 600);
    auto sword = createItem(ItemKind::WEAPON_LONGSWORD, 1);
    ItemDescription box(sword);
    box.setPosition(700, 100);
    EXPECT_EQ(box.getX(), 300);
    EXPECT_EQ(box.getY(), 132);
    box.setPosition(400, 448);  // ends exactly at the edges: stays right of and below
    EXPECT_EQ(box.getX(), 400);
    EXPECT_EQ(box.getY(), 480);
    box.setPosition(100, 500);
    EXPECT_EQ(box.getY(), 380);
    // A branded weapon with a bonus needs more than 120 pixels; the box grows once drawn.
    auto blade = createItem(ItemKind::WEAPON_FLAME_BLADE, 1);
    ItemDescription tall(blade);
    tall.setPosition(10, 10);
    frame([&](Renderer& r) { tall.draw(r); });
    int const grown = tall.getHeight();
    EXPECT_GT(grown, 120);
    frame([&](Renderer& r) { tall.draw(r); });
    EXPECT_EQ(tall.getHeight(), grown);
    EXPECT_FALSE(tall.isMarkedForRemoval());
    // The item gone: the box removes itself.
    blade.reset();
    frame([&](Renderer& r) { tall.draw(r); });
    EXPECT_TRUE(tall.isMarkedForRemoval());

    EXPECT_EQ(ResourceManager::getString(getItemTypeStringID(ItemType::GLOVES)), ResourceManager::getString(StringID("[ITEM_TYPE_ARMS]")));
    EXPECT_EQ(ItemDescription::getItemRarityStringID(ItemRarity(9)), StringID("[SPECIAL]"));

    // A spell box fits its content, keeps the tallest height and stays 10 pixels above the quick bar.
    SpellDescriptionBox spells(hero);
    EXPECT_EQ(spells.getWidth(), 380);
    spells.setSpell(SpellID::VIEW_INVISIBLE);
    spells.setPosition(10, 590);
    frame([&](Renderer& r) { spells.draw(r); });
    EXPECT_EQ(spells.getY() + spells.getHeight(), vorrak::GUI::quickBarTop(800, 600) - 10);
    EXPECT_EQ(SpellDescriptionBox::getLastHeight(), spells.getHeight());
    SpellDescriptionBox empty(std::shared_ptr<vorrak::Creatures::PlayableCharacter>{});
    EXPECT_EQ(empty.getHeight(), spells.getHeight());
    // A box that already ends 10 pixels or more above the edge stays where it is.
    SpellDescriptionBox high(hero);
    high.setPosition(10, 20);
    for (int edge : {20 + high.getHeight() + 10, 20 + high.getHeight() + 200}) {
        high.keepAbove(edge);
        EXPECT_EQ(high.getY(), 20) << edge;
    }
    high.keepAbove(20 + high.getHeight() + 9);
    EXPECT_EQ(high.getY(), 19);
}

TEST_F(HudTest, messageHistoryScrollsAndFollowsNewMessages) {
    open(1920, 1080);
    SaveGame& game = *SaveGame::getCurrent();
    MessageHistory history(game);
    history.setPosition(10, 1080 - 128 - 67);
    EXPECT_EQ(history.getY(), 885);
    EXPECT_FALSE(history.handleMouseWheel(1));  // pointer outside
    history.handleMouseMotion(20, 900);
    EXPECT_TRUE(history.handleMouseWheel(-3));
    EXPECT_EQ(history.getFirstShown(), 0u);
    for (int i = 0; i < 30; ++i) game.addLogText(Colour(255, 255, 255), "Message " + std::to_string(i));
    frame([&](Renderer& r) { history.draw(r); });
    uint32_t const following = history.getFirstShown();
    EXPECT_GT(following, 20u);
    EXPECT_TRUE(history.handleMouseWheel(-100));
    EXPECT_EQ(history.getFirstShown(), 0u);
    frame([&](Renderer& r) { history.draw(r); });
    EXPECT_EQ(history.getFirstShown(), 0u);  // no new message: the view stays
    EXPECT_TRUE(history.handleMouseWheel(100));
    EXPECT_EQ(history.getFirstShown(), 29u);
    history.handleMouseWheel(-29);
    game.addLogText(Colour(255, 0, 0), "News");
    frame([&](Renderer& r) { history.draw(r); });
    EXPECT_EQ(history.getFirstShown(), following + 1);
    // A view wheeled past that, to the last line, already shows the newest
    // lines: a new message leaves it where it is.
    EXPECT_TRUE(history.handleMouseWheel(100));
    EXPECT_EQ(history.getFirstShown(), 30u);
    game.addLogText(Colour(255, 0, 0), "More news");
    frame([&](Renderer& r) { history.draw(r); });
    EXPECT_EQ(history.getFirstShown(), 30u);
}

// The square on the right edge that shows where the view lies in the log is
// drawn from V messages on (V the lines the panel holds, at least 6), not
// before; wherever the view has jumped, it stays within the inner area's column.
TEST_F(HudTest, messageHistoryScrollSquareFromAFullPanelOfMessages) {
    for (auto const& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(height);
        open(width, height);
        SaveGame game(vorrak::UUID{}, 1);  // an empty log of its own
        MessageHistory history(game);
        int const top = height - history.getHeight() - height / 16;
        history.setPosition(10, top);
        history.handleMouseMotion(20, top + 10);  // hovered: the square is light
        int const m = history.getMargin(), visible = history.getVisibleLines(*renderer);
        ASSERT_GE(visible, 6);
        ASSERT_LT(game.getLogMessages().size(), size_t(visible));
        int const squareX = 10 + history.getWidth() - 3 * m + m;  // the square's middle column
        size_t const before = game.getLogMessages().size();
        for (size_t count = before; count <= before + size_t(visible) + 1; ++count) {
            if (count > before) game.addLogText(Colour(255, 255, 255), "Hit.");
            frame([&](Renderer& r) { history.draw(r); });
            bool square = false;
            for (int y = top + m; y < top + history.getHeight() - m && !square; ++y)
                square = near(pixel(squareX, y), Colour(160, 160, 160), 24);
            EXPECT_EQ(square, count >= size_t(visible)) << count << " messages of " << visible;
        }
    }
}

// A full panel shows the newest line in the frame that follows its arrival,
// also when older lines wrap: an idle screen draws no second frame, and a
// player must not miss the line that says their hero was hit.
TEST_F(HudTest, aFullMessagePanelShowsTheNewestLineAtOnce) {
    std::string const longLine = "The goblin warrior hits Hero for 4 damage while the cave troll roars and the "
                                 "bat flutters around the burning torch on the northern wall.";
    struct Case {
        int width, height;
        bool wrapped;
    };
    for (Case const c : {Case{800, 600, false}, Case{1024, 768, true}, Case{1920, 1080, false}, Case{1920, 1080, true},
                         Case{800, 600, true}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.wrapped ? " wrapped" : ""));
        open(c.width, c.height);
        SaveGame& game = *SaveGame::getCurrent();
        MessageHistory history(game);
        int const top = c.height - history.getHeight() - c.height / 16;
        history.setPosition(10, top);
        int const m = history.getMargin();
        // The lowest text inside the inner area is the red newest line.
        auto newestShown = [&] {
            int const w = history.getWidth() - 2 * m, h = history.getHeight() - 2 * m;
            std::vector<uint32_t> pixels(size_t(w) * size_t(h));
            SDL_Rect const inner{10 + m, top + m, w, h};
            SDL_RenderReadPixels(renderer->getSDLRenderer(), &inner, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
            for (int row = h - 1; row >= 0; --row) {
                bool text = false, red = false;
                for (int col = 0; col < w; ++col) {
                    uint32_t const p = pixels[size_t(row) * size_t(w) + size_t(col)];
                    int const r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
                    text = text || std::max({r, g, b}) > 200;
                    red = red || (r > 200 && g < 60 && b < 60);
                }
                if (text) return red;
            }
            return false;
        };
        for (int turn = 0; turn < 12; ++turn) {
            for (int i = 0; i < 3; ++i)
                game.addLogText(Colour(255, 255, 255), c.wrapped && i == 1 ? longLine : "Hero moves on.");
            game.addLogText(Colour(255, 0, 0), "Hero is hit.");
            frame([&](Renderer& r) { history.draw(r); });
            ASSERT_TRUE(newestShown()) << "turn " << turn;
        }
        // Scrolled back, the view stays while nothing new comes.
        history.handleMouseMotion(20, top + 10);
        EXPECT_TRUE(history.handleMouseWheel(-100000));
        frame([&](Renderer& r) { history.draw(r); });
        EXPECT_EQ(history.getFirstShown(), 0u);
        game.addLogText(Colour(255, 255, 255), "Hero goes down the stairs.");
        game.addLogText(Colour(255, 0, 0), "Hero is hit.");
        frame([&](Renderer& r) { history.draw(r); });
        EXPECT_TRUE(newestShown());
    }
}

// A spell drawn for the current player is bright while its mana covers the cost,
// also exactly, and dark one point short: on the quick bar and in its description.
TEST_F(HudTest, aSpellIsDarkOnlyWhenTheManaFallsShortOfItsCost) {
    open(1024, 768);
    int const cost = vorrak::ability::SpellProfile::getSpellProfile(SpellID::STONESKIN)->getManaCost(*hero);
    ASSERT_GT(cost, 0);
    QuickBarSlot entry;
    entry.setSpell(SpellID::STONESKIN);
    auto box = std::make_shared<SpellDescriptionBox>(hero);
    box->setSpell(SpellID::STONESKIN);
    box->setPosition(100, 100);
    auto drawnWith = [&](int mana) {
        hero->mana = mana;
        frame([&](Renderer& r) { entry.draw(r, 0, 0, 64, 64, Colour(255, 255, 255)); });
        auto const slot = widgetPixels(*renderer, 0, 0, 64, 64);
        frame([&](Renderer& r) { box->draw(r); });
        return std::pair{slot, widgetPixels(*renderer, 0, 0, 1024, 768)};
    };
    drawnWith(cost);  // the box fits its height in its first frame
    auto const exact = drawnWith(cost), plenty = drawnWith(cost + 50), short1 = drawnWith(cost - 1);
    EXPECT_TRUE(exact.first == plenty.first);
    EXPECT_FALSE(exact.first == short1.first);
    EXPECT_TRUE(exact.second == plenty.second);
    EXPECT_FALSE(exact.second == short1.second);

    // A once-per-level spell already cast on this level is drawn grey with its
    // mark, mana to spare or not; before its cast it is drawn bright.
    SpellID::Enum once = SpellID::Enum(0);
    for (uint16_t id = 1; id < SpellID::COUNT && once == SpellID::Enum(0); ++id) {
        auto const* p = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (p && p->isOncePerLevel() && p->getIcon()) once = SpellID::Enum(id);
    }
    ASSERT_NE(once, SpellID::Enum(0));
    entry.setSpell(once);
    hero->mana = 500;
    auto slotPixels = [&] {
        frame([&](Renderer& r) { entry.draw(r, 0, 0, 64, 64, Colour(255, 255, 255)); });
        return widgetPixels(*renderer, 0, 0, 64, 64);
    };
    auto const fresh = slotPixels();
    hero->spellsCastThisLevel.insert(uint16_t(once));
    auto const cast = slotPixels();
    EXPECT_FALSE(cast == fresh);
    // Exactly the icon in grey under the mark.
    Texture* const icon = vorrak::ability::SpellProfile::getSpellProfile(once)->getIcon();
    Texture* const mark = ResourceManager::getTexture(ResourceManager::getTextureID("gui/status_invalid.png"));
    auto composed = [&](bool withMark) {
        frame([&](Renderer& r) {
            r.drawTexture(icon, 0.0f, 0.0f, 64.0f, 64.0f, Colour(128, 128, 128), 255, 0.0f);
            if (withMark) r.drawTexture(mark, 0.0f, 0.0f, 64.0f, 64.0f, Colour(255, 255, 255), 255, 0.0f);
        });
        return widgetPixels(*renderer, 0, 0, 64, 64);
    };
    EXPECT_TRUE(cast == composed(true));
    EXPECT_FALSE(cast == composed(false));
    // Before its cast, exactly the icon in the slot's own tint.
    frame([&](Renderer& r) { r.drawTexture(icon, 0.0f, 0.0f, 64.0f, 64.0f, Colour(255, 255, 255), 255, 0.0f); });
    EXPECT_TRUE(fresh == widgetPixels(*renderer, 0, 0, 64, 64));
    hero->spellsCastThisLevel.clear();
}

// A spell that needs a crystal, and one that may be cast once per level, say
// so in cyan lines; a spell that needs neither has no cyan line.
TEST_F(HudTest, spellBoxNamesACrystalAndOncePerLevelInCyan) {
    open(1920, 1080);
    auto const cyanish = [](Colour c) { return c.r < 60 && c.g > 180 && c.b > 180; };
    std::optional<SpellID::Enum> crystal, once, plain;
    for (uint16_t id = 1; id < SpellID::COUNT; ++id) {
        auto const* p = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!p || cyanish(p->getSchool().getColour())) continue;
        if (p->requiresCrystal() && !p->isOncePerLevel() && !crystal) crystal = SpellID::Enum(id);
        if (p->isOncePerLevel() && !p->requiresCrystal() && !once) once = SpellID::Enum(id);
        if (!p->isOncePerLevel() && !p->requiresCrystal() && !plain) plain = SpellID::Enum(id);
    }
    ASSERT_TRUE(crystal && once && plain);
    for (auto [spell, named] : {std::pair{*crystal, true}, {*once, true}, {*plain, false}}) {
        SpellDescriptionBox box(hero);
        box.setSpell(spell);
        box.setPosition(100, 100);
        frame([&](Renderer& r) { box.draw(r); });
        frame([&](Renderer& r) { box.draw(r); });
        int cyan = 0;
        for (int y = box.getY(); y < box.getY() + box.getHeight(); ++y)
            for (int x = box.getX(); x < box.getX() + box.getWidth() - 64; ++x) cyan += cyanish(pixel(x, y));  // not the icon
        EXPECT_EQ(cyan > 20, named) << vorrak::ability::SpellProfile::getSpellProfile(spell)->getName() << ": " << cyan;
    }
}

// A spell's box says what the spell targets, in white: without the caption of
// that line the box shows fewer white pixels.
TEST_F(HudTest, spellBoxNamesWhatTheSpellTargets) {
    open(1920, 1080);
    SpellDescriptionBox box(hero);
    EXPECT_FALSE(box.getSpell()) << "none until one is set";
    box.setSpell(SpellID::STONESKIN);
    EXPECT_EQ(box.getSpell(), SpellID::STONESKIN);
    box.setPosition(100, 100);
    auto const whitePixels = [&] {
        frame([&](Renderer& r) { box.draw(r); });
        frame([&](Renderer& r) { box.draw(r); });
        int white = 0;
        for (uint32_t const p : widgetPixels(*renderer, box.getX(), box.getY(), box.getWidth() - 64, box.getHeight()))
            white += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200;  // not the icon
        return white;
    };
    int const captioned = whitePixels();
    TempDir folder;
    writeFile(folder.path() / "caption.txt", "[SPELL_TARGET_TYPE]: \"\"\n");
    {
        LogCapture quiet;
        ResourceManager::loadLanguageFile(folder.path() / "caption.txt");
    }
    EXPECT_GT(captioned, whitePixels() + 20);
}

// The schools whose spells cost mana show a cost and, for a caster, a cast
// chance: the arcane school and those a trait opens, all but the songs. One
// spell of every school, drawn for the hero and for nobody: the cast-chance
// line makes the hero's box one line (30) taller, and only for those schools.
TEST_F(HudTest, onlyManaSchoolsShowACostAndACastChance) {
    using vorrak::ability::SpellSchool;
    open(1920, 1080);
    std::array<bool, SpellSchool::COUNT> tried{};
    for (uint16_t id = 1; id < SpellID::COUNT; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile) continue;
        SpellSchool::Enum const school = profile->getSchool().getValue();
        if (tried[school]) continue;
        tried[school] = true;
        bool const mana = school <= SpellSchool::HIGH_MAGIC || school == SpellSchool::WITCHCRAFT;
        SCOPED_TRACE(::testing::Message() << profile->getSchool().getEnumName() << " " << profile->getName());
        EXPECT_EQ(SpellDescriptionBox::isManaSpell(SpellID::Enum(id)), mana);
        auto fittedHeight = [&](std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& caster) {
            SpellDescriptionBox box(caster);
            box.setSpell(SpellID::Enum(id));
            box.setPosition(100, 100);
            frame([&](Renderer& r) { box.draw(r); });
            return box.getHeight();
        };
        EXPECT_EQ(fittedHeight(hero) - fittedHeight(nullptr), mana ? 30 : 0);
    }
    for (uint8_t school = 0; school < SpellSchool::COUNT; ++school) EXPECT_TRUE(tried[school]) << int(school);
}

TEST_F(HudTest, quickBarButtonsHotKeysClicksAndGreyscale) {
    open(1024, 768);
    int calls = 0;
    QuickBarButton escape("gui/gui_options.png", SDL_Keycode(SDLK_ESCAPE));
    escape.setPosition(10, 10);
    EXPECT_FALSE(escape.handleKeyDown(SDLK_ESCAPE));
    EXPECT_FALSE(escape.handleMouseButtonDown(SDL_BUTTON_LEFT, 20, 20));
    escape.setCallback([&] { ++calls; });
    EXPECT_TRUE(escape.handleKeyDown(SDLK_ESCAPE));
    EXPECT_TRUE(escape.handleMouseButtonDown(SDL_BUTTON_RIGHT, 20, 20));
    EXPECT_FALSE(escape.handleMouseButtonDown(SDL_BUTTON_LEFT, 80, 20));
    EXPECT_EQ(calls, 2);
    // Without an engine no key map answers, so a key-map button takes no key.
    QuickBarButton book("gui/gui_spellbook.png", KeyAction::OPEN_SPELLBOOK);
    book.setCallback([&] { ++calls; });
    EXPECT_FALSE(book.handleKeyDown(SDLK_b));
    // Disabled, it is drawn in grey (and the renderer is in colour again after it);
    // enabled, its picture keeps its colours.
    book.setPosition(100, 10);  // the purple spell book
    auto colouredPixels = [&] {
        frame([&](Renderer& r) { book.draw(r); });
        int n = 0;
        for (uint32_t const p : widgetPixels(*renderer, 100, 10, book.getWidth(), book.getHeight())) {
            int const r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            n += std::max({r, g, b}) - std::min({r, g, b}) > 24;
        }
        return n;
    };
    EXPECT_GT(colouredPixels(), 20);
    // Its picture is dimmed until the pointer is over it.
    auto brightness = [&] {
        frame([&](Renderer& r) { book.draw(r); });
        long sum = 0;
        for (uint32_t const p : widgetPixels(*renderer, 100, 10, book.getWidth(), book.getHeight()))
            sum += long((p >> 16) & 0xff) + long((p >> 8) & 0xff) + long(p & 0xff);
        return sum;
    };
    long const resting = brightness();
    book.handleMouseMotion(102, 12);
    EXPECT_GT(brightness(), resting + resting / 20);
    book.handleMouseMotion(0, 0);
    EXPECT_EQ(brightness(), resting);
    book.setEnabled(false);
    EXPECT_EQ(colouredPixels(), 0);
    EXPECT_FALSE(renderer->isGreyscale());
}

}  // namespace vorrak::testing

namespace vorrak::testing {

TEST_F(HudTest, itemFiguresFollowTheViewersTraitsAndPerks) {
    using Line = ItemDescription::Line;
    auto text = [](std::optional<Line> const& line) { return line ? line->text : std::string("none"); };
    auto figure = [&](std::optional<Line> const& line) {
        // The first number after the label (the translation carries the label's own words).
        std::string const t = text(line);
        size_t const at = t.find_first_of("-0123456789");
        return at == std::string::npos ? -1000 : std::stoi(t.substr(at));
    };
    auto wand = createItem(ItemKind::MAGIC_WAND_ELDER, 1);  // break chance 10
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 10);
    hero->perks.insert(PerkID::WANDLORE);
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 8);
    hero->setTrait(TraitID::THAUMATURGY);
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 4);
    wand->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 1);
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 0);
    hero->setTrait(TraitID::THAUMATURGY, 0);
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 1);
    // Wand lore takes a quarter off, rounded down; thaumaturgy then halves what is left.
    struct Chance {
        int16_t base;
        int thaumaturgy, shown;
    };
    for (Chance const c : {Chance{4, 0, 3}, Chance{3, 0, 3}, Chance{20, 0, 15}, Chance{20, 1, 7}, Chance{5, 1, 2}}) {
        hero->setTrait(TraitID::THAUMATURGY, c.thaumaturgy);
        wand->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, c.base);
        EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), c.shown) << c.base << " " << c.thaumaturgy;
    }
    hero->setTrait(TraitID::THAUMATURGY, 0);
    wand->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, 1);

    auto potion = createItem(ItemKind::POTION, 1);
    potion->setProperty(ItemProperty::EFFECT_POWER, 25);
    potion->setProperty(ItemProperty::HYDRATION, 10);
    potion->setProperty(ItemProperty::EFFECT, int16_t(SpellID::STONESKIN));
    EXPECT_NE(text(ItemDescription::powerLine(*potion)).find(": 25"), std::string::npos);
    hero->perks.insert(PerkID::ALCHEMICAL_AUGUMENTATION);
    EXPECT_NE(text(ItemDescription::powerLine(*potion)).find(": 37 (+50% "), std::string::npos);
    auto scroll = createItem(ItemKind::SPELL_SCROLL, 1);
    scroll->setProperty(ItemProperty::EFFECT_POWER, 20);
    hero->setTrait(TraitID::ARCANE_WRITINGS);
    EXPECT_NE(text(ItemDescription::powerLine(*scroll)).find(": 35 (+15 "), std::string::npos);

    EXPECT_NE(text(ItemDescription::hydrationLine(*potion)).find(": 10"), std::string::npos);
    hero->setTrait(TraitID::DRUNKARD);
    auto const drunk = ItemDescription::hydrationLine(*potion);
    EXPECT_NE(text(drunk).find(": 5 ("), std::string::npos);
    EXPECT_TRUE(drunk->colour == Colour(0, 175, 239));
    potion->setProperty(ItemProperty::EFFECT, int16_t(SpellID::INTOXICATE));
    EXPECT_NE(text(ItemDescription::hydrationLine(*potion)).find(": 10"), std::string::npos);
    potion->setProperty(ItemProperty::HYDRATION, -5);
    EXPECT_TRUE(ItemDescription::hydrationLine(*potion)->colour == Colour(255, 0, 0));

    auto food = createItem(ItemKind::POTION, 1);
    food->setProperty(ItemProperty::NUTRITION, 30);
    EXPECT_NE(text(ItemDescription::nutritionLine(*food)).find(": 30"), std::string::npos);
    hero->setTrait(TraitID::SURVIVALIST);
    EXPECT_NE(text(ItemDescription::nutritionLine(*food)).find(": 60 ("), std::string::npos);
    EXPECT_EQ(text(ItemDescription::nutritionLine(*wand)), "none");

    // No current player: the plain figures.
    hud.current = nullptr;
    EXPECT_EQ(figure(ItemDescription::breakChanceLine(*wand)), 1);
    EXPECT_EQ(text(ItemDescription::nutritionLine(*food)),
              ResourceManager::getString(StringID("[NUTRITION]")) + ": 30") << "the item's own figure, no one's share";
}

}  // namespace vorrak::testing

namespace vorrak::testing {

namespace {

// Every text line of an item box, in drawing order.
std::vector<ItemDescription::Line> itemBoxLines(Item const& item) {
    ItemDescription::Content const content = ItemDescription::describe(item);
    std::vector<ItemDescription::Line> lines = content.upper;
    if (content.lore) {
        lines.push_back(content.lore->title);
        lines.push_back(content.lore->description);
    }
    for (auto const& line : content.lower)
        if (!line.text.empty()) lines.push_back(line);
    lines.push_back(content.weight);
    lines.push_back(content.value);
    return lines;
}

std::string itemBoxText(Item const& item) {
    std::string all;
    for (auto const& line : itemBoxLines(item)) all += line.text + "\n";
    return all;
}

}  // namespace

// An indented line (a herb's spell name, right of its icon) starts 40 pixels
// in and wraps 90 short of the box's width, so it stays inside the frame, left
// of the picture's column: a name long enough to take two lines here.
TEST_F(HudTest, anIndentedLineStaysInsideTheBoxRightOfItsIcon) {
    open(1024, 768);
    TempDir texts;
    writeFile(texts.path() / "spells.txt",
              "[SPELL_HEALING_HERBS]: \"Healing Herbs of the Far Marshes and the Mossy Hills Beyond\"\n");
    ResourceManager::loadLanguageFile(texts.path() / "spells.txt");
    auto const herb = std::make_shared<Item>(ItemID(ItemKind::HERB));
    ItemDescription box(herb);
    box.setPosition(100, 100);
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { box.draw(r); });
    int const X = box.getX(), W = box.getWidth();
    int left = 1024, right = -1, top = 768, bottom = -1;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            Colour const p = pixel(x, y);
            if (p.r > 200 && p.g < 60 && p.b > 200) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0) << "the name is drawn";
    EXPECT_GT(bottom - top, renderer->getFontHeight(4)) << "on two lines";
    EXPECT_GE(left, X + 40) << "right of the icon";
    EXPECT_LE(right, X + W - 50) << "left of the picture's column, inside the frame";
    ResourceManager::loadLanguage("english");
}

// The box's lines as a player reads them in English: weapon figures, the lore
// perk, the effect spell or the unknown, bonuses, the brand, durability,
// duration, weight and value. Each row names lines that must be there (with
// their colour) and words that must not.
TEST_F(HudTest, itemBoxLinesNameAndFigureTheItem) {
    using Wrap = ItemDescription::Line::Wrap;
    struct Want {
        std::string text;
        Colour colour;
        int size = 1;
        Wrap wrap = Wrap::NONE;
        int indent = 0;
    };
    struct Row {
        char const* name;
        std::function<std::shared_ptr<Item>()> make;
        std::vector<Want> lines;
        std::vector<std::string> absent;
    };
    auto const spell = [](SpellID::Enum id) { return vorrak::ability::SpellProfile::getSpellProfile(id); };
    Colour const white(255, 255, 255), red(255, 0, 0), grey(148, 148, 148);
    std::vector<Row> const rows{
        {"two-handed finesse sword 3-8",
         [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->setProperty(ItemProperty::DAMAGE, 3 | (8 << 8));
             sword->setProperty(ItemProperty::TWO_HANDED, 1);
             sword->setProperty(ItemProperty::FINESSE, 1);
             return sword;
         },
         {{"Melee damage: 3-8", grey}, {"Needs both hands", white}, {"Finesse: guided by dexterity", Colour(150, 150, 150)}},
         {"Ranged"}},
        {"one-handed bow 2-5",
         [] {
             auto bow = std::make_shared<Item>(ItemID(ItemKind::RANGED_SHORTBOW_MUNDANE));
             bow->setProperty(ItemProperty::DAMAGE, 2 | (5 << 8));
             bow->setProperty(ItemProperty::TWO_HANDED, 0);
             bow->setProperty(ItemProperty::FINESSE, 0);
             return bow;
         },
         {{"Ranged damage: 2-5", grey}},
         {"Melee", "Needs both hands", "Finesse"}},
        {"shield with a damage entry",
         [] {
             auto shield = std::make_shared<Item>(ItemID(ItemKind::SHIELD_ROUND));
             shield->setProperty(ItemProperty::DAMAGE, 3 | (8 << 8));
             return shield;
         },
         {},
         {"damage", "3-8"}},
        {"lore book of wandlore",
         [] {
             auto book = std::make_shared<Item>(ItemID(ItemKind::TOOL_LORE_BOOK));
             book->setProperty(ItemProperty::LORE_PERK, PerkID::WANDLORE + 1);
             return book;
         },
         {{"Wandlore", Colour(255, 255, 0), 3, Wrap::NONE, 94},
          {"==Arcana==\nYou understand how wands hold their charge and use them with more success.", white, 1, Wrap::FULL}},
         {}},
        {"known potion of stoneskin",
         [] {
             auto potion = std::make_shared<Item>(ItemID(ItemKind::POTION));
             potion->setProperty(ItemProperty::EFFECT, SpellID::STONESKIN);
             potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
             return potion;
         },
         {{spell(SpellID::STONESKIN)->getDescription(), white, 1, Wrap::BESIDE_PICTURE}},
         {"You do not know"}},
        {"unknown potion of stoneskin",
         [] {
             auto potion = std::make_shared<Item>(ItemID(ItemKind::POTION));
             potion->setProperty(ItemProperty::EFFECT, SpellID::STONESKIN);
             potion->setProperty(ItemProperty::UNIDENTIFIED, 1);
             potion->addAttributeBonus(AttributeID::STRENGTH, 3);
             return potion;
         },
         {{"You do not know what this does yet. Use it or have it identified to find out.", white, 1, Wrap::BESIDE_PICTURE},
          {"+3 Strength", white, 1, Wrap::FULL}},
         {spell(SpellID::STONESKIN)->getDescription()}},
        {"wand of the hurricane",
         [] {
             auto wand = std::make_shared<Item>(ItemID(ItemKind::MAGIC_WAND_COMMON));
             wand->setProperty(ItemProperty::EFFECT, SpellID::HURRICANE);
             return wand;
         },
         {{"Hurricane", spell(SpellID::HURRICANE)->getSchool().getColour(), 4, Wrap::BESIDE_PICTURE, 40},
          {spell(SpellID::HURRICANE)->getDescription(), white, 1, Wrap::BESIDE_PICTURE}},
         {}},
        {"healing herb",
         [] { return std::make_shared<Item>(ItemID(ItemKind::HERB)); },
         {{"Healing Herbs", Colour(255, 0, 255), 4, Wrap::BESIDE_PICTURE, 40}},
         {}},
        // A tool's effect is told by its description alone, under no title.
        {"lamp oil", [] { return std::make_shared<Item>(ItemID(ItemKind::TOOL_OIL)); },
         {{spell(SpellID::REFILL_LAMP)->getDescription(), white, 1, Wrap::BESIDE_PICTURE}},
         {spell(SpellID::REFILL_LAMP)->getName()}},
        {"bonuses of +0 and -2",
         [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->addAttributeBonus(AttributeID::LUCK, 0);
             sword->addAttributeBonus(AttributeID::STRENGTH, -2);
             return sword;
         },
         {{"+0 Luck", red, 1, Wrap::FULL}, {"-2 Strength", red, 1, Wrap::FULL}},
         {}},
        {"flame blade", [] { return std::make_shared<Item>(ItemID(ItemKind::WEAPON_FLAME_BLADE)); },
         {{"Burning edge", Colour(255, 215, 0)}, {"Each hit also scorches the foe with fire.", Colour(255, 20, 147), 1, Wrap::FULL}},
         {}},
        {"worn sword 3 of 10",
         [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->setProperty(ItemProperty::MAX_DURABILITY, 10);
             sword->setDurability(3);
             return sword;
         },
         {{"Condition: 3/10", grey}},
         {}},
        {"sword worn to 1 of 10", [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->setProperty(ItemProperty::MAX_DURABILITY, 10);
             sword->setDurability(1);
             return sword;
         },
         {{"Condition: 1/10", grey}},
         {}},
        {"broken sword", [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->setProperty(ItemProperty::MAX_DURABILITY, 10);
             sword->setDurability(0);
             return sword;
         },
         {{"Condition: 0/10", red}},
         {}},
        {"no durability", [] {
             auto sword = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
             sword->setProperty(ItemProperty::MAX_DURABILITY, 0);
             return sword;
         },
         {},
         {"Condition"}},
        {"conjured for 12 turns", [] {
             auto shield = std::make_shared<Item>(ItemID(ItemKind::SHIELD_CONJURED));
             shield->setProperty(ItemProperty::CONJURED_TURNS, 12);
             return shield;
         },
         {{"Lasts (turns): 12", Colour(255, 0, 255)}},
         {}},
    };
    hud.perkType = "PERK_TYPE_ARCANA";
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const item = row.make();
        auto const lines = itemBoxLines(*item);
        std::string const all = itemBoxText(*item);
        for (Want const& want : row.lines) {
            auto const found = std::find_if(lines.begin(), lines.end(), [&](auto const& l) { return l.text == want.text; });
            ASSERT_NE(found, lines.end()) << want.text << " in\n" << all;
            EXPECT_TRUE(found->colour == want.colour) << want.text;
            EXPECT_EQ(found->size, want.size) << want.text;
            EXPECT_TRUE(found->wrap == want.wrap) << want.text;
            EXPECT_EQ(found->indent, want.indent) << want.text;
        }
        // Bonuses stand 16 pixels below the spell, whether there are any or not.
        auto const lower = ItemDescription::describe(*item).lower;
        EXPECT_EQ(std::count_if(lower.begin(), lower.end(), [](auto const& l) { return l.text.empty() && l.gapBefore == 16; }), 1);
        for (std::string const& word : row.absent) EXPECT_EQ(all.find(word), std::string::npos) << word << " in\n" << all;
        EXPECT_EQ(all.find('['), std::string::npos) << "a bare key in\n" << all;
    }

    // Weight and value: the stack's weight in hundredths, the price of one.
    auto swords = std::make_shared<Item>(ItemID(ItemKind::WEAPON_LONGSWORD));
    swords->setCount(3);
    auto const content = ItemDescription::describe(*swords);
    EXPECT_EQ(content.weight.text, fmt::format("Weight: {:.2f}", swords->getDefinition().getWeight() * 3 / 100.0));
    EXPECT_EQ(content.value.text, fmt::format("Value: {}", swords->getDefinition().getPrice()));
    EXPECT_TRUE(content.weight.colour == Colour(150, 150, 150));
    EXPECT_TRUE(content.value.colour == Colour(255, 255, 0));
    EXPECT_EQ(content.upper.front().text, swords->getName());
    EXPECT_EQ(content.upper[1].text, "Rarity: " + ResourceManager::getString(ItemDescription::getItemRarityStringID(swords->getRarity())));
}

}  // namespace vorrak::testing

namespace vorrak::testing {

// The break chance and the food and water the box shows are what the rules'
// own functions answer for the same hero and item, with every trait and perk
// that the rules apply named behind the figure.
TEST_F(HudTest, itemBoxShowsTheRulesBreakChanceAndNourishment) {
    struct Row {
        char const* name;
        ItemID item;
        int16_t breakChance;  // the item's own entry; 0 keeps the kind's
        std::vector<TraitID::Enum> traits;
        std::vector<PerkID::Enum> perks;
        std::string line;    // the box's break, food or water line
        int figure;          // the rule's answer
        char what;           // 'B' break chance, 'F' food, 'W' water
        Colour colour;
    };
    Colour const breaking(178, 34, 34), food(255, 175, 0), changedWater(0, 175, 239), water(0, 191, 255);
    std::vector<Row> const rows{
        {"wand, plain", ItemKind::MAGIC_WAND_COMMON, 20, {}, {}, "Breaks on use: 20% chance", 20, 'B', breaking},
        {"wand, wandlore", ItemKind::MAGIC_WAND_COMMON, 10, {}, {PerkID::WANDLORE}, "Breaks on use: 8% chance (-25% Wandlore)", 8, 'B', breaking},
        {"rod, wandlore", ItemKind::MAGIC_ROD_COMMON, 20, {}, {PerkID::WANDLORE}, "Breaks on use: 15% chance (-25% Wandlore)", 15, 'B', breaking},
        {"rod, thaumaturgy", ItemKind::MAGIC_ROD_COMMON, 20, {TraitID::THAUMATURGY}, {}, "Breaks on use: 10% chance (-50% Thaumaturgy)", 10, 'B', breaking},
        {"wand, both", ItemKind::MAGIC_WAND_COMMON, 20, {TraitID::THAUMATURGY}, {PerkID::WANDLORE},
         "Breaks on use: 7% chance (-25% Wandlore) (-50% Thaumaturgy)", 7, 'B', breaking},
        {"wand of 1, both", ItemKind::MAGIC_WAND_COMMON, 1, {TraitID::THAUMATURGY}, {PerkID::WANDLORE},
         "Breaks on use: 0% chance (-25% Wandlore) (-50% Thaumaturgy)", 0, 'B', breaking},
        {"lamp (no spell), wandlore", ItemKind::MAGIC_GENIE_LAMP, 0, {}, {PerkID::WANDLORE}, "Breaks on use: 25% chance", 25, 'B', breaking},
        {"lamp (no spell), thaumaturgy", ItemKind::MAGIC_GENIE_LAMP, 0, {TraitID::THAUMATURGY}, {},
         "Breaks on use: 12% chance (-50% Thaumaturgy)", 12, 'B', breaking},
        {"tofu, vegetarian survivalist", ItemKind::FOOD_TOFU, 0, {TraitID::VEGETARIAN, TraitID::SURVIVALIST}, {},
         "Nourishment: 200 (Vegetarian, Survivalist)", 200, 'F', food},
        {"tofu", ItemKind::FOOD_TOFU, 0, {}, {}, "Nourishment: 50", 50, 'F', food},
        {"meat, elven cook", ItemKind::FOOD_MEAT, 0, {}, {PerkID::ELVEN_COOKING}, "Nourishment: 180 (Elven Cooking)", 180, 'F', food},
        {"meat, vegetarian", ItemKind::FOOD_MEAT, 0, {TraitID::VEGETARIAN}, {}, "Nourishment: 0 (Vegetarian)", 0, 'F', food},
        {"mushroom, elven cook", ItemKind::MUSHROOM, 0, {}, {PerkID::ELVEN_COOKING}, "Nourishment: 15", 15, 'F', food},
        {"mushroom, dwarven and elven cook", ItemKind::MUSHROOM, 0, {}, {PerkID::DWARVEN_COOKING, PerkID::ELVEN_COOKING},
         "Nourishment: 30 (Dwarven Cooking)", 30, 'F', food},
        {"mushroom, dwarven cook, survivalist, fungus juice", ItemKind::MUSHROOM, 0, {TraitID::SURVIVALIST},
         {PerkID::DWARVEN_COOKING, PerkID::FUNGUS_JUICE}, "Nourishment: 60 (Dwarven Cooking, Survivalist)", 60, 'F', food},
        {"its water", ItemKind::MUSHROOM, 0, {TraitID::SURVIVALIST}, {PerkID::DWARVEN_COOKING, PerkID::FUNGUS_JUICE},
         "Refreshment: 60 (Fungus Juice)", 60, 'W', changedWater},
        {"tofu, vampire", ItemKind::FOOD_TOFU, 0, {TraitID::VAMPIRISM}, {}, "Nourishment: 0 (Vampirism)", 0, 'F', food},
        {"beer (strong drink), drunkard", ItemKind::FOOD_BEER, 0, {TraitID::DRUNKARD}, {}, "Refreshment: 50", 50, 'W', water},
        {"waterskin, drunkard", ItemKind::TOOL_WATERSKIN, 0, {TraitID::DRUNKARD}, {}, "Refreshment: 30 (Drunkard)", 30, 'W', changedWater},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        hero->traitLevels.fill(0);
        hero->perks.clear();
        for (auto trait : row.traits) hero->setTrait(trait);
        for (auto perk : row.perks) hero->perks.insert(perk);
        auto item = createItem(row.item, 1);
        if (row.breakChance != 0) item->setProperty(ItemProperty::BREAK_CHANCE_ON_USE, row.breakChance);
        if (row.item == ItemKind::MAGIC_WAND_COMMON || row.item == ItemKind::MAGIC_ROD_COMMON) {
            ASSERT_TRUE(vorrak::items::isCastFrom(*item)) << "a wand or a rod carries its spell";
        }
        auto const nourishment = vorrak::items::nourishment(*hero, *item);
        int const rule = row.what == 'B'   ? vorrak::items::breakChance(*hero, *item).percent
                         : row.what == 'F' ? nourishment.food
                                           : nourishment.juice + nourishment.water;
        EXPECT_EQ(rule, row.figure);
        auto const line = row.what == 'B'   ? ItemDescription::breakChanceLine(*item)
                          : row.what == 'F' ? ItemDescription::nutritionLine(*item)
                                            : ItemDescription::hydrationLine(*item);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, row.line);
        EXPECT_TRUE(line->colour == row.colour);
        EXPECT_NE(itemBoxText(*item).find(row.line + "\n"), std::string::npos) << "the box draws the same line";
    }
    // Food that harms is red; a thing that is not food has no food line.
    hero->traitLevels.fill(0);
    hero->perks.clear();
    auto poison = createItem(ItemKind::POTION, 1);
    poison->setProperty(ItemProperty::NUTRITION, -10);
    ASSERT_TRUE(ItemDescription::nutritionLine(*poison));
    EXPECT_EQ(ItemDescription::nutritionLine(*poison)->text, "Nourishment: -10");
    EXPECT_TRUE(ItemDescription::nutritionLine(*poison)->colour == Colour(255, 0, 0));
    poison->setProperty(ItemProperty::NUTRITION, 0);
    EXPECT_FALSE(ItemDescription::nutritionLine(*poison));
}

}  // namespace vorrak::testing

namespace vorrak::testing {

// Drawn, the rarity line stands right below the name in the rarity's colour,
// and a lore perk's picture and text push what follows below them: the box
// grows to hold the column, the picture's 90 pixels and the perk's text.
TEST_F(HudTest, itemBoxDrawsItsColumnAndMakesRoomForALorePerk) {
    open(1024, 768);
    auto wand = createItem(ItemKind::MAGIC_WAND_COMMON, 1);  // uncommon: a green name and rarity
    ItemDescription box(wand);
    box.setPosition(20, 20);
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { box.draw(r); });
    auto const lines = ItemDescription::describe(*wand).upper;
    int const nameHeight = renderer->measureText(lines[0].text, 4).height;
    int const rarityHeight = renderer->measureText(lines[1].text, 1).height;
    int green = 0;
    for (uint32_t const p : widgetPixels(*renderer, box.getX(), box.getY() + nameHeight, 200, rarityHeight)) {
        green += ((p >> 8) & 0xff) > 200 && ((p >> 16) & 0xff) < 80 && (p & 0xff) < 80;
    }
    EXPECT_GT(green, 20) << "the rarity line below the name";

    auto book = std::make_shared<Item>(ItemID(ItemKind::TOOL_LORE_BOOK));
    book->setProperty(ItemProperty::LORE_PERK, PerkID::WANDLORE + 1);
    ItemDescription lore(book);
    lore.setPosition(20, 20);
    for (int i = 0; i < 2; ++i) frame([&](Renderer& r) { lore.draw(r); });
    auto const content = ItemDescription::describe(*book);
    ASSERT_TRUE(content.lore);
    int column = 0;
    for (auto const& line : content.upper) column += renderer->measureText(line.text, line.size).height;
    int const text = renderer->measureText(content.lore->description.text, 1, lore.getWidth()).height;
    int const bottom = renderer->measureText(content.value.text, 1).height;
    EXPECT_GE(lore.getHeight(), column + 90 + text + 16 + bottom);
    // The perk's title stands beside its picture, 22 pixels below the picture's
    // top (left of the item's own picture in the upper right corner).
    auto const& title = content.lore->title;
    ASSERT_GE(title.indent, 90) << "right of the picture";
    TextSize const titleSize = renderer->measureText(title.text, title.size);
    // The picture's top: below the upper lines as drawn, each wrapped as it asks.
    int top = lore.getY();
    for (auto const& line : content.upper) {
        int const wrap = line.wrap == ItemDescription::Line::Wrap::FULL             ? lore.getWidth()
                         : line.wrap == ItemDescription::Line::Wrap::BESIDE_PICTURE ? lore.getWidth() - 90
                                                                                     : 0;
        if (!line.text.empty()) top += renderer->measureText(line.text, line.size, wrap).height;
    }
    int inked = 0;
    for (int y = top + 22; y < top + 22 + titleSize.height; ++y)
        for (int x = lore.getX() + title.indent; x < lore.getX() + std::min(title.indent + titleSize.width, lore.getWidth() - 90); ++x) {
            Colour const p = pixel(x, y);
            inked += std::abs(p.r - title.colour.r) < 40 && std::abs(p.g - title.colour.g) < 40 &&
                     std::abs(p.b - title.colour.b) < 40;
        }
    EXPECT_GT(inked, 10) << title.text;
}

}  // namespace vorrak::testing
