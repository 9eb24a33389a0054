// The base of everything that lives on a level: the players' heroes, summoned
// allies and transformed forms (PlayableCharacter) and monsters (Monster). It
// adds to GameObject a draw position for animations, a side, hit points, armour
// points and the list of active effects, and holds the rules every creature
// kind shares:
//   creature.cpp            state queries, dice, straight paths, the record
//   creature_effects.cpp    adding and removing effects, sleep, healing, stealth,
//                           the inflicted conditions and the per-turn effect tick
//   creature_damage.cpp     resistance, takeDamage, die and its rewards, treasure
//   creature_drawing.cpp    render, moveTo, setPosition, playSound
//   creature_melee.cpp      hit chance and one melee attack
//   creature_rules.h        texts, colours, sounds and particles the rules share
//
// Record (little-endian), after which each kind's own fields follow: level id
// u16, x i16, y i16, hostile u8, hit points i16, armour points i16, effect count
// u16, the effects' records in list order.
//
// Threads: the rules run on the game thread under the frame lock; render runs on
// the main thread inside the frame, which holds the same lock (engine/frame_lock.h).
// Changes that a frame reads (the effect list, the draw position, grid cells and
// tiles) are therefore made with the lock held; animations let it go only for
// their pauses, through the presentation seam (game/presentation.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ability/combat_stance.h"
#include "ability/spell_effect.h"
#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "creatures/damage_type.h"
#include "creatures/perk_id.h"
#include "creatures/trait_id.h"
#include "engine/position.h"
#include "game/game_object.h"
#include "graphics/colour.h"

class Item;
class Level;

namespace vorrak::Creatures {

// The creature families; a monster has a base type and an optional subtype.
// The numbers are stored in monster profiles and summoned creatures' records.
namespace CreatureType {
enum Enum : uint8_t {
    NONE = 0, HUMANOID, DRAGON, UNDEAD, ANIMAL, PLANT, DEMON, MAGICAL, SPIRIT, SPIDER, WATER, GOBLINOID,
    BAT, CELESTIAL, RODENT, GOLEM, FIRE,
    COUNT
};
}  // namespace CreatureType
static_assert(CreatureType::FIRE == 16);

// The dice of every rule: a uniform whole number in [min, max] from the global
// generator by rejection (a one-value range still consumes a draw).
int rollRange(int min, int max);
// The shared fair coin: a uniform double in [0, 1) below 0.5.
bool coinFlip();
// The shared uniform real in [0, 1), single precision.
float uniformReal();

class Creature : public GameObject {
public:
    ~Creature() override;

    // --- Slots of GameObject ---
    // The creature part of the record (see the top of this file).
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    // Reads the creature part; the effects' ids and attributes are checked, and an
    // effect count the bytes left cannot hold makes the record corrupt.
    void deserialize(FileInputStream& stream) override;
    // Puts the draw position on the new position, then moves the object.
    void setPosition(Position2D<short> const& position, uint16_t levelId) override;
    // Draws the creature with the looks of its effects; monsters also get health
    // and armour bars and their effect icons.
    void render(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                uint8_t alpha) override;

    // --- The creature family's operations ---
    // Damage ranges (min, max); with a text, explanation lines are appended to it.
    virtual std::pair<int, int> getMeleeDamage(std::string* breakdown) const = 0;
    virtual std::pair<int, int> getRangedDamage(std::string* breakdown) const = 0;
    // The effective value of an attribute; with a text, its breakdown is appended.
    virtual int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const = 0;
    virtual int16_t getBaseAttribute(AttributeID::Enum attribute) const = 0;
    // The attack and alert sound: the zap under SHOCKING_GRASP, else a random blow.
    virtual void playSound();
    // The sprite alone, at a screen rectangle.
    virtual void drawSprite(Renderer& renderer, int x, int y, int width, int height,
                            vorrak::graphics::Colour const& colour, uint8_t alpha) = 0;
    virtual bool isCreatureType(CreatureType::Enum type) const = 0;
    virtual std::string const& getName() const = 0;
    // A trait is present when its level is not 0.
    virtual uint8_t getTraitLevel(TraitID::Enum trait) const = 0;
    virtual bool hasPerk(PerkID::Enum) const { return false; }
    virtual CombatStance::Enum getCombatStance() const { return CombatStance::NONE; }
    // The creature's experience level. (The level it stands on is getCurrentLevel.)
    virtual uint8_t getLevel() const = 0;
    // The effect tick; every kind's own turn calls it.
    virtual void takeTurn();

