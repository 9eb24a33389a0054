// The bestiary as the game loads it: every monster's level and types as the
// design lists them, the rows written out in full, and every count and range
// that holds across the table; then the check's rules and the random lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "graphics/texture.h"
#include "support/record_support.h"
#include "support/test_support.h"

namespace vorrak::Creatures {
using vorrak::ability::SpellID;
using vorrak::testing::LogCapture;

namespace {

// "NAME level base/sub" for every monster in id order, written out
// independently of the table.
constexpr char const* levelsAndTypes =
    "ELDERORCTHIEF 8 1/11; GHOST 13 8/3; MASTERILLUSIONIST 45 1; TROLL 15 1/11; STONEGRAPPLEVINES 7 5; "
    "HELLSPAWN 17 6/8; LOROCYPROCA 21 8; KOBOLD 5 1; WATERGRAPPLEVINES 4 5/10; SANDMAN 5 8; "
    "TWO_HEADEDOGRE 10 1/11; WINGEDDEVIL 26 6; GIANTOCTOPUS 9 4/10; GIANTSNAIL 3 4; "
    "HAUNTED_ARMOUR 12 3/15; KRAKEN 34 4/10; PHANTOM 14 8/3; SLUG_WIZARD 20 4; SLIMEGOLEM 21 15; "
    "CHERUB 100 13; "
    "GOBLINPEON 1 1/11; GLUTTONOUSDEMON 75 6; SPIDERQUEEN 28 9; KINGRAT 10 14/4; GIANTCENTIPEDE 6 4; "
    "HYDRA 19 4; ORC_ARCHER 4 1/11; GIANT_MAGGOT 2 4; GIANTBLOWFISH 6 4/10; ZOMBIE 4 3; "
    "FLESHGOLEM 23 15; GIANTJELLYFISH 6 4/10; OGRE_VAMPIRE 29 3/11; ICEGIANT 26 1/11; LICHLORD 70 3/7; "
    "ETTIN 10 1/11; NIGHTMARE 25 8/3; SABERTOOTHTIGER 9 4; MAGMALIZARD 9 4/16; MUMMY_PRIEST 19 3; "
    "SKELETON_ARCHER 2 3; PRISMATICLORD 31 1; VULTURE 1 4; MUMMY 13 3; MYKONID_DEEP 17 5; "
    "INVISIBLEGRAPPLEVINES 9 5; WOODGOLEM 5 15; DANCINGBONES 2 3; JUMPINGSPIDER 10 4/9; "
    "GOBLINASSASSIN 6 1/11; "
    "TOAD 1 4; SKELETON_RAIDER 2 3; DEMONMAN_MAGE 14 6/1; GIANTSNAKE 2 4; DRAGONTURTLE 16 2/10; "
    "JELLYCUBE 12 7; COLOSSUS 100 13; ARCHMAGE 35 1; GIANTANT 5 4; SHADOWDEMON 61 6; "
    "EVILFAERIE 10 8/1; SIRENE 13 6/10; MUMMY_WARRIOR 16 3; ORCTHIEF 5 1/11; GHOUL 4 3; "
    "DEMONMAN_THIEF 13 6/1; GOBLINSHAMAN 1 1/11; GIANTSCORPION 11 4; ICEGRAPPLEVINES 3 5; "
    "HELLKNIGHT 47 6; "
    "LEPRECHAUN 6 1; IMP 3 6/16; MOON_TROLL 30 1/11; ANCIENTVAMPIRE 30 3; GOATAUR 10 1; GIANTWASP 9 4; "
    "LIVINGEARTH 11 15; GREENHORNET 9 4; UNDEADKNIGHT 10 3; WATERNYMPH 7 1/10; "
    "SKELETONMAGE 13 3; WYVERN 18 2; DRAGONGOLEM 16 15/2; PLAGUERAT 5 4/14; "
    "SALAMANDER_STORMCALLER 20 1; BLOB 8 7; REDDRAGON 28 2/16; GOBLINKING 25 11/1; MERMAID 6 1/10; "
    "EVILHERO 8 1; "
    "MADMAGICIAN 5 1; DRAGONMAN_GREEN 11 2/1; GRAPPLEVINES 1 5; DAEMON 60 6; DRACONIC_LORD 40 2; "
    "STONESUFFOCATOR 10 5; ELDERORCPRIEST 7 1/11; CONJURER 10 1; RATMANMARAUDER 3 1/14; "
    "HELL_HOUND 3 4/6; "
    "SHADOW 12 8/3; GIANTMOSQUITO 8 4; GREY_SNAKE 3 4; BOULDER_BEETLE 1 4; WATERDRAGON 15 2/10; "
    "STONEGOLEM 17 15; ELDERMYKONID 8 5; NOSFERATU 35 3; BLUEBLOB 6 7; VAMPIRE 25 3; "
    "DJINN 15 7/8; WATERTROLL 15 10/11; JOTUN 1 1/11; UNICORN 10 4; HEDGEWIZARD 3 1; EXECUTOR 24 1/11; "
    "WEREWOLF 14 4/3; SALAMANDER_WARRIOR 7 1; SCARECROW 2 8; FIRESPIDER 14 4/9; "
    "WHITEJELLYFISH 2 4/10; HOBGOBLIN 6 1/11; WRAITH 7 8/3; ANGEL_OF_DEATH 100 13; ZOMBIEGENERAL 14 3; "
    "BRIGAND 6 1; POISONOUSSUFFOCATOR 8 5; SKELETON_WARRIOR 1 3; MAMMOTH 18 4; MIMIC 15 7; "
    "MIMIC_ELDER 25 7; MIMIC_ANCIENT 35 7; BLACKMAGICIAN 15 1; KELPIE 13 6; DEMONIC_GOAT 2 4/6; "
    "APPRENTICEWIZARD 4 1; OLOG_HAI 35 11/1; DEEPONE 8 1/10; SNAPPINGTURTLE 1 4/10; FIRE_GIANT 26 1/16; "
    "ORC_VETERAN 7 1/11; ENT 27 5; GIANT_BAT 4 4/12; QUASIT 4 6; LIZARDCHAMPION 11 1; NECROMANCER 12 1; "
    "WOLFSPIDER 5 4/9; DEMONMAN_KNIGHT 14 6/1; UNHOLD 13 8/3; ELDERORCWITHSTAFF 5 1/11; "
    "GOBLIN_WORG_RIDER 9 1/11; DROWNEDKNIGHT 15 3/10; NATURE_ANGEL 9 13; WILL_O_THE_WHISP 5 8; "
    "GIANTGOLDFISH 1 4/10; SUCCUBUS 13 6/1; DEMONPRINCE 90 6; GRIMLOCK 6 1/11; TARANTULA 14 4/9; "
    "CYCLOPS 28 1/13; "
    "OBSIDIANGOLEM 31 15; GOBLINDARKMAGE 7 1/11; DARKELF 6 1; TRAPDOORSPIDER 8 4/9; DEMONMAN 11 6/1; "
    "SPECTRE 29 8/3; THIEF 2 1; KINGCENTIPEDE 6 4; GIANTCROW 3 4; SKELETON 1 3; "
    "GIANTELECTRICEEL 15 4/10; BONE_HORROR 4 3; GIANTLIZARD 4 4; POLTERGEIST 15 8/3; DARKWOLF 1 4; "
    "AMBERGOLEM 25 15; GRIFFIN 15 4; HORNEDRAT 10 4/14; FIRESPITTER 6 15/16; GIANTCROSSSPIDER 12 4/9; "
    "GIANTSLUG 1 4; BAT 1 4/12; GORGON 15 7; EYE 20 7; DEVESTATIONEYE 60 6; REDJELLYFISH 8 4/10; "
    "BASILISK 28 4; GIANTHORSEFLY 2 4; MINOTAUR 25 1; FLOATINGEYES 55 7; "
    "GOLDEN_DRAGON 34 2; CENTAURWARLORD 40 1/4; ROC 25 4; CAMOFLAGUETOAD 4 4; DARKELF_CONJURER 8 1; "
    "MONSTROUSTURTLE 3 4; SALAMANDER_KNIGHT 14 1; DEEP_DWARF 5 1; DEEP_DWARF_BERSERKER 8 1; "
    "POISONOUSBEETLE 5 4; "
    "HARPY 5 1; GARGOYLE 11 6; DRAGONMAN_BLUE 11 2/1; CENTAUR 12 1/4; SEA_SNAKE 2 1/10; "
    "ZOMBIE_ETTIN 15 3/11; ALBINORAT 2 4/14; BEHOLDER 19 7; SKELETON_THIEF 5 3; BLUEDRAGON 24 2; "
    "FORESTNYMPH 7 1; ORCWITHSTAFF 4 1/11; ELDERLICH 90 3/13; SKELETON_DRAGON 26 2/3; GREENSLIME 8 7; "
    "MUMMY_PHARAO 27 3; GIANT 24 1; MANTICORE 12 4; FEMALE_WARRIOR 4 1; GRAND_AVATAR 24 15; "
    "WATERDEMON 18 6/10; GRYPHON 16 4; LIGHTNINGELEMENTAL 95 7; BLUEJELLYFISH 4 4/10; WINGEDDEMON 48 6; "
    "LIZARDWARRIOR 6 1; CORRUPTED_ANGEL 70 13; NOKKEN 5 5/10; INVISIBLESUFFOCATOR 10 5; "
    "HORNEDTOAD 11 4; "
    "KENKU_WINGED 12 1; KENKU_WARRIOR 15 1; KENKU_SORCERER 18 1; KENKU_REAVER 21 1; "
    "SALAMANDER_MYSTIC 12 1; DEEPELF 12 1; HUMANSNAKE 7 1; DRAKE 14 2; ORC 5 1/11; "
    "FIREGRAPPLEVINES 10 5/16; "
    "GLOB 6 7; BLACK_DRAGON 21 2; PHASE_BAT 17 4/12; GREATKOBOLD 7 1; SEAMONSTER 16 4/10; WITCH 11 1; "
    "GIANT_RAT 1 4/14; ORCPRIEST 6 1/11; ELEPHANT_SLUG 6 4; GOBLINOLD 2 1/11; "
    "LORDOFTHEUNDEAD 22 3; FROST_GIANT 26 1; FIREMAGICIAN 15 1; DARKANGEL 16 13; OKLOB_PLANT 3 5; "
    "GIANTSEAHORSE 12 4/10; GIANTFERRET 7 4/14; DROWNEDSAILOR 12 3/10; DEATH_OOZE 12 7/3; "
    "STARCURSED_MASS 20 7/13; "
    "EVILEYE 21 8; VIKINGSKELETON 9 3; BLOODSHADOW 65 8/3; TOMBSHADOW 17 8/3; EVILPRIEST 4 1; "
    "BEHEMOTH 70 4; HORNEDDEMON 66 6; NINJA 11 1; SPECTRAL_SPIDER 25 4/9; FOREST_SPIRIT 11 7/5; "
    "MASTERTHIEF 9 1; FIRESUFFOCATOR 13 5/16; SCALEDLIZARD 5 4; UNDYING_ONE 95 6; HORNEDLIZARD 7 4; "
    "YOUNGREDDRAGON 18 2/16; FIREDEMON 17 6/16; ORANGEBLOB 6 7/16; BANSHEE 45 8/3; BEETLE 3 4; "
    "GELATINOUSCUBE 8 7; EVILCHAMPION 26 1; ENCHANTRESS 7 1; PHOENIX 16 7/16; MYKONID_POISON 12 5; "
    "HELLBINDER 27 1; GREENDRAGON 21 2; KILLERFROG 9 4; GOBLINCHAMPION 8 1/11; ARAKNA 11 4/9; "
    "GIANTCOBRA 6 4; GIANTSTAGBEETLE 4 4; ELDERORCVETERAN 12 1/11; LAMIA 17 7; MYKONID 5 5; "
    "HUGESPIDER 3 4/9; FROSTDEMON 25 6; GIANTHORNET 7 4; CRYSTALGOLEM 40 15; GOBLIN 1 1/11; "
    "GIANTSPIDER 5 4/9; FOUR_HANDEDOGRE 20 1/11; INVISIBLESTALKER 8 8; POISONMUMMY 16 3; HELLPIG 8 4/6; "
    "SHADOW_IMP 8 6; ORCMAGE 6 1/11; JIANGSHI 32 3/8; BEELZEBUB 60 6/16; EFREET 50 7/8; "
    "OGRE 8 1/11; AMAZON 18 1; PURPLEWORM 10 4; GIANTBIRDSPIDER 9 4/9; LIZARDMAN 5 1; "
    "POISONOUSGRAPPLEVINES 4 5; ZOMBIE_CRAB 4 10/3; THORN_HUNTER 24 5; SPELLFORGED_GOLEM 28 15; "
    "GHAST 14 3; "
    "UNSPEAKABLE 72 6; DEMONIC_VINES 33 5/6; SWAMP_WORM 36 5/10; DRYAD 22 1/5; "
    "DEEPELF_HIGH_PRIEST 37 1; MEDUSA 20 1; ENTROPY_WEAVER 80 13; FROST_HOUND 3 4/6; "
    "LORD_OF_FIRE 28 1/16; GREATER_JOTUN 9 1/11; "
    "LURKING_HORROR 65 6; ";

// The rows written out above. The design's counts (how many monsters fly, how
// long each random list is) are statements about these rows; a row added after
// them answers to the rules that hold for every row and to the row check.
uint16_t const designedRows = static_cast<uint16_t>(
    std::min<long>(std::count(levelsAndTypes, levelsAndTypes + std::strlen(levelsAndTypes), ';'), MonsterID::COUNT));

// The monsters the design leaves silent; every other monster has a voice.
constexpr char const* silentMonsters =
    "STONEGRAPPLEVINES HELLSPAWN WATERGRAPPLEVINES SANDMAN GIANTSNAIL SLUG_WIZARD SPIDERQUEEN GIANTCENTIPEDE "
    "GIANT_MAGGOT GIANTBLOWFISH FLESHGOLEM MAGMALIZARD MYKONID_DEEP INVISIBLEGRAPPLEVINES WOODGOLEM "
    "DANCINGBONES JUMPINGSPIDER GIANTANT DEMONMAN_THIEF GIANTSCORPION ICEGRAPPLEVINES SALAMANDER_STORMCALLER "
    "DRAGONMAN_GREEN STONESUFFOCATOR BOULDER_BEETLE ELDERMYKONID BLUEBLOB DJINN JOTUN SCARECROW FIRESPIDER "
    "WHITEJELLYFISH POISONOUSSUFFOCATOR MIMIC MIMIC_ELDER MIMIC_ANCIENT DEEPONE SNAPPINGTURTLE WOLFSPIDER "
    "DROWNEDKNIGHT NATURE_ANGEL WILL_O_THE_WHISP GIANTGOLDFISH TARANTULA DARKELF TRAPDOORSPIDER "
    "KINGCENTIPEDE GIANTELECTRICEEL BONE_HORROR GIANTLIZARD AMBERGOLEM FIRESPITTER GIANTCROSSSPIDER "
    "GIANTSLUG GORGON EYE REDJELLYFISH BASILISK GIANTHORSEFLY FLOATINGEYES CAMOFLAGUETOAD MONSTROUSTURTLE "
    "POISONOUSBEETLE GARGOYLE DRAGONMAN_BLUE MUMMY_PHARAO LIGHTNINGELEMENTAL BLUEJELLYFISH NOKKEN "
    "INVISIBLESUFFOCATOR SALAMANDER_MYSTIC DEEPELF FIREGRAPPLEVINES GLOB PHASE_BAT ELEPHANT_SLUG DARKANGEL "
    "OKLOB_PLANT GIANTSEAHORSE SPECTRAL_SPIDER FOREST_SPIRIT FIRESUFFOCATOR SCALEDLIZARD HORNEDLIZARD "
    "ORANGEBLOB BEETLE PHOENIX MYKONID_POISON ARAKNA GIANTSTAGBEETLE MYKONID HUGESPIDER CRYSTALGOLEM "
    "GIANTSPIDER INVISIBLESTALKER EFREET PURPLEWORM GIANTBIRDSPIDER POISONOUSGRAPPLEVINES ZOMBIE_CRAB "
    "THORN_HUNTER DEEPELF_HIGH_PRIEST ENTROPY_WEAVER ";

// An unknown name fails the test but does not stop it: the function goes on with id 0, the first
// row. Follow-up failures about that row can therefore be the result of a misspelt name.
MonsterID::Enum idOf(std::string_view name) {
    auto id = monsterIDNames.find(name);
    EXPECT_TRUE(id) << name;
    return static_cast<MonsterID::Enum>(id.value_or(0));
}

// Splits at white space, so the blank at the end of the long lists adds nothing, and a name given
// twice counts once.
std::set<MonsterID::Enum> idsOf(std::string const& names) {
    std::set<MonsterID::Enum> ids;
    std::istringstream in(names);
    for (std::string name; in >> name;) ids.insert(idOf(name));
    return ids;
}

// The designed rows that carry the trait.
std::set<MonsterID::Enum> withTrait(TraitID::Enum trait) {
    std::set<MonsterID::Enum> ids;
    // Stops at the rows of the listing above, so that a monster added later does not shift the
    // sets and counts the tests compare with.
    for (uint16_t id = 0; id < designedRows; ++id) {
        auto const monster = static_cast<MonsterID::Enum>(id);
        if (MonsterProfile::get(monster).hasTrait(trait)) ids.insert(monster);
    }
    return ids;
}

// How many designed rows the predicate holds for.
int countWhere(auto predicate) {
    int n = 0;
    // The result of the predicate is added as 0 or 1. Like withTrait, this looks at the designed
    // rows only.
    for (uint16_t id = 0; id < designedRows; ++id) n += predicate(MonsterProfile::get(static_cast<MonsterID::Enum>(id)));
    return n;
}

// Collects the numbers of the random lists that hold the monster. On the way it checks that no
// list holds it twice, which would double its chance of being picked.
std::set<uint8_t> listsHolding(MonsterID::Enum id) {
    std::set<uint8_t> lists;
    for (uint8_t list = 0; list < RANDOM_MONSTER_LIST_COUNT; ++list) {
        auto const& members = RandomMonsterLists[list];
        auto const n = std::count(members.begin(), members.end(), id);
        EXPECT_LE(n, 1) << "list " << int(list);
        if (n) lists.insert(list);
    }
    return lists;
}

// The table is loaded once for the whole suite and shared by its tests, with the log of that load
// kept for the first test to examine. A test that alters records or lists must call reload()
// before it ends, or the tests after it would see its changes. RandomMonster inherits this loading
// and reloads in its TearDown.
class MonsterTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LogCapture log;
        initializeMonsters();
        // Has to be copied out here, since the capture ends with this function.
        loadLog = log.lines();
    }
    // Tests that change records or lists load the table again afterwards.
    static void reload() {
        LogCapture quiet;
        initializeMonsters();
    }
    static inline std::vector<LogCapture::Line> loadLog;
};

}  // namespace

