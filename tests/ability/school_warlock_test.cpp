// The Warlock school in the running game as installed: one row per spell, each
// cast by a hero at a fixed power on a fresh seeded game; the conjured weapon's
// choice and enchantment; the gaseous passage; a seeded replay.
#include <algorithm>

#include "engine/sound_ids.h"
#include "school_fixture.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using SpellID = vorrak::ability::SpellID;

namespace {

struct WarlockRow {
    char const* name;
    SpellID::Enum id;
    int power;
    std::function<void(SkySchoolTest&)> check;
    // The spell's own sounds, each heard once (an item it hands over adds the
    // sound of its pick-up).
    std::vector<SoundID> sounds;
};

int warlockBonus(SkySchoolTest const& t, AttributeID::Enum a) { return t.gained(a); }

std::shared_ptr<Item> carried(SkySchoolTest& t, ItemID id) {
    auto const found = t.hero->findItems([id](Item const& item) { return item.getId() == id; });
    return found.empty() ? nullptr : found.front();
}

class WarlockSchool : public SkySchoolTest {};

}  // namespace

TEST_F(WarlockSchool, EverySpellOnTheCasterChangesWhatItsRuleSays) {
    auto conjured = [](ItemID id, int turns) {
        return [id, turns](SkySchoolTest& t) {
            auto item = carried(t, id);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getProperty(ItemProperty::CONJURED_TURNS), turns);
        };
    };
    std::vector<WarlockRow> const rows{
        {"rune strike on the caster", SpellID::RUNE_STRIKE, 6,
         [](SkySchoolTest& t) {
             EXPECT_EQ(t.modifier(SpellID::RUNE_STRIKE, AttributeID::MELEE_HIT_CHANCE), 12);
             EXPECT_EQ(t.modifier(SpellID::RUNE_STRIKE, AttributeID::RANGED_HIT_CHANCE), 12);
         }, {SOUND_DING}},
        {"prismatic bulwark on the caster", SpellID::PRISMATIC_BULWARK, 6,
         [](SkySchoolTest& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::PRISMATIC_BULWARK), 6 + 5 + 1); },
         {SOUND_DING}},
        {"power strike", SpellID::POWER_STRIKE, 9,
         [](SkySchoolTest& t) {
             EXPECT_EQ(t.modifier(SpellID::POWER_STRIKE, AttributeID::MELEE_DAMAGE_BONUS), 3);
             EXPECT_EQ(t.modifier(SpellID::POWER_STRIKE, AttributeID::RANGED_DAMAGE_BONUS), 3);
         }, {SOUND_MISSILE}},
        {"shadow cloak", SpellID::SHADOW_CLOAK, 30,
         [](SkySchoolTest& t) {
             EXPECT_EQ(warlockBonus(t, AttributeID::ARMOUR), 4);
             EXPECT_EQ(warlockBonus(t, AttributeID::SNEAK_CHANCE), 30);
             EXPECT_EQ(warlockBonus(t, AttributeID::AMBUSH_REDUCTION), 30);
             EXPECT_EQ(t.shown.particles.size(), 16u + 4u) << "the sparkle and four clouds";
         }, {SOUND_DARKNESS}},
        {"conjured bow", SpellID::CONJURE_MAGIC_BOW, 10, conjured(156, 15), {SOUND_BOW}},
        {"magic arrows at power 95", SpellID::MAGIC_ARROWS, 95,
         [](SkySchoolTest& t) {
             auto const arrows = t.hero->findItems([](Item const& item) { return item.getType() == ItemType::AMMO; });
             ASSERT_EQ(arrows.size(), 1u);
             EXPECT_EQ(arrows[0]->getCount(), 14);
             EXPECT_EQ(arrows[0]->getProperty(ItemProperty::CONJURED_TURNS), 0) << "arrows are for good";
         }, {SOUND_SUCCESS}},
        {"thousand blades", SpellID::THOUSAND_BLADES, 30,
         [](SkySchoolTest& t) {
             EXPECT_EQ(warlockBonus(t, AttributeID::NUMBER_OF_ATTACKS), 2);
             EXPECT_EQ(t.shown.particleWaits, 1u);
         }, {SOUND_GUST}},
        {"elder shield", SpellID::ELDERITCH_SHIELD, 40, conjured(225, 45), {SOUND_GUST}},
        {"rebuke", SpellID::REBUKE, 10,
         [](SkySchoolTest& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::REBUKE), 10 / 2 + 4 + 1); },
         {SOUND_DARK_BLESSING}},
        {"magic armour", SpellID::MAGIC_ARMOUR, 0, conjured(211, 5), {SOUND_METAL}},
        {"chaotic aura", SpellID::CHAOTIC_AURA, 3,
         [](SkySchoolTest& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::CHAOTIC_AURA), 3 + 5 + 1); },
         {SOUND_CHAOS}},
        {"invulnerability", SpellID::INVULNERABILITY, 5,
         [](SkySchoolTest& t) { EXPECT_EQ(warlockBonus(t, AttributeID::PHYSICAL_RESISTANCE), 100); },
         {SOUND_MAGIC_BLAST}},
    };
    for (WarlockRow const& row : rows) {
        SCOPED_TRACE(row.name);
        startGame();
        snapshot();
        shown.clear();
        EXPECT_TRUE(cast(row.id, row.power));
        row.check(*this);
        for (SoundID const sound : row.sounds)
            EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), sound), 1) << "sound " << sound;
    }
}

