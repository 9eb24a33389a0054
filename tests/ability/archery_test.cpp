// Archery in a seeded game as the menus start it: one row per ammunition,
// shot by the hero with the weapon it needs, and the rules around the shot
// (the weapon check, the ward, the arcane arrow, the shock chain, ZEN_ARCHERY).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "ability/archery.h"
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "engine/sound_ids.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/direction.h"
#include "world/dungeon_kind.h"

namespace {

using vorrak::ability::ArcheryAbility;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;

// The hero wields the weapon, always hits, never strikes a critical blow, and
// rolls at least 14 (so that half a roll is more than 3 armour points).
void aim(vorrak::Creatures::Player& hero, ItemID weapon) {
    auto item = createItem(weapon, 1);
    ASSERT_TRUE(item);
    hero.getInventory().equip(item, false);
    ASSERT_EQ(hero.getEquippedItem(ItemType::RANGED_WEAPON), item);
    int const raise = 14 - hero.getRangedDamage(nullptr).first;
    hero.addSpellEffect(SpellID::LUCK, 100, false,
                        {{AttributeID::RANGED_HIT_CHANCE, 500},
                         {AttributeID::RANGED_CRITICAL_CHANCE, -500},
                         {AttributeID::RANGED_DAMAGE_BONUS, int16_t(raise)}});
    ASSERT_EQ(hero.getRangedDamage(nullptr).first, 14);
}

// A target that resists nothing, neither blocks nor dodges and has hit points to spare.
std::shared_ptr<Monster> plainTarget(Level& level, Position2D<short> at, bool undead) {
    using namespace vorrak::Creatures;
    for (int id = 1; id < MonsterID::COUNT; ++id) {
        MonsterProfile const profile = MonsterProfile::get(MonsterID::Enum(id));
        if (profile.isCreatureType(CreatureType::UNDEAD) != undead) continue;
        if (profile.hasTrait(TraitID::MONSTER_UNIQUE) || profile.hasTrait(TraitID::DODGE) ||
            profile.hasTrait(TraitID::STURDY) || profile.hasTrait(TraitID::ELF_BLOOD))
            continue;
        // The undead (for the holy bullet) need only take physical and true damage in full.
        bool resists = false;
        for (auto type : {DamageType::PHYSICAL, DamageType::FIRE, DamageType::COLD, DamageType::POISON,
                          DamageType::LIGHTNING, DamageType::TRUE})
            if (!undead || type == DamageType::PHYSICAL || type == DamageType::TRUE)
                resists |= profile.getResistance(type) != 0;
        if (resists) continue;
        auto monster = level.spawnMonster(at.x, at.y, MonsterID::Enum(id), false);
        if (!monster) continue;
        monster->addSpellEffect(SpellID::LUCK, 100, false,
                                {{AttributeID::MAX_HEALTH, 500}, {AttributeID::BLOCK_CHANCE, -500}});
        monster->setHitPoints(monster->getAttribute(AttributeID::MAX_HEALTH));
        if (monster->getHitPoints() >= 200) return monster;
        level.removeMonster(*monster);
    }
    ADD_FAILURE() << "no plain monster kind";
    return nullptr;
}

class Archery : public vorrak::testing::AbilityGame {
public:
    void wield(ItemID weapon) {
        auto item = createItem(weapon, 1);
        ASSERT_TRUE(item);
        hero->getInventory().equip(item, false);
        ASSERT_EQ(hero->getEquippedItem(ItemType::RANGED_WEAPON), item);
    }
    ArcheryAbility const& ability(SpellID::Enum id) {
        auto const* archery = dynamic_cast<ArcheryAbility const*>(SpellProfile::getSpellProfile(id));
        EXPECT_NE(archery, nullptr) << vorrak::ability::spellIDNames[id];
        return *archery;
    }
    // Shoots until a shot takes hit points off the target (or kills it).
    bool shootUntilHit(SpellID::Enum id, std::shared_ptr<Monster> const& target, int tries = 40) {
        for (int i = 0; i < tries; ++i) {
            int const before = target->getHitPoints();
            EXPECT_TRUE(ability(id).applyToTarget(*hero, 0, target));
            if (!target->isAlive() || target->getHitPoints() < before) return true;
        }
        return false;
    }
};

// Each ammunition's hit on a target with 3 armour points (or 50), that
// resists nothing and has hit points to spare: what the hit took off its hit
// points and off its armour (which soaks physical damage only), and what else
// it left behind. The rolled damage D is the one a plain shot of the same
// weapon rolls from the same seed at the same target without armour.
TEST_F(Archery, EachAmmunitionHitsWithItsOwnEffect) {
    struct Loss {
        int least, most;  // hit points
        int armour;
    };
    struct Row {
        SpellID::Enum id;
        ItemID weapon;
        bool undead;
        int armour;
        int luck;
        std::function<Loss(int d)> loss;
        std::function<void(Archery&, Monster&, int d)> check;
    };
    auto const sound = [](SoundID id) {
        return [id](Archery& t, Monster&, int) {
            EXPECT_NE(std::find(t.shown.sounds.begin(), t.shown.sounds.end(), id), t.shown.sounds.end())
                << "sound " << id;
        };
    };
    auto const lasting = [](SpellID::Enum effect, int lowest, std::function<int(int)> highest) {
        return [=](Archery&, Monster& m, int d) {
            int const turns = m.getSpellEffectDuration(effect) - 1;  // one more is stored than given
            EXPECT_GE(turns, lowest) << vorrak::ability::spellIDNames[effect];
            EXPECT_LE(turns, highest(d)) << vorrak::ability::spellIDNames[effect];
        };
    };
    auto const exactly = [](int hitPoints, int armour) { return Loss{hitPoints, hitPoints, armour}; };
    Row const rows[] = {
        {SpellID::SHOOT_ARROW, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d - 3, 3); }, sound(SOUND_BOW)},
        // D / 2 physical (the armour soaks 3) and D / 2 poison; poisoned for 3 to D / 2 + 3 turns.
        {SpellID::ARROW_POISON, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d / 2 * 2 - 3, 3); },
         lasting(SpellID::STATUS_POISONED, 3, [](int d) { return d / 2 + 3; })},
        // D and the lesser of D and the armour.
        {SpellID::ARROW_PIERCING, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d, 3); }, {}},
        {SpellID::ARROW_PIERCING, ItemKind::RANGED_LONGBOW_MUNDANE, false, 50, 0, [&](int d) { return exactly(0, 2 * d); }, {}},
        // D physical, then the blast on the target's tile: D / 2 to D + 2 fire.
        {SpellID::ARROW_FLAME, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [](int d) { return Loss{d - 3 + d / 2, d - 3 + d + 2, 3}; },
         sound(SOUND_FIREBALL)},
        {SpellID::ARROW_FROST, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d, 0); },
         lasting(SpellID::STATUS_PARALYZED, 4, [](int) { return 8; })},
        {SpellID::ARROW_GOLDEN, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 200, [&](int d) { return exactly(d + 100 - 3, 3); }, sound(SOUND_ROOM_EXPLORED)},
        {SpellID::ARROW_GOLDEN, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, -200, [&](int d) { return exactly(d - 3, 3); }, {}},
        // It rolls neither block nor hit, so its damage roll is not the control's: D is 14 to 20.
        {SpellID::ARROW_ARCANE, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [](int) { return Loss{14, 20, 0}; }, {}},
        {SpellID::ARROW_SHOCK, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d, 0); }, sound(SOUND_ZAP)},
        {SpellID::BULLET_MUNDANE, ItemKind::RANGED_SLING_MUNDANE, false, 3, 0, [&](int d) { return exactly(d - 3, 3); },
         sound(vorrak::QuietPresentation::BLOW_SOUND)},
        {SpellID::BULLET_STEEL, ItemKind::RANGED_SLING_MUNDANE, false, 3, 0, [](int d) { return Loss{d - 3 + 1, d - 3 + 4, 3}; }, sound(SOUND_MISS_3)},
        {SpellID::BULLET_EXPLOSIVE, ItemKind::RANGED_SLING_MUNDANE, false, 3, 0, [](int d) { return Loss{d - 3 + d / 2, d - 3 + d + 2, 3}; },
         sound(SOUND_FIREBALL)},
        // The undead take twice the damage again, past armour and resistance.
        {SpellID::BULLET_HOLY, ItemKind::RANGED_SLING_MUNDANE, true, 3, 0, [&](int d) { return exactly(d - 3 + 2 * d, 3); }, sound(SOUND_EXORCISM)},
        {SpellID::BULLET_HOLY, ItemKind::RANGED_SLING_MUNDANE, false, 3, 0, [&](int d) { return exactly(d - 3, 3); }, {}},
        {SpellID::BULLET_RUNE, ItemKind::RANGED_SLING_MUNDANE, false, 3, 0, [&](int d) { return exactly(d, 0); }, {}},
        {SpellID::ARCANE_SHOT, ItemKind::RANGED_LONGBOW_MUNDANE, false, 3, 0, [&](int d) { return exactly(d - 3, 3); }, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SCOPED_TRACE(row.armour);
        SetUp();
        aim(*hero, row.weapon);
        hero->addSpellEffect(SpellID::GUIDANCE, 100, false, {{AttributeID::LUCK, int16_t(row.luck)}});
        auto target = plainTarget(*level, besideHero(3), row.undead);
        ASSERT_TRUE(target);
        int const life = target->getHitPoints();
        // The control: a plain shot of the weapon from the seed.
        target->setArmour(0);
        globalRandom.seed(7);
        ASSERT_TRUE(ability(row.weapon == ItemKind::RANGED_SLING_MUNDANE ? SpellID::BULLET_MUNDANE : SpellID::SHOOT_ARROW)
                        .applyToTarget(*hero, 0, target));
        int const d = life - target->getHitPoints();
        ASSERT_GE(d, 14);
        target->setHitPoints(life);
        target->setArmour(row.armour);
        shown.clear();
        globalRandom.seed(7);
        EXPECT_TRUE(ability(row.id).applyToTarget(*hero, 0, target));
        Loss const expected = row.loss(d);
        EXPECT_GE(life - target->getHitPoints(), expected.least) << "D " << d;
        EXPECT_LE(life - target->getHitPoints(), expected.most) << "D " << d;
        EXPECT_EQ(row.armour - int(target->getArmour()), expected.armour) << "D " << d;
        if (row.check) row.check(*this, *target, d);
        TearDown();
    }
}

