// The record of one player's run: who played, how it ended, twenty counters of
// what happened and the character's traits. It is saved inside the character's
// record and as an entry of the highscore list, scored at the end of the run and
// ranked by a monster's name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "creatures/monster_id.h"
#include "creatures/trait_id.h"
#include "engine/enum_names.h"
#include "game/serialization.h"
#include "game/uuid.h"

namespace vorrak {

class QuestLog : public serialization::Serializable {
public:
    // The counter indices; the quest log screen builds its labels from the names.
    enum Counter : uint8_t {
        STEPS_TAKEN,
        TURNS_SURVIVED,
        WISHES_GRANTED,
        MONSTERS_DEFEATED,
        TRAPS_DISARMED,
        TRAPS_TRIGGERED,
        SANCTUMS_DISCOVERED,
        PENTAGRAMS_DISCOVERED,
        TOTAL_GOLD_FOUND,
        ROOMS_EXPLORED,
        DOORS_OPENED,
        TREASURES_FOUND,
        SECRETS_DISCOVERED,
        LORE_GAINED,
        PERKS_UNLOCKED,
        MONSTERS_SNEAKED,
        STAFF_PIECES_FOUND,
        LEVELS_GAINED,
        DEEPEST_DUNGEON_LEVEL,
        SHRINES_DISCOVERED,
    };
    static constexpr uint8_t COUNTER_COUNT = 20;
    static constexpr EnumNames<COUNTER_COUNT> counterNames{
        "STEPS_TAKEN, TURNS_SURVIVED, WISHES_GRANTED, MONSTERS_DEFEATED, TRAPS_DISARMED, "
        "TRAPS_TRIGGERED, SANCTUMS_DISCOVERED, PENTAGRAMS_DISCOVERED, TOTAL_GOLD_FOUND, "
        "ROOMS_EXPLORED, DOORS_OPENED, TREASURES_FOUND, SECRETS_DISCOVERED, LORE_GAINED, "
        "PERKS_UNLOCKED, MONSTERS_SNEAKED, STAFF_PIECES_FOUND, LEVELS_GAINED, "
        "DEEPEST_DUNGEON_LEVEL, SHRINES_DISCOVERED"};
    static_assert(counterNames.valid());
    static_assert(SHRINES_DISCOVERED + 1 == COUNTER_COUNT);

    // Score shares of computeScorePart.
    enum ScoreCategory : uint8_t { LEVELS, EXPLORATION, COMBAT, WEALTH, STAFF_PIECES };

    // The size of a record without texts and traits.
    static constexpr size_t fixedRecordSize = 106;
    // The most players a game has; a record naming more (or none) is damaged.
    static constexpr uint8_t maxPlayerCount = 4;

    // A new run: a fresh identifier (drawn from the global generator), empty
    // texts, one player, every counter 0 except the deepest level, which is 1.
    QuestLog();

    // The record: identifier, name, comment, end reason, player count, the 20
    // counters, the upload flag, then the trait count and one byte per trait.
    void serialize(serialization::FileOutputStream& stream) const override;
    // Reads the record. A player count outside 1..4, a trait id past the trait
    // table or a record cut off by the end of the bytes is corrupt.
    void deserialize(FileInputStream& stream) override;

    // A record read from a stream. It draws no identifier first, so reading the
    // highscore list never disturbs the game's random sequence.
    static QuestLog read(FileInputStream& stream);

    uint32_t getCounter(uint8_t index) const { return index < COUNTER_COUNT ? counters[index] : 0; }
    // Adds modulo 2^32; an index past the counters is ignored.
    void addToCounter(uint8_t index, uint32_t amount);
    // Sets a counter; the one rule that does not add is the deepest level, which rises to a depth.
    void setCounter(uint8_t index, uint32_t value);

    std::string const& getName() const { return name; }
    void setName(std::string const& text) { name = text; }
    std::string const& getComment() const { return comment; }
    void setComment(std::string const& text) { comment = text; }
    std::string const& getEndReason() const { return endReason; }
    void setEndReason(std::string const& text) { endReason = text; }
    uint8_t getPlayerCount() const { return playerCount; }
    void setPlayerCount(uint8_t count) { playerCount = count; }
    UUID const& getUUID() const { return uuid; }
    bool isUploadPending() const { return uploadPending; }
    void setUploadPending(bool pending) { uploadPending = pending; }
    std::vector<TraitID::Enum> const& getTraits() const { return traits; }
    void setTraits(std::vector<TraitID::Enum> const& list) { traits = list; }

    // The run's score: the counters weighed in single precision, in a fixed
    // order of operations, truncated toward zero. A score beyond the range of a
    // 32-bit integer is held at its limit.
    int32_t computeScore() const;
    // One of the five shares of the score before the bonus; 0 for any other category.
    float computeScorePart(uint8_t category) const;
    // The monster whose name is the rank of a score.
    static Creatures::MonsterID::Enum rankForScore(int32_t score);
    // The monster's enumeration name of a rank (for example "GIANT_MAGGOT").
    static std::string_view rankName(int32_t score);

    // Enters a copy of this record in the local highscore list, which keeps the
    // ten best runs, best first.
    void saveToHighscore() const;

    bool operator==(QuestLog const& other) const;

private:
    struct NoIdentifier {};
    explicit QuestLog(NoIdentifier);

    UUID uuid;
    std::string name;
    std::string comment;
    std::string endReason;
    uint8_t playerCount = 1;
    std::array<uint32_t, COUNTER_COUNT> counters{};
    bool uploadPending = false;
    std::vector<TraitID::Enum> traits;
};

}  // namespace vorrak