TEST_F(WarlockSchool, ElderBlastHurtsOrStrikesCritically) {
    auto target = monster(10, 13);
    int const start = target->getHitPoints();
    ASSERT_TRUE(cast(SpellID::ELDERITCH_BLAST, 10, target->getPosition()));
    EXPECT_LT(target->getHitPoints(), start);
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_MISSILE), 1);
    EXPECT_EQ(shown.particleWaits, 1u) << "the bolt flies before it lands";
}

// The weapon is chosen in a dialog; the choice is then enchanted and handed over.
TEST_F(WarlockSchool, MagicWeaponOffersFourWeaponsAndEnchantsTheChosenOne) {
    RecordedSpellScreens screens;
    ASSERT_TRUE(cast(SpellID::MAGIC_WEAPON, 10));
    ASSERT_EQ(screens.items.size(), 4u);
    std::vector<ItemID> offered;
    for (auto const& item : screens.items) offered.push_back(item->getId());
    EXPECT_EQ(offered, (std::vector<ItemID>{ItemKind::WEAPON_CONJURED_BLADE, ItemKind::WEAPON_CONJURED_AXE,
                                          ItemKind::WEAPON_CONJURED_MACE, ItemKind::WEAPON_CONJURED_SPEAR}));
    EXPECT_EQ(screens.spell, SpellID::CONJURE_MAGIC_WEAPON_EFFECT);

    ASSERT_TRUE(cast(SpellID::CONJURE_MAGIC_WEAPON_EFFECT, 20, hero->getPosition(), screens.items[2]));
    auto const mace = carried(*this, 113);
    ASSERT_NE(mace, nullptr);
    EXPECT_EQ(mace->getProperty(ItemProperty::CONJURED_TURNS), 25);
    auto const* effect = dynamic_cast<vorrak::ability::ItemTargetSpell const*>(
        vorrak::ability::SpellProfile::getSpellProfile(SpellID::CONJURE_MAGIC_WEAPON_EFFECT));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->filter(*screens.items[0]));
    EXPECT_FALSE(effect->filter(*createItem(ItemKind::SHIELD_CONJURED, 1)));
}

