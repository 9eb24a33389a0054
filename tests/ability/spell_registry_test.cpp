/*
 * Checks the spell registry against tables written out by hand, so that a changed id, name, cost,
 * level or flag shows up as a failure. The plain tests compare the id names or call the static
 * rules for duration and mana cost with chosen inputs. The fixture tests share one load of the
 * registry and look profiles up by id; some walk every id from 0 up to SpellID::COUNT, others
 * compare sampled rows or the curse and item lists. The last one loads the registry a second time
 * and expects it to be filled again without errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "graphics/texture.h"
#include "support/test_support.h"

namespace vorrak::ability {
using vorrak::testing::LogCapture;

namespace {

// Loads the registry once for the whole suite: GoogleTest runs the static set-up before the
// suite's first test and the static tear-down after its last. Tests therefore share the loaded
// profiles and must not depend on changes made by one another.
class SpellRegistryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The capture has to exist before the load starts, or the lines logged by the load would
        // be missed. It ends with this function, so its lines are copied to the heap for the tests
        // that run later.
        LogCapture capture;
        SpellProfile::initializeSpells();
        loadLines = new std::vector<LogCapture::Line>(capture.lines());
    }
    static void TearDownTestSuite() {
        // The vector belongs to the suite. Resetting the pointer keeps it from dangling if
        // GoogleTest repeats the suite and the set-up allocates a new one.
        delete loadLines;
        loadLines = nullptr;
    }
    static SpellProfile const& profile(SpellID::Enum id) {
        SpellProfile const* found = SpellProfile::getSpellProfile(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Set between suite set-up and tear-down, null outside them. It holds the log of the first
    // load only; the reloading test uses a capture of its own.
    static inline std::vector<LogCapture::Line>* loadLines = nullptr;
};

// The school of each id group, by the function that defines the group.
SpellSchool::Enum expectedSchool(int id) {
    // Both ends are inclusive, so {0, 14} covers 15 ids.
    struct Group {
        int first, last;
        SpellSchool::Enum school;
    };
    // The numbers are literal on purpose of comparison: they do not move with the enumeration, so
    // an id inserted in the middle makes the school check fail. The table leaves out 223 to 301
    // and everything from 348 on.
    static Group const groups[] = {
        {0, 14, SpellSchool::BASIC_MAGIC},     {15, 28, SpellSchool::AIR_MAGIC},
        {29, 43, SpellSchool::EARTH_MAGIC},    {44, 57, SpellSchool::FIRE_MAGIC},
        {58, 72, SpellSchool::WATER_MAGIC},    {73, 86, SpellSchool::ILLUSION},
        {87, 101, SpellSchool::STAR_MAGIC},    {102, 116, SpellSchool::WITCHCRAFT},
        {117, 131, SpellSchool::BLACK_MAGIC},  {132, 146, SpellSchool::WHITE_MAGIC},
        {147, 159, SpellSchool::TIME_MAGIC},   {160, 174, SpellSchool::WARLOCK},
        {175, 189, SpellSchool::HIGH_MAGIC},   {190, 207, SpellSchool::DRUID_MAGIC},
        {208, 222, SpellSchool::SPELLSONGS},
        {302, 309, SpellSchool::DIVINE_MAGIC}, {310, 323, SpellSchool::COMBAT_STYLE},
        {324, 347, SpellSchool::CURSE},
    };
    for (auto const& group : groups) {
        if (id >= group.first && id <= group.last) return group.school;
    }
    // Reached by ids in the gaps of the table. Id 250, for example, is above 222 and below 302, so
    // no group matches and SPECIAL is expected. A new school group must be added above, or its ids
    // are expected to be SPECIAL too.
    return SpellSchool::SPECIAL;
}

}  // namespace

// The identifiers as saves store them: first id of each group and its names in order.
struct SpellIDGroup {
    // Must equal the number of names in all groups before this one; the test compares it with its
    // running count.
    int first;
    // Names are split at a comma followed by one space. Adjacent literals are joined by the
    // compiler, so a broken line inside a group needs that separator at its end, or two names
    // merge into one.
    char const* names;
};
// Groups stand in ascending order without gaps. Names are compared letter by letter, so unusual
// spellings such as SACRFICIAL_PRAYER have to stay: the text keys and icon paths checked further
// down are built from the same names.
SpellIDGroup const spellIDGroups[] = {
    {0,
     "MOONLIGHT, VIEW_INVISIBLE, HEAL_WOUNDS, MAGE_ARMOUR, REVEAL_TRAPS, ARCANE_BOLT, "
     "MAGIC_BANDAGE, REMOVE_TRAP, SWORD_TO_PLOUGHSHARE, ARCANE_STORM, IDENTIFY, "
     "PROTECTIVE_CHARM, REPAIR_ITEM, RUNE_OF_RECALL, PRISMATIC_SPRAY"},
    {15,
     "SHOCKING_GRASP, WHIRLWIND, FEATHER_FALL, WARD_AGAINST_MISSILES, LIGHTNING_WARD, "
     "SUMMON_BIRD, THUNDERBOLT, AGILE, LEVITATE, VACUUM, DISINTEGRATE, HURRICANE, "
     "CHAIN_LIGHTNING, DISINTEGRATION_FIELD"},
    {29,
     "BREAK_BOULDER, EARTHEN_STRENGTH, SENSE_EARTH, DESTROY_GOLEM, ROCK_THROW, "
     "PROTECTION_FROM_PETRIFICTATION, GEM_BLAST, PORTAL, MENDING, CREATE_GOLEM, ACID, "
     "UNEARTH_TREASURE, EARTHQUAKE, STONESKIN, ENERGY_OF_THE_STONES"},
    {44,
     "SPARK, FIRE_WARD, TORCH, FIRE_BOLT, EVAPORATE, LAVA_TO_ROCK, FIREBALL, AURA_OF_FIRE, "
     "DRAGON_FIRE, FIRELANCE, SOUL_OF_FIRE, PHOENIX, DOMINATE_FIRE, ARMAGEDDON"},
    {58,
     "REFRESH, ICE_WARD, WALK_ON_WATER, FROST_BOLT, BANISH_FIRE, LURE, BREATH_OF_WINTER, "
     "FREEZE_WATER, ETERNAL_WINTER, EXTRACT_WATER, SENSE_WATER, WELL_OF_LIFE, "
     "CONJURE_WATER_ELEMENTAL, RAINFALL, TIDAL_WAVE"},
    {73,
     "BLIND, WILL_O_WISPS, ILLUSION, SLEEP, TELEKINESIS, INVISIBILITY, CONFUSION, COUNTERSPELL, "
     "VANISH, NIGHTMARE, TRANSMUTATION, MASS_CONFUSION, MIDAS_TOUCH, CONJURE_DJINNI"},
    {87,
     "STARLIGHT, LUCK, POLAR_LIGHT, COSMIC_BLAST, SUNLIGHT, AURORA, SUMMON_STAR_FAERIE, "
     "TRUE_SIGHT, JEWELRY, STAR_SIGHT, METEOR, BLESSING_OF_THE_STARS, STARFIRE, "
     "LEPRACHAUNS_BLESSING, ASTRAL_PROJECTION"},
    {102,
     "CHARM, WITCH_SIGHT, CAT_SHAPE, POISON, CONJURE_SPIDER, BANISH_GHOSTS, BROOMSTICK, "
     "ENTHRALL, OPEN_LOCK, SUMMON_TIGER, TOAD, TERROR, CLOUD_OF_DEATH, CALL_OF_THE_SIREN, "
     "DRAGONSHAPE"},
    {117,
     "ANIMATE_SKELETON, FEAR, DRAIN_LIFE, ACCOLATE_DEATH_KNIGHT, WITHER, DEAD_MANS_GOLD, "
     "CREATE_MUMMY, DARK_MANA, WORD_OF_DEATH, VAMPIRIC_AURA, CONTROL_UNDEAD, CIRCLE_OF_DEATH, "
     "SUMMON_DAEMON, CHEAT_DEATH, GENOCIDE"},
    {132,
     "WORD_OF_HEALING, POISON_PROTECTION, VITALITY, GUIDANCE, RESTORATION, BANISH_UNDEAD, "
     "FIND_SANCTUM, REMOVE_CURSES, TRUE_HEALING, SUMMON_ANGEL, EXORCISM, SANCTUARY, BRAVERY, "
     "FIND_EXIT, PROTECTION_FROM_DEATH"},
    {147,
     "FUTURE_SIGHT, CHRONO_SHIELD, HASTE, TELEPORT_SHIELD, DIMENSIONAL_SWAP, BALANCE, STASIS, "
     "TEMPORAL_RIFT, TELEPORT, TIME_STOP, ETHERALNESS, ALTERNATE_TIMELINE, DEMI_PLANE"},
    {160,
     "MAGIC_WEAPON, RUNE_STRIKE, ELDERITCH_BLAST, PRISMATIC_BULWARK, POWER_STRIKE, "
     "SHADOW_CLOAK, CONJURE_MAGIC_BOW, MAGIC_ARROWS, THOUSAND_BLADES, ELDERITCH_SHIELD, REBUKE, "
     "GASEOUS_FORM, MAGIC_ARMOUR, CHAOTIC_AURA, INVULNERABILITY"},
    {175,
     "CHAOS, SUMMON_HOMUNCULUS, MAGIC_MASTERY, MAGIC_STAFF, STABILIZE, MAGIC_WARD, SHAPE_MAGIC, "
     "FORK_MAGIC, FIND_NEXUS, PENETRATION, QUICKENING, ARCANE_MIGHT, MANA_WELL, CREATE_NEXUS, "
     "ARCHMAGIC"},
    {190,
     "MAGIC_APPLE, BANISH_ANIMALS, BIRD_SHAPE, INSECT_SWARM, BONFIRE, BARKSKIN, THORNS, BLIGHT, "
     "WOLF_SHAPE, SUMMON_SATYR, NEUTRALIZE_POISON, CALMNESS, TALK_WITH_ANIMALS, REGENERATION, "
     "SUMMON_ELDER_FAY, BLESSING_OF_EDEN, PESTILENCE, REINCARNATION"},
    {208,
     "THE_ENDLESS_MARCH, WAR_DRUMS, SERENADE_OF_HOPE, GHOST_DANCE, HYMN_OF_THE_DEAD, "
     "MAGIC_WARDING_VERSES, RALLYING_FANFARE, TUNE_OF_THE_RATTENFANGER, SECRET_RHYMES, "
     "BALLAD_OF_LONELINESS, MELODY_OF_AFFLUENCE, ENDLESS_LULLABY, CHANT_OF_LIFE, FLAME_DANCE, "
     "DIRGE_OF_DEATH"},
    {223,
     "SHOOT_ARROW, ARROW_POISON, ARROW_PIERCING, ARROW_FLAME, ARROW_SHOCK, ARROW_FROST, "
     "ARROW_GOLDEN, ARROW_ARCANE, BULLET_MUNDANE, BULLET_STEEL, BULLET_EXPLOSIVE, BULLET_HOLY, "
     "BULLET_RUNE, ARCANE_SHOT"},
    {237,
     "GREATER_OPEN_LOCK, HEALING_HERBS, PILFERING_HAND, PICK_POCKETS, MANA_CRYSTAL, FISHING, "
     "SCRIBE_SCROLL, EXAMINE_TILE, BREW_POTION, MIX_POTIONS, DIPLOMACY, ZOMBIFY, THAUMATURGY, "
     "FLETCHING, REFILL_LAMP, STEALTH, WEAVE_MAGIC, OPEN_MAP, BREWERY, SECOND_WIND, "
     "CONJURE_MAGIC_WEAPON_EFFECT, SACRFICIAL_PRAYER, REPAIR_EQUIPMENT, ENCHANT_WEAPON, "
     "END_SHAPESHIFT, BLOOD_SENSE, BAT_SHAPE, AUTO_DISARM_TRAPS, CLIMB, DISMISS_SUMMON, "
     "BURN_SPIDERWEBS"},
    {268,
     "DRAIN_MANA, CHARGE, SUMMON_MONSTER, TELEPORT_TARGET_BACK_TO_ENTRANCE, DISPEL, WEB, CURSE, "
     "POISON_BREATH, FROST_BREATH, FIRE_BREATH, DEATH_GAZE, PETRIFY"},
    {280,
     "REGAIN_MINOR_HEALTH, RESTORE_MODERATE_HEALTH, REGAIN_MINOR_MANA, RESTORE_MODERATE_MANA, "
     "RESTORE_FULL_MANA, WEAK_POISON, STRONG_POISON, WEAKNESS, REGAIN_MANA, LOSE_LIFE, "
     "GAIN_LIFE, LOSE_MANA, GAIN_MANA, POISON_WEAKNESS, PARALYSIS, LETHARGY, POWER, VIGOUR, "
     "UNGUENT_OF_UNDEATH, INTOXICATE"},
    {300,
     "HEARTSTONE, EYE_OF_UDJAT"},
    {302,
     "BLESSING_OF_HEALTH, BLESSING_OF_WAR, BLESSING_OF_WEALTH, BLESSING_OF_SECRETS, "
     "BLESSING_OF_MAGIC, BLESSING_OF_WISDOM, MYSTIC_ATTACK, MYSTIC_POWER"},
    {310,
     "COMBAT_STYLE_OFFENSIVE, COMBAT_STYLE_DEFENSIVE, COMBAT_STYLE_VITAL_STRIKE, "
     "COMBAT_STYLE_COUNTERSTRIKE, COMBAT_STYLE_DIRTY_BLOW, COMBAT_STYLE_BLADE_FLURRY, "
     "COMBAT_STYLE_GO_FOR_THE_EYES, COMBAT_STYLE_SHIELDBREAKER, COMBAT_STYLE_LUNGE, "
     "COMBAT_STYLE_SAVAGE_STRIKE, COMBAT_STYLE_HIDDEN_BLADE, COMBAT_STYLE_DEFENSIVE_STANCE, "
     "COMBAT_STYLE_RECKLESS_ATTACK, COMBAT_STYLE_CRUSHING_BLOW"},
    {324,
     "CURSE_OF_KVASIR, CURSE_OF_TIAMAT, CURSE_OF_ODIN, CURSE_OF_THOR, CURSE_OF_SKADI, "
     "CURSE_OF_ACHILLES, CURSE_OF_HOD, CURSE_OF_HEL, CURSE_OF_SETH, CURSE_OF_LOKI, "
     "CURSE_OF_FREYR, CURSE_OF_SAGA, CURSE_OF_THE_LEPERCHAUN, CURSE_OF_HEIMDALL, "
     "CURSE_OF_FORSETI, CURSE_OF_NJORD, CURSE_OF_HLIN, CURSE_OF_TYR, CURSE_OF_MAGNETO, "
     "CURSE_OF_FORTUNA, CURSE_OF_FRIGG, CURSE_OF_HEX, CURSE_OF_THE_DWARVES, CURSE_CHICKEN"},
    {348,
     "STATUS_POISONED, STATUS_DISEASED, STATUS_ALERT, STATUS_WET, STATUS_PARALYZED, "
     "STATUS_SPIRITWALKING, STATUS_REVEALED, STATUS_SUMMONED, STATUS_CHARMED, STATUS_BLEEDING, "
     "STATUS_SHAPESHIFT"},
};

// Walks all groups with one running id, so a name added, dropped or moved shifts every later id
// and is reported from that place on.
TEST(SpellID, NumbersAndSpellingsAreThoseOfTheSavedData) {
    int next = 0;
    for (auto const& [first, names] : spellIDGroups) {
        // The first group holds 15 names, ids 0 to 14, so the second must start at 15.
        EXPECT_EQ(first, next);
        std::string list(names);
        size_t start = 0;
        while (start <= list.size()) {
            // The last name has no separator after it: find returns npos, the largest size_t, and
            // min cuts it back to the end of the list. The step below then puts start two past the
            // end, which stops the loop.
            size_t comma = std::min(list.find(", ", start), list.size());
            EXPECT_EQ(spellIDNames[next], list.substr(start, comma - start)) << next;
            ++next;
            // Skips the comma and the space. In "SPARK, FIRE_WARD" the comma is at 5, so the next
            // name starts at 7.
            start = comma + 2;
        }
    }
    // The last group starts at 348 and has 11 names, so the walk ends at 359. An id added to the
    // enumeration without a name in the table fails here.
    EXPECT_EQ(next, SpellID::COUNT);
}

// Pins the turns for each duration class at zero, positive and negative power. The rows fit power
// / 5 + 3 for FLEETING, power / 3 + 3 for SHORT, power / 2 + 4 for MEDIUM and power + 5 for LONG.
TEST(SpellDuration, TurnsFollowTheDurationClass) {
    using D = AbilityDuration;
    struct Case {
        D::Enum duration;
        int power;
        int turns;
    };
    // Integer division cuts towards zero, which the negative rows depend on: SHORT at -7 is -2 + 3
    // = 1, where rounding down would give 0. Results are not clamped, so LONG at -9 is -4.
    // PERMANENT ignores the power, and the raw values 7 and 255 give 0 turns.
    Case const cases[] = {
        {D::FLEETING, 0, 3},   {D::SHORT, 0, 3},       {D::MEDIUM, 0, 4},        {D::LONG, 0, 5},
        {D::FLEETING, 20, 7},  {D::SHORT, 20, 9},      {D::MEDIUM, 20, 14},      {D::LONG, 20, 25},
        {D::FLEETING, -7, 2},  {D::MEDIUM, -3, 3},     {D::LONG, -9, -4},        {D::PERMANENT, 0, 32767},
        // Powers where power / 5 + 3 and power / 3 + 3 part from their neighbours
        // (power / 4, a rounded-up division, power x 3 / 10).
        {D::FLEETING, 14, 5},  {D::FLEETING, 24, 7},   {D::SHORT, 10, 6},        {D::SHORT, 30, 13},
        {D::SHORT, -7, 1},
        {D::PERMANENT, 500, 32767}, {D::NOT_APPLICABLE, 50, 0}, {D::SPECIAL, 50, 0},
        {static_cast<D::Enum>(7), 50, 0}, {static_cast<D::Enum>(255), 50, 0},
    };
    for (auto const& [duration, power, turns] : cases) {
        EXPECT_EQ(SpellProfile::calculateDuration(duration, power), turns)
            << int(duration) << " at power " << power;
    }
}

// The rows fit three steps: elder takes off 1, weave adds half of the cost but at least 2, and the
// well takes off a third, with fractions of the half and the third dropped. The order matters:
// base 6 with all three goes 5, 7, 5, while the well before the weave would end at 6.
TEST(SpellManaCost, ElderWeaveAndWellApplyInOrder) {
    // The three flags are, in order, elderMagic, weaveMagic and manaWell.
    CasterManaTraits const none{}, elder{true, false, false}, weave{false, true, false},
        well{false, false, true}, elderWeave{true, true, false}, all{true, true, true};
    struct Case {
        int base;
        CasterManaTraits caster;
        int cost;
    };
    // A base cost of 0 stays 0 even with weave, because the test for free spells looks at the base
    // and not at the reduced cost. Base 1 with elder and weave shows the difference: it drops to 0
    // and still gains the minimum of 2, giving 2.
    Case const cases[] = {
        {0, none, 0},   {0, elder, 0},  {0, weave, 0},  {0, well, 0},        {0, all, 0},
        {5, none, 5},   {1, elder, 0},  {1, elderWeave, 2},
        {3, weave, 5},  {4, weave, 6},  {7, weave, 10}, {10, weave, 15},
        {15, well, 10}, {10, well, 7},  {3, well, 2},   {2, well, 2},        {6, all, 5},
    };
    for (auto const& [base, caster, cost] : cases) {
        EXPECT_EQ(SpellProfile::calculateManaCost(base, caster), cost)
            << "base " << base << " elder " << caster.elderMagic << " weave " << caster.weaveMagic
            << " well " << caster.manaWell;
    }
}

// A creature as the cost rule and the effect calls see it.
struct FakeCreature {
    // Kept as a set, so a trait's level is reported as 0 or 1.
    std::set<int> traits;
    std::set<int> effects;
    // One recorded call of either effect function. The radius stays -1 for a plain effect, which
    // tells it from a light effect.
    struct Added {
        int id, turns;
        bool cumulative;
        std::vector<int> modifiers;
        int radius = -1;
    };
    // Holds the calls in the order they arrive. Recording one does not put the spell into effects,
    // so an added effect never changes a later cost.
    std::vector<Added> added;
    int getTraitLevel(TraitID::Enum trait) const { return traits.count(trait); }
    bool hasSpellEffect(SpellID::Enum spell) const { return effects.count(spell) != 0; }
    void addSpellEffect(SpellID::Enum spell, int turns, bool cumulative, std::vector<int> modifiers) {
        added.push_back({spell, turns, cumulative, std::move(modifiers)});
    }
    // The colour is not recorded, so the test below says nothing about it.
    void addLightEffect(SpellID::Enum spell, int turns, uint8_t radius, vorrak::graphics::Colour const&) {
        added.push_back({spell, turns, false, {}, radius});
    }
};

// Passes a stand-alone creature type to the profile calls, which works because they need only the
// member functions of FakeCreature. Renaming one of those functions or changing its parameters
// breaks these calls.
TEST_F(SpellRegistryTest, CostAndEffectsReachTheCreature) {
    SpellProfile const& fireball = profile(SpellID::FIREBALL);  // base cost 8
    FakeCreature caster;
    EXPECT_EQ(fireball.getManaCost(caster), 8);
    caster.traits = {TraitID::ELDER_MAGIC};
    // Elder magic is read as a trait, the weave and the well as active effects, so both sets must
    // be filled for all three steps to apply.
    caster.effects = {SpellID::WEAVE_MAGIC, SpellID::MANA_WELL};
    EXPECT_EQ(fireball.getManaCost(caster), 7);  // 8 - 1 = 7, + 3 = 10, - 3 = 7

    profile(SpellID::HASTE).applyEffect(caster, 12, true, std::vector<int>{7, 8});
    profile(SpellID::MOONLIGHT).applyLightEffect(caster, 20, 4, {132, 112, 255});
    // Must stop the test on failure, since the checks below index both entries.
    ASSERT_EQ(caster.added.size(), 2u);
    EXPECT_EQ(caster.added[0].id, SpellID::HASTE);
    EXPECT_EQ(caster.added[0].turns, 12);
    EXPECT_TRUE(caster.added[0].cumulative);
    EXPECT_EQ(caster.added[0].modifiers, (std::vector<int>{7, 8}));
    EXPECT_EQ(caster.added[1].id, SpellID::MOONLIGHT);
    EXPECT_EQ(caster.added[1].radius, 4);
}

// Reads the log kept by the suite set-up, then checks the size of the registry and the lookup just
// past its end.
TEST_F(SpellRegistryTest, LoadsEveryIdWithoutAnError) {
    bool announced = false;
    for (auto const& line : *loadLines) {
        EXPECT_NE(line.level, LogLevel::ERROR) << line.text;
        // Icon files come with the asset folder, which the tests do not have.
        if (!line.text.starts_with("File does not exist")) {
            EXPECT_NE(line.level, LogLevel::WARNING) << line.text;
        }
        // Combined with |= so that one matching line anywhere in the log is enough. The number in
        // the text is SpellID::COUNT, so the line must announce 359 entries.
        announced |= line.level == LogLevel::INFO &&
                     line.text == "Loading " + std::to_string(SpellID::COUNT) + " spells and abilities";
    }
    EXPECT_TRUE(announced);
    EXPECT_EQ(SpellProfile::spellProfiles.size(), size_t(SpellID::COUNT));
    // COUNT is the first number after the last id; looking it up must give null and not read
    // beyond the stored profiles.
    EXPECT_EQ(SpellProfile::getSpellProfile(static_cast<SpellID::Enum>(SpellID::COUNT)), nullptr);
}

// Derives what it can from the id itself: the text keys and the icon path from the name, the
// school from expectedSchool. Level, target type and the physical flag are then checked by range
// or set, so a new id is covered without a row of its own.
TEST_F(SpellRegistryTest, EveryProfileIsConsistentWithItsId) {
    std::set<std::string> names;
    // The physical abilities: archery, pick-pocketing, diplomacy, the physical
    // monster abilities and the physical school spells.
    std::set<SpellID::Enum> physical{SpellID::PICK_POCKETS, SpellID::DIPLOMACY, SpellID::WEB, SpellID::DEATH_GAZE,
                                     SpellID::PETRIFY, SpellID::CHARGE, SpellID::POISON_BREATH, SpellID::FROST_BREATH,
                                     SpellID::FIRE_BREATH, SpellID::INSECT_SWARM, SpellID::THORNS,
                                     SpellID::MYSTIC_ATTACK, SpellID::BALANCE, SpellID::ROCK_THROW,
                                     SpellID::PROTECTION_FROM_PETRIFICTATION};
    // Adds all archery ids, 223 to 236, with both ends included.
    for (int i = SpellID::SHOOT_ARROW; i <= SpellID::ARCANE_SHOT; ++i) physical.insert(static_cast<SpellID::Enum>(i));
    for (int i = 0; i < SpellID::COUNT; ++i) {
        auto id = static_cast<SpellID::Enum>(i);
        SCOPED_TRACE(i);
        SpellProfile const& spell = profile(id);
        std::string name(spellIDNames[id]);
        // insert reports false in second when the name is already in the set, so a name shared by
        // two ids fails at the later one.
        EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
        EXPECT_EQ(spell.getSpellID(), id);
        EXPECT_EQ(spell.getNameKey().view(), "[SPELL_" + name + "]");
        EXPECT_EQ(spell.getDescriptionKey().view(), "[SPELL_" + name + "_DESCRIPTION]");
        EXPECT_EQ(spell.getSchool(), expectedSchool(i));

        std::string school(spell.getSchool().getEnumName());
        // Ends the whole test at the first missing icon, because the next check calls through the
        // pointer.
        ASSERT_NE(spell.getIcon(), nullptr);
        // Only the end of the path is compared, so the place of the graphics folder does not
        // matter.
        EXPECT_TRUE(spell.getIcon()->getPath().ends_with(
            "graphics/spells/SPELL_SCHOOL_" + school + "/SPELL_" + name + ".png"))
            << spell.getIcon()->getPath();

        // A school spell has a level of 1 to 15; everything else has level 0.
        bool learnable = spell.getSchool().getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS ||
                         spell.getSchool() == SpellSchool::BASIC_MAGIC;
        // BASIC_MAGIC is counted as learnable by name: it requires no trait, so the trait
        // comparison alone would expect level 0 for its spells.
        if (learnable) {
            EXPECT_GE(spell.getLevel(), 1);
            EXPECT_LE(spell.getLevel(), 15);
        } else if (i != SpellID::DRAIN_MANA && i != SpellID::DISPEL) {
            // DRAIN_MANA and DISPEL are exempt although their school is SPECIAL; DRAIN_MANA, for
            // one, has level 3, as the constructor rows below check.
            EXPECT_EQ(spell.getLevel(), 0);
        }
        EXPECT_LE(spell.getBaseManaCost(), 50);
        // Only status effects and the plain curses exist solely as effects.
        bool effectOnly = (i >= SpellID::CURSE_OF_KVASIR && i <= SpellID::CURSE_OF_THE_DWARVES) ||
                          i >= SpellID::STATUS_POISONED;
        // Compares both ways: an effect-only id must have the EFFECT target and no other id may
        // have it. CURSE_CHICKEN follows CURSE_OF_THE_DWARVES and so lies outside the range; it is
        // aimed at an enemy.
        EXPECT_EQ(spell.getTargetType() == SpellTargetType::EFFECT, effectOnly);
        EXPECT_EQ(spell.isPhysical(), physical.count(id) != 0);
    }
}

// Checks full rows for sampled spells, with values that the sweep over all ids above only bounds
// or does not look at, such as duration, exact cost and the crystal.
TEST_F(SpellRegistryTest, ProfilesCarryTheirConstructorValues) {
    using D = AbilityDuration;
    using T = SpellTargetType;
    struct Case {
        SpellID::Enum id;
        int level;
        SpellSchool::Enum school;
        T::Enum target;
        D::Enum duration;
        int mana;
        bool crystal;
    };
    Case const cases[] = {
        {SpellID::POISON_PROTECTION, 2, SpellSchool::WHITE_MAGIC, T::SELF, D::MEDIUM, 3, false},
        {SpellID::HEAL_WOUNDS, 3, SpellSchool::BASIC_MAGIC, T::FRIENDLY, D::NOT_APPLICABLE, 4, true},
        {SpellID::GENOCIDE, 15, SpellSchool::BLACK_MAGIC, T::ENEMY, D::PERMANENT, 50, false},
        {SpellID::CONJURE_MAGIC_WEAPON_EFFECT, 0, SpellSchool::SPECIAL, T::ITEM, D::NOT_APPLICABLE, 0, false},
        {SpellID::DIRGE_OF_DEATH, 15, SpellSchool::SPELLSONGS, T::SELF, D::NOT_APPLICABLE, 0, false},
        {SpellID::ARCANE_SHOT, 0, SpellSchool::SPECIAL, T::ENEMY, D::NOT_APPLICABLE, 1, false},
        {SpellID::BAT_SHAPE, 0, SpellSchool::SPECIAL, T::SELF, D::NOT_APPLICABLE, 6, false},
        {SpellID::DRAIN_MANA, 3, SpellSchool::SPECIAL, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::SUMMON_MONSTER, 0, SpellSchool::SPECIAL, T::ANY, D::NOT_APPLICABLE, 0, false},
        {SpellID::INTOXICATE, 0, SpellSchool::SPECIAL, T::SELF, D::LONG, 0, false},
        {SpellID::HEALING_HERBS, 0, SpellSchool::SPECIAL, T::FRIENDLY, D::NOT_APPLICABLE, 0, false},
        {SpellID::MYSTIC_ATTACK, 0, SpellSchool::DIVINE_MAGIC, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::COMBAT_STYLE_LUNGE, 0, SpellSchool::COMBAT_STYLE, T::SELF, D::NOT_APPLICABLE, 0, false},
        {SpellID::CURSE_OF_THE_LEPERCHAUN, 0, SpellSchool::CURSE, T::EFFECT, D::NOT_APPLICABLE, 0, false},
        {SpellID::CURSE_CHICKEN, 0, SpellSchool::CURSE, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::STATUS_WET, 0, SpellSchool::SPECIAL, T::EFFECT, D::NOT_APPLICABLE, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(spellIDNames[c.id]);
        SpellProfile const& spell = profile(c.id);
        EXPECT_EQ(spell.getLevel(), c.level);
        EXPECT_EQ(spell.getSchool(), c.school);
        EXPECT_EQ(spell.getTargetType(), c.target);
        EXPECT_EQ(spell.getDuration(), c.duration);
        EXPECT_EQ(spell.getBaseManaCost(), c.mana);
        EXPECT_EQ(spell.requiresCrystal(), c.crystal);
    }
    EXPECT_EQ(profile(SpellID::CURSE_OF_THE_LEPERCHAUN).getNameKey().view(),
              "[SPELL_CURSE_OF_THE_LEPERCHAUN]");
    EXPECT_EQ(profile(SpellID::SACRFICIAL_PRAYER).getNameKey().view(), "[SPELL_SACRFICIAL_PRAYER]");
    // The name comes back as its key in brackets, since no translation replaces it in this test.
    EXPECT_EQ(profile(SpellID::HEAL_WOUNDS).getName(), "[SPELL_HEAL_WOUNDS]");
    EXPECT_EQ(profile(SpellID::ARCANE_BOLT).getTargetTypeName(), "[TARGET_TYPE_ENEMY]");
    // The path is relative to the graphics folder; the loaded icon's path has "graphics/" in front
    // of it.
    EXPECT_EQ(SpellProfile::iconPath(SpellID::HEAL_WOUNDS, SpellSchool::BASIC_MAGIC),
              std::filesystem::path("spells/SPELL_SCHOOL_BASIC_MAGIC/SPELL_HEAL_WOUNDS.png"));
}

// The sets hold raw id numbers, to be changed together with any renumbering. Id 256, SECOND_WIND,
// is in both: it works once per level and takes no turn.
TEST_F(SpellRegistryTest, FlagsSetAfterConstruction) {
    std::set<int> const oncePerLevel{55, 57, 131, 157, 158, 159, 188, 256, 302, 303, 304, 305, 306, 307, 309};
    std::set<int> const freeActions{179, 182, 185, 243, 244, 247, 252, 253, 254, 256, 260, 264};
    for (int i = 0; i < SpellID::COUNT; ++i) {
        SpellProfile const& spell = profile(static_cast<SpellID::Enum>(i));
        // Every id is checked against both sets, so a flag set on an unlisted spell fails just
        // like one missing from a listed spell.
        EXPECT_EQ(spell.isOncePerLevel(), oncePerLevel.count(i) == 1) << spellIDNames[i];
        EXPECT_EQ(spell.consumesTurn(), freeActions.count(i) == 0) << spellIDNames[i];
    }
}

// Expects exactly ids 324 to 347. SpellID::CURSE, id 274, is a monster ability outside that range
// and must not appear in the list.
TEST_F(SpellRegistryTest, CurseListHoldsTheCursesInIdOrder) {
    auto const& curses = SpellProfile::getCurses();
    ASSERT_EQ(curses.size(), 24u);
    for (size_t k = 0; k < curses.size(); ++k) EXPECT_EQ(curses[k], SpellID::CURSE_OF_KVASIR + k);
    EXPECT_EQ(curses.back(), SpellID::CURSE_CHICKEN);
}

// Scrolls, wands, rods and staves hold the spells of the schools a trait
// opens, songs excepted, each with its level, ascending by id.
TEST_F(SpellRegistryTest, ItemSpellsAreThoseOfTheTraitSchoolsButTheSongs) {
    using School = SpellSchool;
    // Compared by school value. BASIC_MAGIC is absent because no trait opens it, and SPELLSONGS
    // because songs are the stated exception.
    std::set<int> const onItems{School::AIR_MAGIC,  School::EARTH_MAGIC, School::FIRE_MAGIC,  School::WATER_MAGIC,
                                School::ILLUSION,   School::STAR_MAGIC,  School::WHITE_MAGIC, School::BLACK_MAGIC,
                                School::DRUID_MAGIC, School::TIME_MAGIC, School::WARLOCK,     School::HIGH_MAGIC,
                                School::WITCHCRAFT};
    auto const& listed = SpellProfile::getItemSpells();
    // Position in the item list. It moves only when the entry there equals the current id, so the
    // first entry must be 15, the first spell after BASIC_MAGIC.
    size_t next = 0;
    for (int i = 0; i < SpellID::COUNT; ++i) {
        SpellProfile const& spell = profile(static_cast<SpellID::Enum>(i));
        // The bound is tested first, so the entry is not read once the list is used up.
        bool const held = next < listed.size() && listed[next].id == i;
        EXPECT_EQ(held, onItems.count(spell.getSchool().getValue()) == 1)
            << spellIDNames[i] << " of " << spellSchoolNames[spell.getSchool().getValue()];
        if (held) {
            EXPECT_EQ(listed[next].level, spell.getLevel()) << spellIDNames[i];
            ++next;
        }
    }
    // A duplicate or an entry out of order can no longer match the rising id. The position then
    // stays on it, and the count falls short of the list's size.
    EXPECT_EQ(next, listed.size()) << "listed out of id order";
}

// Runs the load again on a registry that is already filled and watches its log with a new capture.
TEST_F(SpellRegistryTest, ReloadingLogsNoErrorAndFillsEverySlot) {
    LogCapture capture;
    SpellProfile::initializeSpells();
    EXPECT_TRUE(capture.texts(LogLevel::ERROR).empty());
    for (auto const& text : capture.texts(LogLevel::WARNING)) EXPECT_TRUE(text.starts_with("File does not exist"));
    ASSERT_NE(SpellProfile::getSpellProfile(SpellID::FIREBALL), nullptr);
    EXPECT_EQ(SpellProfile::getSpellProfile(SpellID::FIREBALL)->getSpellID(), SpellID::FIREBALL);
    // Still 24 after the second load: a list that was appended to without being emptied would hold
    // 48.
    EXPECT_EQ(SpellProfile::getCurses().size(), 24u);
}

}  // namespace vorrak::ability
