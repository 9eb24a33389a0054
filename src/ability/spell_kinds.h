// The kinds of spell by what they are aimed at: the caster, one creature, one
// tile or one item. A kind holds the behaviour as function objects given by
// the definition and decides which targets are allowed; spells aimed at a
// creature also run the counterspell, magic resistance and dodge rules before
// their effect. The kinds that add nothing (stances, curses, songs, potions)
// exist so that definitions and tools can tell the groups apart.
//
// Effects return true when the action took place (the caster then pays) and
// false when nothing happened.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "ability/combat_stance.h"
#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "items/item_definition.h"

class Item;
class Level;
class Particle;
namespace vorrak::graphics {
class BoltParticle;
}

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::ability {

using CasterEffect = std::function<bool(Creatures::Creature& caster, int power)>;
using CreatureEffect = std::function<bool(Creatures::Creature& caster, int power, Creatures::Creature& target)>;
using CreatureFilter = std::function<bool(Creatures::Creature const& candidate)>;
using TileEffect = std::function<bool(Creatures::Creature& caster, int power, Position2D<short> const& tile)>;
using TileFilter = std::function<bool(Level& level, Position2D<short> const& tile)>;
using ItemEffect = std::function<bool(Creatures::Player& caster, int power, std::shared_ptr<Item> const& item)>;
using ItemFilter = std::function<bool(Item const& item)>;

struct TargetingBits {
    enum Enum : uint8_t { STRAIGHT_LINE = 0, ALLOW_DIAGONAL = 1, ADJACENT = 2, END_ON_OBSTACLE = 3 };
    static uint32_t mask(std::initializer_list<Enum> bits);
};

// The target rules of the creature and tile kinds on their own: the kinds'
// isValidTarget and isValidTile are exactly these.
bool acceptsCreatureTarget(SpellTargetType::Enum type, uint32_t targeting, CreatureFilter const& filter,
                           Creatures::Creature const& caster, Creatures::Creature const& candidate);
bool acceptsTile(uint32_t targeting, TileFilter const& filter, Creatures::Creature const& caster,
                 Position2D<short> const& tile);

// The targeting overlays of the creature and tile kinds, drawn by a rule.
// Creature: the candidate of the target type at the tile, green when the rule
// accepts it, else red. Tile: "cursor.png" white when the rule accepts the
// tile, else red.
using CreatureRule = std::function<bool(Creatures::Creature const& caster, Creatures::Creature const& candidate)>;
using TileRule = std::function<bool(Creatures::Creature const& caster, Position2D<short> const& tile)>;
TargetCursorRenderer creatureCursor(SpellTargetType::Enum type, CreatureRule rule);
TargetCursorRenderer tileCursor(TileRule rule);

class CasterTargetSpell : public SpellProfile {
public:
    CasterTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, AbilityDuration::Enum duration,
                      uint8_t mana, bool crystal, CasterEffect effect);
    ~CasterTargetSpell() override;
    bool cast(Creatures::Creature& caster, int power) const { return effect(caster, power); }

    CasterEffect const effect;
};

class ConsumableSpell : public CasterTargetSpell {
    using CasterTargetSpell::CasterTargetSpell;
};

// A song: casting it starts it for the whole game, casting it again stops it.
class Spellsong : public CasterTargetSpell {
public:
    Spellsong(SpellID::Enum id, int level, SoundID sound);
};

class CreatureTargetSpell : public SpellProfile {
public:
    CreatureTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, SpellTargetType::Enum target,
                        AbilityDuration::Enum duration, uint8_t mana, bool crystal, bool physical,
                        std::initializer_list<TargetingBits::Enum> const& targeting,
                        Creatures::CreatureType::Enum type, CreatureEffect effect);
    CreatureTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, SpellTargetType::Enum target,
                        AbilityDuration::Enum duration, uint8_t mana, bool crystal, bool physical,
                        std::initializer_list<TargetingBits::Enum> const& targeting, CreatureFilter filter,
                        CreatureEffect effect);
    ~CreatureTargetSpell() override;

    bool isPhysical() const override { return physical; }
    // Whether the candidate may be the target of this spell cast by the caster.
    bool isValidTarget(Creatures::Creature const& caster, Creatures::Creature const& candidate) const;
    // The target rules, counterspell, resistance and dodge, then the effect.
    virtual bool applyToTarget(Creatures::Creature& caster, int power,
                               std::shared_ptr<Creatures::Creature> const& target) const;
    // The effect alone, without the target rules (a curse a character brings on itself).
    bool applyEffect(Creatures::Creature& caster, int power, Creatures::Creature& target) const {
        return effect(caster, power, target);
    }
    bool hasTargeting(TargetingBits::Enum bit) const { return (targeting >> bit) & 1u; }

    bool const physical;
    CreatureFilter const filter;
    CreatureEffect const effect;
    uint32_t const targeting;
};

class TileTargetSpell : public SpellProfile {
public:
    TileTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana, bool crystal,
                    std::initializer_list<TargetingBits::Enum> const& targeting, TileFilter filter, TileEffect effect);
    TileTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana, bool crystal,
                    std::initializer_list<TargetingBits::Enum> const& targeting, TileEffect effect);
    ~TileTargetSpell() override;

    // The tile rule: inside the level (unless it wraps), a straight line, adjacency,
    // the row-or-column rule and the filter.
    bool isValidTile(Creatures::Creature const& caster, Position2D<short> const& tile) const;
    bool hasTargeting(TargetingBits::Enum bit) const { return (targeting >> bit) & 1u; }

    TileFilter const filter;
    TileEffect const effect;
    uint32_t const targeting;
};