TEST_F(MonsterTable, LoadingLogsItsCountAndNoWarning) {
    // Stops the test when nothing was logged, because front() on an empty vector is undefined.
    ASSERT_FALSE(loadLog.empty());
    EXPECT_EQ(loadLog.front().level, LogLevel::INFO);
    EXPECT_EQ(loadLog.front().text, fmt::format("Loading {} monsters...", MonsterID::COUNT));
    for (auto const& line : loadLog) {
        // The test folder holds no pictures; the asset tests look at the sprites.
        if (line.text.starts_with("File does not exist: ")) continue;
        // Whatever is not about a picture has to be plain information, so any warning from the
        // check of the rows fails here with its text.
        EXPECT_EQ(line.level, LogLevel::INFO) << line.text;
    }
}

// Walks the listing and the table side by side, with id counting the entries. A monster inserted
// in the middle of the table without its entry shifts all that follow, so the name is compared
// first for each row.
TEST_F(MonsterTable, EveryMonsterHasItsLevelTypesNameAndSprite) {
    std::istringstream entries(levelsAndTypes);
    uint16_t id = 0;
    for (std::string entry; std::getline(entries, entry, ';');) {
        std::istringstream fields(entry);
        std::string name, types;
        int level = 0;
        // The text ends in "; ", which leaves a last entry of a single blank. It has no fields and
        // is skipped without using up an id.
        if (!(fields >> name >> level >> types)) continue;
        // Guards the table accesses below in case the listing is longer than the table.
        ASSERT_LT(id, MonsterID::COUNT);
        auto const profile = MonsterProfile::get(static_cast<MonsterID::Enum>(id));
        EXPECT_EQ(monsterIDNames[id], name);
        EXPECT_EQ(profile.getID(), id);
        EXPECT_EQ(profile.getLevel(), level) << name;
        // The types read "base/sub", or just "base" without a subtype. The ghost's "8/3" gives
        // base 8 and subtype 3, and a plain "1" gives base 1 and subtype 0.
        auto const slash = types.find('/');
        int const base = std::stoi(types.substr(0, slash));
        int const sub = slash == std::string::npos ? 0 : std::stoi(types.substr(slash + 1));
        EXPECT_EQ(profile.getBaseType(), base) << name;
        EXPECT_EQ(profile.getSubtype(), sub) << name;
        EXPECT_EQ(monsterProfiles[id].name.view(), "[MONSTER_" + name + "]");
        // A null sprite ends the test here, as the next check reads the path through the pointer.
        ASSERT_NE(profile.getSprite(), nullptr) << name;
        EXPECT_TRUE(profile.getSprite()->getPath().ends_with("monsters/MONSTER_" + name + ".png"))
            << profile.getSprite()->getPath();
        ++id;
    }
}

