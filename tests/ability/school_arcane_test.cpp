// The Arcane school cast in a seeded running game as the menus install it: one
// row per spell with the state it changes, then the bolts' flight, the storm's
// search and the spray's reach, and the casts as the quick bar makes them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ability/school_arcane_bolts.h"
#include "engine/audio_seams.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "items/item_ids.h"
#include "school_fixture.h"
#include "support/test_support.h"

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using vorrak::ability::findStormTargets;
using vorrak::ability::ItemTargetSpell;
using vorrak::ability::spawnArcaneBolt;
using vorrak::ability::spellIDNames;
using A = AttributeID;

namespace {

class ArcaneSchool : public ArcaneSchoolTest {};

// The mixer under the dummy driver, in a folder holding a short sound for the
// effect, with every effect that starts playing recorded; the repeat throttle's
// clock stands still. All of it is put back at the end.
struct HeardEffects {
    explicit HeardEffects(SoundID effect) {
        std::filesystem::path const file = folder.path() / "sounds" / getSoundFileName(effect);
        std::filesystem::create_directories(file.parent_path());
        constexpr uint32_t samples = 441;
        std::string wav = "RIFF";
        auto le = [&wav](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
        };
        le(36 + samples * 2, 4);
        wav += "WAVEfmt ";
        for (auto [v, bytes] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}})
            le(v, bytes);
        wav += "data";
        le(samples * 2, 4);
        for (uint32_t i = 0; i < samples; ++i) le((i / 50) % 2 ? 0x2000 : 0xE000, 2);
        writeFile(file, wav);
        std::filesystem::current_path(folder.path());
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 4096) == 0;
        setSoundClock([] { return int64_t(0); });
        setSoundPlayObserver([this](SoundID id, int) { heard.push_back(id); });
    }
    ~HeardEffects() {
        setSoundPlayObserver(nullptr);
        setSoundClock({});
        {
            // The loaded sound goes with the mixer. Releasing it releases the
            // pictures too, so the tables that hold pictures are built again
            // for the tests that run after this one.
            LogCapture quiet;
            ResourceManager::cleanUp();
            vorrak::testing::buildPictureTables();
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::filesystem::current_path(previous);
    }
    HeardEffects(HeardEffects const&) = delete;
    HeardEffects& operator=(HeardEffects const&) = delete;

    TempDir folder;
    std::filesystem::path const previous = std::filesystem::current_path();
    bool opened = false;
    std::vector<SoundID> heard;
};

// The highest food value among the food kinds that the budget buys (the bread's at least).
int bestFoodWithin(int budget) {
    int best = 0;
    for (ItemID food : getItemIdsOfType(ItemType::FOOD)) {
        int const value = getItemDefinition(food).getProperty(ItemProperty::NUTRITION);
        if (value <= budget) best = std::max(best, value);
    }
    return best;
}

}  // namespace

