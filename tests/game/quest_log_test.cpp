// The run record: its bytes, its score in single precision, the ranks and the
// best-ten list it enters.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/highscore.h"
#include "game/quest_log.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::QuestLog;
using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::recordBytes;
using vorrak::testing::TempDir;

namespace {

// Checks a finished run from its stored bytes to its place in the best list. A record built by
// hand, byte by byte, is read, compared field by field and written back, and damaged copies of it
// must be refused. Other runs get only the counters a case needs, and their score, its shares and
// the rank names are compared with worked values. The last tests enter runs into a list file in a
// temporary folder and load it again to check order and length. Numbers are laid out low byte
// first, so 1000 becomes E8 03 00 00.
std::string le32(uint32_t value) {
    return bytes({int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF), int(value >> 24)});
}

// A run: identifier 00..0f, name "Ann", no comment, ended by "Rat", two
// players, counter i holding 1000 + i, upload pending, traits STRONG and PRIDE.
std::string fixtureBytes() {
    std::string record;
    for (int i = 0; i < 16; ++i) record += char(i);
    // A string is a two-byte length, low byte first, then its characters with no terminator; an
    // empty one is just two zero bytes.
    record += bytes({3, 0, 'A', 'n', 'n'});
    record += bytes({0, 0});
    record += bytes({3, 0, 'R', 'a', 't'});
    record += bytes({2});
    for (uint32_t i = 0; i < 20; ++i) record += le32(1000 + i);
    record += bytes({1});
    // A two-byte count of 2, then one byte per trait: ids 0 and 139.
    record += bytes({2, 0, 0, 139});
    return record;
}

QuestLog fixtureRecord() {
    auto in = FileInputStream::fromBytes(fixtureBytes());
    return QuestLog::read(*in);
}

// Counters not listed keep their fresh values, so the deepest level stays 1 unless a case sets it.
// The expected scores depend on that.
QuestLog withCounters(std::vector<std::pair<QuestLog::Counter, uint32_t>> const& values) {
    QuestLog run;
    for (auto const& [counter, value] : values) run.setCounter(counter, value);
    return run;
}

}  // namespace

TEST(RunRecord, FixtureReadsIntoTheRunAndWritesBackTheSameBytes) {
    QuestLog const run = fixtureRecord();
    std::array<uint8_t, 16> id{};
    for (int i = 0; i < 16; ++i) id[i] = uint8_t(i);
    EXPECT_EQ(run.getUUID(), vorrak::UUID(id));
    EXPECT_EQ(run.getName(), "Ann");
    EXPECT_EQ(run.getComment(), "");
    EXPECT_EQ(run.getEndReason(), "Rat");
    EXPECT_EQ(run.getPlayerCount(), 2);
    for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(run.getCounter(i), 1000u + i);
    EXPECT_TRUE(run.isUploadPending());
    EXPECT_EQ(run.getTraits(), (std::vector<TraitID::Enum>{TraitID::STRONG, TraitID::PRIDE}));

    std::string const written = recordBytes([&](auto& s) { s.writeSerializable(run); });
    EXPECT_EQ(hex(written), hex(fixtureBytes()));
    // The fixed part is 106 bytes: 16 for the id, 2 for each of three string lengths, 1 for
    // players, 80 for counters, 1 for the flag and 2 for the trait count. The texts and traits add
    // 8, which makes 114.
    EXPECT_EQ(written.size(), QuestLog::fixedRecordSize + 3 + 0 + 3 + 2);
}

TEST(RunRecord, FreshRecordAndItsSize) {
    QuestLog run;
    EXPECT_EQ(run.getPlayerCount(), 1);
    EXPECT_EQ(run.getCounter(QuestLog::DEEPEST_DUNGEON_LEVEL), 1u);
    EXPECT_EQ(run.getCounter(QuestLog::STEPS_TAKEN), 0u);
    EXPECT_FALSE(run.isUploadPending());
    run.setTraits({TraitID::STRONG, TraitID::DODGE, TraitID::PRIDE});
    // 106 fixed bytes, three empty strings and one byte for each of the three traits.
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(run); }).size(), 109u);

    run.addToCounter(QuestLog::TOTAL_GOLD_FOUND, 0xFFFFFFFFu);
    run.addToCounter(QuestLog::TOTAL_GOLD_FOUND, 2);  // modulo 2^32
    EXPECT_EQ(run.getCounter(QuestLog::TOTAL_GOLD_FOUND), 1u);
    EXPECT_EQ(QuestLog::counterNames[QuestLog::SHRINES_DISCOVERED], "SHRINES_DISCOVERED");
}

