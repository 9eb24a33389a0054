/*
 * Keeps a run's counters and texts, stores them in a fixed binary order and turns them into a
 * score and a rank. Reading gathers the values in locals, checks them and then replaces the fields
 * together. The score weighs the counters in single precision, and its shares repeat the same
 * terms under other headings. A rank is found by walking a descending table from the top.
 */
#include "game/quest_log.h"

#include <algorithm>
#include <limits>

#include "game/highscore.h"

namespace vorrak {
namespace {

// The ranks, best first: the first row whose minimum a score reaches names it.
// Columns: minimum score, monster.
struct RankRow {
    // Inclusive: a score of exactly 60 already earns the row of 60.
    int32_t minimum;
    Creatures::MonsterID::Enum monster;
};
constexpr std::array<RankRow, 31> rankRows{{
    {6000, Creatures::MonsterID::UNDYING_ONE},
    {5000, Creatures::MonsterID::ANGEL_OF_DEATH},
    {4000, Creatures::MonsterID::DRACONIC_LORD},
    {3500, Creatures::MonsterID::GOLDEN_DRAGON},
    {3000, Creatures::MonsterID::BLACK_DRAGON},
    {2500, Creatures::MonsterID::SKELETON_DRAGON},
    {2000, Creatures::MonsterID::COLOSSUS},
    {1800, Creatures::MonsterID::PHOENIX},
    {1600, Creatures::MonsterID::FIRE_GIANT},
    {1400, Creatures::MonsterID::NATURE_ANGEL},
    {1200, Creatures::MonsterID::CYCLOPS},
    {1000, Creatures::MonsterID::MINOTAUR},
    { 900, Creatures::MonsterID::GARGOYLE},
    { 800, Creatures::MonsterID::ARAKNA},
    { 700, Creatures::MonsterID::GRIFFIN},
    { 600, Creatures::MonsterID::CENTAUR},
    { 500, Creatures::MonsterID::OGRE},
    { 450, Creatures::MonsterID::ORC_VETERAN},
    { 400, Creatures::MonsterID::GHOUL},
    { 350, Creatures::MonsterID::QUASIT},
    { 300, Creatures::MonsterID::BRIGAND},
    { 250, Creatures::MonsterID::ORC},
    { 200, Creatures::MonsterID::THIEF},
    { 150, Creatures::MonsterID::GOBLIN_WORG_RIDER},
    { 100, Creatures::MonsterID::SKELETON_WARRIOR},
    {  60, Creatures::MonsterID::GOBLIN},
    {  30, Creatures::MonsterID::JOTUN},
    {  16, Creatures::MonsterID::GRAPPLEVINES},
    {   8, Creatures::MonsterID::GIANT_RAT},
    {   2, Creatures::MonsterID::BEETLE},
    // Everything below 2, negative scores included.
    {std::numeric_limits<int32_t>::min(), Creatures::MonsterID::GIANT_MAGGOT},
}};
// Proves at compile time that each minimum is strictly below the one before. The lookup takes the
// first match, so a row out of order or with an equal minimum could never be chosen.
constexpr bool ranksDescend() {
    for (size_t i = 1; i < rankRows.size(); ++i) {
        if (rankRows[i].minimum >= rankRows[i - 1].minimum) return false;
    }
    return true;
}
static_assert(ranksDescend());

// A score of 1250 misses 1400 and reaches 1200, which gives CYCLOPS. The last row accepts any
// int32, so the loop finds a row and the return after it only completes the function.
RankRow const& rankRow(int32_t score) {
    for (RankRow const& row : rankRows) {
        if (score >= row.minimum) return row;
    }
    return rankRows.back();
}

// min as the score defines it: x when x < y, else y.
float smaller(float x, float y) { return x < y ? x : y; }

// Truncation toward zero that holds a value beyond int32 at its limit (the
// plain conversion is undefined there).
int32_t saturatingTruncate(float value) {
    // Only NaN differs from itself; it has no integer value and becomes 0.
    if (value != value) return 0;
    // The bound is 2^31 because a float cannot hold 2147483647 exactly. Any float below it
    // converts without overflow.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

QuestLog::QuestLog() { counters[DEEPEST_DUNGEON_LEVEL] = 1; }

// Gives the identifier its bytes directly instead of letting its default constructor draw one;
// read then replaces it from the stream.
QuestLog::QuestLog(NoIdentifier) : uuid(std::array<uint8_t, 16>{}) { counters[DEEPEST_DUNGEON_LEVEL] = 1; }

QuestLog QuestLog::read(FileInputStream& stream) {
    QuestLog record{NoIdentifier{}};
    record.deserialize(stream);
    return record;
}

void QuestLog::addToCounter(uint8_t index, uint32_t amount) {
    if (index < COUNTER_COUNT) counters[index] += amount;
}

void QuestLog::setCounter(uint8_t index, uint32_t value) {
    if (index < COUNTER_COUNT) counters[index] = value;
}

// The order and widths here must match deserialize step by step, as no field carries a tag. A
// change to one side alone shifts every value after it.
void QuestLog::serialize(serialization::FileOutputStream& stream) const {
    stream.writeSerializable(uuid);
    stream.writeString(name);
    stream.writeString(comment);
    stream.writeString(endReason);
    stream.writeU8(playerCount);
    for (uint32_t counter : counters) stream.writeU32(counter);
    stream.writeBool(uploadPending);
    // A character has far fewer than 65,536 traits; the count is stored in 16 bits.
    size_t const count = std::min<size_t>(traits.size(), 0xFFFF);
    // The same capped count bounds the loop below, so the stored number matches the bytes that
    // follow even when traits are dropped.
    stream.writeU16(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) stream.writeU8(traits[i]);
}

void QuestLog::deserialize(FileInputStream& stream) {
    // Built from explicit bytes so that reading draws nothing from the random generator. The
    // locals from here on hold the record until it has passed the checks.
    UUID readUUID(std::array<uint8_t, 16>{});
    readUUID.deserialize(stream);
    std::string readName = stream.readString();
    std::string readComment = stream.readString();
    std::string readEndReason = stream.readString();
    uint8_t const readPlayerCount = stream.readU8();
    if (readPlayerCount < 1 || readPlayerCount > maxPlayerCount) {
        stream.corrupt("run record of " + std::to_string(readPlayerCount) + " players");
    }
    std::array<uint32_t, COUNTER_COUNT> readCounters{};
    for (uint32_t& counter : readCounters) counter = stream.readU32();
    bool const readPending = stream.readBool();
    uint16_t const count = stream.readU16();
    // Each trait takes one byte, so a count of 500 with 20 bytes left cannot be true. This comes
    // before the reserve, so a damaged count asks for no memory. When the stream cannot tell its
    // remaining size, the check after the loop takes over.
    if (auto left = stream.bytesLeft(); left && *left < count) {
        stream.corrupt("run record of " + std::to_string(count) + " traits with " + std::to_string(*left) +
                       " bytes left");
    }
    std::vector<TraitID::Enum> readTraits;
    readTraits.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t const trait = stream.readU8();
        // Checked before the cast, so no number outside the trait table becomes a TraitID.
        if (trait >= TraitID::COUNT) stream.corrupt("run record with trait " + std::to_string(trait));
        readTraits.push_back(static_cast<TraitID::Enum>(trait));
    }
    // Asked once after the last read, so it covers a cut anywhere in the record.
    if (stream.hasReadPastEnd()) stream.corrupt("run record cut off");

    // Nothing in the object changes before this point, so a read that ends in an exception leaves
    // the old record whole.
    uuid = readUUID;
    name = std::move(readName);
    comment = std::move(readComment);
    endReason = std::move(readEndReason);
    playerCount = readPlayerCount;
    counters = readCounters;
    uploadPending = readPending;
    traits = std::move(readTraits);
}

// Example: 40 monsters defeated, 10 sneaked past, 3 levels gained, depth 5, 12 rooms and 2500
// gold, all else 0. Then f is 25, e is 30, d is 96 and g is 40 (gold would give 50, but the cap is
// 40), so the score is 191. Keep the grouping of the sums: float addition rounds at each step, and
// another order can change the truncated result.
int32_t QuestLog::computeScore() const {
    auto c = [this](Counter index) { return static_cast<float>(counters[index]); };
    uint32_t const levelsGained = counters[LEVELS_GAINED];

    // Monsters earn half a point each, up to 10 points per level gained plus 10. With no level
    // gained, 20 monsters already reach the cap.
    float const f = smaller((c(MONSTERS_DEFEATED) + c(MONSTERS_SNEAKED)) * 0.5f, c(LEVELS_GAINED) * 10.0f + 10.0f);
    // Levels count only as far as the deepest dungeon level: 8 gained at depth 5 count as 5.
    float const m = static_cast<float>(std::min(levelsGained, counters[DEEPEST_DUNGEON_LEVEL]));
    float const e = (c(DOORS_OPENED) + c(SECRETS_DISCOVERED)) * 0.25f + m * 10.0f;
    float const a = c(TRAPS_TRIGGERED) * 0.25f + c(ROOMS_EXPLORED) * 8.0f;
    float const b = c(PERKS_UNLOCKED) * 10.0f + c(LORE_GAINED) * 0.0025f;
    float const p = a + b;
    float const d = ((c(TREASURES_FOUND) * 0.5f + c(STAFF_PIECES_FOUND) * 100.0f) + c(TRAPS_DISARMED)) + p;
    float const n = static_cast<float>(levelsGained + 1u);  // wraps as the 32-bit sum does
    float const g = smaller(n * 10.0f, c(TOTAL_GOLD_FOUND) * 0.02f);
    float s = ((f + e) + d) + g;
    // The bonus starts at 149 levels or 7 staff pieces and applies before truncation, so 801
    // becomes 1001.25 and then 1001.
    if (levelsGained > 148 || counters[STAFF_PIECES_FOUND] > 6) s = s * 1.25f;
    return saturatingTruncate(s);
}

// Each term of computeScore falls into exactly one share, so a change to a weight or cap there
// must be made here too. The example run gives LEVELS 30, COMBAT 25, EXPLORATION 96 and WEALTH 40,
// again 191. For other runs the sum can differ slightly, as the terms are grouped differently and
// nothing is truncated.
float QuestLog::computeScorePart(uint8_t category) const {
    auto c = [this](Counter index) { return static_cast<float>(counters[index]); };
    uint32_t const levelsGained = counters[LEVELS_GAINED];
    switch (category) {
        case LEVELS:
            return static_cast<float>(std::min(levelsGained, counters[DEEPEST_DUNGEON_LEVEL])) * 10.0f;
        case EXPLORATION:
            return ((c(TRAPS_TRIGGERED) * 0.25f + c(ROOMS_EXPLORED) * 8.0f) +
                    (c(PERKS_UNLOCKED) * 10.0f + c(LORE_GAINED) * 0.0025f)) +
                   ((c(DOORS_OPENED) + c(SECRETS_DISCOVERED)) * 0.25f + c(TRAPS_DISARMED));
        case COMBAT:
            return smaller((c(MONSTERS_DEFEATED) + c(MONSTERS_SNEAKED)) * 0.5f, (c(LEVELS_GAINED) + 1.0f) * 10.0f);
        case WEALTH:
            // The level cap limits the gold alone; treasures are added outside it.
            return smaller(static_cast<float>(levelsGained + 1u) * 10.0f, c(TOTAL_GOLD_FOUND) * 0.02f) +
                   c(TREASURES_FOUND) * 0.5f;
        case STAFF_PIECES:
            return c(STAFF_PIECES_FOUND) * 100.0f;
        default:
            return 0.0f;
    }
}

Creatures::MonsterID::Enum QuestLog::rankForScore(int32_t score) {
    return rankRow(score).monster;
}

std::string_view QuestLog::rankName(int32_t score) { return Creatures::monsterIDNames[rankRow(score).monster]; }

void QuestLog::saveToHighscore() const { highscore::addToHighscores(*this, highscore::defaultPath()); }

// Compares every stored field, the identifier and upload flag included, so two runs with equal
// results still differ. A new field belongs here as well as in serialize and deserialize.
bool QuestLog::operator==(QuestLog const& other) const {
    return uuid == other.uuid && name == other.name && comment == other.comment && endReason == other.endReason &&
           playerCount == other.playerCount && counters == other.counters && uploadPending == other.uploadPending &&
           traits == other.traits;
}

}  // namespace vorrak
