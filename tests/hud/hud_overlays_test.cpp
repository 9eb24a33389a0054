// The item slot and item and spell buttons, the effect column, the hint box,
// the lore-perk indicator and the tile tooltip: what they show, where their
// boxes open, and which clicks and keys they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/summoned_creature.h"
#include "game/save_game.h"
#include "gui/buff_debuff_indicator.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/game_state.h"
#include "gui/quick_bar.h"
#include "gui/quickbar_button.h"
#include "gui/component_container.h"
#include "gui/hint_box.h"
#include "gui/icon_label.h"
#include "gui/item_button.h"
#include "gui/item_description.h"
#include "gui/item_slot.h"
#include "gui/inventory_slot.h"
#include "items/inventory.h"
#include "gui/lore_perk_indicator.h"
#include "gui/tile_description_tooltip.h"
#include "gui/gui_test_support.h"
#include "hud/hud_fixture.h"
#include "items/item_ids.h"

using vorrak::GUI::BuffDebuffIndicator;
using vorrak::GUI::HintBox;
using vorrak::GUI::HudGame;
using vorrak::HintID;
using vorrak::GUI::ItemSlot;
using vorrak::GUI::LorePerkGainedIndicator;
using vorrak::GUI::TileDescriptionTooltip;
using vorrak::ability::SpellID;
using vorrak::graphics::Colour;

namespace vorrak::testing {

namespace {
struct Screen : ComponentContainer {};
}  // namespace

TEST_F(HudTest, itemSlotOpensOneBoxAndReportsClicks) {
    open(800, 600);
    auto screen = std::make_shared<Screen>();
    auto slot = std::make_shared<ItemSlot>();
    slot->setSize(48, 48);
    slot->setPosition(700, 100);
    screen->addComponent(slot);
    auto sword = createItem(ItemKind::WEAPON_LONGSWORD, 1);
    slot->setItem(sword);
    int lefts = 0;
    slot->setOnClick([&](ItemSlot& s) { lefts += s.getItem() == sword; });

    EXPECT_FALSE(slot->handleMouseMotion(710, 110));
    auto box = slot->getDescription();
    ASSERT_TRUE(box);
    EXPECT_EQ(screen->getOverlay(), box);
    EXPECT_EQ(box->getX(), 310);  // flipped left of the pointer: 710 + 400 > 800
    EXPECT_EQ(box->getY(), 142);
    slot->handleMouseMotion(720, 120);
    EXPECT_EQ(slot->getDescription(), box);  // one box, where it first opened
    EXPECT_FALSE(slot->handleMouseButtonDown(SDL_BUTTON_RIGHT, 710, 110));  // no right handler
    EXPECT_TRUE(box->isMarkedForRemoval());
    EXPECT_TRUE(slot->handleMouseButtonDown(SDL_BUTTON_LEFT, 710, 110));
    EXPECT_FALSE(slot->handleMouseButtonDown(SDL_BUTTON_MIDDLE, 710, 110));
    EXPECT_EQ(lefts, 1);
    // Emptied: background only, no box, the handler still runs.
    slot->setItem(nullptr);
    screen->removeMarkedComponents();
    slot->handleMouseMotion(710, 110);
    EXPECT_TRUE(slot->handleMouseButtonDown(SDL_BUTTON_LEFT, 710, 110));
    EXPECT_EQ(lefts, 1);
    // Its background is the empty slot's picture, stretched over it.
    slot->handleMouseMotion(600, 300);
    auto const slotPixels = [&] {
        std::vector<Colour> shown;
        for (int y = 100; y < 148; y += 3)
            for (int x = 700; x < 748; x += 3) shown.push_back(pixel(x, y));
        return shown;
    };
    frame([&](Renderer& r) { slot->draw(r); });
    auto const empty = slotPixels();
    frame([&](Renderer& r) {
        r.drawTexture(ResourceManager::getTexture(ResourceManager::getTextureID("empty_slot.png")), 700, 100, 48, 48,
                      Colour(255, 255, 255), 255);
    });
    EXPECT_EQ(empty, slotPixels());
    EXPECT_NE(empty, std::vector<Colour>(empty.size(), Colour(0, 0, 0)));

    // The pointer leaving closes the box; hovered, the slot shows the frame untinted.
    box.reset();  // the first box is gone from the screen
    slot->setItem(sword);
    slot->handleMouseMotion(710, 110);
    auto const second = slot->getDescription();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isMarkedForRemoval());
    frame([&](Renderer& r) { slot->draw(r); });
    Colour const hoveredEdge = pixel(701, 101);
    slot->handleMouseMotion(600, 300);
    EXPECT_TRUE(second->isMarkedForRemoval());
    frame([&](Renderer& r) { slot->draw(r); });
    EXPECT_FALSE(pixel(701, 101) == hoveredEdge);
    EXPECT_GT(std::min({hoveredEdge.r, hoveredEdge.g, hoveredEdge.b}), 150) << "white, not tinted";

    // Selected and hovered: the green frame is drawn last.
    slot->handleMouseMotion(710, 110);
    slot->setSelected(true);
    frame([&](Renderer& r) { slot->draw(r); });
    Colour const edge = pixel(701, 101);
    EXPECT_GT(edge.g, 150);
    EXPECT_LT(edge.r, 100);
}