// What a maintainer gives a new monster besides its row: the name and the
// description in the English texts, a picture in the sprite table, a voice
// unless the design leaves it silent, a level within the bands (1 to 100) and
// a base type. The failure names each row that lacks something and what.
TEST_F(MonsterTable, EveryRowHasItsTextsSpriteVoiceAndBand) {
    std::filesystem::path const source = VORRAK_SOURCE_DIR;
    std::set<std::string> texts, sprites;
    std::istringstream textLines(vorrak::testing::readFile(source / "data" / "languages" / "english" / "monsters.txt"));
    // Keeps the key with its brackets and drops whatever follows on the line. If a line has no
    // closing bracket, find gives npos, which wraps to 0 after adding one, and only an empty
    // string is stored.
    for (std::string line; std::getline(textLines, line);)
        if (line.starts_with("[")) texts.insert(line.substr(0, line.find(']') + 1));
    std::istringstream spriteLines(vorrak::testing::readFile(source / "assets" / "sprites.tsv"));
    // The path is the first column, up to the tab. A line without a tab is taken whole.
    for (std::string line; std::getline(spriteLines, line);) sprites.insert(line.substr(0, line.find('\t')));
    // With an empty file every monster would be reported as lacking its text or sprite. Stopping
    // here points at the file instead.
    ASSERT_FALSE(texts.empty());
    ASSERT_FALSE(sprites.empty());

    std::set<MonsterID::Enum> const silent = idsOf(silentMonsters);
    std::vector<std::string> lacking;
    // Unlike the counts of the design, these demands hold for every row, so the loop runs to the
    // end of the table and covers monsters added later.
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        std::string const name(monsterIDNames[id]);
        auto const p = MonsterProfile::get(MonsterID::Enum(id));
        // Collects the shortcomings instead of failing at once, so one run lists everything that
        // is still to be done for a new monster.
        auto lacks = [&](bool missing, char const* what) {
            if (missing) lacking.push_back(name + ": " + what);
        };
        lacks(!texts.count("[MONSTER_" + name + "]"), "no name text");
        lacks(!texts.count("[MONSTER_" + name + "_DESCRIPTION]"), "no description text");
        lacks(!sprites.count("monsters/MONSTER_" + name + ".png"), "no row in the sprite table");
        // Only a missing voice is reported. The opposite, a voice on a monster listed as silent,
        // is caught by SoundsAreTheMonsterVoices.
        lacks(!p.getSound() && !silent.count(MonsterID::Enum(id)), "no voice");
        lacks(p.getLevel() < 1 || p.getLevel() > 100, "a level in no band");
        lacks(p.getBaseType() == CreatureType::NONE, "no base type");
    }
    // Comparing with an empty list, rather than asking whether it is empty, makes the failure
    // print the entries.
    EXPECT_EQ(lacking, std::vector<std::string>{});
}