// A poison arrow whose roll D halves to nothing still poisons, for exactly 3
// turns (with D / 2 above 0, for 3 to D / 2 + 3).
TEST_F(Archery, APoisonArrowOfNoDamagePoisonsForExactlyThreeTurns) {
    aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
    int const cut = hero->getRangedDamage(nullptr).second - 1;
    hero->addSpellEffect(SpellID::GUIDANCE, 100, false, {{AttributeID::RANGED_DAMAGE_BONUS, int16_t(-cut)}});
    ASSERT_LE(hero->getRangedDamage(nullptr).second, 1);
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    for (int i = 0; i < 40 && !target->hasSpellEffect(SpellID::STATUS_POISONED); ++i)
        EXPECT_TRUE(ability(SpellID::ARROW_POISON).applyToTarget(*hero, 0, target));
    EXPECT_EQ(target->getSpellEffectDuration(SpellID::STATUS_POISONED) - 1, 3);
}

// The steel bullet adds U[1, 4] to the plain roll: over the seeds 1 to 60 a
// steel shot that hits takes one to four more than a plain shot from the same
// seed, and each end is seen.
TEST_F(Archery, TheSteelBulletAddsOneToFourToTheRoll) {
    aim(*hero, ItemKind::RANGED_SLING_MUNDANE);
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    target->setArmour(0);
    int const life = target->getHitPoints();
    auto const lossFrom = [&](SpellID::Enum id, uint64_t seed) {
        target->setHitPoints(life);
        globalRandom.seed(seed);
        EXPECT_TRUE(ability(id).applyToTarget(*hero, 0, target));
        return life - target->getHitPoints();
    };
    int least = 1000, most = -1000, hits = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        int const plain = lossFrom(SpellID::BULLET_MUNDANE, seed);
        if (plain == 0) continue;  // the seed's shot misses (the mark dodges), both times alike
        ++hits;
        int const extra = lossFrom(SpellID::BULLET_STEEL, seed) - plain;
        least = std::min(least, extra);
        most = std::max(most, extra);
    }
    EXPECT_GE(hits, 50);
    EXPECT_EQ(least, 1);
    EXPECT_EQ(most, 4);
}

