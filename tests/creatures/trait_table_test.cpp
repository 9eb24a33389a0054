/*
 * Checks the global trait table that initializeTraits fills against two plain-text listings kept
 * in this test: one of groups and costs, one of mutually exclusive pairs. The fixture fills the
 * table before each test, and the tests then read traitDefinitions by trait id. Names in the
 * listings are turned into ids through traitIDNames, so the listings, the name array and the table
 * must agree. Exclusion lists are compared by order as well as content: listed pairs come first,
 * then the two rules that set one trait against a whole group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "graphics/texture.h"
#include "support/test_support.h"

using vorrak::graphics::Colour;
using vorrak::testing::LogCapture;

namespace {

// The player traits by group as the character-creation rules list them:
// "id NAME cost" entries, written out independently of the table.
struct GroupListing {
    // The group that the table must report for the ids in entries.
    TraitType::Enum type;
    // The string pieces are joined by the compiler and later split at commas, so a piece that is
    // followed by another must end with a comma. Without it two entries would merge, the second
    // would go unread, and the count of 140 would fail.
    char const* entries;
};
// The exclusion test reads this listing too: the ids of the magic and gods groups must stay
// ascending, because their order here becomes the expected order of exclusions. LORE_MASTER has id
// 70, in the middle of the magic ids, but belongs to the adventurer group, so the rule against
// NO_MAGIC passes it by.
GroupListing const groupListings[] = {
    {TraitType::WAY_OF_THE_WARRIOR,
     "0 STRONG 2, 1 COMBAT_TRAINING 2, 2 CONSTITUTION 2, 3 BLOODLUST 2, 4 BERSERK 2, "
     "5 COMBAT_EXPERTISE 1, 6 DUELIST 2, 7 ARMOUR_MASTERY 2, 8 DUAL_WEAPON_FIGHTING 2, "
     "9 WHIRLWIND_ATTACK 2, 10 SWORD_MASTER 2, 11 POLEARM_MASTER 2, 12 AXE_MASTER 2, "
     "13 BLUNT_MASTER 2, 14 WEAPON_GRANDMASTER 4, 15 FIGHTING_STYLES 2, 16 SHIELD_MASTERY 2, "
     "17 DODGE 2, 18 MONKEY_GRIP 1, 19 PARRY 1, 20 SECOND_WIND 1, 21 DRAGON_SLAYER 1, "
     "22 STEP_UP 2, 23 SHIELD_BASH 1"},
    {TraitType::WAY_OF_THE_ADVENTURER,
     "24 DIEHARD 1, 48 LUCKY 2, 49 VETERAN 2, 50 STURDY 2, 51 RING_MASTER 2, 52 HEIRLOOM 2, "
     "53 SENSE_EARTH 2, 54 SPELUNKER 2, 55 SENSE_MONSTERS 2, 56 SURVIVALIST 2, 57 CHARISMA 1, "
     "58 FAST_LEARNER 1, 59 CLIMBING 1, 60 SWIMMING 1, 61 GHOST_HUNTER 1, 62 MERCENARY 1, "
     "63 PACK_MULE 1, 64 DRUNKEN_MASTER 1, 70 LORE_MASTER 2"},
    {TraitType::WAY_OF_THE_SHADOW,
     "25 ASSASSINATE 2, 26 DANGER_SENSE 2, 27 STEALTHY 2, 28 THIEVERY 2, 29 NIGHT_VISION 1, "
     "30 TREASURE_HUNTER 2, 31 PERCEPTIVE 2, 32 BOUNTY_HUNTER 2, 33 ESCAPE_ARTIST 1, "
     "34 TRAP_EXPERTISE 1, 35 BLIND_FIGHTING 1, 36 MARTIAL_ARTS 1, 37 SWIFTNESS 1"},
    {TraitType::WAY_OF_THE_MARKSMAN,
     "38 ARCHERY 2, 39 AGILE 2, 40 HUNTER 2, 41 PATHFINDER 1, 42 ZEN_ARCHERY 2, 43 FLETCHERY 2, "
     "44 PRECISE_SHOT 1, 45 SHARPSHOOTER 2, 46 ARCANE_SHOT 2, 47 SLING_MASTERY 1"},
    {TraitType::WAY_OF_MAGIC,
     "65 MAGIC_TALENT 2, 66 SORCERY 2, 67 CRYSTAL_MAGE 2, 68 MANA 2, 69 ELDER_MAGIC 2, "
     "71 AIR_MAGIC 2, 72 EARTH_MAGIC 2, 73 FIRE_MAGIC 2, 74 WATER_MAGIC 2, "
     "75 ELEMENTAL_MASTERY 5, 76 BLACK_MAGIC 2, 77 WHITE_MAGIC 2, 78 ILLUSION_MAGIC 2, "
     "79 STAR_MAGIC 2, 80 DRUID_MAGIC 2, 81 TIME_MAGIC 2, 82 MASTER_CONJURER 1, "
     "83 SPELL_WEAVING 1, 84 WARLOCK 2, 85 SPELLSONGS 2, 86 HIGH_MAGIC 2, 87 WITCHCRAFT 2"},
    {TraitType::WAY_OF_THE_GODS,
     "88 WISDOM 2, 89 ACOLYTE 2, 90 GODDESS_OF_HEALING 2, 91 GOD_OF_WAR 2, 92 GOD_OF_WEALTH 2, "
     "93 GOD_OF_SECRETS 2, 94 GOD_OF_MAGIC 2, 95 GODDESS_OF_WISDOM 2, 96 MYSTIC 2, "
     "97 VISIONS 1, 98 BLESSED 2, 99 OLD_GODS 1, 100 PALADIN 2"},
    {TraitType::RACIAL,
     "101 ELF_BLOOD 2, 102 DRAGON_BLOOD 2, 103 MAGIC_RESISTANCE 2, 104 POISON_RESISTANCE 2, "
     "105 VAMPIRISM 4, 106 TROLL_BLOOD 2, 107 GENIEKIND 5"},
    {TraitType::PROFICIENCY,
     "108 CARTOGRAPHY 2, 109 ALCHEMY 2, 110 HERBALISM 2, 111 MERCHANT 2, 112 THAUMATURGY 2, "
     "113 ARCANE_WRITINGS 2, 114 BLACKSMITHING 2"},
    {TraitType::FLAW,
     "115 CLUMSY -2, 116 WEAK -2, 117 GLUTTONY -2, 118 FRAIL -2, 119 CRIPPLED -2, "
     "120 STUPID -2, 121 POVERTY -2, 122 POISON_WEAKNESS -2, 123 UNLUCKY -2, "
     "124 MAGIC_WEAKNESS -2, 125 UNOBSERVANT -2, 126 CURSED -2, 127 FORSAKEN -2, "
     "128 NEAR_SIGHTED -2, 129 VEGETARIAN -1, 130 NO_MAGIC -4, 131 ILLITERATE -1, "
     "132 HEDGE_WIZARD -2, 133 OUTCAST -2, 134 DANGEROUS_ROUTE -1, 135 DRUNKARD -1, "
     "136 ONE_EYED -1, 137 ARACHNOPHOBIA -1, 138 NECROPHOBIA -2, 139 PRIDE -1"},
};

// The pairs of traits that exclude each other, as the character-creation
// rules name them, in the order they are added: "A with B, C" pairs A with B,
// then A with C.
char const* const exclusionListing[] = {
    "FRAIL with CONSTITUTION, STURDY, DRAGON_BLOOD",
    "CLUMSY with AGILE, THIEVERY, STEALTHY, ARCHERY, FLETCHERY, SHARPSHOOTER, PRECISE_SHOT, ZEN_ARCHERY, "
    "DUAL_WEAPON_FIGHTING, BLACKSMITHING, ONE_EYED",
    "NEAR_SIGHTED with SHARPSHOOTER, PRECISE_SHOT",
    "STUPID with WISDOM, FAST_LEARNER",
    "MAGIC_WEAKNESS with MAGIC_RESISTANCE",
    "UNLUCKY with LUCKY",
    "POVERTY with HEIRLOOM, VETERAN, SPELUNKER, THAUMATURGY, SLING_MASTERY",
    "CRIPPLED with AGILE",
    "POISON_WEAKNESS with POISON_RESISTANCE",
    "ELF_BLOOD with UNLUCKY, NO_MAGIC",
    "WEAPON_GRANDMASTER with BLUNT_MASTER, SWORD_MASTER, AXE_MASTER, POLEARM_MASTER",
    "ARCANE_SHOT with NO_MAGIC",
    "UNOBSERVANT with PERCEPTIVE, DANGER_SENSE",
    "CURSED with WHITE_MAGIC, ACOLYTE, BLESSED, PALADIN",
    "FORSAKEN with BLESSED",
    "BLESSED with UNLUCKY",
    "FORSAKEN with ACOLYTE, GOD_OF_MAGIC, GOD_OF_SECRETS, GOD_OF_WEALTH, GODDESS_OF_HEALING, GODDESS_OF_WISDOM, "
    "GOD_OF_WAR, MYSTIC, OLD_GODS",
    "OLD_GODS with GOD_OF_MAGIC, GOD_OF_SECRETS, GOD_OF_WEALTH, GODDESS_OF_HEALING, GODDESS_OF_WISDOM, GOD_OF_WAR",
    "GOD_OF_MAGIC with NO_MAGIC",
    "NEAR_SIGHTED with PERCEPTIVE",
    "ELEMENTAL_MASTERY with FIRE_MAGIC, EARTH_MAGIC, WATER_MAGIC, AIR_MAGIC",
    "ILLITERATE with ARCANE_WRITINGS, LORE_MASTER",
    "HEDGE_WIZARD with NO_MAGIC, MAGIC_TALENT",
    "OUTCAST with CHARISMA, MERCHANT, PRIDE",
    "WEAK with STRONG, MONKEY_GRIP, PACK_MULE, BLACKSMITHING",
    "ONE_EYED with PRECISE_SHOT, SHARPSHOOTER, DODGE",
    "NECROPHOBIA with BLACK_MAGIC, GHOST_HUNTER, PALADIN",
    "HUNTER with VEGETARIAN",
    "VAMPIRISM with WHITE_MAGIC, SURVIVALIST, NO_MAGIC, NECROPHOBIA, FORSAKEN",
    "DIEHARD with FRAIL",
    "SURVIVALIST with GLUTTONY",
    "SWIFTNESS with CLUMSY",
    "GENIEKIND with VAMPIRISM, GLUTTONY, DRUNKARD, SURVIVALIST, VEGETARIAN",
};

// The id of a player trait by its enumerator name; -1 for none.
int playerTraitNamed(std::string const& name) {
    // Stops at the last player trait, so the name of a monster trait gives -1 although
    // traitIDNames holds it as well.
    for (int id = 0; id < TraitID::NR_OF_PLAYER_TRAITS; ++id)
        if (traitIDNames[id] == name) return id;
    // Callers must check for -1 before they use the result as an index.
    return -1;
}

// Builds an expected exclusion list. Comparing two vectors also compares order, so the arguments
// must stand in the order in which the pairs are added.
std::vector<uint8_t> ids(std::initializer_list<TraitID::Enum> list) {
    // Built from a range so that each enumerator converts to a byte; the player ids end at 139 and
    // fit.
    return std::vector<uint8_t>(list.begin(), list.end());
}

// Gives each test a freshly filled table and the log messages written while it was filled.
class TraitTableTest : public ::testing::Test {
protected:
    // The table is global and outlives a single test, so this refills what an earlier test has
    // already filled. The tests therefore depend on a repeated fill giving the same result as the
    // first.
    void SetUp() override { initializeTraits(); }
    // Members are constructed before SetUp runs, so the capture is already active when the table
    // is filled and the loading message can be checked.
    LogCapture log;
};

}  // namespace

TEST_F(TraitTableTest, PlayerTraitsHaveTheListedGroupNameAndCost) {
    // Counts the entries read, so that one lost from the listing is noticed.
    int seen = 0;
    for (auto const& [type, entries] : groupListings) {
        std::istringstream in(entries);
        std::string entry;
        // Each piece after the first starts with a space, which the extraction below skips.
        while (std::getline(in, entry, ',')) {
            std::istringstream fields(entry);
            // An empty piece leaves id at -1, which the range check below rejects.
            int id = -1, cost = 0;
            std::string name;
            fields >> id >> name >> cost;
            SCOPED_TRACE(name);
            // Has to be fatal, since id indexes both arrays in the next lines.
            ASSERT_TRUE(id >= 0 && id < TraitID::NR_OF_PLAYER_TRAITS);
            EXPECT_EQ(traitIDNames[id], name);
            EXPECT_EQ(traitDefinitions[id].getType(), type);
            EXPECT_EQ(traitDefinitions[id].getCost(), cost);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 140);
}

TEST_F(TraitTableTest, EveryRecordIsConsistent) {
    // Written during SetUp; the number counts the player traits only, not the other records up to
    // COUNT.
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Loading 140 traits..."));
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
    size_t exclusionEntries = 0;
    for (int id = 0; id < TraitID::COUNT; ++id) {
        SCOPED_TRACE(id);
        TraitDefinition const& trait = traitDefinitions[id];
        // Ids below NR_OF_PLAYER_TRAITS are player traits with full records; the ids from there on
        // keep the default type and stay uninitialized.
        bool player = id < TraitID::NR_OF_PLAYER_TRAITS;
        EXPECT_EQ(trait.isInitialized(), player);
        EXPECT_EQ(trait.getType() != TraitType::ANY, player);
        // The id directly after the player traits, 140, is a marker and not a trait: even its name
        // and description keep their defaults. It is skipped before the key checks, which it could
        // not meet.
        if (id == TraitID::NR_OF_PLAYER_TRAITS) {
            EXPECT_EQ(trait.name.view(), "[UNINITIALIZED_STRING]");
            EXPECT_EQ(trait.description.view(), "[UNINITIALIZED_STRING]");
            EXPECT_EQ(trait.getIcon(), nullptr);
            continue;
        }
        std::string name(traitIDNames[id]);
        // The text keys derive from the enumerator name: STRONG gives [TRAIT_STRONG] and
        // [TRAIT_STRONG_DESCRIPTION]. Monster traits follow the same pattern.
        EXPECT_EQ(trait.name.view(), "[TRAIT_" + name + "]");
        EXPECT_EQ(trait.description.view(), "[TRAIT_" + name + "_DESCRIPTION]");
        if (player) {
            // Fatal because the next line dereferences the icon.
            ASSERT_NE(trait.getIcon(), nullptr);
            EXPECT_TRUE(trait.getIcon()->getPath().ends_with("graphics/traits/TRAIT_" + name + ".png"));
            EXPECT_NE(trait.getCost(), 0);
            // With zero ruled out above, this ties the sign to the group: flaws have a negative
            // cost, the other player traits a positive one.
            EXPECT_EQ(trait.getCost() < 0, trait.getType() == TraitType::FLAW);
        } else {
            EXPECT_EQ(trait.getIcon(), nullptr);
            EXPECT_EQ(trait.getCost(), 0);
            EXPECT_TRUE(trait.getExclusions().empty());
        }
        // Exclusions: no self, no duplicates, each one mirrored in the other trait.
        auto const& list = trait.getExclusions();
        // Sums over both sides of each pair, for the total checked after the loop.
        exclusionEntries += list.size();
        for (size_t k = 0; k < list.size(); ++k) {
            EXPECT_NE(list[k], id);
            EXPECT_EQ(std::count(list.begin(), list.end(), list[k]), 1) << int(list[k]);
            auto const& other = traitDefinitions[list[k]].getExclusions();
            // Exactly one mirror entry is required, so neither a one-sided exclusion nor a doubled
            // one passes.
            EXPECT_EQ(std::count(other.begin(), other.end(), id), 1) << int(list[k]);
        }
    }
    // 94 listed pairs, 22 traits of magic against NO_MAGIC, 13 of the gods against VAMPIRISM.
    EXPECT_EQ(exclusionEntries, 2u * (94 + 22 + 13));
}

TEST_F(TraitTableTest, ExclusionListsKeepTheOrderOfAddition) {
    using T = TraitID;
    // The first five come from the listed pairs, in the order of their lines and no matter which
    // side of "with" NO_MAGIC stands on. The 22 magic traits follow in ascending id.
    EXPECT_EQ(traitDefinitions[T::NO_MAGIC].getExclusions(),
              ids({T::ELF_BLOOD, T::ARCANE_SHOT, T::GOD_OF_MAGIC, T::HEDGE_WIZARD, T::VAMPIRISM,
                   T::MAGIC_TALENT, T::SORCERY, T::CRYSTAL_MAGE, T::MANA, T::ELDER_MAGIC, T::AIR_MAGIC,
                   T::EARTH_MAGIC, T::FIRE_MAGIC, T::WATER_MAGIC, T::ELEMENTAL_MASTERY, T::BLACK_MAGIC,
                   T::WHITE_MAGIC, T::ILLUSION_MAGIC, T::STAR_MAGIC, T::DRUID_MAGIC, T::TIME_MAGIC,
                   T::MASTER_CONJURER, T::SPELL_WEAVING, T::WARLOCK, T::SPELLSONGS, T::HIGH_MAGIC,
                   T::WITCHCRAFT}));
    // Five from its own line, then GENIEKIND from the last line of the listing, then the 13 traits
    // of the gods.
    EXPECT_EQ(traitDefinitions[T::VAMPIRISM].getExclusions(),
              ids({T::WHITE_MAGIC, T::SURVIVALIST, T::NO_MAGIC, T::NECROPHOBIA, T::FORSAKEN, T::GENIEKIND,
                   T::WISDOM, T::ACOLYTE, T::GODDESS_OF_HEALING, T::GOD_OF_WAR, T::GOD_OF_WEALTH,
                   T::GOD_OF_SECRETS, T::GOD_OF_MAGIC, T::GODDESS_OF_WISDOM, T::MYSTIC, T::VISIONS,
                   T::BLESSED, T::OLD_GODS, T::PALADIN}));
    // DIEHARD comes last because its own line, far below that of FRAIL, adds the pair.
    EXPECT_EQ(traitDefinitions[T::FRAIL].getExclusions(),
              ids({T::CONSTITUTION, T::STURDY, T::DRAGON_BLOOD, T::DIEHARD}));
    // VAMPIRISM is in no listed pair with BLESSED; it comes from the group rule and so stands at
    // the end.
    EXPECT_EQ(traitDefinitions[T::BLESSED].getExclusions(),
              ids({T::CURSED, T::FORSAKEN, T::UNLUCKY, T::VAMPIRISM}));
    EXPECT_EQ(traitDefinitions[T::CLUMSY].getExclusions(),
              ids({T::AGILE, T::THIEVERY, T::STEALTHY, T::ARCHERY, T::FLETCHERY, T::SHARPSHOOTER,
                   T::PRECISE_SHOT, T::ZEN_ARCHERY, T::DUAL_WEAPON_FIGHTING, T::BLACKSMITHING, T::ONE_EYED,
                   T::SWIFTNESS}));
    EXPECT_TRUE(traitDefinitions[T::MONSTER_FLYING].getExclusions().empty());
}

// Every trait's list is exactly what the listed pairs and the two group rules
// (NO_MAGIC against every trait of magic, VAMPIRISM against every trait of the
// gods, in ascending id) give it, in the order they are added.
TEST_F(TraitTableTest, EveryExclusionListIsWhatTheListedPairsGiveIt) {
    // Sized for the monster traits as well, so an id that no pair names is expected to have an
    // empty list.
    std::vector<std::vector<uint8_t>> expected(TraitID::COUNT);
    // Appends to both sides at once, so the order of calls fixes the order in each of the two
    // lists.
    auto const pair = [&](int a, int b) {
        expected[size_t(a)].push_back(uint8_t(b));
        expected[size_t(b)].push_back(uint8_t(a));
    };
    size_t pairs = 0;
    for (char const* line : exclusionListing) {
        std::string const text(line);
        size_t const with = text.find(" with ");
        ASSERT_NE(with, std::string::npos) << text;
        int const a = playerTraitNamed(text.substr(0, with));
        ASSERT_GE(a, 0) << text;
        // Six is the length of " with ". In "FRAIL with CONSTITUTION, STURDY" the match is at 5,
        // so the names begin at 11.
        std::istringstream others(text.substr(with + 6));
        std::string name;
        while (std::getline(others, name, ',')) {
            // Removes the space left after the comma, since the name must match exactly. A blank
            // piece is erased whole.
            name.erase(0, name.find_first_not_of(' '));
            int const b = playerTraitNamed(name);
            // Fatal, because a -1 would become a huge index inside pair.
            ASSERT_GE(b, 0) << name;
            pair(a, b);
            ++pairs;
        }
    }
    // Confirms that the listing itself was read in full before its pairs are relied on.
    EXPECT_EQ(pairs, 94u);
    // Must run after the listed pairs. WHITE_MAGIC, for example, gets CURSED and VAMPIRISM from
    // the listing and only then NO_MAGIC.
    for (auto const& [group, against] : {std::pair{TraitType::WAY_OF_MAGIC, TraitID::NO_MAGIC},
                                         std::pair{TraitType::WAY_OF_THE_GODS, TraitID::VAMPIRISM}}) {
        for (auto const& [type, entries] : groupListings) {
            if (type != group) continue;
            std::istringstream in(entries);
            std::string entry;
            while (std::getline(in, entry, ',')) {
                int id = -1;
                // Only the leading id matters here; the name and cost are left unread.
                std::istringstream(entry) >> id;
                pair(against, id);
            }
        }
    }
    for (int id = 0; id < TraitID::COUNT; ++id) {
        SCOPED_TRACE(traitIDNames[id]);
        EXPECT_EQ(traitDefinitions[id].getExclusions(), expected[size_t(id)]);
    }
}

TEST_F(TraitTableTest, MonsterTraitKeepsDefaultsButItsName) {
    TraitDefinition const& flying = traitDefinitions[TraitID::MONSTER_FLYING];
    // Pins the numeric id, well apart from the player ids that end at 139.
    EXPECT_EQ(TraitID::MONSTER_FLYING, 150);
    EXPECT_EQ(flying.name.view(), "[TRAIT_MONSTER_FLYING]");
    EXPECT_EQ(flying.getType(), TraitType::ANY);
    EXPECT_EQ(flying.getCost(), 0);
    EXPECT_FALSE(flying.isInitialized());
    EXPECT_EQ(flying.getIcon(), nullptr);
}

TEST_F(TraitTableTest, GroupNamesAndColoursFallBackToAny) {
    struct Case {
        // An int, not the enumeration, so that values beyond the known groups can be passed in.
        int type;
        char const* key;
        Colour colour;
    };
    // Types 0 to 8 have a name and colour of their own; 9, 10 and 255 must share one name and
    // white.
    Case const cases[] = {
        {0, "[TRAIT_TYPE_WAY_OF_THE_WARRIOR]", {255, 0, 0}},
        {1, "[TRAIT_TYPE_WAY_OF_THE_ADVENTURER]", {0, 255, 0}},
        {2, "[TRAIT_TYPE_WAY_OF_THE_SHADOW]", {32, 32, 255}},
        {3, "[TRAIT_TYPE_WAY_OF_THE_MARKSMAN]", {255, 140, 0}},
        {4, "[TRAIT_TYPE_WAY_OF_MAGIC]", {255, 0, 255}},
        {5, "[TRAIT_TYPE_WAY_OF_THE_GODS]", {0, 255, 255}},
        {6, "[TRAIT_TYPE_RACIAL]", {255, 255, 0}},
        {7, "[TRAIT_TYPE_PROFICIENCY]", {139, 69, 19}},
        {8, "[TRAIT_TYPE_FLAW]", {150, 150, 150}},
        {9, "[TRAIT_TYPE_ANY]", {255, 255, 255}},
        {10, "[TRAIT_TYPE_ANY]", {255, 255, 255}},
        {255, "[TRAIT_TYPE_ANY]", {255, 255, 255}},
    };
    for (auto const& [type, key, colour] : cases) {
        SCOPED_TRACE(type);
        // Without a loaded language a key shows as itself.
        EXPECT_EQ(getTraitTypeName(type), ResourceManager::getString(StringID(key)));
        // Dereferenced, so colours are compared by value, and even type 255 must yield one.
        EXPECT_EQ(*getTraitTypeColour(type), colour);
    }
}

TEST_F(TraitTableTest, FillingTwiceDoesNotDoubleTheExclusions) {
    // The second fill, after the one in SetUp. If it appended to the lists already there, FRAIL
    // would have 8 entries instead of 4 and NO_MAGIC 54 instead of 27.
    initializeTraits();
    EXPECT_EQ(traitDefinitions[TraitID::FRAIL].getExclusions().size(), 4u);
    // Five listed pairs plus the 22 traits of magic.
    EXPECT_EQ(traitDefinitions[TraitID::NO_MAGIC].getExclusions().size(), 27u);
}
