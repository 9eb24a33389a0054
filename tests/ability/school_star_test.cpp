// The Star school in the running game as installed: one row per spell, each
// cast by a hero at a fixed power on a fresh seeded game; then a seeded replay.
#include "school_fixture.h"

#include "creatures/summoned_creature.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "graphics/light_map.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using SpellID = vorrak::ability::SpellID;

namespace {

// One case of the table test. setUp runs on a freshly started game, places what the spell needs
// and returns the tile to aim at; check runs after the cast and holds the spell's own
// expectations. The two can share monsters only through variables captured by reference from the
// test body.
struct StarRow {
    char const* name;
    SpellID::Enum id;
    int power;
    std::function<Position2D<short>(SkySchoolTest&)> setUp;
    std::function<void(SkySchoolTest&)> check;
};

// Aim for rows that choose no tile. The coordinates (-1, -1) lie on no tile, so such a row's
// effect has to come from the caster.
Position2D<short> self(SkySchoolTest&) { return {-1, -1}; }

int starBonus(SkySchoolTest const& t, AttributeID::Enum a) { return t.gained(a); }

// Counts how often one sound was played since the recording began. std::count yields a signed,
// wider type, so the cast to int lets the result be added and compared with plain literals.
int sounds(vorrak::QuietPresentation const& q, SoundID s) { return int(std::count(q.sounds.begin(), q.sounds.end(), s)); }

// The first foreground kind carrying the flag.
uint8_t kindWith(uint32_t flag) {
    // Starts at 1, so a returned 0 means that no kind carried the flag and never names a match.
    for (size_t k = 1; k < TileKind::foregroundCount; ++k)
        if (TileKind::foregroundKinds[k].getFlags() & flag) return uint8_t(k);
    // A non-fatal failure, because gtest's fatal macros need a function that returns void. The
    // caller still goes on with kind 0, but the test is marked as failed.
    ADD_FAILURE() << "no kind with flag " << flag;
    return 0;
}

class StarSchool : public SkySchoolTest {};

}  // namespace