// The musket's report: a shot from the musket sounds it before the bullet
// flies; a sling shot does not.
TEST_F(Archery, TheMusketSoundsItsShot) {
    for (ItemID weapon : {ItemKind::RANGED_MUSKET, ItemKind::RANGED_SLING_MUNDANE}) {
        SCOPED_TRACE(weapon);
        SetUp();
        aim(*hero, weapon);
        auto target = plainTarget(*level, besideHero(3), false);
        ASSERT_TRUE(target);
        shown.clear();
        EXPECT_TRUE(ability(SpellID::BULLET_MUNDANE).applyToTarget(*hero, 0, target));
        ASSERT_FALSE(shown.sounds.empty());
        EXPECT_EQ(shown.sounds.front() == SOUND_MUSKET, weapon == ItemKind::RANGED_MUSKET);
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_MUSKET),
                  weapon == ItemKind::RANGED_MUSKET ? 1 : 0);
        TearDown();
    }
}

// The shooter turns to face what it shoots at, from whichever way it faced.
TEST_F(Archery, TheShooterTurnsToFaceItsTarget) {
    aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
    Position2D<short> const at = besideHero(3);
    auto target = plainTarget(*level, at, false);
    ASSERT_TRUE(target);
    bool const east = at.x > hero->getX();
    hero->faceTowards({short(2 * hero->getX() - at.x), hero->getY()});
    ASSERT_TRUE(hero->getFacing() == (east ? Direction::LEFT : Direction::RIGHT));
    EXPECT_TRUE(ability(SpellID::ARROW_PIERCING).applyToTarget(*hero, 0, target));
    EXPECT_TRUE(hero->getFacing() == (east ? Direction::RIGHT : Direction::LEFT));
}