    // --- What the rules here ask of the playable kinds ---
    // Defaults are for creatures that have no such thing (monsters); the playable
    // character and the player override them with their own members.
    // Spends energy; true when the turn is used up (playable characters).
    virtual bool spendEnergy(int) { return false; }
    // Restores mana (playable characters).
    virtual void restoreMana(int) {}
    // Raises or lowers a primary attribute's base value (playable characters).
    virtual void changeAttribute(AttributeID::Enum, int16_t, bool) {}
    // Wears down one piece of worn equipment (players).
    virtual void damageRandomEquipment(int) {}
    // Takes one phylactery out of the inventory; false without one (players).
    virtual bool takePhylactery() { return false; }
    // Gold counted as found (players).
    virtual void addGold(int) {}
    // Counts a defeated monster in the run record (players).
    virtual void recordMonsterDefeated() {}
    // Takes one God of War bonus of the current level when fewer than five were
    // taken; false otherwise (players).
    virtual bool takeGodOfWarBonus() { return false; }
    virtual bool isFemale() const { return false; }
    // The reason of the end of the run, for the run record (players).
    virtual void setEndReason(std::string const&) {}
    // The items in the equipment slots in slot order, empty slots left out
    // (players; the light map reads their light).
    virtual std::vector<std::shared_ptr<Item>> getEquippedItems() const { return {}; }

    // --- State ---
    bool isAlive() const { return hitPoints > 0; }
    uint16_t getHitPoints() const { return uint16_t(hitPoints); }
    // Under CURSE_OF_HEX a value above the current hit points is ignored;
    // otherwise at most the effective MAX_HEALTH (a negative value as given).
    void setHitPoints(int value);
    uint16_t getArmour() const { return uint16_t(armourPoints); }
    // A negative value is stored as 0.
    void setArmour(int value);
    std::vector<SpellEffect>& getSpellEffects() { return spellEffects; }
    std::vector<SpellEffect> const& getSpellEffects() const { return spellEffects; }
    Position2D<float>& getDrawPosition() { return drawPosition; }
    Position2D<float> const& getDrawPosition() const { return drawPosition; }
    bool hasSpellEffect(vorrak::ability::SpellID::Enum id) const;
    // Remaining turns of the first effect with the id; 0 without one.
    int getSpellEffectDuration(vorrak::ability::SpellID::Enum id) const;
    bool isSneaking() const;
    // Sneaking, spirit walking and etherealness are the excuses for standing
    // where a living monster stands (a sneaker sneaks past it, a spirit walker
    // passes through it); nothing else lets two creatures share a cell.
    static bool excusesSharedCell(vorrak::ability::SpellID::Enum id);
    bool hasSharedCellExcuse() const;
    // Another living monster stands in this creature's cell.
    bool standsOnMonster() const;
    // Steps to the nearest free floor (the cells a monster steps aside to for
    // a hero landing on it) when another living monster is in the cell; false
    // when there is none within reach and the creature stays. True at once
    // when no other living monster is in the cell.
    bool stepOffMonsterCell();
    // Sharing a cell lasts only while an excuse does. Called when the excuses
    // `ended` (effects just taken off; others in the list are ignored) have
    // gone: with no excuse left on another living monster's cell, the creature
    // steps off to the nearest free floor; with none within reach they go on
    // (one that ran out for one turn more) and the result is false.
    bool endSharedCellExcuses(std::vector<SpellEffect> ended);
    // The side the level's enemy and ally look-ups compare: the side byte, but
    // false while charmed.
    bool isHostile() const;
    bool isInvisible() const;
    bool canSeeInvisible() const;
    bool isImmuneToFear() const;
    bool isFlying() const;
    // Throws std::bad_weak_ptr for a creature no shared pointer owns.
    std::shared_ptr<Creature> getSharedPtr();
    std::shared_ptr<Creature const> getSharedPtr() const;
    // The level the creature stands on (null on none).
    Level* getCurrentLevel() const { return GameObject::getLevel(); }

    // Line tests on the creature's level (tiles blocking sight stop them).
    bool hasStraightPathTo(short x, short y, bool allowDiagonal, bool endTileRule) const;
    bool hasStraightPathToCreature(Creature const& other, bool allowDiagonal) const;