TEST_F(HudTest, itemAndSpellButtonsShowTheirColours) {
    open(800, 600);
    vorrak::GUI::ItemButton button(createItem(ItemKind::WEAPON_LONGSWORD, 1));
    EXPECT_EQ(button.getWidth(), 200);
    button.setPosition(10, 10);
    int clicks = 0;
    button.setOnClick([&] { ++clicks; });
    button.handleMouseMotion(20, 20);
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_RIGHT, 20, 20));
    EXPECT_TRUE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 20, 20));
    EXPECT_EQ(clicks, 1);
    button.handleMouseMotion(400, 400);
    EXPECT_FALSE(button.handleMouseButtonDown(SDL_BUTTON_LEFT, 400, 400));
    button.setSelected(true);
    frame([&](Renderer& r) { button.draw(r); });
    EXPECT_TRUE(pixel(205, 38) == Colour(50, 50, 50));
    // The name is drawn in (200, 200, 200), brightened to (250, 250, 250) only
    // while hovered, selected or not.
    struct Lit {
        bool selected, hovered;
        int brightest;
    };
    for (auto const& [selected, hovered, brightest] :
         {Lit{true, false, 200}, Lit{true, true, 250}, Lit{false, true, 250}, Lit{false, false, 200}}) {
        button.setSelected(selected);
        button.handleMouseMotion(hovered ? 20 : 400, hovered ? 20 : 400);
        frame([&](Renderer& r) { button.draw(r); });
        int most = 0;
        for (int y = 10; y < 42; ++y)
            for (int x = 50; x < 210; ++x) most = std::max(most, int(pixel(x, y).r));
        EXPECT_EQ(most, brightest) << selected << hovered;
        // The name begins 40 pixels in, right of the 32-pixel picture.
        int lit = 0;
        for (int y = 10; y < 42; ++y)
            for (int x = 43; x < 50; ++x) lit += pixel(x, y).r > (selected ? 50 : 0);
        EXPECT_EQ(lit, 0) << selected << hovered;
    }
    // The item's picture fills the 32-pixel square at the left.
    frame([&](Renderer& r) { button.draw(r); });
    int inked = 0;
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x) inked += pixel(x, y) != Colour(0, 0, 0);
    EXPECT_GT(inked, 50) << "the sword's picture";
    // A row without an item draws neither picture nor name.
    vorrak::GUI::ItemButton none(nullptr);
    none.setPosition(10, 10);
    frame([&](Renderer& r) { none.draw(r); });
    int noneInked = 0;
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 210; ++x) noneInked += pixel(x, y) != Colour(0, 0, 0);
    EXPECT_EQ(noneInked, 0);
    // Hovering opens the item's description; leaving the button closes it.
    button.handleMouseMotion(20, 20);
    auto const description = button.getDescription();
    ASSERT_TRUE(description);
    button.handleMouseMotion(400, 400);
    EXPECT_FALSE(button.getDescription());
    EXPECT_TRUE(description->isMarkedForRemoval());

    // Away from the pointer an icon label's text is dimmed channel by channel:
    // below 100 to 50, from 100 on by 50.
    vorrak::GUI::IconLabel label(nullptr, "Label");
    EXPECT_EQ(label.getWidth(), 200);
    EXPECT_EQ(label.getHeight(), 32);
    struct Dim {
        Colour text, away;
    };
    for (auto const& [text, away] : {Dim{{120, 60, 200}, {70, 50, 150}}, Dim{{100, 99, 101}, {50, 50, 51}},
                                     Dim{{255, 0, 150}, {205, 50, 100}}}) {
        label.setTextColour(text);
        label.handleMouseMotion(300, 300);
        EXPECT_TRUE(label.getDrawnColour() == away) << int(text.r) << ' ' << int(text.g) << ' ' << int(text.b);
        label.handleMouseMotion(5, 5);
        EXPECT_TRUE(label.getDrawnColour() == text);
    }
    // Over the label a left press calls the left action, a right press the right
    // one and a middle press nothing; each is consumed. Away from it none is.
    std::string calls;
    label.setOnLeftClick([&] { calls += 'L'; });
    label.setOnRightClick([&] { calls += 'R'; });
    for (auto const& [press, after] : {std::pair<Uint8, char const*>{SDL_BUTTON_MIDDLE, ""},
                                       {SDL_BUTTON_RIGHT, "R"}, {SDL_BUTTON_LEFT, "RL"}}) {
        EXPECT_TRUE(label.handleMouseButtonDown(press, 5, 5)) << int(press);
        EXPECT_EQ(calls, after) << int(press);
    }
    label.handleMouseMotion(300, 300);
    EXPECT_FALSE(label.handleMouseButtonDown(SDL_BUTTON_RIGHT, 300, 300));
    EXPECT_EQ(calls, "RL");
    // A label's icon fills the 32-pixel square at its left, as the picture
    // itself drawn there; the text begins right of it.
    Texture* const picture = ResourceManager::getTexture(ResourceManager::getTextureID("gui/checkbox_green.png"));
    ASSERT_NE(picture, nullptr);
    vorrak::GUI::IconLabel withIcon(picture, "Label");
    withIcon.setPosition(0, 0);
    auto const square = [&] {
        std::vector<Colour> shown;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) shown.push_back(pixel(x, y));
        return shown;
    };
    frame([&](Renderer& r) { withIcon.draw(r); });
    auto const drawn = square();
    frame([&](Renderer& r) { r.drawTexture(picture, 0.0f, 0.0f, 32.0f, 32.0f, Colour(255, 255, 255), 255, 0.0f); });
    EXPECT_TRUE(drawn == square());
    frame([](Renderer&) {});
    EXPECT_FALSE(drawn == square()) << "the label's icon is left out";

    SpellButton spell(SpellID::STONESKIN);
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::STONESKIN);
    EXPECT_EQ(spell.getText(), profile->getName());
    spell.handleMouseMotion(5, 5);
    EXPECT_TRUE(spell.getDrawnColour() == profile->getSchool().getColour());
}