TEST_F(MonsterTable, SpritesAreAskedForInLoadingOrder) {
    // Id order, except that MEDUSA comes first, UNSPEAKABLE follows
    // GLUTTONOUSDEMON and GHAST follows GHOUL.
    auto textureOf = [](MonsterID::Enum id) { return MonsterProfile::get(id).getSprite()->getID(); };
    std::vector<MonsterID::Enum> order{MonsterID::MEDUSA};
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const monster = static_cast<MonsterID::Enum>(id);
        // These three are taken out of the id order. MEDUSA is already at the front, and the other
        // two are put in right after the monster they follow.
        if (monster == MonsterID::MEDUSA || monster == MonsterID::UNSPEAKABLE || monster == MonsterID::GHAST) continue;
        order.push_back(monster);
        if (monster == MonsterID::GLUTTONOUSDEMON) order.push_back(MonsterID::UNSPEAKABLE);
        if (monster == MonsterID::GHOUL) order.push_back(MonsterID::GHAST);
    }
    // Shows that each of the three exceptions was put back once. Were GHOUL to lose its id, for
    // example, GHAST would be missing and the count one short.
    ASSERT_EQ(order.size(), MonsterID::COUNT);
    // Only the distance between neighbours is checked, always one. The first texture id may be any
    // number, so textures loaded before the monsters do not disturb the test.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(textureOf(order[i]), textureOf(order[i - 1]) + 1) << monsterIDNames[order[i]];
}

TEST_F(MonsterTable, RowsGivenInFullReadBackExactly) {
    // One row as written by hand: an empty sound means the monster is silent, and the comments
    // give the order of the numbers, which the loops below rely on.
    struct Row {
        char const* name;
        std::optional<int> sound;
        std::array<int, 5> resistances;  // magic, fire, poison, lightning, cold
        std::array<int, 7> stats;        // life, armour, attack, strength, dexterity, perception, block
        char const* traits;
        std::vector<SpellID::Enum> abilities;
    };
    using enum SpellID::Enum;
    Row const rows[] = {
        {"ELDERORCTHIEF", SOUND_ORC, {0, 0, 0, 0, 0}, {17, 2, 35, 20, 15, 0, 0}, "STEALTHY THIEVERY MONSTER_AMBUSH", {PICK_POCKETS}},
        {"GHOST", SOUND_GHOST, {25, 0, 100, 0, 100}, {17, 0, 25, 20, 25, 0, 0}, "MONSTER_CRITICAL_IMMUNE MONSTER_INVULNERABLE", {}},
        {"TROLL", SOUND_ORC, {0, 0, 0, 0, 100}, {84, 4, 50, 45, 20, 20, 0}, "MONSTER_DROP_MUNDANE_TREASURE MONSTER_REGENERATION", {ROCK_THROW}},
        {"KRAKEN", SOUND_SEA_MONSTER, {50, 0, 0, 0, 0}, {126, 5, 60, 80, 40, 0, 0}, "", {}},
        {"CHERUB", SOUND_BEHEMOTH, {75, 100, 0, 0, 100}, {551, 25, 135, 205, 125, 50, 0},
         "MONSTER_CRITICAL_IMMUNE MONSTER_DROP_UNCOMMON_TREASURE MONSTER_FLYING MONSTER_INVULNERABLE MONSTER_PETRIFY MONSTER_LEADER",
         {FROST_BREATH, THUNDERBOLT, POISON_BREATH, FIRE_BREATH, PETRIFY}},
        {"GOBLINPEON", SOUND_GOBLINOID, {0, 0, 0, 0, 0}, {2, 0, 10, 5, 5, 0, 0}, "", {}},
        {"SPIDERQUEEN", std::nullopt, {0, -100, 100, 0, 0}, {159, 15, 80, 115, 45, 0, 0},
         "MONSTER_CRITICAL_IMMUNE MONSTER_POISONOUS MONSTER_UNIQUE MONSTER_LEADER", {}},
        {"SKELETON_ARCHER", SOUND_SKELETON, {0, 0, 100, 0, 0}, {2, 0, 15, 10, 5, 15, 0}, "ARCHERY MONSTER_BONELURKER", {SHOOT_ARROW}},
        {"ARCHMAGE", SOUND_MOHAHA, {0, 0, -25, 0, 0}, {167, 3, 60, 80, 35, 40, 0}, "MONSTER_DROP_UNCOMMON_TREASURE",
         {SPARK, CURSE, PILFERING_HAND, DRAIN_MANA, DRAIN_LIFE, FROST_BOLT, TELEPORT_TARGET_BACK_TO_ENTRANCE, DISPEL,
          FIRELANCE, SUMMON_MONSTER, THUNDERBOLT, COSMIC_BLAST, ILLUSION, ARCANE_BOLT, COUNTERSPELL, BLIND, FEAR, MAGE_ARMOUR}},
        {"MEDUSA", SOUND_SNAKE, {0, 0, 100, 0, 0}, {50, 6, 30, 25, 30, 30, 0}, "MONSTER_PETRIFY MONSTER_POISONOUS", {PETRIFY}},
        {"LORD_OF_FIRE", SOUND_ORC, {0, 100, 0, 0, -100}, {159, 15, 80, 115, 45, 25, 0},
         "MONSTER_CRITICAL_IMMUNE MONSTER_UNIQUE MONSTER_LEADER", {FIRELANCE, SPARK}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const p = MonsterProfile::get(idOf(row.name));
        EXPECT_EQ(p.getSound(), row.sound);
        EXPECT_EQ(p.getResistance(DamageType::PHYSICAL), 0);
        // Relies on the five types following MAGIC without gaps in the order magic, fire, poison,
        // lightning, cold. Reordering the enum would compare the wrong columns. Physical
        // resistance is not in the row, as it is 0 throughout.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p.getResistance(DamageType::Enum(DamageType::MAGIC + i)), row.resistances[i]);
        std::array<int, 7> const stats{p.getMaxHealth(), p.getArmour(),     p.getAttack(),     p.getStrength(),
                                       p.getDexterity(), p.getPerception(), p.getBlockChance()};
        EXPECT_EQ(stats, row.stats);
        std::set<std::string> expected, actual;
        std::istringstream in(row.traits);
        for (std::string t; in >> t;) expected.insert(t);
        // Goes through all traits and not just the expected ones, so a trait the row does not name
        // fails as well. Both sides are sets, which makes the order of the names irrelevant.
        for (uint8_t t = 0; t < TraitID::COUNT; ++t)
            if (p.hasTrait(TraitID::Enum(t))) actual.insert(std::string(traitIDNames[t]));
        EXPECT_EQ(actual, expected);
        // The profile holds its abilities as plain 16-bit numbers, so the row is converted before
        // comparing. Order and repetitions count here.
        std::vector<uint16_t> const abilities(row.abilities.begin(), row.abilities.end());
        EXPECT_EQ(p.getAbilities(), abilities);
    }
}

TEST_F(MonsterTable, ReadsAsTheStartUpEdgeCasesSay) {
    auto const peon = MonsterProfile::get(MonsterID::GOBLINPEON);
    EXPECT_EQ(peon.getLevel(), 1);
    EXPECT_EQ(peon.getMaxHealth(), 2);
    EXPECT_EQ(peon.getAttack(), 10);
    EXPECT_EQ(peon.getSpellPower(), 0);
    // The peon must answer to both its base type and its subtype, and to none of the others.
    for (uint8_t type = 0; type <= CreatureType::FIRE; ++type)
        EXPECT_EQ(peon.isCreatureType(CreatureType::Enum(type)), type == CreatureType::HUMANOID || type == CreatureType::GOBLINOID);

    auto const cherub = MonsterProfile::get(MonsterID::CHERUB);
    // Level 100 gives 100 * 1.58742 + 4 = 162.742, cut to 162.
    EXPECT_EQ(cherub.getSpellPower(), 162);
    // Five abilities at ten per cent each.
    EXPECT_EQ(cherub.getAbilityUseChance(), 50);
    EXPECT_EQ(cherub.getResistance(DamageType::MAGIC), 75);
    EXPECT_EQ(cherub.getResistance(DamageType::PHYSICAL), 0);
    // The cherub has no subtype, so the question about NONE is answered with yes.
    EXPECT_TRUE(cherub.isCreatureType(CreatureType::NONE));

    // Fifty although it has one ability only, because picking pockets sets the chance by itself.
    EXPECT_EQ(MonsterProfile::get(MonsterID::ELDERORCTHIEF).getAbilityUseChance(), 50);
    // Lists 1 and 11 are those of its base type and subtype, and 18 holds the monsters with
    // MONSTER_AMBUSH. The kraken is of the water subtype and appears in list 10 alone, not in the
    // list of its base type 4. The spider queen is unique and is in none, and the archer is in 17
    // through MONSTER_BONELURKER.
    EXPECT_EQ(listsHolding(MonsterID::ELDERORCTHIEF), (std::set<uint8_t>{0, 1, 11, 18}));
    EXPECT_EQ(listsHolding(MonsterID::KRAKEN), (std::set<uint8_t>{10}));
    EXPECT_EQ(listsHolding(MonsterID::SPIDERQUEEN), (std::set<uint8_t>{}));
    EXPECT_EQ(listsHolding(MonsterID::SKELETON_ARCHER), (std::set<uint8_t>{0, 3, 17}));

    // Spell power follows the level for every monster with abilities.
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const p = MonsterProfile::get(MonsterID::Enum(id));
        // The product is formed as float and cut, not rounded. The conjurer below shows it: 10 *
        // 1.58742 + 4 = 19.87 becomes 19. A monster without abilities has no spell power, whatever
        // its level.
        int const expected = p.getAbilities().empty() ? 0 : static_cast<int>(float(p.getLevel()) * 1.58742f + 4.0f);
        EXPECT_EQ(p.getSpellPower(), expected) << monsterIDNames[id];
    }
    EXPECT_EQ(MonsterProfile::get(MonsterID::CONJURER).getLevel(), 10);
    EXPECT_EQ(MonsterProfile::get(MonsterID::CONJURER).getSpellPower(), 19);
}