    // --- Effects ---
    // Adds an effect or lengthens the active one of that id (a cumulative one adds
    // the turns up to 32767, another keeps the longer duration and its modifiers).
    void addSpellEffect(vorrak::ability::SpellID::Enum id, int turns, bool cumulative,
                        std::vector<AttributeModifier> const& modifiers);
    void addLightEffect(vorrak::ability::SpellID::Enum id, int turns, uint8_t lightRadius,
                        vorrak::graphics::Colour const& colour);
    // Removes the first effect of the id, keeping the order of the others;
    // true when it is gone. An excuse for sharing a cell taken off on a
    // monster's cell steps the creature off it, or stays where no floor is
    // free (endSharedCellExcuses), and the result is false.
    bool removeSpellEffect(vorrak::ability::SpellID::Enum id);
    // Removes every effect, under the same rule for the excuses among them.
    void clearSpellEffects();
    bool fallAsleep(bool silent);
    // Ends SLEEP; a monster that was awake becomes alert instead.
    void wakeUp();
    void heal(int amount);
    // True when this creature stays unnoticed by the observer.
    bool sneakPast(Creature& observer);
    // The chance in per cent that sneakPast's roll of 1 to 100 leaves this
    // creature unnoticed, and the one its line shows: sneak chance less the
    // observer's secret finding (at most 80 unless STEALTHY, none against a
    // feared kind), within 0 to 100 as the roll treats it.
    int getSneakChance(Creature const& observer) const;
    void inflictDisease(int turns, int amount);
    bool inflictBleeding(int turns);
    bool inflictPoison(int turns);
    bool inflictBlindness(int turns);
    void inflictParalysis(int turns);
    // One countdown step of an effect; true when it has run out.
    bool countDownSpellEffect(SpellEffect& effect) const;
    // Passes an insect swarm on to the nearest ally when its carrier dies.
    void spreadInsectSwarm();

    // --- Damage and death ---
    // Resistance in per cent; playable characters' follows the capped curve.
    float getResistance(DamageType::Enum type) const;
    // All harm goes through here; the result is the damage taken off the hit
    // points. source may be null (no source, no stance).
    int takeDamage(Creature* source, std::string const& cause, int amount, DamageType::Enum type,
                   bool ignoreResistance, bool ignoreArmour);
    // Death, unless a rescue saves the creature. killer may be null.
    void die(std::string const& cause, Creature* killer);
    void takeCriticalHit(Creature& attacker, std::string const& cause);
    void dropTreasure();

    // --- Melee ---
    // This creature's chance in per cent to hit the defender.
    int getHitChance(Creature const& defender, bool ranged) const;
    // The rolls of one melee blow of this creature on the defender, in the
    // order meleeAttack makes them. Every figure a player is shown about a
    // melee blow (the creature panel, the combat messages) comes from here.
    struct MeleeOdds {
        // Per cent of blows the defender blocks first: its block chance held
        // to 0..100, or 0 when this creature's stance breaks shields.
        int block = 0;
        // The defender's DODGE trait: a coin flip then turns the blow aside.
        bool evasion = false;
        // The hit roll: a roll of 1..100 at or below it hits.
        int hit = 0;
        bool hits(int roll) const { return roll <= hit; }
        bool blocks(int roll) const { return roll <= block; }
    };
    MeleeOdds getMeleeOdds(Creature const& defender) const;
    // One attack on the defender; true after a hit, a critical hit or a dodge.
    bool meleeAttack(Creature& defender, bool allowCritical, bool ignoreInvulnerability);

    // --- Walking ---
    // Walks along the level's path to the target with a smooth animation in view;
    // ends on the target even when no path leads there.
    void moveTo(Position2D<short> const& target);

protected:
    // Only the kinds make creatures: side byte 0 for playable characters, 1 for
    // monsters; no hit points, no armour, no effects until they set them.
    Creature(uint8_t objectType, uint8_t side) : GameObject(objectType), hostile(side) {}
    Creature(Creature const&) = default;
    // A monster that died or came back to life tells its level (hit points
    // changed other than by damage, whose death takes the monster away).
    void tellLevelOfLifeChange();
    // Cuts the hit points (a character's mana as well) to maxima that an ended
    // effect has lowered; a living creature keeps at least 1 hit point.
    virtual void fitToMaxima();

    Position2D<float> drawPosition;
    uint8_t hostile = 0;
    int16_t hitPoints = 0;
    int16_t armourPoints = 0;
    std::vector<SpellEffect> spellEffects;
};

// Every living creature at a tile of a level: the monster in the grid, then the
// running game's playable characters standing there, later ones of the turn
// list first. Coordinates are wrapped into the level (Level::getCreaturesAt).
std::vector<std::shared_ptr<Creature>> getCreaturesAt(Level& level, Position2D<short> const& position);
// The first creature at a tile of a level whose side differs from (enemy) or equals
// (ally) the given side (isHostile values).
std::shared_ptr<Creature> getEnemyAt(Level& level, Position2D<short> const& position, bool side);
std::shared_ptr<Creature> getAllyAt(Level& level, Position2D<short> const& position, bool side);

}  // namespace vorrak::Creatures