TEST_F(HudTest, effectColumnOrdersSizesAndOffersRecasts) {
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(13, 82, 1080), 64);
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(14, 82, 1080), 56);
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(0, 82, 1080), 64);
    // A column that ends exactly on the screen's bottom edge still fits.
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(10, 80, 800), 64);
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(11, 8, 800), 64);
    EXPECT_EQ(BuffDebuffIndicator::iconSizeFor(12, 8, 800), 56);

    open(1920, 1080);
    BuffDebuffIndicator column;
    column.setPosition(1920 - 80, 82);
    hero->spellEffects.clear();
    hero->spellEffects.emplace_back(SpellID::STONESKIN, 5, false, std::vector<AttributeModifier>{{AttributeID::ARMOUR, 4}});
    hero->spellEffects.emplace_back(SpellID::STATUS_POISONED, 10, true, std::vector<AttributeModifier>{{AttributeID::ATTACK, 0}});
    column.setCreature(hero);
    // The cumulative effect comes first: the second entry (top 82 + 72) is the stone skin.
    column.handleMouseMotion(1920 - 80 + 10, 82 + 72 + 10);
    frame([&](Renderer& r) {
        column.draw(r);
        column.drawOpened(r);
    });
    EXPECT_EQ(column.getRecastOffer(), -1);  // not known: no recast
    hero->spellLevels[SpellID::STONESKIN] = 1;
    frame([&](Renderer& r) {
        column.draw(r);
        column.drawOpened(r);
    });
    EXPECT_EQ(column.getRecastOffer(), int(SpellID::STONESKIN));
    keep("effects_hover.png");
    // Left Shift + left click prepares it; the right Shift alone does nothing.
    SDL_SetModState(KMOD_RSHIFT);
    EXPECT_FALSE(column.handleMouseButtonDown(SDL_BUTTON_LEFT, 0, 0));
    SDL_SetModState(KMOD_LSHIFT);
    EXPECT_TRUE(column.handleMouseButtonDown(SDL_BUTTON_LEFT, 0, 0));
    SDL_SetModState(KMOD_NONE);
    ASSERT_EQ(hud.prepared.size(), 1u);
    EXPECT_EQ(hud.prepared[0], SpellID::STONESKIN);
    // Hovering the cumulative effect offers nothing, so the click passes on,
    // also where the hero knows its spell.
    hero->spellLevels[SpellID::STATUS_POISONED] = 1;
    column.handleMouseMotion(1920 - 80 + 10, 82 + 10);
    frame([&](Renderer& r) {
        column.draw(r);
        column.drawOpened(r);
    });
    EXPECT_EQ(column.getRecastOffer(), -1);
    EXPECT_FALSE(column.handleMouseButtonDown(SDL_BUTTON_LEFT, 0, 0));
    // The hovered entry's box stands left of the column at the pointer's
    // height, and closes once the pointer has left the column.
    auto const boxShown = [&] {
        int const bx = BuffDebuffIndicator::boxLeftFor(1920 - 80);
        for (int y = 82 + 10; y < 82 + 10 + 64; ++y)
            for (int x = bx; x < bx + BuffDebuffIndicator::BOX_WIDTH; ++x)
                if (auto const c = pixel(x, y); c.r > 60 || c.g > 60 || c.b > 60) return true;
        return false;
    };
    EXPECT_TRUE(boxShown());
    column.handleMouseMotion(1920 - 200, 600);
    frame([&](Renderer& r) {
        column.draw(r);
        column.drawOpened(r);
    });
    EXPECT_FALSE(boxShown()) << "the last hovered entry's box stays open";
    // The creature's own list keeps its order.
    EXPECT_EQ(hero->spellEffects[0].getSpellID(), SpellID::STONESKIN);
}

// The column begins with the hero's combat stance and then the running game's
// spellsong, each framed in yellow, before the effects (framed in blue); an
// entry hovered offers its own spell again.
TEST_F(HudTest, effectColumnLeadsWithTheStanceAndTheSongInYellow) {
    open(1920, 1080);
    int const x = 1920 - 80, y = 82;
    BuffDebuffIndicator column;
    column.setPosition(x, y);
    column.setCreature(hero);
    SpellID::Enum const stance = SpellID::COMBAT_STYLE_OFFENSIVE, song = SpellID::WAR_DRUMS;
    hud.stanceSpell = stance;
    hero->spellEffects.clear();
    hero->spellEffects.emplace_back(SpellID::STONESKIN, 5, false, std::vector<AttributeModifier>{});
    for (SpellID::Enum known : {stance, song, SpellID::STONESKIN}) hero->spellLevels[known] = 1;
    struct {
        bool stance, song;
        std::vector<SpellID::Enum> shown;
    } const cases[] = {
        {false, false, {SpellID::STONESKIN}},
        {true, false, {stance, SpellID::STONESKIN}},
        {false, true, {song, SpellID::STONESKIN}},
        {true, true, {stance, song, SpellID::STONESKIN}},
    };
    for (auto const& c : cases) {
        hero->stance = c.stance ? CombatStance::OFFENSIVE : CombatStance::NONE;
        running.song = c.song ? std::optional(song) : std::nullopt;
        for (size_t i = 0; i <= c.shown.size(); ++i) {
            SCOPED_TRACE(fmt::format("stance {} song {} entry {}", c.stance, c.song, i));
            int const top = y + int(i) * 72;
            column.handleMouseMotion(x + 10, top + 10);
            frame([&](Renderer& r) { column.draw(r); });
            // A hovered frame at alpha 128 over black.
            vorrak::graphics::Colour expected{0, 0, 0};
            if (i < c.shown.size()) expected = c.shown[i] == SpellID::STONESKIN ? vorrak::graphics::Colour(16, 16, 128)
                                                                                  : vorrak::graphics::Colour(128, 128, 0);
            auto const seen = pixel(x, top + 1);
            EXPECT_NEAR(seen.r, expected.r, 2);
            EXPECT_NEAR(seen.g, expected.g, 2);
            EXPECT_NEAR(seen.b, expected.b, 2);
            EXPECT_EQ(column.getRecastOffer(), i < c.shown.size() ? int(c.shown[i]) : -1);
        }
    }
    hero->stance = CombatStance::NONE;
    running.song.reset();
}