TEST_F(MonsterTable, LevelBandsStatRangesAndTypesHoldAcrossTheTable) {
    // The level bands (1-10, 11-20, 21-40, 41-100) cover every row; the
    // listing above puts each designed row in its band.
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        int const level = MonsterProfile::get(MonsterID::Enum(id)).getLevel();
        EXPECT_TRUE(level >= 1 && level <= 100) << monsterIDNames[id] << " has level " << level << ", in no band";
    }
    std::set<MonsterID::Enum> atHundred;
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id)
        if (MonsterProfile::get(MonsterID::Enum(id)).getLevel() == 100) atHundred.insert(MonsterID::Enum(id));
    // Names the monsters at the top level, so a new row of level 100 has to be added here on
    // purpose.
    EXPECT_EQ(atHundred, idsOf("CHERUB COLOSSUS ANGEL_OF_DEATH"));

    struct Range {
        char const* stat;
        // A pointer to the getter lets one loop measure all seven stats.
        int32_t (MonsterProfile::*get)() const;
        int32_t lo, hi;
    };
    Range const ranges[] = {{"armour", &MonsterProfile::getArmour, 0, 120},
                            {"life", &MonsterProfile::getMaxHealth, 2, 551},
                            {"attack", &MonsterProfile::getAttack, 5, 460},
                            {"strength", &MonsterProfile::getStrength, 5, 340},
                            {"dexterity", &MonsterProfile::getDexterity, -25, 350},
                            {"perception", &MonsterProfile::getPerception, 0, 65},
                            {"block chance", &MonsterProfile::getBlockChance, 0, 35}};
    for (Range const& range : ranges) {
        // Starting from the opposite extremes makes the first row set both values.
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
            int32_t const v = (MonsterProfile::get(MonsterID::Enum(id)).*range.get)();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The extremes must be reached and not just kept to. Weakening the strongest monster fails
        // as surely as adding a stronger one, and either change means adjusting the range on
        // purpose. The life range, for instance, runs from the peon's 2 to the cherub's 551.
        EXPECT_EQ(lo, range.lo) << range.stat;
        EXPECT_EQ(hi, range.hi) << range.stat;
    }
    // Some negative dexterities are intended. The number of such rows is fixed so that a stray
    // minus sign is noticed.
    EXPECT_EQ(countWhere([](auto p) { return p.getDexterity() < 0; }), 10);
    EXPECT_EQ(countWhere([](auto p) { return p.getBlockChance() > 0; }), 23);

    EXPECT_EQ(countWhere([](auto p) { return p.getSubtype() == CreatureType::NONE; }), 194);
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const p = MonsterProfile::get(MonsterID::Enum(id));
        SCOPED_TRACE(std::string(monsterIDNames[id]));
        EXPECT_NE(p.getBaseType(), CreatureType::NONE);
        // BAT and FIRE occur as subtypes only, for example "4/12" for the bat and "6/16" for the
        // imp.
        EXPECT_NE(p.getBaseType(), CreatureType::BAT);
        EXPECT_NE(p.getBaseType(), CreatureType::FIRE);
        // A type repeated as subtype would add nothing; the check of the rows warns of it too.
        EXPECT_NE(p.getBaseType(), p.getSubtype());
        EXPECT_EQ(p.getResistance(DamageType::PHYSICAL), 0);
        for (uint8_t type = DamageType::MAGIC; type <= DamageType::COLD; ++type) {
            // Negative values are weaknesses, such as the -100 against cold of LORD_OF_FIRE.
            EXPECT_GE(p.getResistance(DamageType::Enum(type)), -100);
            EXPECT_LE(p.getResistance(DamageType::Enum(type)), 100);
        }
    }
}

TEST_F(MonsterTable, SoundsAreTheMonsterVoices) {
    std::set<MonsterID::Enum> const silent = idsOf(silentMonsters);
    std::set<int> used;
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const sound = MonsterProfile::get(MonsterID::Enum(id)).getSound();
        // Works in both directions: a monster that lost its voice fails, and so does a silent one
        // that was given a sound without being taken off the list.
        EXPECT_EQ(sound.has_value(), !silent.count(MonsterID::Enum(id)))
            << monsterIDNames[id] << (sound ? " has a voice but is silent by design" : " has no voice");
        if (!sound) continue;
        used.insert(*sound);
        EXPECT_NE(getSoundFileName(*sound), nullptr) << monsterIDNames[id];
    }
    // The voices are the sounds from SOUND_BEAST to SOUND_WITCH without the two left out below,
    // and two more from outside that range. A sound inserted between the two ends counts as a
    // voice and then needs a monster that uses it.
    std::set<int> voices{SOUND_EARTH, SOUND_METAL};
    for (int s = SOUND_BEAST; s <= SOUND_WITCH; ++s)
        if (s != SOUND_GROWL && s != SOUND_CHICKEN) voices.insert(s);
    // Equality of the sets means that no voice lies idle and that no monster uses a sound that is
    // not a voice.
    EXPECT_EQ(used, voices);
}