// A poison arrow's hit takes D / 2 as a blow and D / 2 as poison, and poisons
// for 3..(D / 2 + 3) turns: over seeded hits of a target that resists nothing
// the turns stay within that range and reach both of its ends.
TEST_F(Archery, APoisonArrowPoisonsForThreeToHalfItsRollAndThreeTurns) {
    aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    target->setArmour(0);
    int const life = target->getHitPoints();
    bool least = false, most = false;
    for (int i = 0; i < 200; ++i) {
        target->removeSpellEffect(SpellID::STATUS_POISONED);
        target->setHitPoints(life);
        EXPECT_TRUE(ability(SpellID::ARROW_POISON).applyToTarget(*hero, 0, target));
        if (!target->hasSpellEffect(SpellID::STATUS_POISONED)) continue;  // a miss
        int const half = (life - target->getHitPoints()) / 2;
        ASSERT_GE(half, 7) << "the aim rolls at least 14";
        int const turns = target->getSpellEffectDuration(SpellID::STATUS_POISONED) - 1;
        EXPECT_GE(turns, 3);
        EXPECT_LE(turns, half + 3);
        least |= turns == 3;
        most |= turns == half + 3;
    }
    EXPECT_TRUE(least);
    EXPECT_TRUE(most);
}

TEST_F(Archery, TheWrongWeaponIsRefusedAndNothingFlies) {
    auto target = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(target);
    EXPECT_FALSE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target)) << "no weapon at all";
    wield(ItemKind::RANGED_SLING_MUNDANE);
    EXPECT_FALSE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target)) << "a sling shoots no arrows";
    EXPECT_TRUE(logged("[SPELL_MISSING_VALID_ITEM]"));
    EXPECT_EQ(shown.sounds.back(), SOUND_ERROR);
    EXPECT_TRUE(shown.particles.empty());
}