TEST_F(ArcaneSchool, EachSpellChangesWhatItShould) {
    std::shared_ptr<Creature> ogre;
    std::shared_ptr<Creature> other;
    std::shared_ptr<Creature> ally;
    int before = 0;
    // The dagger turned into food at the power: the most nourishing food of
    // the budget 2 x (price / 4 + power), wherever its kind stands in the list.
    auto ploughshare = [&](int power) {
        return Row{SpellID::SWORD_TO_PLOUGHSHARE, power,
                   [&] {
                       item = createItem(ItemKind::WEAPON_DAGGER, 1);
                       hero->pickUpItem(item, false);
                       return hero->getPosition();
                   },
                   [&, power](bool done) {
                       EXPECT_TRUE(done);
                       EXPECT_TRUE(hero->findItems([](Item const& i) { return i.getId() == ItemKind::WEAPON_DAGGER; }).empty());
                       auto food = hero->findItems([](Item const& i) { return i.getType() == ItemType::FOOD; });
                       ASSERT_EQ(food.size(), 1u);
                       EXPECT_EQ(food[0]->getProperty(ItemProperty::NUTRITION),
                                 bestFoodWithin(2 * (item->getPrice() / 4 + power)))
                           << "the most nourishing food the budget buys";
                   }};
    };
    std::vector<Row> const rows = {
        {SpellID::MOONLIGHT, 12, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(turnsOf(*hero, SpellID::MOONLIGHT), 12) << "the power itself, not power + 5";
             EXPECT_EQ(bonusOf(SpellID::MOONLIGHT, A::LIGHT_LEVEL), 4);
         }},
        {SpellID::VIEW_INVISIBLE, 10, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_TRUE(hero->canSeeInvisible());
             EXPECT_EQ(turnsOf(*hero, SpellID::VIEW_INVISIBLE), 15);
         }},
        {SpellID::HEAL_WOUNDS, 40, [&] { hero->setHitPoints(3); return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_GE(hero->getHitPoints(), 3 + 10 + 2) << "power / 4 + U[2, 5]";
             EXPECT_LE(hero->getHitPoints(), 3 + 10 + 5);
             EXPECT_EQ(shown.sounds.front(), SOUND_HOLY) << "the heal circle's sound";
         }},
        {SpellID::MAGE_ARMOUR, 40, [&] { hero->setArmour(0); return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             int const bonus = bonusOf(SpellID::MAGE_ARMOUR, A::MAGIC_ARMOUR);
             EXPECT_GE(bonus, 2 + 5) << "U[2, 4] + power / 8";
             EXPECT_LE(bonus, 4 + 5);
             EXPECT_EQ(hero->getArmour(), bonus) << "the armour points rise at once";
             EXPECT_EQ(turnsOf(*hero, SpellID::MAGE_ARMOUR), 24);
         }},
        {SpellID::REVEAL_TRAPS, 10, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::REVEAL_TRAPS, A::FIND_TRAPS), 30);
             EXPECT_EQ(turnsOf(*hero, SpellID::REVEAL_TRAPS), 5);
         }},
        {SpellID::ARCANE_BOLT, 16, [&] { ogre = monsterAt(3, 2); before = ogre->getHitPoints(); return ogre->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             int const taken = before - ogre->getHitPoints();
             EXPECT_GE(taken, 6) << "three bolts of 2 to 4";
             EXPECT_LE(taken, 12);
             EXPECT_EQ(shown.particleWaits, 3u);
         }},
        {SpellID::MAGIC_BANDAGE, 20,
         [&] {
             hero->setHitPoints(4);
             hero->addSpellEffect(SpellID::STATUS_BLEEDING, 5, true, {});
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(hero->getHitPoints(), 5) << "exactly one hit point";
             EXPECT_FALSE(hero->hasSpellEffect(SpellID::STATUS_BLEEDING));
         }},
        {SpellID::REMOVE_TRAP, 20,
         [&] {
             level->placeTrap(at(0, 3), fg::TRAP_AXE);
             level->getTile(at(0, 3)).state = 1;  // found
             return at(0, 3);
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(level->getTile(at(0, 3)).foreground, fg::EMPTY);
             EXPECT_EQ(hero->getQuestLog().getCounter(vorrak::QuestLog::TRAPS_DISARMED), 1u);
             EXPECT_EQ(shown.messages.back().colour, vorrak::graphics::Colour(255, 255, 0));
         }},
        ploughshare(18),  // a budget of 40 buys the food of 40 itself
        ploughshare(20),
        // A budget of 46 buys a food of 45 that an earlier kind holds; a later
        // kind of 40 must not take its place.
        ploughshare(21),
        {SpellID::ARCANE_STORM, 20,
         [&] {
             ogre = monsterAt(4, 0);
             other = monsterAt(-2, -5);
             before = ogre->getHitPoints();
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             for (auto const& hit : {ogre, other}) {
                 int const taken = int(hit->getAttribute(A::MAX_HEALTH)) - hit->getHitPoints();
                 EXPECT_GE(taken, 8);
                 EXPECT_LE(taken, 16);
             }
         }},
        {SpellID::IDENTIFY, 20,
         [&] {
             item = createItem(ItemKind::POTION, 1);
             item->setProperty(ItemProperty::UNIDENTIFIED, 1);
             hero->pickUpItem(item, false);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_TRUE(item->isIdentified());
             item.reset();
         }},
        {SpellID::PROTECTIVE_CHARM, 10,
         [&] {
             // Aimed at a friend in line: the friend only passes the target rules.
             auto const friendly = std::make_shared<SchoolHero>(1);
             game->setCurrentPlayer(friendly);
             friendly->setPosition(at(0, 3), levelId);
             game->setCurrentPlayer(hero);
             ally = friendly;
             return ally->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::PROTECTIVE_CHARM, A::AMBUSH_REDUCTION), 30) << "the charm is the caster's";
             EXPECT_EQ(turnsOf(*hero, SpellID::PROTECTIVE_CHARM), 15);
             EXPECT_FALSE(ally->hasSpellEffect(SpellID::PROTECTIVE_CHARM)) << "the friend stays as it was";
         }},
        {SpellID::REPAIR_ITEM, 25,
         [&] {
             item = createItem(ItemKind::TOOL_SHOVEL, 1);
             item->setDurability(40);
             hero->pickUpItem(item, false);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(item->getDurability(), 100) << "40 + 75, kept at the maximum";
         }},
        {SpellID::REPAIR_ITEM, 5,
         [&] {
             item = createItem(ItemKind::TOOL_SHOVEL, 1);
             item->setDurability(10);
             hero->pickUpItem(item, false);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(item->getDurability(), 25) << "3 x power";
         }},
        {SpellID::RUNE_OF_RECALL, 20, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(hero->getPosition(), level->getEntrance());
             EXPECT_EQ(shown.particleWaits, 2u) << "both portals are followed";
         }},
        {SpellID::PRISMATIC_SPRAY, 12,
         [&] {
             ogre = monsterAt(10, -10);  // the square's corner
             other = monsterAt(11, 0);   // outside the square
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             int const taken = int(ogre->getAttribute(A::MAX_HEALTH)) - ogre->getHitPoints();
             EXPECT_GE(taken, 6);
             EXPECT_LE(taken, 10);
             EXPECT_EQ(other->getHitPoints(), other->getAttribute(A::MAX_HEALTH));
             EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(A::MAX_HEALTH)) << "the caster is spared";
         }},
    };
    runTable(rows);
}