TEST_F(MonsterTable, TraitsOccurAsOftenAsDesigned) {
    std::map<std::string, size_t> const counts{
        {"MONSTER_AMBUSH", 59}, {"MONSTER_BACKUP", 38}, {"MONSTER_BONELURKER", 11}, {"MONSTER_CRITICAL_IMMUNE", 59},
        {"MONSTER_CLONE", 11}, {"MONSTER_CONTAGIOUS", 27}, {"MONSTER_DROP_MUNDANE_TREASURE", 43},
        {"MONSTER_DROP_UNCOMMON_TREASURE", 38}, {"MONSTER_EXPLODES", 16}, {"MONSTER_FLYING", 61},
        {"MONSTER_INVULNERABLE", 32}, {"MONSTER_INVISIBLE", 9}, {"MONSTER_PETRIFY", 9}, {"MONSTER_POISONOUS", 46},
        {"MONSTER_REGENERATION", 36}, {"MONSTER_SUNDER_WEAPON", 14}, {"MONSTER_SUNDER_ARMOUR", 17},
        {"MONSTER_UNIQUE", 9}, {"MONSTER_LEADER", 6}, {"MONSTER_PARALYSIS", 14}, {"MONSTER_SEE_INVISIBLE", 16},
        {"STEALTHY", 59}, {"THIEVERY", 18}, {"BLOODLUST", 15}, {"BLIND_FIGHTING", 13}, {"ARCHERY", 13}};
    // Goes through every trait, including those missing from the map, which no designed monster
    // may carry.
    for (uint8_t t = 0; t < TraitID::COUNT; ++t) {
        std::string const name(traitIDNames[t]);
        auto const found = counts.find(name);
        EXPECT_EQ(withTrait(TraitID::Enum(t)).size(), found == counts.end() ? 0 : found->second) << name;
    }
    EXPECT_EQ(withTrait(TraitID::MONSTER_UNIQUE),
              idsOf("SPIDERQUEEN KINGRAT TOAD GOBLINKING MIMIC MIMIC_ELDER MIMIC_ANCIENT LORDOFTHEUNDEAD LORD_OF_FIRE"));
    EXPECT_EQ(withTrait(TraitID::MONSTER_BONELURKER),
              idsOf("SKELETON_ARCHER DANCINGBONES SKELETON_RAIDER GHOUL UNDEADKNIGHT SKELETONMAGE SKELETON_WARRIOR "
                    "SKELETON BONE_HORROR SKELETON_THIEF VIKINGSKELETON"));
    EXPECT_EQ(withTrait(TraitID::MONSTER_LEADER),
              idsOf("CHERUB SPIDERQUEEN KINGRAT DEMONPRINCE LORDOFTHEUNDEAD LORD_OF_FIRE"));
    // The names are written out because one set serves twice: ambushing and stealth go together,
    // so a monster given one trait needs the other as well.
    auto const ambushers = idsOf(
        "ELDERORCTHIEF MASTERILLUSIONIST WINGEDDEVIL GIANTCENTIPEDE ETTIN JUMPINGSPIDER GOBLINASSASSIN GIANTANT "
        "ORCTHIEF DEMONMAN_THIEF GIANTWASP LIVINGEARTH GREENHORNET PLAGUERAT ELDERORCPRIEST JOTUN WEREWOLF "
        "SALAMANDER_WARRIOR HOBGOBLIN BRIGAND ORC_VETERAN WOLFSPIDER ELDERORCWITHSTAFF SUCCUBUS GRIMLOCK TARANTULA "
        "DARKELF TRAPDOORSPIDER DARKWOLF HORNEDRAT CENTAURWARLORD SALAMANDER_KNIGHT POISONOUSBEETLE CENTAUR "
        "ZOMBIE_ETTIN ALBINORAT BEHOLDER ORCWITHSTAFF GREENSLIME WINGEDDEMON KENKU_REAVER DEEPELF HUMANSNAKE ORC "
        "GREATKOBOLD GIANT_RAT ORCPRIEST GIANTFERRET VIKINGSKELETON HORNEDDEMON NINJA ELDERORCVETERAN GIANTHORNET "
        "GOBLIN SHADOW_IMP ORCMAGE AMAZON GIANTBIRDSPIDER LIZARDMAN");
    EXPECT_EQ(withTrait(TraitID::MONSTER_AMBUSH), ambushers);
    EXPECT_EQ(withTrait(TraitID::STEALTHY), ambushers);
}

TEST_F(MonsterTable, AbilitiesFollowTheDesignedFrequenciesAndPerceptionRule) {
    using enum SpellID::Enum;
    std::map<uint16_t, int> const counts{
        {CURSE, 35}, {DISPEL, 33}, {FEAR, 32}, {THUNDERBOLT, 31}, {DRAIN_LIFE, 30}, {SPARK, 28}, {DRAIN_MANA, 28},
        {BLIND, 20}, {FIRE_BREATH, 20}, {CHARGE, 19}, {HEAL_WOUNDS, 18}, {PILFERING_HAND, 17}, {PICK_POCKETS, 17},
        {FIRELANCE, 14}, {SUMMON_MONSTER, 14}, {ROCK_THROW, 13}, {TELEPORT_TARGET_BACK_TO_ENTRANCE, 13},
        {FROST_BOLT, 12}, {SHOOT_ARROW, 12}, {POISON_BREATH, 12}, {FROST_BREATH, 10}, {ARCANE_BOLT, 8}, {PETRIFY, 8},
        {ILLUSION, 5}, {INSECT_SWARM, 5}, {WEB, 5}, {DEATH_GAZE, 5}, {COSMIC_BLAST, 3}, {THORNS, 3}, {COUNTERSPELL, 2},
        {MAGE_ARMOUR, 1}, {WHIRLWIND, 1}, {FIREBALL, 1}, {POISON, 1}, {DIMENSIONAL_SWAP, 1}, {BALANCE, 1},
        {BARKSKIN, 1}, {ARROW_POISON, 1}};
    // Counts, for each ability, the designed monsters that have it. A set is made of each
    // monster's abilities first, so the two mummies that list BLIND twice add one each.
    std::map<uint16_t, int> listed;
    std::set<MonsterID::Enum> pickPocketsOnly;
    int withAbilities = 0;
    size_t mostOthers = 0;
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        auto const p = MonsterProfile::get(MonsterID::Enum(id));
        auto const& abilities = p.getAbilities();
        SCOPED_TRACE(std::string(monsterIDNames[id]));
        // The frequencies are the designed rows'; the rules below hold for every row.
        bool const designed = id < designedRows;
        if (designed)
            for (uint16_t a : std::set<uint16_t>(abilities.begin(), abilities.end())) ++listed[a];
        if (abilities.empty()) continue;
        withAbilities += designed;
        // The archmage is left out so that its 18 abilities can be compared with the most that any
        // other monster has.
        if (id != MonsterID::ARCHMAGE) mostOthers = std::max(mostOthers, abilities.size());
        // An archer that is poisonous must have had its plain arrow replaced by the poisoned one
        // when the table was loaded.
        EXPECT_FALSE(p.hasTrait(TraitID::MONSTER_POISONOUS) && p.hasAbility(SHOOT_ARROW));
        // Picking pockets needs no sight, as it is done next to the victim, so such monsters have
        // perception 0. Any other set of abilities needs at least 10, since 10 / 5 = 2 is the
        // first reach beyond the neighbouring tile; with 9 the abilities could not be used from
        // afar.
        if (abilities == std::vector<uint16_t>{PICK_POCKETS}) {
            if (designed) pickPocketsOnly.insert(MonsterID::Enum(id));
            EXPECT_EQ(p.getPerception(), 0);
        } else {
            EXPECT_GT(p.getPerception(), 9);
        }
    }
    EXPECT_EQ(listed, counts);
    EXPECT_EQ(withAbilities, 177);
    EXPECT_EQ(MonsterProfile::get(MonsterID::ARCHMAGE).getAbilities().size(), 18u);
    EXPECT_LT(mostOthers, 18u);
    EXPECT_EQ(pickPocketsOnly, idsOf("ELDERORCTHIEF KINGRAT ORCTHIEF DEMONMAN_THIEF LEPRECHAUN WATERNYMPH MERMAID "
                                     "RATMANMARAUDER SUCCUBUS THIEF GIANTCROW SKELETON_THIEF FORESTNYMPH KENKU_WINGED "
                                     "MASTERTHIEF"));
    // The repetition is intended: a doubled ability has twice the weight, and counting through a
    // set above hides it, so it is checked here.
    for (auto name : {"MUMMY_PRIEST", "MUMMY_PHARAO"}) {
        auto const& a = MonsterProfile::get(idOf(name)).getAbilities();
        EXPECT_EQ(std::count(a.begin(), a.end(), BLIND), 2) << name;
    }
    // The perception rule works one way only. These two have sight without abilities, which is
    // allowed.
    for (auto name : {"NOSFERATU", "VAMPIRE"}) {
        EXPECT_EQ(MonsterProfile::get(idOf(name)).getPerception(), 25) << name;
        EXPECT_TRUE(MonsterProfile::get(idOf(name)).getAbilities().empty()) << name;
    }
    // The brigand picks pockets next to its victim and shoots from afar.
    EXPECT_TRUE(MonsterProfile::get(MonsterID::BRIGAND).hasAbility(PICK_POCKETS));
    EXPECT_EQ(MonsterProfile::get(MonsterID::BRIGAND).getAbilities().size(), 2u);
}