// A shot hits when the hit chance is at least the roll of 1..100: a shooter
// whose chance is 100 (a true-strike blade in the other hand) never misses a
// target that cannot block.
TEST_F(Archery, AHitChanceOfAHundredNeverMisses) {
    aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
    auto const blades = getItemIdsOfType(ItemType::MELEE_WEAPON);
    ASSERT_FALSE(blades.empty());
    auto blade = createItem(blades.front(), 1);
    blade->setProperty(ItemProperty::ENCHANTMENT, int16_t(WeaponEnchantment::TRUE_STRIKE));
    hero->getInventory().equip(blade, false);
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    ASSERT_EQ(hero->getHitChance(*target, true), 100);
    auto const& shot = ability(SpellID::SHOOT_ARROW);
    int misses = 0;
    for (int i = 0; i < 600; ++i) misses += !shot.resolveHit(*hero, *target);
    EXPECT_EQ(misses, 0);
}

// A shot that hits is critical when the shooter's RANGED_CRITICAL_CHANCE (its
// own share at most 25 for a plain archer, the bow's on top) is at least a
// roll of 1..100: the target dies outright, however many hit points it has.
TEST_F(Archery, AQuarterOfTheHitsAreCriticalAndKillOutright) {
    wield(ItemKind::RANGED_LONGBOW_MUNDANE);
    hero->addSpellEffect(SpellID::LUCK, 100, false,
                         {{AttributeID::RANGED_HIT_CHANCE, 500}, {AttributeID::RANGED_CRITICAL_CHANCE, 100}});
    int const chance = hero->getAttribute(AttributeID::RANGED_CRITICAL_CHANCE);
    ASSERT_GE(chance, 25);
    ASSERT_LE(chance, 35);
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    ASSERT_EQ(target->getAttribute(AttributeID::RANGED_CRITICAL_CHANCE), 0) << "the target's own chance is not asked";
    auto const kind = target->getMonsterID();
    int kills = 0;
    for (int shot = 0; shot < 120; ++shot) {
        if (!target->isAlive()) {
            target = place(kind, besideHero(3));
            ASSERT_TRUE(target);
            target->addSpellEffect(SpellID::LUCK, 100, false,
                                   {{AttributeID::MAX_HEALTH, 500}, {AttributeID::BLOCK_CHANCE, -500}});
        }
        target->setHitPoints(target->getAttribute(AttributeID::MAX_HEALTH));
        ASSERT_TRUE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target));
        kills += !target->isAlive();
    }
    EXPECT_GT(kills, 15);
    EXPECT_LT(kills, 50);
    EXPECT_TRUE(logged("[MELEE_ATTACK_CRITICAL_HIT]"));
}

// The target blocks when its BLOCK_CHANCE is at least a roll of 1..100: at
// 100 every missile is blocked and does no harm, at 0 none is; the shooter's
// own block chance is not asked.
TEST_F(Archery, AMissileIsBlockedAtTheTargetsBlockChance) {
    aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
    hero->addSpellEffect(SpellID::GUIDANCE, 100, false, {{AttributeID::BLOCK_CHANCE, 100}});
    auto target = plainTarget(*level, besideHero(3), false);
    ASSERT_TRUE(target);
    auto const& shot = ability(SpellID::SHOOT_ARROW);
    for (int block : {100, 0}) {
        SCOPED_TRACE(block);
        target->removeSpellEffect(SpellID::GUIDANCE);
        int const raise = block - target->getAttribute(AttributeID::BLOCK_CHANCE);
        target->addSpellEffect(SpellID::GUIDANCE, 100, false, {{AttributeID::BLOCK_CHANCE, int16_t(raise)}});
        ASSERT_EQ(target->getAttribute(AttributeID::BLOCK_CHANCE), block);
        shown.clear();
        int stopped = 0;
        for (int i = 0; i < 600; ++i) stopped += !shot.resolveHit(*hero, *target);
        // A hit chance of 90 misses now and then: the shield's sound tells a block.
        auto const blocked = std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_SHIELD_BLOCK);
        if (block == 100) {
            EXPECT_EQ(stopped, 600);
        }
        EXPECT_EQ(blocked, block == 100 ? 600 : 0);
        EXPECT_EQ(logged("[MELEE_ATTACK_BLOCKED]"), blocked > 0);
        EXPECT_EQ(shootUntilHit(SpellID::SHOOT_ARROW, target), block == 0) << "a blocked missile does no harm";
    }
}

