// Archery in a seeded game as the menus start it: one row per ammunition,
// shot by the hero with the weapon it needs, and the rules around the shot
// (the weapon check, the ward, the arcane arrow, the shock chain, ZEN_ARCHERY).
#include <functional>

#include "ability/archery.h"
#include "ability_game.h"
#include "creatures/monster_id.h"
#include "items/item.h"

namespace {

using vorrak::ability::ArcheryAbility;
using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;

constexpr ItemID LONGBOW = 143;
constexpr ItemID SLING = 150;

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

TEST_F(Archery, EachAmmunitionHitsWithItsOwnEffect) {
    struct Row {
        SpellID::Enum id;
        ItemID weapon;
        MonsterID::Enum target;
        std::function<void(Archery&, Monster&)> check;
    };
    auto const sound = [](SoundID id) {
        return [id](Archery& t, Monster&) {
            EXPECT_NE(std::find(t.shown.sounds.begin(), t.shown.sounds.end(), id), t.shown.sounds.end())
                << "sound " << id;
        };
    };
    Row const rows[] = {
        {SpellID::SHOOT_ARROW, LONGBOW, MonsterID::ICEGIANT, sound(16)},
        {SpellID::ARROW_POISON, LONGBOW, MonsterID::ICEGIANT,
         [](Archery& t, Monster& m) { EXPECT_TRUE(m.hasSpellEffect(SpellID::STATUS_POISONED) || t.logged("[CREATURE_RESIST_POISON]")); }},
        {SpellID::ARROW_PIERCING, LONGBOW, MonsterID::ICEGIANT, {}},
        {SpellID::ARROW_FLAME, LONGBOW, MonsterID::ICEGIANT, sound(74)},
        {SpellID::ARROW_FROST, LONGBOW, MonsterID::ICEGIANT,
         [](Archery&, Monster& m) { EXPECT_TRUE(m.hasSpellEffect(SpellID::STATUS_PARALYZED) || !m.isAlive()); }},
        {SpellID::ARROW_GOLDEN, LONGBOW, MonsterID::ICEGIANT, {}},
        {SpellID::ARROW_ARCANE, LONGBOW, MonsterID::ICEGIANT, {}},
        {SpellID::ARROW_SHOCK, LONGBOW, MonsterID::ICEGIANT, sound(106)},
        {SpellID::BULLET_MUNDANE, SLING, MonsterID::ICEGIANT, sound(vorrak::QuietPresentation::BLOW_SOUND)},
        {SpellID::BULLET_STEEL, SLING, MonsterID::ICEGIANT, sound(42)},
        {SpellID::BULLET_EXPLOSIVE, SLING, MonsterID::ICEGIANT, sound(74)},
        {SpellID::BULLET_HOLY, SLING, MonsterID::MUMMY, sound(73)},
        {SpellID::BULLET_RUNE, SLING, MonsterID::ICEGIANT, {}},
        {SpellID::ARCANE_SHOT, LONGBOW, MonsterID::ICEGIANT, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        SetUp();
        wield(row.weapon);
        auto target = place(row.target, besideHero(3));
        ASSERT_TRUE(target);
        EXPECT_TRUE(shootUntilHit(row.id, target)) << "no shot in forty found its mark";
        if (row.check) row.check(*this, *target);
        TearDown();
    }
}

TEST_F(Archery, TheWrongWeaponIsRefusedAndNothingFlies) {
    auto target = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(target);
    EXPECT_FALSE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target)) << "no weapon at all";
    wield(SLING);
    EXPECT_FALSE(ability(SpellID::SHOOT_ARROW).applyToTarget(*hero, 0, target)) << "a sling shoots no arrows";
    EXPECT_TRUE(logged("[SPELL_MISSING_VALID_ITEM]"));
    EXPECT_EQ(shown.sounds.back(), 26);
    EXPECT_TRUE(shown.particles.empty());
}

TEST_F(Archery, TheWardStopsEvenTheArcaneArrowWhichOtherwiseNeverMisses) {
    wield(LONGBOW);
    auto target = place(MonsterID::ICEGIANT, besideHero(3));
    ASSERT_TRUE(target);
    auto const& arcane = ability(SpellID::ARROW_ARCANE);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(arcane.resolveHit(*hero, *target));
    target->addSpellEffect(SpellID::WARD_AGAINST_MISSILES, 10, false, {});
    EXPECT_FALSE(arcane.resolveHit(*hero, *target));
    EXPECT_TRUE(logged("[CREATURE_PROTECTED_FROM_MISSILES]"));
}

TEST_F(Archery, TheShockPassesOnAlongTheLineOfTheShot) {
    wield(LONGBOW);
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

TEST_F(Archery, ZenArcheryShootsTwiceAtASurvivor) {
    wield(LONGBOW);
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
    wield(LONGBOW);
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
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), 106), 6) << "zaps";
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), 16), 6) << "bows";
}

}  // namespace