// A budget of 36 (a dagger at power 16) buys food of 35 at best, which two
// kinds give: the later takes the earlier's place with even odds. 200 seeded
// casts (the fixture's game seed) give each kind 70 to 130 times.
TEST_F(ArcaneSchool, AmongEquallyNourishingFoodsTheLaterWinsHalfTheTime) {
    std::map<ItemID, int> meals;
    for (int i = 0; i < 200; ++i) {
        auto const dagger = createItem(ItemKind::WEAPON_DAGGER, 1);
        hero->pickUpItem(dagger, false);
        ASSERT_EQ(2 * (dagger->getPrice() / 4 + 16), 36);
        ASSERT_TRUE(cast(SpellID::SWORD_TO_PLOUGHSHARE, 16, hero->getPosition(), hero->findItemById(ItemKind::WEAPON_DAGGER)));
        auto const food = hero->findItems([](Item const& item) { return item.getType() == ItemType::FOOD; });
        ASSERT_EQ(food.size(), 1u);
        EXPECT_EQ(food[0]->getProperty(ItemProperty::NUTRITION), 35);
        meals[food[0]->getId()] += 1;
        hero->removeOneItem(food[0]);
    }
    ASSERT_EQ(meals.size(), 2u) << "two kinds of 35";
    for (auto const& [kind, times] : meals) {
        EXPECT_GE(times, 70) << "kind " << kind;
        EXPECT_LE(times, 130) << "kind " << kind;
    }
}

// Nothing tested the entrance, so a hero recalled onto it shared the cell of
// a monster that had walked there.
TEST_F(ArcaneSchool, RecallMakesAMonsterOnTheEntranceStepAside) {
    Position2D<short> const entrance = level->getEntrance();
    auto const kobold = level->spawnMonsterAt(entrance, MonsterID::KOBOLD, false);
    ASSERT_TRUE(kobold);
    EXPECT_TRUE(cast(SpellID::RUNE_OF_RECALL, 20));
    EXPECT_EQ(hero->getPosition(), entrance);
    Position2D<short> const aside = kobold->getPosition();
    EXPECT_EQ(std::max(std::abs(aside.x - entrance.x), std::abs(aside.y - entrance.y)), 1) << "the nearest free floor";
    EXPECT_TRUE(level->getTile(aside).isWalkable());
    EXPECT_EQ(level->getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)], nullptr);
    EXPECT_EQ(level->getMonsterGrid()[size_t(aside.x)][size_t(aside.y)], kobold);
}