TEST_F(StarSchool, EverySpellChangesWhatItsRuleSays) {
    // Shared by the rows' lambdas through reference captures: setUp fills them, check reads them.
    // They are reset for each row, so a monster from the previous game cannot leak into the next.
    std::shared_ptr<Creature> target, other;
    int start = 0, otherStart = 0;
    // Gives the light radius and the stored duration of the hero's effect for this spell, or (0,
    // 0) when the hero does not bear it, so a missing effect fails the comparison instead of
    // crashing.
    auto lightOf = [](SkySchoolTest& t, SpellID::Enum id) {
        for (auto const& e : t.hero->getSpellEffects())
            if (e.getSpellID() == id) return std::pair<int, int>(e.getLightRadius(), e.getDuration());
        return std::pair<int, int>(0, 0);
    };
    std::vector<StarRow> const rows{
        {"starlight lasts power turns", SpellID::STARLIGHT, 7, self,
         [&](SkySchoolTest& t) { EXPECT_EQ(lightOf(t, SpellID::STARLIGHT), (std::pair<int, int>(6, 8))); }},
        {"luck", SpellID::LUCK, 9, self,
         [](SkySchoolTest& t) {
             EXPECT_EQ(starBonus(t, AttributeID::LUCK), 9);
             // The division is whole-numbered: 9 / 3 + 3 gives 6 turns, and the stored duration
             // reads one more, 7. The light rows show the same extra one, with 8 stored at power
             // 7.
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::LUCK), 9 / 3 + 3 + 1);
         }},
        {"polar light", SpellID::POLAR_LIGHT, 7, self,
         [&](SkySchoolTest& t) { EXPECT_EQ(lightOf(t, SpellID::POLAR_LIGHT), (std::pair<int, int>(9, 8))); }},
        {"cosmic blast", SpellID::COSMIC_BLAST, 10,
         [&](SkySchoolTest& t) {
             target = t.monster(10, 13);
             return target->getPosition();
         },
         [&](SkySchoolTest& t) {
             EXPECT_LT(target->getHitPoints(), start);
             // One sound for each of the three blasts, counted together. Which damage each blast
             // deals is checked in the test of the damage formulas below.
             EXPECT_EQ(sounds(t.shown, SOUND_FLAME) + sounds(t.shown, SOUND_ICE) + sounds(t.shown, SOUND_LIGHTNING), 3);
             EXPECT_EQ(t.shown.particleWaits, 3u);
         }},
        {"sunlight", SpellID::SUNLIGHT, 7, self,
         [&](SkySchoolTest& t) { EXPECT_EQ(lightOf(t, SpellID::SUNLIGHT), (std::pair<int, int>(12, 8))); }},
        {"aurora blinds the square left and above, not r to the right", SpellID::AURORA, 12,
         [&](SkySchoolTest& t) {
             // Two tiles left and two up of the hero at (10, 10), the far corner of the reach 12 /
             // 6 = 2. The filter keeps out blind fighters, so that only the position decides who
             // is blinded.
             target = t.monster(8, 8, [](auto const& p) { return !p.hasTrait(TraitID::BLIND_FIGHTING); });
             other = t.monster(12, 10, [](auto const& p) { return !p.hasTrait(TraitID::BLIND_FIGHTING); });
             return Position2D<short>{-1, -1};
         },
         [&](SkySchoolTest& t) {
             EXPECT_TRUE(target->hasSpellEffect(SpellID::BLIND));
             EXPECT_FALSE(other->hasSpellEffect(SpellID::BLIND));
             EXPECT_TRUE(t.hero->hasSpellEffect(SpellID::AURORA));
         }},
        {"star faerie on the chosen tile", SpellID::SUMMON_STAR_FAERIE, 5,
         [](SkySchoolTest&) { return Position2D<short>{13, 10}; },
         [](SkySchoolTest&) {
             auto const list = SkySchoolTest::game().getPlayableCharacters();
             // Hero and faerie. The assertion guards the uses of back() below, but inside a lambda
             // it leaves only this check, and the loop goes on with the next row.
             ASSERT_EQ(list.size(), 2u);
             EXPECT_NE(dynamic_cast<vorrak::Creatures::SummonedCreature const*>(list.back().get()), nullptr);
             EXPECT_EQ(list.back()->getPosition(), (Position2D<short>{13, 10}));
         }},
        {"true sight", SpellID::TRUE_SIGHT, 10, self,
         [](SkySchoolTest& t) { EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::TRUE_SIGHT), 10 / 5 + 3 + 1); }},
        {"meteor needs no line", SpellID::METEOR, 10,
         [&](SkySchoolTest& t) {
             target = t.monster(15, 14);
             return target->getPosition();
         },
         [&](SkySchoolTest& t) {
             EXPECT_LT(target->getHitPoints(), start);
             EXPECT_EQ(sounds(t.shown, SOUND_FIREBALL), 1);
         }},
        {"blessing of the stars", SpellID::BLESSING_OF_THE_STARS, 8, self,
         [](SkySchoolTest& t) {
             // Power 8 gives 8 / 4 = 2 to each of the four attributes; the number streamed on
             // failure tells which one was wrong.
             for (auto a : {AttributeID::ATTACK, AttributeID::STRENGTH, AttributeID::DEXTERITY, AttributeID::PERCEPTION})
                 EXPECT_EQ(starBonus(t, a), 2) << int(a);
         }},
        {"starfire strikes r to the left and above, not r to the right", SpellID::STARFIRE, 16,
         [&](SkySchoolTest& t) {
             target = t.monster(8, 8);
             other = t.monster(12, 10);
             return Position2D<short>{-1, -1};
         },
         [&](SkySchoolTest&) {
             EXPECT_LT(target->getHitPoints(), start);
             EXPECT_EQ(other->getHitPoints(), otherStart);
         }},
        {"leprechaun's blessing", SpellID::LEPRACHAUNS_BLESSING, 6, self,
         [](SkySchoolTest& t) {
             EXPECT_EQ(starBonus(t, AttributeID::GOLD_FIND), 6);
             EXPECT_EQ(t.hero->getSpellEffectDuration(SpellID::LEPRACHAUNS_BLESSING), 6 + 5 + 1);
         }},
        {"astral projection", SpellID::ASTRAL_PROJECTION, 5,
         [&](SkySchoolTest& t) {
             // Ten tiles away from the hero on both axes, so the paralysis is seen to reach far
             // beyond the caster's surroundings.
             target = t.monster(20, 20);
             Level& l = SkySchoolTest::level();
             l.getTile({3, 3}).foreground = kindWith(TileFlag::DOOR);
             // The door starts with its lowest bit set and the trap with state 0, so both
             // expectations below can hold only if the cast changes the tiles.
             l.getTile({3, 3}).state = 1;
             l.getTile({4, 3}).foreground = kindWith(TileFlag::TRAP);
             l.getTile({4, 3}).state = 0;
             l.getTile({5, 3}).foreground = fg::HIDDEN_TREASURE;  // buried treasure
             return Position2D<short>{-1, -1};
         },
         [&](SkySchoolTest&) {
             Level& l = SkySchoolTest::level();
             EXPECT_TRUE(target->hasSpellEffect(SpellID::STATUS_PARALYZED));
             // Only the lowest bit of the door's state matters here; the other bits may hold
             // anything.
             EXPECT_EQ(l.getTile({3, 3}).state & 1, 0);
             EXPECT_EQ(l.getTile({4, 3}).state, 1);
             EXPECT_EQ(l.getTile({5, 3}).state, 1);
         }},
    };
    // The order matters: a new game first, then the monsters, then their hit points and the
    // snapshot, and only then the cast. Reading any of these later would hide the spell's effect.
    // A row without a monster leaves its starting value at 0.
    for (StarRow const& row : rows) {
        SCOPED_TRACE(row.name);
        startGame();
        target.reset();
        other.reset();
        Position2D<short> const at = row.setUp(*this);
        start = target ? target->getHitPoints() : 0;
        otherStart = other ? other->getHitPoints() : 0;
        snapshot();
        // Not a fatal assertion, so a refused cast still runs its check and the remaining rows are
        // still tried.
        EXPECT_TRUE(cast(row.id, row.power, at));
        row.check(*this);
    }
}

