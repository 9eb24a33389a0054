// How creatures are drawn (effect looks, bars, effect icons) and how they walk.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "support/test_creature.h"
#include "world/dungeon_kind.h"
#include "world/headless_view.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::graphics::Colour;
using vorrak::testing::TestCreature;

namespace {

class drawing : public vorrak::testing::HeadlessView {
protected:
    void SetUp() override {
        HeadlessView::SetUp();
        reopen(1024, 576);  // drawn 1:1, no logical scaling
    }
    Colour const light{200, 100, 50};
};

}  // namespace

TEST_F(drawing, invisibleIllusionsAndPetrifiedLooks) {
    TestCreature hero;
    hero.setPosition({2, 2}, 1);
    hero.setEffects({SpellID::ILLUSION, SpellID::INVISIBILITY});
    hero.render(*renderer, 128, 128, 64, 64, light, 255);
    ASSERT_EQ(hero.sprites.size(), 4u);
    Colour bright = light;
    bright.brighten();
    EXPECT_EQ(hero.sprites[0].colour, bright);
    EXPECT_EQ(hero.sprites[0].alpha, 85);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(hero.sprites[i].alpha, 42);
    EXPECT_EQ(std::make_pair(hero.sprites[1].x, hero.sprites[1].y), std::make_pair(133, 133));
    EXPECT_EQ(std::make_pair(hero.sprites[2].x, hero.sprites[2].y), std::make_pair(123, 123));
    EXPECT_EQ(std::make_pair(hero.sprites[3].x, hero.sprites[3].y), std::make_pair(133, 123));

    TestCreature stone;
    stone.setPosition({2, 2}, 1);
    stone.setEffects({SpellID::PETRIFY});
    stone.drawPosition = {2.5f, 1.75f};  // half-way through an animation
    stone.render(*renderer, 128, 128, 64, 64, light, 255);
    ASSERT_EQ(stone.sprites.size(), 1u);
    EXPECT_TRUE(stone.sprites[0].greyscale);
    EXPECT_EQ(std::make_pair(stone.sprites[0].x, stone.sprites[0].y), std::make_pair(160, 112));
    EXPECT_FALSE(renderer->isGreyscale()) << "switched off again";
}

TEST_F(drawing, monsterBarsOnlyWhenHurtAndNeverFromANonPositiveMaximum) {
    TestCreature monster(GameObject::MONSTER);
    monster.setPosition({0, 0}, 1);
    monster.setHealth(40);
    Colour const white(255, 255, 255);
    monster.render(*renderer, 0, 0, 64, 64, white, 255);
    EXPECT_EQ(pixel(10, 1), Colour()) << "no bars at full health";

    monster.hitPoints = 10;  // a quarter of the health bar
    monster.render(*renderer, 0, 0, 64, 64, white, 255);
    Colour const health = pixel(5, 1);
    Colour const rest = pixel(40, 1);
    EXPECT_GT(health.r, rest.r) << health << " " << rest;
    EXPECT_GT(rest.r, 0);
    EXPECT_EQ(pixel(40, 5), Colour()) << "ARMOUR 0: no armour bar";

    clear();
    monster.attributes[AttributeID::ARMOUR] = 10;
    monster.armourPoints = 5;
    monster.render(*renderer, 0, 0, 64, 64, white, 255);
    EXPECT_NE(pixel(10, 5), Colour()) << "the armour bar below the health bar";

    // The health bar is green while the monster is poisoned, red otherwise (read
    // right of the corner where the poison's icon sits). The icons are looked up
    // again here: an earlier test's may belong to textures long gone.
    {
        vorrak::testing::LogCapture quiet;  // this folder has no spell icons
        vorrak::ability::SpellProfile::initializeSpells();
    }
    monster.attributes[AttributeID::ARMOUR] = 0;
    monster.hitPoints = 39;
    for (bool const poisoned : {true, false}) {
        clear();
        monster.setEffects(poisoned ? std::set<uint16_t>{SpellID::STATUS_POISONED} : std::set<uint16_t>{});
        monster.render(*renderer, 0, 0, 64, 64, white, 255);
        Colour const bar = pixel(40, 1);
        EXPECT_EQ(bar.g > bar.r, poisoned) << bar;
        EXPECT_GT(std::max(bar.g, bar.r), 0) << bar;
    }
    monster.setEffects({});

    // A disease that took the maximum to 0 or below leaves no health bar and no division by it.
    clear();
    monster.attributes[AttributeID::MAX_HEALTH] = 0;
    monster.attributes[AttributeID::ARMOUR] = 0;
    monster.hitPoints = -3;
    monster.render(*renderer, 0, 0, 64, 64, white, 255);
    EXPECT_EQ(pixel(10, 1), Colour());
}