// The turns left stand in the lower left of an entry up to 999 and not from
// 1000 (a permanent effect holds 32767); a curse's turns only for a creature
// with visions. An entry's square is compared between frames, so its icon
// does not matter.
TEST_F(HudTest, effectTurnsAreShownUpTo999AndACursesOnlyToVisions) {
    open(1920, 1080);
    BuffDebuffIndicator column;
    column.setPosition(1920 - 80, 82);
    column.setCreature(hero);
    auto entryWith = [&](SpellID::Enum id, int turns) {
        hero->spellEffects.clear();
        hero->spellEffects.emplace_back(id, turns - 1, false, std::vector<AttributeModifier>{});  // one more is kept
        EXPECT_EQ(hero->spellEffects.back().getDuration(), turns);
        frame([&](Renderer& r) {
        column.draw(r);
        column.drawOpened(r);
    });
        std::vector<uint32_t> square(64 * 64);
        SDL_Rect const r{1920 - 80, 82, 64, 64};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, square.data(), 64 * 4);
        return square;
    };
    auto const none = entryWith(SpellID::STONESKIN, SpellEffect::PERMANENT);
    EXPECT_TRUE(entryWith(SpellID::STONESKIN, 1000) == none);
    EXPECT_FALSE(entryWith(SpellID::STONESKIN, 999) == none);
    EXPECT_FALSE(entryWith(SpellID::STONESKIN, 998) == entryWith(SpellID::STONESKIN, 999));

    SpellID::Enum const curse = SpellID::CURSE_OF_ODIN;
    ASSERT_EQ(vorrak::ability::SpellProfile::getSpellProfile(curse)->getSchool(), vorrak::ability::SpellSchool::CURSE);
    auto const hidden = entryWith(curse, 1000);
    EXPECT_TRUE(entryWith(curse, 5) == hidden);
    hero->setTrait(TraitID::VISIONS);
    EXPECT_TRUE(entryWith(curse, 1000) == hidden);
    EXPECT_FALSE(entryWith(curse, 999) == hidden);
}

TEST_F(HudTest, hintBoxShowsEachHintOnceAndHiddenControlsTakeNoClicks) {
    hud.hints = {HintID::INTRODUCTION};
    open(1024, 768);
    HintBox box;  // INTRODUCTION was recorded before: counts as shown
    box.setSize(1024 * 0.33f, 768 * 0.1f);
    box.centerOn(512, 0, true);
    frame([&](Renderer& r) { box.draw(r); });
    EXPECT_TRUE(box.isClosed());
    // While closed, the controls at their old place (0, 0) take nothing.
    EXPECT_FALSE(box.handleMouseButtonDown(SDL_BUTTON_LEFT, 5, 5));
    EXPECT_FALSE(box.handleKeyDown(SDLK_ESCAPE));

    hud.hints = {HintID::INTRODUCTION, HintID::PIT_TRAP, HintID::STAIRS_DOWN};
    frame([&](Renderer& r) { box.draw(r); });
    EXPECT_FALSE(box.isClosed());
    EXPECT_EQ(box.getCurrentHint(), HintID::PIT_TRAP);
    frame([&](Renderer& r) { box.draw(r); });
    EXPECT_GT(box.getHeight(), 20);
    keep("hint_box.png");
    EXPECT_FALSE(box.handleKeyDown(SDLK_SPACE));  // only Escape closes it
    EXPECT_FALSE(box.isClosed());
    EXPECT_TRUE(box.handleKeyDown(SDLK_ESCAPE));
    frame([&](Renderer& r) { box.draw(r); });
    EXPECT_EQ(box.getCurrentHint(), HintID::STAIRS_DOWN);
    frame([&](Renderer& r) { box.draw(r); });
    Button& close = box.getCloseButton();
    // A 24-pixel square in the box's top right corner.
    EXPECT_EQ(close.getWidth(), 24);
    EXPECT_EQ(close.getHeight(), 24);
    EXPECT_EQ(close.getX() + close.getWidth(), box.getX() + box.getWidth());
    EXPECT_EQ(close.getY(), box.getY());
    box.handleMouseMotion(close.getX() + 2, close.getY() + 2);
    EXPECT_TRUE(box.handleMouseButtonDown(SDL_BUTTON_LEFT, close.getX() + 2, close.getY() + 2));
    EXPECT_TRUE(box.isClosed());
    frame([&](Renderer& r) { box.draw(r); });
    EXPECT_TRUE(box.isClosed());  // every hint shown once
}

TEST_F(HudTest, lorePerkIndicatorOnlyWithAChoicePending) {
    EXPECT_EQ(LorePerkGainedIndicator::starAlpha(8, 32), 192);
    EXPECT_EQ(LorePerkGainedIndicator::starAlpha(40, 32), 0);  // beyond one width: clamped, not wrapped
    EXPECT_EQ(LorePerkGainedIndicator::starAlpha(-2, 32), 255);

    FakeClock clock;
    open(1024, 768);
    LorePerkGainedIndicator indicator;
    indicator.setPosition(100, 100);
    EXPECT_EQ(indicator.getWidth(), 32);
    frame([&](Renderer& r) { indicator.draw(r); });
    EXPECT_FALSE(indicator.isEnabled());
    EXPECT_TRUE(pixel(110, 110) == Colour(0, 0, 0));
    hud.perkChoices = 1;
    frame([&](Renderer& r) { indicator.draw(r); });
    EXPECT_TRUE(indicator.isEnabled());
    EXPECT_TRUE(pixel(97, 97) == Colour(255, 255, 50));
    // The lore icon is drawn in black over the gold; the stars are yellow.
    int dark = 0;
    for (int y = 100; y < 132; ++y)
        for (int x = 100; x < 132; ++x) dark += pixel(x, y).r < 128;
    EXPECT_GT(dark, 0) << "the icon is drawn";
    // While it is shown a star rises from its middle each tenth of a second.
    for (int step = 0; step < 3; ++step) {
        clock.advanceMilliseconds(150);
        frame([&](Renderer& r) { indicator.draw(r); });
    }
    EXPECT_EQ(indicator.getStars().size(), 3u);
    EXPECT_TRUE(indicator.handleMouseButtonDown(SDL_BUTTON_RIGHT, 110, 110));
    for (auto const& star : indicator.getStars()) {
        EXPECT_LE(star.alpha, 255);
        EXPECT_GE(star.alpha, 0);
    }
    EXPECT_EQ(hud.perkSelections, 1);
    // While a summoned creature has the turn a click does nothing and is not taken.
    auto const hero = hud.current;
    hud.current = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                       Position2D<short>{11, 14}, 1);
    EXPECT_FALSE(indicator.handleMouseButtonDown(SDL_BUTTON_LEFT, 110, 110));
    EXPECT_EQ(hud.perkSelections, 1);
    hud.current = hero;
}