// Only a hero is handed what the conjuring spells make. A dragon form keeps
// its owner's traits and its magic, so a warlock's form learns the school's
// spells when its spell power reaches a multiple of 5; cast by the form, each
// shows and sounds, and takes place, but nothing is offered or handed over.
TEST_F(WarlockSchool, AFormsConjuringHandsNothingOver) {
    struct Row {
        SpellID::Enum id;
        SoundID sound;
    };
    Row const rows[] = {
        {SpellID::MAGIC_WEAPON, SOUND_JINGLE},
        {SpellID::CONJURE_MAGIC_BOW, SOUND_BOW},
        {SpellID::MAGIC_ARROWS, SOUND_SUCCESS},
        {SpellID::ELDERITCH_SHIELD, SOUND_GUST},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(vorrak::ability::spellIDNames[row.id]);
        startGame();
        RecordedSpellScreens screens;
        hero->setTrait(TraitID::WARLOCK);
        hero->baseAttributes[AttributeID::SPELL_POWER] = 49;
        ASSERT_TRUE(cast(SpellID::DRAGONSHAPE, 20));
        auto const form = std::dynamic_pointer_cast<vorrak::Creatures::SummonedCreature>(game().getFormOf(*hero));
        ASSERT_TRUE(form);
        form->changeAttribute(AttributeID::SPELL_POWER, 1, false);
        ASSERT_TRUE(form->knowsSpell(row.id));
        auto const heldItems = [&] {
            auto const& pack = hero->getInventory().getBackpack();
            return std::count_if(pack.begin(), pack.end(), [](auto const& item) { return item != nullptr; });
        };
        auto const before = heldItems();
        shown.clear();
        EXPECT_TRUE(castThroughDispatch(*form, row.id, 30, form->getPosition()));
        EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), row.sound), 1);
        EXPECT_TRUE(screens.items.empty()) << "no weapon to choose";
        EXPECT_EQ(heldItems(), before);
    }
}

TEST_F(WarlockSchool, GaseousFormFlowsThroughADoorOrBack) {
    Level& l = level();
    // The caster's own tile: refused, nothing spent.
    EXPECT_FALSE(cast(SpellID::GASEOUS_FORM, 10, {10, 10}));
    // A closed door with open floor behind it.
    l.getTile({11, 10}).foreground = fg::CLOSED_DOOR;
    EXPECT_TRUE(cast(SpellID::GASEOUS_FORM, 10, {11, 10}));
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{12, 10}));
    // A door with another door behind it: the gas flows back, the cast counts.
    l.getTile({12, 11}).foreground = fg::CLOSED_DOOR;
    l.getTile({12, 12}).foreground = fg::CLOSED_DOOR;
    EXPECT_TRUE(cast(SpellID::GASEOUS_FORM, 10, {12, 11}));
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{12, 10}));
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_DOUSE), 3) << "out, out, and back";
}

// Nothing tested the far side for a creature, so the caster settled on the
// cell of the monster standing there.
TEST_F(WarlockSchool, GaseousFormFlowsBackFromACreaturesCell) {
    level().getTile({11, 10}).foreground = fg::CLOSED_DOOR;
    auto const behind = monster(12, 10);
    ASSERT_TRUE(behind);
    EXPECT_TRUE(cast(SpellID::GASEOUS_FORM, 10, {11, 10})) << "the cast counts";
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10}));
    EXPECT_EQ(behind->getPosition(), (Position2D<short>{12, 10}));
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_DOUSE), 2) << "out and back";
}

TEST_F(WarlockSchool, ASeededGameSavesTheSameBytesTwice) {
    auto play = [this] {
        startGame(5);
        monster(10, 13);
        cast(SpellID::ELDERITCH_BLAST, 20, {10, 13});
        cast(SpellID::MAGIC_ARROWS, 30);
        cast(SpellID::MAGIC_ARMOUR, 60);
        cast(SpellID::SHADOW_CLOAK, 12);
        cast(SpellID::CHAOTIC_AURA, 12);
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_EQ(first, play());
}

// The two strengthening spells land on the ally they are aimed at, not on the
// caster, with their values.
TEST_F(WarlockSchool, RuneStrikeAndBulwarkLandOnTheirTarget) {
    for (SpellID::Enum id : {SpellID::RUNE_STRIKE, SpellID::PRISMATIC_BULWARK}) {
        SCOPED_TRACE(int(id));
        startGame();
        auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                          Position2D<short>{10, 12}, 1);
        game().addSummonedCreature(*hero, ally);
        ASSERT_TRUE(cast(id, 7, ally->getPosition()));
        EXPECT_EQ(ally->getSpellEffectDuration(id), 7 + 5 + 1);
        EXPECT_FALSE(hero->hasSpellEffect(id));
        if (id == SpellID::RUNE_STRIKE) {
            EXPECT_EQ(bonusOf(*ally, id, AttributeID::MELEE_HIT_CHANCE), 14);
            EXPECT_EQ(bonusOf(*ally, id, AttributeID::RANGED_HIT_CHANCE), 14);
        }
    }
}