TEST_F(MonsterTable, RandomListsHoldTheirMembersSortedByLevel) {
    struct Expected {
        size_t size;
        int lo, hi;
    };
    // Number of members, lowest and highest level of each list, in the order of the list numbers.
    // The last two sizes, 11 and 59, equal the counts of MONSTER_BONELURKER and MONSTER_AMBUSH.
    Expected const expected[RANDOM_MONSTER_LIST_COUNT] = {
        {295, 1, 100}, {96, 1, 45}, {13, 11, 40}, {42, 1, 90}, {69, 1, 70}, {20, 1, 33}, {31, 2, 95},
        {20, 6, 95},   {22, 2, 65}, {11, 3, 25},  {27, 1, 36}, {34, 1, 35}, {3, 1, 17},  {10, 9, 100},
        {6, 1, 10},    {13, 5, 40}, {12, 3, 60},  {11, 1, 13}, {59, 1, 66}};
    for (uint8_t list = 0; list < RANDOM_MONSTER_LIST_COUNT; ++list) {
        auto const& members = RandomMonsterLists[list];
        SCOPED_TRACE("list " + std::to_string(list));
        // The counts and level ranges the design gives are those of its rows.
        std::vector<uint16_t> designed;
        // Leaves out monsters added after the design. Copying keeps the order, so the first and
        // last elements are still the weakest and the strongest.
        std::copy_if(members.begin(), members.end(), std::back_inserter(designed),
                     [](uint16_t id) { return id < designedRows; });
        // Stops the test on a wrong size, since front() and back() below must not be called on an
        // empty list.
        ASSERT_EQ(designed.size(), expected[list].size);
        EXPECT_EQ(MonsterProfile::get(MonsterID::Enum(designed.front())).getLevel(), expected[list].lo);
        EXPECT_EQ(MonsterProfile::get(MonsterID::Enum(designed.back())).getLevel(), expected[list].hi);
        // Looks at the full list, later monsters included, because picking by level relies on the
        // order. Monsters of equal level may stand in any order among themselves.
        EXPECT_TRUE(std::is_sorted(members.begin(), members.end(), [](uint16_t a, uint16_t b) {
            return monsterProfiles[a].level < monsterProfiles[b].level;
        }));
    }
}

// ---- The check's rules, on records changed for the test ----

TEST_F(MonsterTable, BalanceWarningsNameTheLimitAndASuggestion) {
    struct Case {
        uint8_t level;
        int32_t life, strength, dexterity, attack;
        std::vector<std::string> warnings;
    };
    Case const cases[] = {
        {1, 17, 13, 15, 20, {}},
        {1, 18, 13, 15, 20,
         {"[MONSTER_TEST] has a lot of [LIFE] for its level: 18 (level 1). Suggestions:\n\t* Reduce [LIFE] to: 17\n\t* "
          "Increase [DUNGEON_LEVEL] to 3"}},
        {1, 17, 14, 15, 20,
         {"[MONSTER_TEST] has a lot of [STRENGTH] for its level: 14 (level 1). Suggestions:\n\t* Reduce [STRENGTH] to: 13"}},
        {2, 22, 17, 27, 26,
         {"[MONSTER_TEST] (level 2) has a lot of [DEXTERITY]: 27. Suggestions:\n\t* Reduce [DEXTERITY] to: 20\n\t* "
          "Increase [DUNGEON_LEVEL] to 6",
          "[MONSTER_TEST] (level 2) has a lot of [ATTACK]: 26. Suggestions:\n\t* Reduce [ATTACK] to: 25\n\t* Increase "
          "[DUNGEON_LEVEL] to 3"}},
        // Halves of the suggested level round away from zero: 5 / 2 + 2 + 1 = 5.5.
        {2, 27, 0, 0, 0,
         {"[MONSTER_TEST] has a lot of [LIFE] for its level: 27 (level 2). Suggestions:\n\t* Reduce [LIFE] to: 22\n\t* "
          "Increase [DUNGEON_LEVEL] to 6"}},
        {0, 999, 999, 999, 999, {"[MONSTER_TEST] has level 0!"}},
    };
    for (Case const& c : cases) {
        // A fresh record for each case keeps the table out of it, so no reload is needed
        // afterwards.
        MonsterProfile::Record record;
        record.name = StringID("[MONSTER_TEST]");
        record.level = c.level;
        record.maxHealth = c.life;
        record.strength = c.strength;
        record.dexterity = c.dexterity;
        record.attack = c.attack;
        // A new capture for every case, so that warnings of earlier cases are not compared again.
        LogCapture log;
        MonsterProfile::checkBalance(record);
        EXPECT_EQ(log.texts(LogLevel::WARNING), c.warnings) << "level " << int(c.level) << ", life " << c.life;
    }
}

// Damages five rows in different ways and runs the check once. The variables are named after the
// fault each row is given, not after the monster: the one called archer is the goblin peon.
TEST_F(MonsterTable, CheckReportsBadRecordsAndMendsArrowsAndSpellPower) {
    using enum SpellID::Enum;
    auto& archer = monsterProfiles[MonsterID::GOBLINPEON];
    archer.traits.set(TraitID::MONSTER_POISONOUS);
    // Two arrows show how far the mending goes: the result below has the first one poisoned and
    // the second left as it was.
    archer.abilities = {SHOOT_ARROW, SHOOT_ARROW};
    // Gives the peon sight, since its own row has perception 0 and ranged abilities would then
    // cause a further warning.
    archer.perception = 15;
    archer.spellPower = 5;  // kept: it has abilities now
    auto& water = monsterProfiles[MonsterID::KRAKEN];
    water.traits.set(TraitID::MONSTER_AMBUSH);
    auto& same = monsterProfiles[MonsterID::TROLL];
    same.subtype = same.baseType;
    auto& none = monsterProfiles[MonsterID::GHOST];
    none.baseType = CreatureType::NONE;
    none.abilities = {SPARK};  // and no perception
    auto& unique = monsterProfiles[MonsterID::ORC];
    unique.traits.set(TraitID::MONSTER_UNIQUE);
    unique.spellPower = 17;  // no abilities: cleared

    LogCapture log;
    checkMonsterProfiles();
    // The warnings come in id order, GHOST before TROLL before KRAKEN, and the ghost causes two.
    // The comparison covers the full list, so it also shows that arrows and spell power are put
    // right without a warning.
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{"Monster GHOST has no base type", "Monster GHOST has ranged abilities but has 0 perception",
                                        "Monster TROLL has same subtype as it's base type",
                                        "Monster KRAKEN is a Water monster and has AMBUSH which is probably not what you wanted"}));
    EXPECT_EQ(archer.abilities, (std::vector<uint16_t>{ARROW_POISON, SHOOT_ARROW}));
    EXPECT_EQ(archer.spellPower, 5);
    EXPECT_EQ(unique.spellPower, 0);
    // The check fills the random lists anew from the changed rows: the orc, now unique, has left
    // all of them, and the ambushing kraken has joined list 18.
    EXPECT_EQ(listsHolding(MonsterID::ORC), (std::set<uint8_t>{}));
    EXPECT_EQ(listsHolding(MonsterID::KRAKEN), (std::set<uint8_t>{10, 18}));
    // The five rows and the lists are shared with the tests that follow. The checks above do not
    // end the test when they fail, so this line is reached either way.
    reload();
}

TEST_F(MonsterTable, AbilityUseChanceCountsAbilities) {
    using enum SpellID::Enum;
    struct Case {
        std::vector<uint16_t> abilities;
        int chance;
    };
    // Each ability adds ten per cent up to a limit of 80, so five give 50 and nine give 80 instead
    // of 90. PICK_POCKETS anywhere in the list makes it 50, whatever the number. CHARGE brings the
    // chance down to 0 and wins over PICK_POCKETS.
    Case const cases[] = {{{}, 0},
                          {{PICK_POCKETS}, 50},
                          {{SPARK, PICK_POCKETS, CURSE}, 50},
                          {{SPARK}, 10},
                          {{SPARK, CURSE, FEAR, BLIND, DISPEL}, 50},
                          {{SPARK, CURSE, FEAR, BLIND, DISPEL, SPARK, CURSE, FEAR, BLIND}, 80},
                          {{SPARK, CURSE, CHARGE}, 0},
                          {{CHARGE, PICK_POCKETS}, 0}};
    auto& record = monsterProfiles[MonsterID::GOBLINPEON];
    for (Case const& c : cases) {
        record.abilities = c.abilities;
        EXPECT_EQ(MonsterProfile::get(MonsterID::GOBLINPEON).getAbilityUseChance(), c.chance) << c.abilities.size();
    }
    reload();
}

// ---- Random picks, on lists of known levels ----