// Stars: at most one a call, once more than 100 ms have passed since the last;
// each leaves the centre at 32 pixels a second, grows 0.6 a second, fades with
// its distance and is gone beyond twice the indicator's width.
TEST_F(HudTest, lorePerkStarsSpawnMoveAndFade) {
    open(1024, 768);
    LorePerkGainedIndicator sparkle;
    sparkle.setPosition(100, 100);
    int64_t const ms = 1'000'000, t0 = 10'000 * ms;
    sparkle.updateStars(t0);
    EXPECT_TRUE(sparkle.getStars().empty()) << "the first star moves from the clock's epoch and is gone at once";
    sparkle.updateStars(t0 + 100 * ms);
    EXPECT_TRUE(sparkle.getStars().empty()) << "100 ms is not more than 100 ms";
    sparkle.updateStars(t0 + 100 * ms + 1);
    ASSERT_EQ(sparkle.getStars().size(), 1u);
    LorePerkGainedIndicator::Star const fresh = sparkle.getStars()[0];
    EXPECT_NEAR(fresh.x, 112.0f, 0.001f);  // an 8 x 8 star centred on the 32 x 32 square
    EXPECT_NEAR(fresh.y, 112.0f, 0.001f);
    EXPECT_NEAR(fresh.size, 8.0f, 0.001f);
    EXPECT_EQ(fresh.alpha, 192);  // 4 + 4 from the centre
    sparkle.updateStars(t0 + 1100 * ms + 1);
    ASSERT_EQ(sparkle.getStars().size(), 2u);
    LorePerkGainedIndicator::Star const moved = sparkle.getStars()[0];
    EXPECT_NEAR(std::hypot(moved.x - 112.0f, moved.y - 112.0f), 32.0f, 0.01f);
    EXPECT_NEAR(moved.size, 8.6f, 0.001f);
    int const d = int(std::fabs(116.0f - moved.x) + std::fabs(116.0f - moved.y));
    EXPECT_EQ(moved.alpha, LorePerkGainedIndicator::starAlpha(d, 32));
    // Three seconds on every star is 96 pixels out, beyond 64 by any path.
    sparkle.updateStars(t0 + 4100 * ms + 1);
    EXPECT_TRUE(sparkle.getStars().empty());
}

TEST_F(HudTest, tileTooltipDescribesTheVisibleCreature) {
    open(1024, 768);
    MouseCursor::instance().warpTo(1000.0f, 700.0f);
    auto rat = monsterAt({11, 10});
    rat->attributes[AttributeID::MAX_HEALTH] = 12;
    rat->attributes[AttributeID::MELEE_HIT_CHANCE] = 60;
    TileDescriptionTooltip tooltip(level(), Position2D<short>{short(11 - 20), 10});  // wraps into the level
    EXPECT_EQ(tooltip.getTile().x, 11);
    EXPECT_EQ(tooltip.getX(), 1024 - 200 - 12);
    EXPECT_EQ(tooltip.getY(), 768 - 100 - 76);
    frame([&](Renderer& r) { tooltip.draw(r); });
    EXPECT_FALSE(tooltip.isMarkedForRemoval());
    keep("tile_tooltip.png");
    // It opens at the pointer while 200 x 100 fit left of the right edge and above the bottom 64 pixels.
    struct Place {
        float px, py;
        int x, y;
    };
    for (Place const c : {Place{823, 603, 823, 603}, Place{824, 604, 1024 - 212, 768 - 176}, Place{10, 20, 10, 20}}) {
        MouseCursor::instance().warpTo(c.px, c.py);
        TileDescriptionTooltip placed(level(), Position2D<short>{11, 10});
        EXPECT_EQ(placed.getX(), c.x) << c.px;
        EXPECT_EQ(placed.getY(), c.y) << c.py;
    }
    // Seen by the hero, its figures are the chances melee rolls between the
    // two; for no one, or for itself, its own ratings.
    auto const odds = hero->getMeleeOdds(*rat);
    auto const against = TileDescriptionTooltip::combatFigures(*rat, hero.get());
    EXPECT_TRUE(against.chances);
    EXPECT_EQ(against.hit, rat->getMeleeOdds(*hero).hit);
    EXPECT_EQ(against.dodge, 100 - odds.hit);
    EXPECT_EQ(against.block, odds.block);
    for (vorrak::Creatures::Creature const* viewer : {static_cast<vorrak::Creatures::Creature const*>(nullptr),
                                                      static_cast<vorrak::Creatures::Creature const*>(rat.get())}) {
        auto const own = TileDescriptionTooltip::combatFigures(*rat, viewer);
        EXPECT_FALSE(own.chances);
        EXPECT_EQ(own.hit, 60);
        EXPECT_EQ(own.dodge, rat->getAttribute(AttributeID::DODGE_CHANCE));
    }
    EXPECT_NE(against.hit, 60) << "the case tells the two apart";
    // An empty tile removes the tooltip.
    TileDescriptionTooltip empty(level(), Position2D<short>{3, 3});
    frame([&](Renderer& r) { empty.draw(r); });
    EXPECT_TRUE(empty.isMarkedForRemoval());
}