TEST(RunRecord, DamagedRecordsAreRefused) {
    std::string const good = fixtureBytes();
    // Id, "Ann" with its length, the empty comment, "Rat" with its length: offset 28. A change to
    // the fixture's texts moves it.
    size_t const playerCountAt = 16 + 5 + 2 + 5;
    // The two trait ids are the last bytes, so the low byte of their count sits two before this
    // offset. Patching it to 200 promises far more traits than the two bytes left.
    size_t const firstTraitAt = good.size() - 2;
    struct Case {
        char const* name;
        std::string record;
    };
    auto patched = [&](size_t at, int value) {
        std::string r = good;
        r[at] = char(value);
        return r;
    };
    std::vector<Case> const cases = {
        {"no players", patched(playerCountAt, 0)},
        {"five players", patched(playerCountAt, 5)},
        {"trait past the table", patched(firstTraitAt, TraitID::COUNT)},
        {"trait count past the bytes", patched(firstTraitAt - 2, 200)},
        {"cut inside the counters", good.substr(0, 60)},
        {"cut inside the traits", good.substr(0, good.size() - 1)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto in = FileInputStream::fromBytes(c.record);
        EXPECT_THROW(QuestLog::read(*in), CorruptFileError);
    }
    // The highest trait id is still a trait.
    auto in = FileInputStream::fromBytes(patched(firstTraitAt, TraitID::COUNT - 1));
    EXPECT_NO_THROW(QuestLog::read(*in));
}

// Each case sets only a few counters, so one rule of the formula shows at a time. Levels give 10
// points each, for the smaller of gained and depth. Monsters and sneaks give half a point each and
// gold one point per 50, each share capped at 10 * (levels gained + 1). With 1000 gold and 2
// levels gained the cap is 30, so gold gives 20, and the fresh depth of 1 limits levels to 10.
TEST(RunScore, CasesOfTheFormula) {
    using C = QuestLog;
    struct Case {
        char const* name;
        std::vector<std::pair<QuestLog::Counter, uint32_t>> counters;
        int32_t score;
    };
    // The bonus multiplies the whole sum by 1.25 and the result is cut, not rounded: 7 staff
    // pieces make 700 * 1.25 = 875, and 149 levels at depth 1 make 10 * 1.25 = 12.5, so 12.
    std::vector<Case> const cases = {
        {"fresh run", {}, 0},
        {"100 monsters, no level gained: capped at 10", {{C::MONSTERS_DEFEATED, 100}}, 10},
        {"monsters and sneaks share the cap", {{C::MONSTERS_DEFEATED, 30}, {C::MONSTERS_SNEAKED, 30}, {C::LEVELS_GAINED, 5}}, 30 + 10},
        {"1000 gold, 2 levels gained", {{C::TOTAL_GOLD_FOUND, 1000}, {C::LEVELS_GAINED, 2}}, 20 + 10},
        {"1000 gold, no level gained", {{C::TOTAL_GOLD_FOUND, 1000}}, 10},
        {"7 staff pieces get the bonus", {{C::STAFF_PIECES_FOUND, 7}}, 875},
        {"6 staff pieces do not", {{C::STAFF_PIECES_FOUND, 6}}, 600},
        {"149 levels gained get the bonus", {{C::LEVELS_GAINED, 149}}, 12},
        {"148 levels gained do not", {{C::LEVELS_GAINED, 148}}, 10},
        {"depth alone never counts", {{C::DEEPEST_DUNGEON_LEVEL, 200}}, 0},
        {"levels count as the smaller of gained and depth", {{C::LEVELS_GAINED, 9}, {C::DEEPEST_DUNGEON_LEVEL, 4}}, 40},
        {"exploration", {{C::DOORS_OPENED, 2}, {C::SECRETS_DISCOVERED, 2}, {C::TRAPS_TRIGGERED, 4},
                         {C::ROOMS_EXPLORED, 1}, {C::PERKS_UNLOCKED, 1}, {C::LORE_GAINED, 400},
                         {C::TREASURES_FOUND, 2}, {C::TRAPS_DISARMED, 3}}, 1 + 1 + 8 + 10 + 1 + 1 + 3},
        // A counter past 2^24 loses its last unit in single precision.
        {"single precision", {{C::TRAPS_DISARMED, 16777217}}, 16777216},
        // The integer sum levels + 1 wraps, so the gold cap falls to 0.
        {"wrapping level sum", {{C::LEVELS_GAINED, 0xFFFFFFFFu}, {C::TOTAL_GOLD_FOUND, 1000}}, 12},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withCounters(c.counters).computeScore(), c.score);
    }
}

