// A creature steered by a player: the players' heroes (Player) and summoned
// allies and transformed forms (SummonedCreature). It holds the nine primary
// base values, the level in every spell, energy and mana, the facing, the trait
// levels, the quick bar, the once-per-level spells cast, the prepared spell and
// the sprite sheet, and the rules of a character's life:
//   playable_character.cpp   accessors, spells, curses, placement, drawing, record
//   character_attributes.cpp getAttribute (rules in creature_attributes.cpp) and changeAttribute
//   character_moving.cpp     steps, attacks in the way, freeing a stuck character
//   character_search.cpp     searching for traps and secrets, fumbling, picking up
//   character_turn.cpp       what happens between two of its turns
//
// Record (little-endian), after the Creature part: 9 base values i16, 359 spell
// levels u8, energy i16, mana i16, miss streak u8, hit points last turn i16,
// pickpockets left u8, reserved byte, facing u8, 162 trait levels u8 (these
// 549 bytes are fixed), the quick bar's record, then the count of once-per-level
// spells cast (u16) and their ids (u16 each).
//
// All of it runs on the game thread under the frame lock (engine/frame_lock.h).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "creatures/creature.h"
#include "items/item_definition.h"
#include "world/direction.h"

class Item;
class Level;
class QuickBarData;
namespace vorrak::ability {
class SpellProfile;
}
class Texture;

namespace vorrak::Creatures {

// The casting roll of a character's own spell: w is a real roll in [0, 100).
// Near 100 the spell goes wrong (the line drops with LUCK, halved by SORCERY),
// at the bottom it succeeds critically (5, or 10 with SORCERY), above the cast
// chance (getSpellCastChance: the attribute and the skill, as the spell box shows it) it fails.
enum class CastOutcome : uint8_t { NORMAL, CRITICAL, FAILURE, MISCAST };
CastOutcome castingRoll(float w, int castChance, int luck, bool sorcery);

class PlayableCharacter : public Creature {
public:
    // Size of the fixed part of the record (fields up to the trait levels).
    static constexpr size_t FIXED_RECORD_SIZE = 9 * 2 + vorrak::ability::SpellID::COUNT + 2 + 2 + 1 + 2 + 1 + 1 + 1 +
                                                TraitID::COUNT;
    static_assert(FIXED_RECORD_SIZE == 549);
    // Energy one melee attack costs.
    static constexpr int ATTACK_ENERGY = 15;
    // Energy putting an item on from the inventory costs.
    static constexpr int EQUIP_ENERGY = 35;

    ~PlayableCharacter() override;

    // --- Creature slots ---
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;
    // Places the character, centres the camera on it and explores around it.
    void setPosition(Position2D<short> const& position, uint16_t levelId) override;
    int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const override;
    // The effective value as it stands after a hit or a step (no misses in a
    // row), for explanations that name the miss streak's part apart.
    virtual int16_t getAttributeWithoutMissStreak(AttributeID::Enum attribute) const;
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override;
    void drawSprite(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& colour,
                    uint8_t alpha) override;
    bool isCreatureType(CreatureType::Enum type) const override { return type == CreatureType::HUMANOID; }
    // The trait's level; ELEMENTAL_MASTERY stands in for the four element schools.
    uint8_t getTraitLevel(TraitID::Enum trait) const override;
    // The trait's level as the character holds it, without what ELEMENTAL_MASTERY
    // implies: the traits chosen for a hero and recorded with its run.
    uint8_t getOwnTraitLevel(TraitID::Enum trait) const { return trait < TraitID::COUNT ? traitLevels[trait] : 0; }
    void takeTurn() override;
    bool spendEnergy(int amount) override;
    void restoreMana(int amount) override;
    void changeAttribute(AttributeID::Enum id, int16_t amount, bool announce) override;
    // Whether changeAttribute moves this base at all: a primary attribute, and
    // not the magic of a character without magic (held at 0).
    bool canChangeAttribute(AttributeID::Enum id) const;

    // Announces and shows a found item; the kinds then keep it. Always false here.
    virtual bool pickUpItem(std::shared_ptr<Item> item, bool announce);
    // The creature a transformed form stands in for; empty here.
    virtual std::shared_ptr<Creature> getOwner() const { return {}; }
    virtual std::shared_ptr<Item> getEquippedItem(ItemType::Enum type) const = 0;

    // --- What melee and moving ask of a hero (Player answers; others have none) ---
    // Whether the wielded melee weapon carries the special (FLAMING 0 ... ARCANE 11).
    virtual bool wieldsWeaponSpecial(uint8_t) const { return false; }
    virtual bool isFightingUnarmed() const { return false; }
    virtual void changeFood(int) {}
    // Wears the item in the slot by the amount; the wear done.
    virtual int damageEquipment(ItemType::Enum, int) { return 0; }
    // Wears a random worn item; the wear done and the item hit (none: empty).
    virtual std::pair<int, std::shared_ptr<Item>> damageRandomEquipmentItem(int) { return {0, nullptr}; }
    // Counts a run-record event (sneaked past, steps, secrets).
    virtual void countQuestEvent(uint8_t) {}
    // The character's quick bar (heroes and summoned creatures have one).
    virtual QuickBarData* getQuickBar() { return nullptr; }