// What the tooltip shows and how tall it grows: a creature the hero knows gets
// its bars (28 each, none for a maximum of 0), its abilities in rows and the
// right-click line; one it does not know gets the lore hint; an invisible one
// or a dark tile gets nothing, and the tooltip goes.
TEST_F(HudTest, tileTooltipShowsWhatTheHeroMayKnow) {
    open(1024, 768);
    MouseCursor::instance().warpTo(100.0f, 100.0f);
    auto rat = monsterAt({11, 10});
    rat->attributes[AttributeID::MAX_HEALTH] = 12;
    size_t const abilities = rat->getProfile().getAbilities().size();
    auto drawn = [&] {
        auto tooltip = std::make_shared<TileDescriptionTooltip>(level(), Position2D<short>{11, 10});
        frame([&](Renderer& r) { tooltip->draw(r); });
        return tooltip;
    };
    for (int armour : {0, 1}) {
        SCOPED_TRACE(armour);
        rat->attributes[AttributeID::ARMOUR] = int16_t(armour);
        int const bottom = TileDescriptionTooltip::abilityCells(abilities, 200, 68 + 28 + 28 * armour).bottom + 8;
        auto const tooltip = drawn();
        EXPECT_FALSE(tooltip->isMarkedForRemoval());
        EXPECT_EQ(tooltip->getHeight(), bottom >= 100 ? bottom + 4 : 100);
        EXPECT_EQ(tooltip->getWidth(), 200);
    }
    // The name is red for an enemy, green once it is charmed.
    auto nameIs = [&](Colour const& colour) {
        drawn();
        std::vector<uint32_t> pixels(100 * 14);
        SDL_Rect const area{100 + 64, 100 + 4, 100, 14};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 100 * 4);
        uint32_t const wanted = 0xff000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
        return std::count(pixels.begin(), pixels.end(), wanted) > 5;
    };
    EXPECT_TRUE(nameIs(Colour(255, 0, 0)));
    EXPECT_FALSE(nameIs(Colour(0, 255, 0)));
    rat->addEffect(SpellID::STATUS_CHARMED);
    ASSERT_FALSE(rat->isHostile());
    EXPECT_TRUE(nameIs(Colour(0, 255, 0)));
    rat->removeSpellEffect(SpellID::STATUS_CHARMED);

    // Unknown (level 10 against a hero of level 1): "????" and the lore hint,
    // no bars; the panel fits the hint's width and its height below it.
    rat->level = 10;
    ASSERT_FALSE(hero->knowsCreature(*rat));
    {
        std::string const& lore = ResourceManager::getString(StringID("[NEED_MORE_LORE]"));
        TextSize const hint = renderer->measureText(lore, 3);
        auto const tooltip = drawn();
        EXPECT_EQ(tooltip->getWidth(), std::max(200, hint.width + 68));
        EXPECT_EQ(tooltip->getHeight(), std::max(100, hint.height + 108 + 4));
    }
    rat->level = 1;

    // Invisible: gone, unless the hero sees the invisible.
    rat->addEffect(SpellID::INVISIBILITY);
    EXPECT_TRUE(drawn()->isMarkedForRemoval());
    hero->addEffect(SpellID::VIEW_INVISIBLE);
    EXPECT_FALSE(drawn()->isMarkedForRemoval());
    rat->removeSpellEffect(SpellID::INVISIBILITY);
    // A tile without light: gone; the faintest light is enough.
    hud.light = Colour(0, 0, 0);
    EXPECT_TRUE(drawn()->isMarkedForRemoval());
    hud.light = Colour(0, 0, 1);
    EXPECT_FALSE(drawn()->isMarkedForRemoval());

    // A bar for a maximum of 0 or less takes no room; any other takes 28.
    TileDescriptionTooltip bars(level(), Position2D<short>{11, 10});
    frame([&](Renderer& r) {
        EXPECT_EQ(bars.drawBar(r, 4, 68, nullptr, Colour(100, 0, 0), 5, 0), 0);
        EXPECT_EQ(bars.drawBar(r, 4, 68, nullptr, Colour(100, 0, 0), 5, -3), 0);
        EXPECT_EQ(bars.drawBar(r, 4, 68, nullptr, Colour(100, 0, 0), 0, 1), 28);
    });
    // The bar shows its value clamped to 0..maximum: below 0 it is drawn as
    // 0 (empty, "0/12"), above the maximum as the maximum (full, "12/12"),
    // pixel for pixel; the fill along its top row counts the value's share.
    {
        Colour const fill(100, 0, 0);
        int const left = bars.getX() + 4, top = bars.getY() + 68, width = bars.getWidth() - 28;
        auto const barPixels = [&](int value) {
            frame([&](Renderer& r) { bars.drawBar(r, 4, 68, nullptr, fill, value, 12); });
            std::vector<Colour> shown;
            for (int y = top - 2; y < top + 26; ++y)
                for (int x = left - 2; x < left + 2 * width; ++x) shown.push_back(pixel(x, y));
            int filled = 0;
            for (int x = left; x < left + 2 * width; ++x) filled += pixel(x, top + 3) == fill;
            return std::pair{shown, filled};
        };
        struct Case {
            int value, shownAs;
        };
        for (Case const c : {Case{-1, 0}, Case{-7, 0}, Case{13, 12}, Case{30, 12}}) {
            SCOPED_TRACE(c.value);
            auto const [seen, filled] = barPixels(c.value);
            auto const [expected, expectedFill] = barPixels(c.shownAs);
            EXPECT_TRUE(seen == expected) << "drawn as " << c.shownAs;
            EXPECT_EQ(filled, expectedFill);
        }
        EXPECT_LE(barPixels(0).second, 1) << "empty but for the one pixel SDL fills at least";
        EXPECT_EQ(barPixels(6).second, (width - 4) / 2);
        EXPECT_EQ(barPixels(12).second, width - 4);
    }

    // A monster and a hero on one tile: the monster is described (its name in
    // the enemy's red), not the hero.
    hero->place({11, 10});
    EXPECT_TRUE(nameIs(Colour(255, 0, 0)));
    EXPECT_FALSE(nameIs(Colour(0, 255, 0)));
    hero->place({10, 10});

    // Ability icons stand 32 apart from 4; one at 164 (164 + 64 reaches 200)
    // ends the row, and the list takes one more row below its last icon.
    struct Cells {
        size_t count;
        int width;
        std::vector<SDL_Point> cells;
        int bottom;
    };
    Cells const layouts[] = {
        {0, 200, {}, 50},
        {5, 200, {{4, 50}, {36, 50}, {68, 50}, {100, 50}, {132, 50}}, 82},
        {6, 200, {{4, 50}, {36, 50}, {68, 50}, {100, 50}, {132, 50}, {164, 50}}, 114},
        {7, 200, {{4, 50}, {36, 50}, {68, 50}, {100, 50}, {132, 50}, {164, 50}, {4, 82}}, 114},
        {2, 100, {{4, 50}, {36, 50}}, 114},  // 36 + 64 reaches a panel of 100
        {2, 101, {{4, 50}, {36, 50}}, 82},
    };
    for (Cells const& c : layouts) {
        SCOPED_TRACE(::testing::Message() << c.count << " in " << c.width);
        auto const placed = TileDescriptionTooltip::abilityCells(c.count, c.width, 50);
        ASSERT_EQ(placed.cells.size(), c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(placed.cells[i].x, c.cells[i].x) << i;
            EXPECT_EQ(placed.cells[i].y, c.cells[i].y) << i;
        }
        EXPECT_EQ(placed.bottom, c.bottom);
    }
}

}  // namespace vorrak::testing