TEST_F(ArcaneSchool, RefusedTargetsAndFilters) {
    level->placeTrap(at(0, 2), fg::TRAP_AXE);  // hidden
    EXPECT_FALSE(cast(SpellID::REMOVE_TRAP, 20, at(0, 2)));
    EXPECT_EQ(level->getTile(at(0, 2)).foreground, fg::TRAP_AXE);
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);

    auto* ploughshare = dynamic_cast<ItemTargetSpell*>(SpellProfile::getSpellProfile(SpellID::SWORD_TO_PLOUGHSHARE));
    auto* repair = dynamic_cast<ItemTargetSpell*>(SpellProfile::getSpellProfile(SpellID::REPAIR_ITEM));
    ASSERT_TRUE(ploughshare && repair);
    auto dagger = createItem(ItemKind::WEAPON_DAGGER, 1);
    EXPECT_TRUE(ploughshare->filter(*dagger));
    dagger->setProperty(ItemProperty::CONJURED_TURNS, 10);
    EXPECT_FALSE(ploughshare->filter(*dagger)) << "a conjured weapon is not offered";
    auto shovel = createItem(ItemKind::TOOL_SHOVEL, 1);
    EXPECT_FALSE(repair->filter(*shovel)) << "undamaged";
    shovel->setDurability(10);
    EXPECT_TRUE(repair->filter(*shovel));
    auto worn = createItem(ItemKind::HELM_LEATHER, 1);  // a helm wears out but cannot be repaired
    worn->setDurability(1);
    ASSERT_LT(worn->getDurability(), worn->getProperty(ItemProperty::MAX_DURABILITY));
    EXPECT_FALSE(repair->filter(*worn)) << "damaged, but not repairable";

    // MAGIC_BANDAGE reaches only an adjacent friend; ARCANE_BOLT reaches an enemy anywhere.
    auto friendFar = std::make_shared<SchoolHero>(1);
    game->setCurrentPlayer(friendFar);
    friendFar->setPosition(at(3, 0), levelId);
    game->setCurrentPlayer(hero);
    EXPECT_FALSE(cast(SpellID::MAGIC_BANDAGE, 10, at(3, 0)));
}

TEST_F(ArcaneSchool, ABoltWithoutAWayMakesAnEmptyHit) {
    auto ogre = monsterAt(5, 5);
    // Walls all round the ogre: no walk reaches it.
    for (int dx = 4; dx <= 6; ++dx)
        for (int dy = 4; dy <= 6; ++dy)
            if (dx != 5 || dy != 5) level->getTile(at(dx, dy)) = Tile(bg::BRICKWALL, fg::EMPTY);
    int const before = ogre->getHitPoints();
    EXPECT_TRUE(cast(SpellID::ARCANE_BOLT, 40, ogre->getPosition()));
    EXPECT_EQ(ogre->getHitPoints(), before);
    EXPECT_TRUE(shown.particles.empty()) << "no bolt, no sound";
    EXPECT_TRUE(shown.sounds.empty());
}

// The bolt lands with a burst in the game's own particle engine and plays its
// impact through the mixer itself (it lands on the particle thread), so the
// mixer is where it is heard.
TEST_F(ArcaneSchool, ABoltFollowsItsPathAndBurstsAtTheTargetTile) {
    HeardEffects mixer(SOUND_IMPACT);
    ASSERT_TRUE(mixer.opened) << SDL_GetError();
    // The game's particle thread held still: what the impact adds stays pending.
    ParticleEngine& engine = SaveGame::getCurrent()->getParticleEngine();
    engine.stop();
    {
        auto ogre = monsterAt(3, 0);
        auto bolts = spawnArcaneBolt(*hero, *ogre, 1, 1.0f);
        ASSERT_EQ(bolts.size(), 1u);
        auto const& bolt = bolts.front();
        // Run the particle thread's updates by hand: the jitter never keeps it from arriving.
        int updates = 0;
        while (bolt->isAlive() && updates < 1000) {
            bolt->update();
            ++updates;
        }
        EXPECT_FALSE(bolt->isAlive());
        EXPECT_GT(updates, 3 * 8 - 8) << "about eight steps a tile";
        Position2D<float> const end = bolt->getPosition();
        EXPECT_NEAR(end.x + 0.165f, float(ogre->getX()) + 0.5f, 0.4f);
        EXPECT_NEAR(end.y + 0.165f, float(ogre->getY()) + 0.5f, 0.4f);
    }
    EXPECT_EQ(engine.getPendingCount(), 1u) << "the burst where the bolt lands";
    EXPECT_EQ(mixer.heard, std::vector<SoundID>{SOUND_IMPACT}) << "the impact, once, as it bursts";
    // The game ends before the mixer takes the tables down and builds them again.
    hero.reset();
    SaveGame::setCurrent(nullptr);
}