TEST_F(Archery, TheWardStopsEvenTheArcaneArrowWhichOtherwiseNeverMisses) {
    wield(ItemKind::RANGED_LONGBOW_MUNDANE);
    auto target = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(target);
    auto const& arcane = ability(SpellID::ARROW_ARCANE);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(arcane.resolveHit(*hero, *target));
    target->addSpellEffect(SpellID::WARD_AGAINST_MISSILES, 10, false, {});
    EXPECT_FALSE(arcane.resolveHit(*hero, *target));
    EXPECT_TRUE(logged("[CREATURE_PROTECTED_FROM_MISSILES]"));
}

TEST_F(Archery, TheShockPassesOnAlongTheLineOfTheShot) {
    wield(ItemKind::RANGED_LONGBOW_MUNDANE);
    auto first = place(MonsterID::ICEGIANT, besideHero(2));
    auto second = place(MonsterID::ICEGIANT, besideHero(5));
    ASSERT_TRUE(first && second);
    auto const& shock = ability(SpellID::ARROW_SHOCK);
    bool passedOn = false;
    for (int i = 0; i < 40 && !passedOn; ++i) {
        shown.clear();
        int const before = first->getHitPoints();
        shock.applyToTarget(*hero, 0, first);
        if (!first->isAlive()) {
            // A critical hit kills outright and ends the shot: try again on a new target.
            first = place(MonsterID::ICEGIANT, besideHero(2));
            continue;
        }
        if (first->getHitPoints() >= before) continue;
        // A hit: the shock looses a new shot at the creature further along the row.
        size_t bows = 0;
        for (auto s : shown.sounds) bows += s == 16;
        EXPECT_GE(bows, 2u);
        passedOn = true;
    }
    EXPECT_TRUE(passedOn);
    // Nothing hostile along the line beyond the last creature: the chain ends there.
    // The shock looks nine tiles on, past the cleared arena, where the level's own
    // creatures may stand.
    shown.clear();
    for (int steps = 3; steps <= 11; ++steps) {
        Position2D<short> const p = besideHero(steps);
        if (!level->isInBounds(p)) break;
        if (auto monster = level->getMonsterGrid()[p.x][p.y]) level->removeMonster(*monster);
    }
    shock.passShockOn(*hero, *first);
    EXPECT_TRUE(shown.particles.empty());
}

// The chain on a small wrapping floor: along a row it runs round the level's
// edge back to the creature it struck first and stops there; it looks nine
// tiles on (the ninth included) and no further; a wall between ends it. Nothing off the line is struck.
TEST_F(Archery, TheShockChainStopsBeforeItStrikesACreatureTwice) {
    struct Row {
        char const* what;
        Position2D<short> from, first, second;
        std::optional<Position2D<short>> wall;
        int shots;
    };
    Row const rows[] = {
        {"along a row, round the edge", {2, 8}, {5, 8}, {13, 8}, std::nullopt, 2},
        {"nine tiles on", {2, 8}, {4, 8}, {13, 8}, std::nullopt, 2},
        {"ten tiles on", {2, 8}, {4, 8}, {14, 8}, std::nullopt, 1},
        {"a wall between", {2, 8}, {5, 8}, {9, 8}, Position2D<short>{7, 8}, 1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        auto game = std::make_unique<SaveGame>(vorrak::UUID{}, 20261217);
        auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 16, 3);
        made->setWrapping(true);
        made->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
        for (short x = 0; x < 16; ++x)
            for (short y = 0; y < 16; ++y)
                made->getTileXY(x, y) =
                    Tile(row.wall == Position2D<short>{x, y} ? bg::BRICKWALL : bg::FLOOR_DIRT, fg::EMPTY);
        level = made.get();
        game->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(game));
        hero->setPosition(row.from, 1);
        SaveGame::getCurrent()->setCurrentPlayer(hero);
        aim(*hero, ItemKind::RANGED_LONGBOW_MUNDANE);
        auto first = plainTarget(*level, row.first, false);
        auto second = plainTarget(*level, row.second, false);
        auto aside = plainTarget(*level, {short(row.first.x + 2), short(row.first.y + 1)}, false);
        ASSERT_TRUE(first && second && aside);
        int const full = first->getHitPoints();
        shown.clear();
        EXPECT_TRUE(ability(SpellID::ARROW_SHOCK).applyToTarget(*hero, 0, first));
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_BOW), row.shots) << "arrows loosed";
        EXPECT_GE(full - first->getHitPoints(), 14);
        if (row.shots == 2) {
            EXPECT_GE(full - second->getHitPoints(), 14);
        } else {
            EXPECT_EQ(second->getHitPoints(), full);
        }
        EXPECT_EQ(aside->getHitPoints(), full);
        TearDown();
    }
}