// Jewelry takes one gem of a stack and gives a rare ring; star sight opens the
// whole map (its screen is recorded here: the game's needs a window).
TEST_F(StarSchool, JewelryAndStarSight) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    auto gems = createItem(ItemKind::GEM_ONYX, 2);
    ASSERT_TRUE(hero->pickUpItem(gems, false));
    // Taken before the cast, so the expected message does not depend on what the cast does to the
    // stack.
    std::string const gemName = gems->getName();
    ASSERT_TRUE(cast(SpellID::JEWELRY, 10, hero->getPosition(), gems));
    EXPECT_EQ(gems->getCount(), 1);
    auto const rings = hero->findItems([](Item const& item) { return item.getType() == ItemType::RING; });
    // Exactly one ring also shows that the hero carried none before, and it guards the access to
    // rings[0] below.
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(logged(vorrak::formatTranslated("[SPELL_TRANSFORMED]", hero->getName(), gemName, rings[0]->getName())));

    // Must be in place before the cast, since it records the map screen that the spell opens.
    RecordedSpellScreens screens;
    ASSERT_TRUE(cast(SpellID::STAR_SIGHT, 10));
    EXPECT_EQ(screens.maps, 1);
    EXPECT_TRUE(screens.revealAll);
}

TEST_F(StarSchool, ASeededGameSavesTheSameBytesTwice) {
    // Both runs start from seed 42 and make the same calls in the same order, so the saved bytes
    // can differ only if something outside the seed influences the game. The results of the casts
    // are ignored, as the save alone is compared.
    auto play = [this] {
        startGame(42);
        monster(10, 13);
        monster(8, 8);
        cast(SpellID::COSMIC_BLAST, 20, {10, 13});
        cast(SpellID::METEOR, 20, {8, 8});
        cast(SpellID::STARFIRE, 24, {});
        cast(SpellID::AURORA, 18, {});
        cast(SpellID::ASTRAL_PROJECTION, 6, {});
        cast(SpellID::LUCK, 6, {});
        return saveBytes();
    };
    std::string const first = play();
    EXPECT_EQ(first, play());
}