class ItemTargetSpell : public SpellProfile {
public:
    ItemTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana, bool crystal,
                    ItemType::Enum type, ItemEffect effect);
    ItemTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana, bool crystal,
                    ItemFilter filter, ItemEffect effect);
    ~ItemTargetSpell() override;

    ItemEffect const effect;
    ItemFilter const filter;
};

class StatusEffectSpell : public SpellProfile {
    using SpellProfile::SpellProfile;
};

// A curse: a bare profile that names, describes and pictures an effect.
class CurseEffect : public SpellProfile {
public:
    explicit CurseEffect(SpellID::Enum id);
};

// A combat stance: using it switches the stance on, or off when it is active.
class CombatStanceSpell : public CasterTargetSpell {
public:
    CombatStanceSpell(SpellID::Enum id, CombatStance::Enum const& stance);
    // The SpellID of a stance 1-14; any other value logs an error and gives
    // COMBAT_STYLE_DEFENSIVE.
    static SpellID::Enum getSpellIDForStance(CombatStance::Enum stance);
};

// The chicken curse's effect: a player target becomes a chicken form of level
// power + its level (half again with MASTER_CONJURER), which takes its place in
// the running game's turn list; anything else, and a hero whose form already
// plays, is left alone. Always true. A character that curses itself calls this directly,
// since the enemy rule would keep the curse off its own side.
bool turnIntoChicken(Creatures::Creature& caster, int power, Creatures::Creature& target);

// --- Shared routines of spell effects ---

// Axis distance the shorter way on a wrapping level.
int wrappedAxisDistance(Level const* level, int a, int b);
// Sound 26 and "[SPELL_INVALID_TARGET]" in red.
void showInvalidTargetMessage();
// Sound 62 and "[CREATURE_RESIST_MAGIC]" with the creature's name.
void showResistMagicMessage(Creatures::Creature const& creature);
void showResistEffectMessage(Creatures::Creature const& creature, SpellID::Enum spell);
// STATUS_WET for 10 turns (fire resistance up, lightning down); water creatures stay dry.
void applyWetStatus(Creatures::Creature& creature);
// The level of a creature the caster calls up: base + the caster's level, half again
// with MASTER_CONJURER.
int getSummonLevel(Creatures::Creature const& caster, int base);
// 16 jittering sparkles around the tile.
void drawStarEffect(Position2D<short> const& position, graphics::Colour const& colour);
void drawStarEffectForSpell(Position2D<short> const& position, SpellID::Enum spell);
// Luck's chance of double damage for a spell (never for monsters).
bool rollDoubleDamage(Creatures::Creature& caster);
// The target flees to the free tile within power / 10 + 4 steps that lies
// farthest from the caster and from where it stood, then fears for the
// profile's duration (always the effect FEAR).
void applyFear(SpellProfile const& profile, Creatures::Creature& caster, Creatures::Creature& target, int power);
// Opens the lock on the tile: a closed door and a blue chest always, a magic
// door, a green chest and a boss door only with greater. A chest that is a
// mimic wakes instead (false). True when a lock was opened.
bool openLock(Creatures::Creature& opener, Position2D<short> const& tile, bool greater);
// What the bolt and glowing stars need of the running game beyond the
// presentation seam: its particle engine for a bolt, its light map for a star's
// light. The running game installs its own; without one QuietSpellScene
// answers: a bolt is made but shown nowhere (it counts as finished) and stars
// carry no light.
class SpellScene {
public:
    virtual ~SpellScene() = default;
    // Puts the bolt into the particle engine and holds the game thread until it
    // has faded (frame lock released meanwhile).
    virtual void showBolt(std::shared_ptr<graphics::BoltParticle> const& bolt) = 0;
    // A light of the colour at the position that lasts as long as the particle.
    virtual void addLight(std::shared_ptr<Particle> const& owner, graphics::Colour const& colour,
                          Position2D<short> const& position) = 0;
    virtual void invalidateLightMap() = 0;

    static SpellScene& current();
    static void install(SpellScene* scene);
};

// No running game: bolts shown nowhere, stars without light.
class QuietSpellScene : public SpellScene {
public:
    void showBolt(std::shared_ptr<graphics::BoltParticle> const&) override {}
    void addLight(std::shared_ptr<Particle> const&, graphics::Colour const&, Position2D<short> const&) override {}
    void invalidateLightMap() override {}
};

// A short-lived star at the tile carrying a light of the colour.
void drawGlowingStar(graphics::Colour const& light, Position2D<short> const& position);
// A lightning bolt from the tile to the target with its trail of glowing stars;
// the target then takes the damage as LIGHTNING from the caster.
std::shared_ptr<graphics::BoltParticle> spawnLightningBolt(Creatures::Creature& caster, Position2D<short> const& from,
                                                           Creatures::Creature& target, int damage);
// A stream of 20 particles from one tile to another; returns when the last has faded.
void spawnBreathAttack(Position2D<short> const& from, Position2D<short> const& to, std::string const& sprite,
                       SoundID sound);

}  // namespace vorrak::ability