TEST_F(ArcaneSchool, TheStormFindsTheNearestVisibleEnemiesByWalk) {
    hero->baseAttributes[A::SPELL_POWER] = 0;  // three targets within ten steps (and one more)
    auto near = monsterAt(2, 0);
    auto behindWall = monsterAt(0, 3);
    for (int dx = -12; dx <= 12; ++dx) level->getTile(at(dx, 2)) = Tile(bg::BRICKWALL, fg::EMPTY);  // a wall across the square
    auto middle = monsterAt(-4, 0);
    auto unseen = monsterAt(0, -1);
    unseen->addSpellEffect(SpellID::INVISIBILITY, 10, false, {});
    auto far = monsterAt(8, 0);
    auto farther = monsterAt(-10, 0);
    auto const found = findStormTargets(*hero);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], near);
    EXPECT_EQ(found[1], middle);
    EXPECT_EQ(found[2], far);

    hero->addSpellEffect(SpellID::VIEW_INVISIBLE, 10, false, {});
    EXPECT_EQ(findStormTargets(*hero).front(), unseen) << "seen through VIEW_INVISIBLE, one step away";
    (void)behindWall;
    (void)farther;
}

// The damage of the three attacks, seeded casts at one ogre: the least and the
// most seen are the rule's bounds at each power.
TEST_F(ArcaneSchool, TheAttacksRollTheirWholeRange) {
    struct Case {
        SpellID::Enum id;
        int power;
        int times;
        std::pair<int, int> range;
    };
    std::vector<Case> const cases = {
        {SpellID::ARCANE_BOLT, 0, 60, {2, 4}},        // one bolt of U[0, 2] + 2
        {SpellID::ARCANE_BOLT, 16, 250, {6, 12}},     // three bolts, one hit
        {SpellID::ARCANE_STORM, 20, 80, {8, 16}},     // U[2 x power / 5, 4 x power / 5]
        {SpellID::ARCANE_STORM, 2, 40, {0, 1}},
        {SpellID::PRISMATIC_SPRAY, 12, 80, {6, 10}},  // U[power / 2, ceil(power x 5 / 6)]
        {SpellID::PRISMATIC_SPRAY, 18, 120, {9, 16}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << spellIDNames[c.id] << " at power " << c.power);
        startGame(20261216 + c.power);
        auto const ogre = monsterAt(0, 3);
        openToHits(*ogre);
        int const full = ogre->getAttribute(A::MAX_HEALTH);
        EXPECT_EQ(spread(c.times,
                         [&] {
                             ogre->setHitPoints(full);
                             EXPECT_TRUE(c.id == SpellID::ARCANE_BOLT ? cast(c.id, c.power, ogre->getPosition())
                                                                      : cast(c.id, c.power));
                             return full - ogre->getHitPoints();
                         }),
                  c.range);
    }
}

// The heal and the armour, seeded casts on the hero: the least and the most
// seen are the rule's bounds, at powers where the divisor shows.
TEST_F(ArcaneSchool, TheHealAndTheArmourRollTheirWholeRange) {
    struct Case {
        SpellID::Enum id;
        int power;
        std::pair<int, int> range;
    };
    std::vector<Case> const cases = {
        {SpellID::HEAL_WOUNDS, 0, {2, 5}},   // power / 4 + U[2, 5]
        {SpellID::HEAL_WOUNDS, 43, {12, 15}},
        {SpellID::MAGE_ARMOUR, 39, {6, 8}},  // U[2, 4] + power / 8
        {SpellID::MAGE_ARMOUR, 40, {7, 9}},
    };
    openToHits(*hero);
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << spellIDNames[c.id] << " at power " << c.power);
        EXPECT_EQ(spread(60,
                         [&] {
                             hero->setHitPoints(1);
                             hero->setArmour(0);
                             hero->removeSpellEffect(SpellID::MAGE_ARMOUR);
                             EXPECT_TRUE(cast(c.id, c.power, hero->getPosition()));
                             return c.id == SpellID::HEAL_WOUNDS ? hero->getHitPoints() - 1 : hero->getArmour();
                         }),
                  c.range);
    }
}