// Each damage spell at a power where its formula and the plausible neighbours
// differ (a seeded spread of casts) and of its own damage types: cosmic blast's
// three blasts, each 5..11 at power 20, each of its own type, shown by a target
// that shrugs off the other two; meteor's fire 11..22; starfire's 16..32.
TEST_F(StarSchool, DamageSpellsDealTheirFormulasOfTheirTypes) {
    using A = AttributeID;
    struct Blast {
        DamageType::Enum type;
        A::Enum resistance;
    };
    Blast const blasts[] = {{DamageType::FIRE, A::FIRE_RESISTANCE},
                            {DamageType::COLD, A::COLD_RESISTANCE},
                            {DamageType::LIGHTNING, A::LIGHTNING_RESISTANCE}};
    for (Blast const& only : blasts) {
        SCOPED_TRACE(int(only.type));
        startGame();
        auto target = monster(10, 13);
        sturdy(*target);
        std::vector<AttributeModifier> shields;
        // Full resistance to the two other types leaves only the blast under test to cause a loss.
        for (Blast const& other : blasts)
            if (other.type != only.type) shields.push_back({other.resistance, 100});
        // The ward serves as a carrier for the resistances, with a duration far longer than the
        // thirty casts below.
        target->addSpellEffect(SpellID::ICE_WARD, 1000, false, shields);
        // The smallest and the largest loss over thirty casts must equal both ends of the formula,
        // so a range that is too narrow fails as well as one that is too wide. The target has to
        // outlast up to 30 x 11 = 330 points.
        EXPECT_EQ(spread(30, [&] { return lossTo(*target, [&] { cast(SpellID::COSMIC_BLAST, 20, {10, 13}); }); }),
                  (std::pair<int, int>{5, 11}));
    }

    startGame();
    auto target = monster(15, 14);
    sturdy(*target);
    EXPECT_EQ(spread(30, [&] { return lossTo(*target, [&] { cast(SpellID::METEOR, 20, {15, 14}); }); }),
              (std::pair<int, int>{11, 22}));
    // Added only after the spread, which needs the target unprotected. A loss of 0 then shows that
    // no part of the damage is of another type.
    target->addSpellEffect(SpellID::ICE_WARD, 1000, false, {AttributeModifier{A::FIRE_RESISTANCE, 100}});
    EXPECT_EQ(lossTo(*target, [&] { cast(SpellID::METEOR, 20, {15, 14}); }), 0) << "a meteor burns";

    startGame();
    target = monster(8, 8);
    sturdy(*target);
    auto const fire = spread(20, [&] { return lossTo(*target, [&] { cast(SpellID::STARFIRE, 16); }); });
    // Twenty casts need not hit both ends of 16..32 exactly, so each end gets a margin of three
    // points: the lowest loss may be 16 to 19, the highest 29 to 32.
    EXPECT_GE(fire.first, 16);
    EXPECT_LE(fire.first, 19);
    EXPECT_GE(fire.second, 29);
    EXPECT_LE(fire.second, 32);
    target->addSpellEffect(SpellID::ICE_WARD, 1000, false, {AttributeModifier{A::LIGHTNING_RESISTANCE, 100}});
    EXPECT_EQ(lossTo(*target, [&] { cast(SpellID::STARFIRE, 16); }), 0) << "starfire strikes as lightning";
}

TEST_F(StarSchool, BlessingsAndAuroraGiveTheirValues) {
    EXPECT_TRUE(cast(SpellID::BLESSING_OF_THE_STARS, 20));
    for (auto a : {AttributeID::ATTACK, AttributeID::STRENGTH, AttributeID::DEXTERITY, AttributeID::PERCEPTION})
        EXPECT_EQ(modifier(SpellID::BLESSING_OF_THE_STARS, a), 20 / 4) << int(a);
    // Whole-number division again: 20 / 3 is 6, so 6 + 3 + 1 = 10.
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::BLESSING_OF_THE_STARS), 20 / 3 + 3 + 1);

    auto target = monster(8, 8, [](auto const& p) { return !p.hasTrait(TraitID::BLIND_FIGHTING); });
    EXPECT_TRUE(cast(SpellID::AURORA, 12));
    EXPECT_EQ(target->getSpellEffectDuration(SpellID::BLIND), 12 / 5 + 3 + 1);
    // The caster's own effect lasts a single turn, stored as 2, while the blindness on the enemy
    // is stored as 12 / 5 + 3 + 1 = 6.
    EXPECT_EQ(hero->getSpellEffectDuration(SpellID::AURORA), 1 + 1);
}

// True sight and the aurora light the whole level for the one who bears them,
// the aurora in its own blue above true sight's white.
TEST_F(StarSchool, TrueSightAndAuroraLightTheWholeLevel) {
    LightMap light;
    // A corner far from the hero at (10, 10), where only a light that covers the whole level
    // should show.
    Position2D<short> const far{1, 22};
    // Rebuilds the light map from the hero's present effects and reads the far tile. The lock is
    // held throughout, and the map is invalidated first so that each call reflects the latest
    // cast.
    auto const lit = [&] {
        std::lock_guard lock(vorrak::frameLock());
        light.invalidate();
        light.recalculate(vorrak::graphics::Colour(10, 10, 10), *hero, level().getTiles(), false, level().getExit());
        return light.getLight(far);
    };
    EXPECT_EQ(lit(), vorrak::graphics::Colour(10, 10, 10)) << "the ambient light alone";
    EXPECT_TRUE(cast(SpellID::TRUE_SIGHT, 10));
    EXPECT_EQ(lit(), vorrak::graphics::Colour(255, 255, 255));
    // True sight is still active here. At power 3 the aurora's blinding reach is 3 / 6 = 0 tiles,
    // yet its light still covers the level.
    EXPECT_TRUE(cast(SpellID::AURORA, 3));
    EXPECT_EQ(lit(), vorrak::graphics::Colour(128, 128, 255));
}