// The blast of a flame arrow or an explosive bullet: every creature on the
// 3 x 3 tiles around its centre, and no one beyond; equal ends deal exactly that.
TEST_F(Archery, TheBlastStrikesTheNineTilesAroundItsCentreAndNoFurther) {
    Position2D<short> const centre = besideHero(4);
    std::vector<std::pair<std::shared_ptr<Monster>, bool>> around;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            auto monster = plainTarget(*level, {short(centre.x + dx), short(centre.y + dy)}, false);
            ASSERT_TRUE(monster);
            around.emplace_back(monster, std::abs(dx) <= 1);
        }
    }
    int const full = around.front().first->getHitPoints();
    vorrak::Creatures::spawnExplosion(*hero, "blast", centre, 7, 7);
    for (auto const& [monster, inside] : around) {
        SCOPED_TRACE(::testing::Message() << monster->getX() - centre.x << ", " << monster->getY() - centre.y);
        EXPECT_EQ(full - monster->getHitPoints(), inside ? 7 : 0);
    }
}

TEST_F(Archery, ZenArcheryShootsTwiceAtASurvivor) {
    wield(ItemKind::RANGED_LONGBOW_MUNDANE);
    hero->addTrait(TraitID::ZEN_ARCHERY);
    auto target = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(target);
    ASSERT_TRUE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target));
    size_t bows = 0;
    for (auto s : shown.sounds) bows += s == 16;
    EXPECT_EQ(bows, 2u);
}

// Each of a zen archer's two arrows starts a shock chain of its own: with two
// creatures in a row, each arrow shocks the first and passes on to the second,
// who takes the chained shot twice (the chain's shooter is a zen archer too)
// and passes on to nobody: three shocks an arrow. A creature the chain already
// struck still ends it, so the second shot at the second creature goes no further.
TEST_F(Archery, EachZenArrowCarriesItsOwnShockChain) {
    wield(ItemKind::RANGED_LONGBOW_MUNDANE);
    hero->addTrait(TraitID::ZEN_ARCHERY);
    // Every shot hits and none is critical, so every hit shocks.
    hero->addSpellEffect(SpellID::BLESSING_OF_WAR, 100, false,
                         {{AttributeID::RANGED_HIT_CHANCE, 1000}, {AttributeID::RANGED_CRITICAL_CHANCE, -1000}});
    auto first = place(MonsterID::ICEGIANT, besideHero(2));
    auto second = place(MonsterID::ICEGIANT, besideHero(4));
    ASSERT_TRUE(first && second);
    // Nothing else hostile along the line for the chain to find.
    for (int steps = 5; steps <= 14; ++steps) {
        Position2D<short> const p = besideHero(steps);
        if (!level->isInBounds(p)) break;
        if (auto monster = level->getMonsterGrid()[p.x][p.y]) level->removeMonster(*monster);
    }
    for (auto const& target : {first, second}) {
        target->setArmour(0);
        target->setHitPoints(target->getAttribute(AttributeID::MAX_HEALTH));
    }
    shown.clear();
    ASSERT_TRUE(ability(SpellID::ARROW_SHOCK).applyToTarget(*hero, 0, first));
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_ZAP), 6) << "zaps";
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_BOW), 6) << "bows";
}

}  // namespace