// The storm takes at most SPELL_POWER / 5 + 3 targets and searches up to
// SPELL_POWER / 10 + 10 steps and the ring one step beyond.
TEST_F(ArcaneSchool, TheStormsReachFollowsTheCastersSpellPower) {
    hero->baseAttributes[A::SPELL_POWER] = 20;  // seven targets
    std::vector<std::shared_ptr<Creature>> row;
    for (int dx = 1; dx <= 9; ++dx) row.push_back(monsterAt(dx, 0));
    auto const found = findStormTargets(*hero);
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found.back(), row[6]) << "the seven nearest";

    startGame(20261216);
    hero->baseAttributes[A::SPELL_POWER] = 0;  // ten steps queued, the eleventh searched
    auto const reached = monsterAt(11, 0);
    auto const beyond = monsterAt(-12, 0);
    auto const within = findStormTargets(*hero);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within.front(), reached);
    (void)beyond;
}

TEST_F(ArcaneSchool, TheSprayStopsAtTheBorderOfALevelThatDoesNotWrap) {
    // The hero near the corner: the square would reach past the border.
    level->getTile({2, 2}) = Tile(bg::FLOOR_DIRT, fg::EMPTY);
    hero->setPosition({2, 2}, levelId);
    auto ogre = level->spawnMonsterAt({5, 0}, MonsterID::TWO_HEADEDOGRE, false);  // on the outer ring
    ogre->setArmour(0);
    int const before = ogre->getHitPoints();
    ASSERT_FALSE(level->isWrapping());
    EXPECT_TRUE(cast(SpellID::PRISMATIC_SPRAY, 40));
    EXPECT_EQ(ogre->getHitPoints(), before) << "the level's outer ring lies outside its border";
}

TEST_F(ArcaneSchool, TheQuickBarCastPaysManaAndCrystal) {
    hero->spellLevels[SpellID::HEAL_WOUNDS] = 100;
    hero->energy = 35;
    hero->prepareSpell(SpellID::HEAL_WOUNDS, nullptr);
    EXPECT_FALSE(hero->getPreparedSpell()) << "no crystal";
    hero->pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 2), false);
    hero->prepareSpell(SpellID::HEAL_WOUNDS, nullptr);
    ASSERT_TRUE(hero->getPreparedSpell());
    hero->castSpell(SpellID::HEAL_WOUNDS, hero->getPosition(), nullptr);
    EXPECT_LT(hero->getMana(), 200);
    EXPECT_EQ(hero->getEnergy(), 0) << "the cast ends the turn";
}

// Bolts fly on the particle thread and touch the light map; a game that ends
// while they fly stops that thread before anything they touch goes.
TEST_F(ArcaneSchool, BoltsInFlightWhenTheGameEnds) {
    struct Live : vorrak::QuietPresentation {
        std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
            return vorrak::graphics::spawnParticle(properties);
        }
    } live;
    vorrak::setPresentation(&live);
    auto ogre = monsterAt(6, 0);
    auto bolts = spawnArcaneBolt(*hero, *ogre, 4, 1.0f);
    EXPECT_EQ(bolts.size(), 4u);
    // In flight: the particle thread has taken them up (it adopts and moves
    // them in one step under its lock).
    ParticleEngine& particles = SaveGame::getCurrent()->getParticleEngine();
    auto const guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (particles.getPendingCount() > 0 && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(particles.getPendingCount(), 0u) << "the particle thread never took the bolts up";
    hero.reset();
    ogre.reset();
    SaveGame::setCurrent(nullptr);
    vorrak::setPresentation(&shown);
    for (auto const& bolt : bolts) EXPECT_GE(bolt.use_count(), 1);
}

}  // namespace vorrak::testing