class RandomMonster : public MonsterTable {
protected:
    void TearDown() override { reload(); }
    // Fills the land list with monsters of the given names (their table levels).
    static void useList(std::string const& names) {
        // The names are stored in the order given and are not sorted. They have to be passed by
        // rising level, as in the loaded lists, since picking relies on it.
        RandomMonsterLists[MonsterList::LAND].clear();
        std::istringstream in(names);
        for (std::string name; in >> name;) RandomMonsterLists[MonsterList::LAND].push_back(idOf(name));
    }
    // Draws many times and returns the distinct names seen, leaving out draws that gave nothing.
    // With four equally likely monsters, 300 draws miss a given one with a chance of 0.75 to the
    // power of 300, which is practically zero, so the set can be compared exactly.
    static std::set<std::string> picks(uint8_t minLevel, uint8_t maxLevel, int draws = 300) {
        std::set<std::string> seen;
        for (int i = 0; i < draws; ++i) {
            auto id = randomMonsterId(minLevel, maxLevel, MonsterList::LAND);
            if (id) seen.insert(std::string(monsterIDNames[*id]));
        }
        return seen;
    }
};

TEST_F(RandomMonster, PicksFromOneLevelBelowTheMinimumToTheMaximum) {
    globalRandom.seed(7);
    useList("GOBLINPEON VULTURE SKELETON_ARCHER GIANTSNAIL");  // levels 1, 1, 2, 3
    // The range reaches from level 0 to 1, so the two monsters of level 1 are all there is.
    EXPECT_EQ(picks(1, 1), (std::set<std::string>{"GOBLINPEON", "VULTURE"}));
    EXPECT_EQ(picks(1, 3), (std::set<std::string>{"GOBLINPEON", "VULTURE", "SKELETON_ARCHER", "GIANTSNAIL"}));
    // A minimum of 0 is the edge case: one less would wrap around to 255 in an 8-bit number and
    // leave nothing to pick.
    EXPECT_EQ(picks(0, 2), (std::set<std::string>{"GOBLINPEON", "VULTURE", "SKELETON_ARCHER"}));

    useList("DANCINGBONES ZOMBIE GHOUL KOBOLD GIANTCENTIPEDE");  // levels 2, 4, 4, 5, 6
    // The minimum of 5 lets in level 4 as well, so both monsters of level 4 join the kobold, while
    // levels 2 and 6 stay out.
    EXPECT_EQ(picks(5, 5), (std::set<std::string>{"ZOMBIE", "GHOUL", "KOBOLD"}));
}

TEST_F(RandomMonster, FallsBackToTheStrongestBelowTheRangeWithoutDrawing) {
    useList("GOBLINPEON DANCINGBONES GIANTSNAIL KINGRAT");  // levels 1, 2, 3, 10
    LogCapture log;
    // The state of the generator is compared before and after. A fallback that drew a number would
    // shift every later draw of a seeded game.
    auto const before = globalRandom.state();
    // The range is 7 to 9 and holds no monster. Of those below it the snail with level 3 is the
    // strongest, and the king rat with level 10 is above the maximum and must not be taken.
    EXPECT_EQ(randomMonsterId(8, 9, MonsterList::LAND), MonsterID::GIANTSNAIL);
    // The only entry at or below the maximum is the first one.
    EXPECT_EQ(randomMonsterId(1, 1, MonsterList::LAND), MonsterID::GOBLINPEON);
    EXPECT_EQ(globalRandom.state(), before);
    // Falling back is ordinary behaviour and logs nothing.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RandomMonster, RefusesAReversedRangeAndAnEmptyOne) {
    useList("DANCINGBONES ZOMBIE");  // levels 2, 4
    LogCapture log;
    // A reversed range is a mistake of the caller and is logged as an error, without the warning
    // about a failed pick: the list of warnings below has no entry for it.
    EXPECT_EQ(randomMonsterId(1, 0, MonsterList::LAND), std::nullopt);
    EXPECT_EQ(log.texts(LogLevel::ERROR), std::vector<std::string>{"Random monster min level cannot be > max level! (1>0)"});
    // The weakest monster has level 2, so there is none to fall back to at maximum 1.
    EXPECT_EQ(randomMonsterId(1, 1, MonsterList::LAND), std::nullopt);
    RandomMonsterLists[MonsterList::LAND].clear();
    EXPECT_EQ(randomMonsterId(1, 50, MonsterList::LAND), std::nullopt);
    // The level named in the warning is the maximum: the second call asked for 1 to 50 and the
    // text says 50.
    EXPECT_EQ(log.texts(LogLevel::WARNING), (std::vector<std::string>{"Unable to generate random monster of dungeonLevel 1",
                                                                      "Unable to generate random monster of dungeonLevel 50"}));
}

TEST_F(RandomMonster, EveryListAnswersEveryDepthOfTheGame) {
    // Each list has a monster at its lowest level, so from there on every depth
    // yields one, and the pick always lies in the list.
    for (uint8_t list = 0; list < RANDOM_MONSTER_LIST_COUNT; ++list) {
        auto const& members = RandomMonsterLists[list];
        // The lists are sorted, so the first member has the lowest level. Below that depth a list
        // may well give nothing, which is why the loop starts there.
        uint8_t const lowest = monsterProfiles[members.front()].level;
        // Counts with an int and converts for the call. Steps of three keep the test short while
        // still going through the whole range.
        for (int depth = lowest; depth <= 100; depth += 3) {
            auto id = randomMonsterId(static_cast<uint8_t>(depth), static_cast<uint8_t>(depth), list);
            // An empty result ends the test, as the lines below read the value.
            ASSERT_TRUE(id) << int(list) << " " << depth;
            EXPECT_NE(std::find(members.begin(), members.end(), *id), members.end());
            // Whether drawn from the range or found by falling back, a monster never exceeds the
            // depth asked for.
            EXPECT_LE(monsterProfiles[*id].level, depth);
        }
    }
}

// ---- The monster stand-in reads its kind from the table ----

TEST_F(MonsterTable, AMonsterTakesItsTypesFromItsKindAndRefusesAnUnknownKind) {
    Monster peon(MonsterID::GOBLINPEON);
    EXPECT_EQ(peon.getBaseType(), CreatureType::HUMANOID);
    EXPECT_EQ(peon.getSubtype(), CreatureType::GOBLINOID);

    Monster kraken(MonsterID::KRAKEN);
    // Writes the monster to bytes in memory. The checks below depend on this layout, so a field
    // added to the record in front of the id also moves the offset 13 used throughout.
    std::string record = vorrak::testing::recordBytes([&](auto& s) { kraken.serialize(s); });
    // The creature part (object, side, hit points, armour, no effects), two id
    // bytes, stolen-from and backup flags.
    ASSERT_EQ(record.size(), 17u);
    // The id is stored with its low byte first, so kraken, number 15, appears as 15 and 0.
    EXPECT_EQ(record.substr(13, 2), vorrak::testing::bytes({15, 0}));
    Monster back(*FileInputStream::fromBytes(record));
    EXPECT_EQ(back.getMonsterID(), MonsterID::KRAKEN);
    // The types are not among the bytes counted above. They come from the table by way of the id
    // when the monster is read back.
    EXPECT_EQ(back.getBaseType(), CreatureType::ANIMAL);
    EXPECT_EQ(back.getSubtype(), CreatureType::WATER);

    // The first id past the table and the largest a record can hold.
    for (int id : {int(MonsterID::COUNT), 0xFFFF}) {
        // Only the two id bytes are exchanged, so the rest of the record remains valid and the id
        // alone causes the refusal. For 0xFFFF both bytes become 0xFF.
        record.replace(13, 2, vorrak::testing::bytes({id & 0xFF, id >> 8}));
        // The id is used to look up the row, so a record with a number outside the table has to be
        // refused while reading and not at the first use of the monster.
        EXPECT_THROW(Monster(*FileInputStream::fromBytes(record)), vorrak::serialization::CorruptFileError) << id;
    }
    int const last = MonsterID::COUNT - 1;
    record.replace(13, 2, vorrak::testing::bytes({last & 0xFF, last >> 8}));
    // The counterpart to the refusals: the highest id in the table still has to load, which places
    // the limit exactly at COUNT.
    EXPECT_EQ(Monster(*FileInputStream::fromBytes(record)).getMonsterID(), MonsterID::Enum(last));
}

}  // namespace vorrak::Creatures