    // --- Energy and mana ---
    // 0 while petrified.
    int16_t getEnergy() const;
    void setEnergy(int16_t value) { energy = value; }
    int16_t getMana() const { return mana; }
    void spendMana(int amount);
    void setMana(int value);
    // Ends the turn; an avoidable end may be warded off by FUTURE_SIGHT or DANGER_SENSE.
    void loseRemainingEnergy(bool avoidable);
    bool isSpellsongActive(vorrak::ability::SpellID::Enum song) const;

    // --- Spells ---
    // The chance the casting roll and the scroll roll use: the attribute and the
    // skill in the spell, within 0 to 100 as the rolls treat it.
    int getSpellCastChance(vorrak::ability::SpellID::Enum spell) const;
    bool wasCastThisLevel(vorrak::ability::SpellID::Enum spell) const;
    bool knowsSpell(vorrak::ability::SpellID::Enum spell) const { return spellLevels[spell] != 0; }
    uint8_t getSpellLevel(vorrak::ability::SpellID::Enum spell) const { return spellLevels[spell]; }
    // Teaches every open spell up to the level the SPELL_POWER base allows.
    void learnAvailableSpells();
    void swapHealthAndMana();

    // --- Casting (character_casting.cpp) ---
    // Stores the spell to be aimed, or says why it cannot be used now; source is
    // the item the spell comes from (empty for a spell the character knows).
    void prepareSpell(vorrak::ability::SpellID::Enum id, std::shared_ptr<Item> source);
    // The power a cast of a spell the character knows carries into its effect
    // (before a critical cast's half again): SPELL_POWER, doubled while
    // WEAVE_MAGIC lasts. The spell description box shows turns for this power.
    int getCastingPower() const;
    // Casts the prepared spell at the tile (or the item, for spells on items) and pays.
    void castSpell(vorrak::ability::SpellID::Enum id, Position2D<short> const& target,
                   std::shared_ptr<Item> const& itemTarget);
    // The dispatch by target type; true when the spell took effect.
    bool castAtTarget(vorrak::ability::SpellProfile& profile, int power, Position2D<short> target,
                      std::shared_ptr<Item> itemTarget, bool selfTarget);
    std::optional<vorrak::ability::SpellID::Enum> getPreparedSpell() const { return preparedSpell; }
    std::shared_ptr<Item> const& getPreparedSpellSource() const { return preparedSpellSource; }
    // Gives up the prepared spell without casting it.
    void clearPreparedSpell() {
        preparedSpell.reset();
        preparedSpellSource.reset();
    }

    // --- Small things ---
    void faceTowards(Position2D<short> const& target);
    Direction getFacing() const { return facing; }
    uint8_t getPickpocketsLeft() const { return pickpocketsLeft; }
    void usePickpocket();
    Texture* getSprite() const { return sprite; }
    void setSprite(std::filesystem::path const& path);
    bool getWalkFrame() const { return walkFrame; }
    uint8_t getMissStreak() const { return missStreak; }
    // Whether the character can judge the other creature (tooltips, dialogs).
    bool knowsCreature(Creature const& other) const;
    void receiveRandomCurse(int duration);
    // Hostile creatures on the character's tile and its four neighbours.
    int countAdjacentEnemies() const;

    // --- Moving and fighting (character_moving.cpp) ---
    int getMoveEnergyCost() const;
    void moveInDirection(Direction direction);
    void attackInDirection(Creature& target, Direction direction);
    void fixStuckPosition();

    // --- Searching (character_search.cpp) ---
    void searchForTraps();
    void searchForSecrets();
    bool fumble();

    std::shared_ptr<PlayableCharacter> getSharedPtr();

protected:
    // objectType: 2 for a Player, 3 for a SummonedCreature.
    explicit PlayableCharacter(uint8_t objectType);
    PlayableCharacter(PlayableCharacter const&) = default;

    // The quick bar's record sits between the trait levels and the spells cast
    // this level; the quick bar (its slots and their items) belongs to the
    // inventory's owner, which writes and reads it here.
    virtual void serializeQuickBar(vorrak::serialization::FileOutputStream&) const {}
    virtual void deserializeQuickBar(FileInputStream&) {}
    void fitToMaxima() override;

    std::array<int16_t, 9> baseAttributes{};
    std::array<uint8_t, vorrak::ability::SpellID::COUNT> spellLevels{};
    int16_t energy = 0;
    int16_t mana = 0;
    uint8_t missStreak = 0;
    int16_t hitPointsLastTurn = 0;
    uint8_t pickpocketsLeft = 3;
    uint8_t reservedByte = 0;
    Direction facing{Direction::DOWN};
    std::array<uint8_t, TraitID::COUNT> traitLevels{};
    std::unordered_set<uint16_t> spellsCastThisLevel;
    Texture* sprite = nullptr;
    bool walkFrame = false;
    std::shared_ptr<Item> preparedSpellSource;
    std::optional<vorrak::ability::SpellID::Enum> preparedSpell;

private:
    void walkAnimation(Direction direction);
    // The one hero, form or summons of the mover's side at the target of a
    // step (`partner`, empty when none), to trade places with. False when the
    // step must not be taken: two of them there, or the partner may not
    // enter the mover's tile as a step of its own would.
    bool mayTradeWithParty(Level& level, Position2D<short> const& target, std::shared_ptr<PlayableCharacter>& partner);
    void singTo(Level& level, vorrak::ability::SpellID::Enum song);
    void strikeAround(Direction direction, int strikes, bool magicalWeapon, bool& killed);
};

}  // namespace vorrak::Creatures