// Read at each of its bearer's turns: the aura hurts the enemies on the four
// neighbouring tiles by 1..(level / 3 + 2), and no one on a diagonal or an ally.
TEST_F(WarlockSchool, ChaoticAuraHurtsTheNeighbouringEnemiesEachTurn) {
    std::vector<std::shared_ptr<Creature>> beside;
    for (auto p : {Position2D<short>{9, 10}, {11, 10}, {10, 9}, {10, 11}}) beside.push_back(monster(p.x, p.y));
    auto const diagonal = monster(11, 11);
    auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::SATYR, 10,
                                                                      Position2D<short>{9, 9}, 1);
    game().addSummonedCreature(*hero, ally);
    for (auto const& c : beside) sturdy(*c);
    sturdy(*diagonal);
    ASSERT_TRUE(cast(SpellID::CHAOTIC_AURA, 10));
    int const most = hero->getLevel() / 3 + 2;
    int const allyLife = ally->getHitPoints();
    std::vector<int> lost(beside.size(), 0);
    for (int turn = 0; turn < 6; ++turn) {
        std::vector<int> before;
        for (auto const& c : beside) before.push_back(c->getHitPoints());
        hero->takeTurn();
        for (size_t i = 0; i < beside.size(); ++i) {
            int const now = before[i] - beside[i]->getHitPoints();
            EXPECT_GE(now, 0);
            EXPECT_LE(now, most) << "no more than the bearer's level allows";
            lost[i] += now;
        }
    }
    for (size_t i = 0; i < beside.size(); ++i) EXPECT_GE(lost[i], 1) << "neighbour " << i;
    EXPECT_EQ(diagonal->getHitPoints(), 500);
    EXPECT_EQ(int(ally->getHitPoints()), allyLife);
}

// Read by the damage rule: while it lasts, physical damage to its bearer is
// nothing, even past resistance; other kinds still hurt.
TEST_F(WarlockSchool, InvulnerabilityZeroesPhysicalDamage) {
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 100;
    hero->setHitPoints(100);
    ASSERT_TRUE(cast(SpellID::INVULNERABILITY, 10));
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::INVULNERABILITY), 10 / 5 + 3 + 1);
    hero->takeDamage(nullptr, "test", 30, DamageType::PHYSICAL, true, true);
    EXPECT_EQ(int(hero->getHitPoints()), 100);
    hero->takeDamage(nullptr, "test", 30, DamageType::FIRE, true, true);
    EXPECT_EQ(int(hero->getHitPoints()), 70);
}