namespace vorrak::testing {

namespace {

// A player's inventory for the slots.
struct InventoryGame : HudTestGame {
    Inventory* getInventory(vorrak::Creatures::PlayableCharacter&) override { return &inventory; }
    Inventory inventory{44};
};

// A hero that keeps what it is handed.
struct Picker : TestCharacter {
    bool pickUpItem(std::shared_ptr<Item> item, bool announce) override {
        picked.push_back(item);
        announced = announced || announce;
        return true;
    }
    std::vector<std::shared_ptr<Item>> picked;
    bool announced = false;
};

}  // namespace

TEST_F(HudTest, inventorySlotsEquipSplitAndShowPlaceholders) {
    open(800, 600);
    HudGame::setCurrent(nullptr);
    {
        InventoryGame game;
        game.current = hero;
        InventorySlot ring(*hero, ItemType::RING, 1);
        InventorySlot weapon(*hero, ItemType::MELEE_WEAPON, 0);
        InventorySlot shield(*hero, ItemType::SHIELD, 0);
        InventorySlot pack(*hero, 3);
        EXPECT_EQ(pack.getKind(), ItemType::OTHER);
        EXPECT_EQ(weapon.getTooltipText(), ResourceManager::getString(StringID("[ITEM_TYPE_WEAPON]")));

        // A stack of three: one equipped, two handed back, 35 energy spent.
        hero->energy = 40;
        auto daggers = createItem(ItemKind::WEAPON_DAGGER, 1);
        daggers->setCount(3);
        weapon.setItem(daggers);
        EXPECT_EQ(weapon.getItem(), daggers);
        EXPECT_EQ(daggers->getCount(), 1);
        EXPECT_EQ(hero->energy, 5);
        EXPECT_TRUE(weapon.getTooltipText().empty());
        // Backpack entries cost nothing; an empty item empties the entry.
        auto potion = createItem(ItemKind::POTION, 1);
        pack.setItem(potion);
        EXPECT_EQ(game.inventory.getBackpackSlot(3), potion);
        pack.setItem(nullptr);
        EXPECT_FALSE(game.inventory.getBackpackSlot(3));
        EXPECT_EQ(hero->energy, 5);
        // An empty entry made by its kind is named like an equipment slot; an item put in drops the name.
        InventorySlot entryByKind(*hero, ItemType::OTHER, 4);
        ASSERT_FALSE(entryByKind.getTooltipText().empty());
        entryByKind.setItem(potion);
        EXPECT_EQ(game.inventory.getBackpackSlot(4), potion);
        EXPECT_TRUE(entryByKind.getTooltipText().empty());
        entryByKind.setItem(nullptr);
        // An empty item on an equipment slot leaves the equipped one.
        weapon.setItem(nullptr);
        EXPECT_EQ(weapon.getItem(), daggers);
        // Ring slot 1 is the second ring slot.
        auto ringItem = createItem(randomItemId(ItemRarity::MUNDANE, ItemType::RING), 1);
        ring.setItem(ringItem);
        EXPECT_EQ(game.inventory.getRingSlot(1), ringItem);
        EXPECT_FALSE(game.inventory.getRingSlot(0));

        // An empty slot shows its placeholder tinted red, green while highlighted.
        shield.setSize(48, 48);
        shield.setPosition(100, 100);
        frame([&](Renderer& r) { shield.draw(r); });
        Colour const dark = pixel(124, 124);
        shield.setHighlighted(true);
        frame([&](Renderer& r) { shield.draw(r); });
        Colour const lit = pixel(124, 124);
        EXPECT_FALSE(dark == lit);
        EXPECT_GT(dark.r, dark.g);
        EXPECT_GT(lit.g, lit.r);
        EXPECT_GT(lit.b, lit.r);
        // Inside, a left press calls the left action, a right press the right one
        // and a middle press nothing; each is consumed. Outside none is.
        std::string calls;
        shield.setOnLeftClick([&] { calls += 'L'; });
        shield.setOnRightClick([&] { calls += 'R'; });
        shield.handleMouseMotion(110, 110);
        for (auto const& [button, after] : {std::pair<Uint8, char const*>{SDL_BUTTON_MIDDLE, ""},
                                            {SDL_BUTTON_RIGHT, "R"}, {SDL_BUTTON_LEFT, "RL"}}) {
            EXPECT_TRUE(shield.handleMouseButtonDown(button, 110, 110)) << int(button);
            EXPECT_EQ(calls, after) << int(button);
        }
        shield.handleMouseMotion(10, 10);
        EXPECT_FALSE(shield.handleMouseButtonDown(SDL_BUTTON_LEFT, 10, 10));
        EXPECT_EQ(calls, "RL");
        {
            // The two left over go back to the player as one stack of the kind, unannounced.
            auto picker = std::make_shared<Picker>();
            picker->energy = 40;
            InventorySlot hand(*picker, ItemType::MELEE_WEAPON, 0);
            auto stack = createItem(ItemKind::WEAPON_DAGGER, 1);
            stack->setCount(3);
            hand.setItem(stack);
            ASSERT_EQ(picker->picked.size(), 1u);
            ASSERT_TRUE(picker->picked[0]);
            EXPECT_NE(picker->picked[0], stack);
            EXPECT_EQ(picker->picked[0]->getId(), ItemKind::WEAPON_DAGGER);
            EXPECT_EQ(picker->picked[0]->getCount(), 2);
            EXPECT_EQ(stack->getCount(), 1);
            EXPECT_FALSE(picker->announced);
            EXPECT_EQ(picker->energy, 5);
            // A single piece is equipped whole: nothing is handed back.
            auto single = createItem(ItemKind::WEAPON_DAGGER, 1);
            hand.setItem(single);
            EXPECT_EQ(picker->picked.size(), 1u);
        }
        {
            // An empty shield hand shows the weapon hand's two-handed weapon at half
            // opacity over its background; it still holds nothing.
            auto halberd = createItem(ItemKind::WEAPON_HALBRED_MUNDANE, 1);
            ASSERT_NE(halberd->getProperty(ItemProperty::TWO_HANDED), 0);
            weapon.setItem(halberd);
            ASSERT_EQ(weapon.getItem(), halberd);
            EXPECT_FALSE(shield.getItem());
            shield.setHighlighted(false);
            for (auto [slot, x] : {std::pair<InventorySlot*, int>{&weapon, 100}, {&shield, 200}, {&pack, 300}}) {
                slot->setSize(48, 48);
                slot->setPosition(x, 300);
            }
            frame([&](Renderer& r) {
                weapon.draw(r);
                shield.draw(r);
                pack.draw(r);
            });
            int compared = 0;
            for (int dy = 0; dy < 48; ++dy) {
                for (int dx = 0; dx < 48; ++dx) {
                    Colour const full = pixel(100 + dx, 300 + dy);
                    Colour const faded = pixel(200 + dx, 300 + dy);
                    Colour const bare = pixel(300 + dx, 300 + dy);
                    if (std::abs(int(full.r) - int(bare.r)) < 60) continue;
                    ++compared;
                    EXPECT_NEAR(int(faded.r), (int(full.r) + int(bare.r)) / 2, 4) << dx << ',' << dy;
                }
            }
            EXPECT_GT(compared, 20) << "the weapon's picture differs from the bare slot";
        }
        {
            // An equipment slot shows an item as worn where it has such a
            // picture (a torch alight), the backpack its plain picture.
            hero->energy = 40;
            InventorySlot light(*hero, ItemType::LIGHT_SOURCE, 0);
            auto torch = createItem(ItemKind::LIGHT_TORCH, 1);
            Texture* const lit = torch->getDefinition().getEquippedTexture();
            ASSERT_NE(lit, nullptr);
            light.setItem(torch);
            ASSERT_EQ(light.getItem(), torch);
            light.setSize(48, 48);
            light.setPosition(400, 300);
            auto const square = [&] {
                std::vector<Colour> shown;
                for (int y = 300; y < 348; ++y)
                    for (int x = 400; x < 448; ++x) shown.push_back(pixel(x, y));
                return shown;
            };
            frame([&](Renderer& r) { light.draw(r); });
            auto const drawn = square();
            frame([&](Renderer& r) {
                r.drawTexture(ResourceManager::getTexture(ResourceManager::getTextureID("empty_slot.png")), 400.0f, 300.0f,
                              48.0f, 48.0f, Colour(255, 255, 255), 255, 0.0f);
                r.drawTexture(lit, 400.0f, 300.0f, 48.0f, 48.0f, Colour(255, 255, 255), 255, 0.0f);
            });
            EXPECT_TRUE(drawn == square());
        }
    }
    HudGame::setCurrent(&hud);
}

}  // namespace vorrak::testing