TEST(RunScore, ScoresBeyondThe32BitRangeSaturate) {
    QuestLog run;
    for (uint8_t i = 0; i < QuestLog::COUNTER_COUNT; ++i) run.setCounter(i, 0xFFFFFFFFu);
    // The disarmed traps alone exceed the signed range here, and converting such a float to
    // int32_t directly is undefined, so the score has to be clamped first.
    EXPECT_EQ(run.computeScore(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(QuestLog::rankForScore(run.computeScore()), 273);
}

TEST(RunScore, SharesAddUpToTheScoreBeforeTheBonus) {
    using C = QuestLog;
    QuestLog const run = withCounters({{C::MONSTERS_DEFEATED, 81}, {C::MONSTERS_SNEAKED, 3}, {C::LEVELS_GAINED, 12},
                                       {C::DEEPEST_DUNGEON_LEVEL, 9}, {C::DOORS_OPENED, 41}, {C::SECRETS_DISCOVERED, 5},
                                       {C::TRAPS_TRIGGERED, 3}, {C::ROOMS_EXPLORED, 4}, {C::PERKS_UNLOCKED, 2},
                                       {C::LORE_GAINED, 1234}, {C::TREASURES_FOUND, 9}, {C::STAFF_PIECES_FOUND, 2},
                                       {C::TRAPS_DISARMED, 1}, {C::TOTAL_GOLD_FOUND, 2345}});
    // The depth of 9 is smaller than the 12 levels gained, so 9 * 10.
    EXPECT_FLOAT_EQ(run.computeScorePart(C::LEVELS), 90.0f);
    // (81 + 3) / 2 = 42, well under the cap of 130.
    EXPECT_FLOAT_EQ(run.computeScorePart(C::COMBAT), 42.0f);
    // 2345 / 50 for the gold, and half a point for each of the 9 treasures.
    EXPECT_FLOAT_EQ(run.computeScorePart(C::WEALTH), 46.9f + 4.5f);
    EXPECT_FLOAT_EQ(run.computeScorePart(C::STAFF_PIECES), 200.0f);
    // A number past the five categories yields 0 instead of failing.
    EXPECT_FLOAT_EQ(run.computeScorePart(9), 0.0f);
    float sum = 0;
    for (uint8_t category = 0; category < 5; ++category) sum += run.computeScorePart(category);
    // Holds only because this run earns no bonus: 2 staff pieces and 12 levels gained are below 7
    // and 149. The fifth share, not checked by itself above, is covered by this sum.
    EXPECT_EQ(static_cast<int32_t>(sum), run.computeScore());
}

TEST(RunScore, RankThresholds) {
    struct Case {
        int32_t score;
        uint16_t monster;
        char const* name;
    };
    // Scores below 1, down to the smallest int32_t, still get the lowest rank, so a lookup always
    // finds one.
    Case const cases[] = {
        {6000, 273, "UNDYING_ONE"}, {5999, 123, "ANGEL_OF_DEATH"}, {4000, 94, "DRACONIC_LORD"},
        {1000, 188, "MINOTAUR"},    {999, 201, "GARGOYLE"},        {16, 92, "GRAPPLEVINES"},
        {15, 246, "GIANT_RAT"},     {2, 279, "BEETLE"},            {1, 27, "GIANT_MAGGOT"},
        {-40, 27, "GIANT_MAGGOT"},  {std::numeric_limits<int32_t>::min(), 27, "GIANT_MAGGOT"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(uint16_t(QuestLog::rankForScore(c.score)), c.monster);
        EXPECT_EQ(QuestLog::rankName(c.score), c.name);
    }
    // Every rank from its least score on, and one point below it the next lower.
    struct Rank {
        int32_t least;
        char const* name;
    };
    Rank const ranks[] = {
        {6000, "UNDYING_ONE"}, {5000, "ANGEL_OF_DEATH"}, {4000, "DRACONIC_LORD"}, {3500, "GOLDEN_DRAGON"},
        {3000, "BLACK_DRAGON"}, {2500, "SKELETON_DRAGON"}, {2000, "COLOSSUS"}, {1800, "PHOENIX"},
        {1600, "FIRE_GIANT"}, {1400, "NATURE_ANGEL"}, {1200, "CYCLOPS"}, {1000, "MINOTAUR"},
        {900, "GARGOYLE"}, {800, "ARAKNA"}, {700, "GRIFFIN"}, {600, "CENTAUR"}, {500, "OGRE"},
        {450, "ORC_VETERAN"}, {400, "GHOUL"}, {350, "QUASIT"}, {300, "BRIGAND"}, {250, "ORC"},
        {200, "THIEF"}, {150, "GOBLIN_WORG_RIDER"}, {100, "SKELETON_WARRIOR"}, {60, "GOBLIN"},
        {30, "JOTUN"}, {16, "GRAPPLEVINES"}, {8, "GIANT_RAT"}, {2, "BEETLE"}, {1, "GIANT_MAGGOT"},
    };
    // Stops before the last rank, which has no lower neighbour to compare with.
    for (size_t i = 0; i + 1 < std::size(ranks); ++i) {
        SCOPED_TRACE(ranks[i].name);
        EXPECT_EQ(QuestLog::rankName(ranks[i].least), ranks[i].name);
        // For the first pair, 5999 must already be ANGEL_OF_DEATH. The table has to stay in
        // falling order for i + 1 to be the next lower rank.
        EXPECT_EQ(QuestLog::rankName(ranks[i].least - 1), ranks[i + 1].name);
    }
}

TEST(Highscores, ElevenRunsKeepTheTenBestBestFirst) {
    TempDir dir;
    auto const path = dir / "index.data";
    std::vector<int32_t> entered;
    for (uint32_t i = 0; i < 11; ++i) {
        // 0 to 10 staff pieces in a shuffled order: eleven different scores.
        uint32_t const pieces = (i * 7) % 11;
        QuestLog run;
        run.setCounter(QuestLog::STAFF_PIECES_FOUND, pieces);
        run.setName("run " + std::to_string(i));
        vorrak::highscore::addToHighscores(run, path);
        entered.push_back(run.computeScore());
    }
    auto const list = vorrak::highscore::loadHighscores(path);
    ASSERT_EQ(list.size(), 10u);
    // Sorting through reverse iterators puts the highest score first. The eleventh entry, 0, is
    // never compared, as the list holds ten.
    std::sort(entered.rbegin(), entered.rend());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].computeScore(), entered[i]) << i;
    // The worst run (no staff piece) is the one that left.
    for (auto const& run : list) EXPECT_NE(run.getName(), "run 0");
}

// Equal scores keep the order they were entered in: the older run stays ahead,
// also when a better run goes in front of them all.
TEST(Highscores, EqualScoresKeepTheOlderRunAhead) {
    TempDir dir;
    auto const path = dir / "index.data";
    // None of these runs sets a counter, so all three score 0 and only the order of entry can
    // separate them.
    for (char const* name : {"first", "second", "third"}) {
        QuestLog run;
        run.setName(name);
        vorrak::highscore::addToHighscores(run, path);
    }
    QuestLog best;
    // One staff piece is worth 100 points, enough to pass the three zero scores.
    best.setCounter(QuestLog::STAFF_PIECES_FOUND, 1);
    best.setName("best");
    vorrak::highscore::addToHighscores(best, path);
    std::vector<std::string> names;
    for (auto const& run : vorrak::highscore::loadHighscores(path)) names.push_back(run.getName());
    EXPECT_EQ(names, (std::vector<std::string>{"best", "first", "second", "third"}));
}