TEST_F(StarSchool, CastsPayTheirManaAndCrystals) {
    // The pair is mana, then crystals: the faerie costs 4 and 1, true sight 12 and none. The new
    // game in between keeps the first payment out of the second.
    EXPECT_EQ(payingCast(*hero, SpellID::SUMMON_STAR_FAERIE, {10, 12}), (std::pair<int, int>{4, 1}));
    startGame();
    EXPECT_EQ(payingCast(*hero, SpellID::TRUE_SIGHT, hero->getPosition()), (std::pair<int, int>{12, 0}));
}

// Starfire reaches power / 8 tiles to the left (and up): one tile at 15, two at
// 16 and 23, three at 24; the tile beyond stays untouched.
TEST_F(StarSchool, StarfireReachesAnEighthOfThePower) {
    for (auto const& [power, reach] : {std::pair{15, 1}, std::pair{16, 2}, std::pair{23, 2}, std::pair{24, 3}}) {
        SCOPED_TRACE(power);
        startGame();
        // The spared monster stands one tile beyond the reach. At power 23 the reach is 2, so the
        // struck one is at x = 8 and the spared one at x = 7.
        auto struck = monster(short(10 - reach), 10), spared = monster(short(10 - reach - 1), 10);
        ASSERT_TRUE(struck && spared);
        int const struckStart = struck->getHitPoints(), sparedStart = spared->getHitPoints();
        cast(SpellID::STARFIRE, power);
        EXPECT_LT(struck->getHitPoints(), struckStart);
        EXPECT_EQ(spared->getHitPoints(), sparedStart);
    }
}

// The squares of starfire and the aurora reach r tiles left and up but only
// r - 1 right and down: an enemy r tiles to the right or below is spared.
TEST_F(StarSchool, TheSquaresAroundTheCasterStopShortRightAndDown) {
    struct Case {
        short dx, dy;
        bool struck;
    };
    // With r = 2 the square spans offsets -2 to 1 on both axes. So (1, 1) and (-2, 1) are struck,
    // while (2, 0), (0, 2) and (-3, 0) lie just outside.
    for (Case const c : {Case{-2, 0, true}, Case{0, -2, true}, Case{1, 1, true}, Case{-2, 1, true}, Case{2, 0, false},
                         Case{0, 2, false}, Case{-3, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        startGame();
        auto target = monster(short(10 + c.dx), short(10 + c.dy));
        ASSERT_TRUE(target);
        int const before = target->getHitPoints();
        cast(SpellID::STARFIRE, 16);  // r = 2
        // Comparing the two truth values lets one assertion cover both the struck and the spared
        // cases.
        EXPECT_EQ(target->getHitPoints() < before, c.struck);
    }
}

// The aurora blinds within power / 6 tiles: one tile at power 10, two at 12.
TEST_F(StarSchool, TheAuroraReachesASixthOfThePower) {
    auto const sighted = [](auto const& p) { return !p.hasTrait(TraitID::BLIND_FIGHTING); };
    for (auto const& [power, reach] : {std::pair{10, 1}, std::pair{12, 2}}) {
        SCOPED_TRACE(power);
        startGame();
        // At power 10 the reach is 1, so x = 9 is blinded and x = 8 spared; at power 12 these move
        // to 8 and 7. Both monsters pass the filter, so the spared one owes its sight to distance
        // alone.
        auto blinded = monster(short(10 - reach), 10, sighted), spared = monster(short(10 - reach - 1), 10, sighted);
        ASSERT_TRUE(blinded && spared);
        cast(SpellID::AURORA, power);
        EXPECT_TRUE(blinded->hasSpellEffect(SpellID::BLIND));
        EXPECT_FALSE(spared->hasSpellEffect(SpellID::BLIND));
    }
}

}  // namespace vorrak::testing