namespace vorrak::testing {

TEST_F(HudTest, quickBarButtonsBesideTheBarOpenTheirScreens) {
    open(800, 600);
    struct Screen : GameState {};
    auto screen = std::make_shared<Screen>();
    QuickbarButtons const made = screen->createQuickbarGUIComponents(false);
    auto const& bar = *made.quickBar;
    EXPECT_EQ(bar.getY() + bar.getHeight(), 600);
    int const expectedX[6] = {bar.getX() - 50, bar.getX() - 100, bar.getX() - 150, bar.getX() + bar.getWidth(),
                              bar.getX() + bar.getWidth() + 50, bar.getX() + bar.getWidth() + 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(made.buttons[i]->getWidth(), 50);
        EXPECT_EQ(made.buttons[i]->getX(), expectedX[i]);
        EXPECT_EQ(made.buttons[i]->getY(), 550);
    }
    EXPECT_EQ(made.buttons[2]->getTooltipText(), ResourceManager::getString(StringID("[SCREEN_SPELLBOOK]")));

    // A character without magic is told so in red, and no spell book opens.
    hero->setTrait(TraitID::NO_MAGIC);
    auto click = [&](int i) {
        auto const& b = *made.buttons[i];
        return screen->handleMouseButtonDown(SDL_BUTTON_LEFT, b.getX() + 5, b.getY() + 5);
    };
    EXPECT_TRUE(click(2));
    EXPECT_TRUE(hud.opened.empty());
    auto const log = SaveGame::getCurrent()->getLogMessages();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()->getText(), traitDefinitions[TraitID::NO_MAGIC].getName());
    EXPECT_TRUE(log.back()->getColour() == Colour(255, 0, 0));
    hero->setTrait(TraitID::NO_MAGIC, 0);
    EXPECT_TRUE(click(2));
    EXPECT_TRUE(click(0));
    // Escape is the options button's fixed key.
    EXPECT_TRUE(screen->handleKeyDown(SDLK_ESCAPE));
    using S = HudGame::Screen;
    EXPECT_EQ(hud.opened, (std::vector<S>{S::SPELL_BOOK, S::CHARACTER_SHEET, S::INGAME_MENU}));
}

}  // namespace vorrak::testing