TEST_F(drawing, effectIconsFillAGridRowByRow) {
    // Icons of five spells, each a square of its own colour under the graphics folder.
    SpellID::Enum const spells[] = {SpellID::HASTE, SpellID::STATUS_REVEALED, SpellID::BLIND, SpellID::SLEEP,
                                    SpellID::LEVITATE};
    Colour const colours[] = {{250, 0, 0}, {0, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}};
    {
        vorrak::testing::LogCapture quiet;
        vorrak::ability::SpellProfile::initializeSpells();  // to learn the schools
    }
    for (size_t i = 0; i < 5; ++i) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(spells[i]);
        ASSERT_TRUE(profile);
        vorrak::testing::writeSprite(folder.path() / "graphics" /
                                         vorrak::ability::SpellProfile::iconPath(spells[i], profile->getSchool()),
                                     colours[i]);
    }
    {
        vorrak::testing::LogCapture quiet;
        vorrak::ability::SpellProfile::initializeSpells();  // now the icons are there
    }
    TestCreature monster(GameObject::MONSTER);
    monster.setPosition({0, 0}, 1);
    monster.setHealth(10);
    monster.setEffects({});
    for (SpellID::Enum spell : spells) monster.addSpellEffect(spell, 5, false, {});
    Colour const white(255, 255, 255);
    monster.render(*renderer, 0, 0, 63, 63, white, 255);  // icons of 21 pixels, three to a row
    EXPECT_TRUE(near(pixel(10, 10), colours[0])) << pixel(10, 10);
    EXPECT_TRUE(near(pixel(31, 10), colours[2])) << "the revealed status leaves no gap";
    EXPECT_TRUE(near(pixel(52, 10), colours[3])) << pixel(52, 10);
    EXPECT_TRUE(near(pixel(10, 31), colours[4])) << "the next row";
    EXPECT_EQ(pixel(31, 31), Colour());
}

TEST(walking, stepsAnimateInViewAndAnUnreachableTargetIsReachedAtOnce) {
    TileKind::initializeTiles();
    auto save = std::make_unique<SaveGame>();
    auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 12, 1);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) made->getTileXY(x, y).background = (x == 0 || y == 0 || x == 11 || y == 11) ? 69 : 16;
    Level* level = made.get();
    save->addLevel(std::move(made));
    SaveGame::setCurrent(std::move(save));

    vorrak::ScopedQuietPresentation shown;
    TestCreature walker;
    walker.setPosition({2, 2}, 1);
    shown.everythingInView = true;
    walker.moveTo({5, 2});
    EXPECT_EQ(walker.getPosition(), (Position2D<short>{5, 2}));
    EXPECT_EQ(walker.getDrawPosition(), (Position2D<float>{5, 2}));
    EXPECT_EQ(shown.pauses.size(), 300u) << "100 pauses of 1 ms for each of three steps";

    shown.clear();
    shown.everythingInView = false;
    walker.moveTo({2, 2});
    EXPECT_TRUE(shown.pauses.empty()) << "out of view a walk takes no time";

    for (int y = 1; y < 11; ++y) level->getTileXY(8, y).background = bg::BRICKWALL;  // wall off the right side
    walker.moveTo({9, 5});
    EXPECT_EQ(walker.getPosition(), (Position2D<short>{9, 5}));
    SaveGame::setCurrent(nullptr);
}

// The game thread walks and changes effects holding the frame lock and lets it
// go only in its pauses, while a drawing thread reads what a frame reads under
// the lock. ThreadSanitizer runs this to show the discipline holds.
TEST(walking, framesReadDrawPositionsAndEffectsWhileTheGameChangesThem) {
    struct PausingPresentation : vorrak::QuietPresentation {
        void pause(std::chrono::milliseconds) override { vorrak::sleepUnlocked(std::chrono::microseconds(20)); }
        bool isInView(Position2D<short> const&) const override { return true; }
    } pacing;
    vorrak::setPresentation(&pacing);
    TileKind::initializeTiles();
    auto save = std::make_unique<SaveGame>();
    auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 12, 1);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) made->getTileXY(x, y).background = bg::FLOOR_DIRT;
    save->addLevel(std::move(made));
    SaveGame::setCurrent(std::move(save));
    auto walker = std::make_shared<TestCreature>();
    walker->setPosition({2, 2}, 1);

    std::atomic<bool> done{false};
    std::thread frames([&] {
        float seen = 0;
        while (!done.load()) {
            std::lock_guard lock(vorrak::frameLock());
            seen += walker->getDrawPosition().x;
            for (auto const& effect : walker->getSpellEffects()) seen += float(effect.getDuration());
        }
        EXPECT_GT(seen, 0.0f);
    });
    {
        std::lock_guard lock(vorrak::frameLock());  // the game thread's pass
        for (int i = 0; i < 4; ++i) {
            walker->addSpellEffect(SpellID::HASTE, 3, false, {});
            walker->moveTo({short(i % 2 == 0 ? 4 : 2), 2});
            walker->takeTurn();
            walker->removeSpellEffect(SpellID::HASTE);
        }
    }
    done.store(true);
    frames.join();
    vorrak::setPresentation(nullptr);
    SaveGame::setCurrent(nullptr);
    EXPECT_EQ(walker->getPosition(), (Position2D<short>{2, 2}));
}