// The conjured items carry random bonuses only from power 30 on, the chosen
// weapon one more than that.
TEST_F(WarlockSchool, ConjuredItemsAreEnchantedByPower) {
    auto const enchanted = [](Item const& item) {
        auto const plain = createItem(item.getId(), 1);
        for (uint8_t a = 0; a < AttributeID::COUNT; ++a)
            if (item.getAttributeBonus(a) != plain->getAttributeBonus(a)) return true;
        return false;
    };
    struct Case {
        SpellID::Enum id;
        ItemID item;
        int power;
        bool enchanted;
    };
    Case const cases[] = {{SpellID::CONJURE_MAGIC_BOW, 156, 29, false}, {SpellID::CONJURE_MAGIC_BOW, 156, 30, true},
                          {SpellID::ELDERITCH_SHIELD, 225, 29, false}, {SpellID::ELDERITCH_SHIELD, 225, 30, true},
                          {SpellID::MAGIC_ARMOUR, 211, 29, false},     {SpellID::MAGIC_ARMOUR, 211, 30, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.power);
        startGame();
        ASSERT_TRUE(cast(c.id, c.power));
        auto const item = carried(*this, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(enchanted(*item), c.enchanted) << int(c.id);
        EXPECT_EQ(item->getProperty(ItemProperty::CONJURED_TURNS), c.power + 5);
    }
    startGame();
    auto blade = createItem(ItemKind::WEAPON_CONJURED_BLADE, 1);
    ASSERT_TRUE(cast(SpellID::CONJURE_MAGIC_WEAPON_EFFECT, 0, hero->getPosition(), blade));
    auto const held = carried(*this, 111);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(enchanted(*held)) << "the chosen weapon has one bonus even at power 0";
}

TEST_F(WarlockSchool, CastsPayTheirManaAndCrystals) {
    EXPECT_EQ(payingCast(*hero, SpellID::INVULNERABILITY, hero->getPosition()), (std::pair<int, int>{15, 1}));
    startGame();
    EXPECT_EQ(payingCast(*hero, SpellID::MAGIC_ARROWS, hero->getPosition()), (std::pair<int, int>{6, 1}));
    startGame();
    EXPECT_EQ(payingCast(*hero, SpellID::REBUKE, hero->getPosition()), (std::pair<int, int>{4, 0}));
}

// The blast deals power / 5 + 1 .. power / 3 + 6 and the caster's ranged damage
// bonus (7 to 16 and the bonus at power 30), or, within the caster's ranged
// critical chance, a critical hit that a creature immune to them never takes.
TEST_F(WarlockSchool, ElderBlastDealsItsFormulaOrACriticalHit) {
    auto const criticalImmune = [](auto const& p) { return p.hasTrait(TraitID::MONSTER_CRITICAL_IMMUNE); };
    auto target = monster(10, 13, [&](auto const& p) { return !criticalImmune(p); });
    sturdy(*target);
    hero->addSpellEffect(SpellID::STATUS_ALERT, 1000, false,
                         {AttributeModifier{AttributeID::RANGED_CRITICAL_CHANCE, -300},
                          AttributeModifier{AttributeID::RANGED_DAMAGE_BONUS, 3}});
    int const bonus = hero->getAttribute(AttributeID::RANGED_DAMAGE_BONUS);
    EXPECT_EQ(spread(30, [&] { return lossTo(*target, [&] { cast(SpellID::ELDERITCH_BLAST, 30, {10, 13}); }); }),
              (std::pair<int, int>{7 + bonus, 16 + bonus}));

    hero->removeSpellEffect(SpellID::STATUS_ALERT);
    hero->addSpellEffect(SpellID::STATUS_ALERT, 1000, false,
                         {AttributeModifier{AttributeID::RANGED_CRITICAL_CHANCE, 300}});
    hero->addSpellEffect(SpellID::PENETRATION, 1000, false, {});  // past the resistance roll, to the blast
    auto immune = monster(13, 10, criticalImmune, 500, false);
    sturdy(*immune);
    // The chance is held at 25 %: twenty blasts, which alone cannot kill a
    // target this sturdy, bring a critical hit to all but the immune.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(cast(SpellID::ELDERITCH_BLAST, 30, {13, 10}));
    EXPECT_TRUE(immune->isAlive());
    EXPECT_LT(immune->getHitPoints(), 500) << "ordinary blows instead";
    for (int i = 0; i < 20 && target->isAlive(); ++i) ASSERT_TRUE(cast(SpellID::ELDERITCH_BLAST, 30, {10, 13}));
    EXPECT_FALSE(target->isAlive()) << "a critical hit";
}

// Read by the damage rule: a physical blow on the bearer returns half of what
// it asked to the striker; other kinds of damage return nothing.
TEST_F(WarlockSchool, RebukeReturnsHalfOfAPhysicalBlow) {
    auto striker = monster(10, 11);
    sturdy(*striker);
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 200;
    hero->setHitPoints(200);
    ASSERT_TRUE(cast(SpellID::REBUKE, 10));
    EXPECT_EQ(lossTo(*striker, [&] { hero->takeDamage(striker.get(), "blow", 20, DamageType::PHYSICAL, true, true); }), 10);
    EXPECT_EQ(lossTo(*striker, [&] { hero->takeDamage(striker.get(), "burn", 20, DamageType::FIRE, true, true); }), 0);
}

}  // namespace vorrak::testing
