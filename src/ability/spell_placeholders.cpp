// Placeholder profiles for the spells whose definitions have not been written
// yet. Each row carries the spell's constructor values (level, school, target,
// duration class, mana, crystal, flags), so the registry already answers every
// lookup by id with the right data; only the behaviour is missing. When a
// definition function lands, delete its stub at the bottom and its rows here:
// this table is the one list of what is still to do.
#include <iterator>

#include <fmt/format.h>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "engine/log.h"

namespace vorrak::ability {

namespace {

using S = SpellID;
using enum SpellSchool::Enum;
using enum SpellTargetType::Enum;
using D = AbilityDuration;

// The flags a definition function sets right after construction.
constexpr uint8_t ONCE = 1;  // oncePerLevel
constexpr uint8_t FREE = 2;  // the cast does not end the turn
constexpr uint8_t PHYS = 4;  // a physical ability: no counterspell or magic resistance, may be dodged

struct PlaceholderRow {
    SpellID::Enum id;
    uint8_t level;
    SpellSchool::Enum school;
    SpellTargetType::Enum targetType;
    AbilityDuration::Enum duration;
    uint8_t manaCost;
    bool crystal;
    uint8_t flags;
};

// A profile with identity and data but no behaviour yet: nothing casts it.
class PlaceholderSpell final : public SpellProfile {
public:
    explicit PlaceholderSpell(PlaceholderRow const& row)
        : SpellProfile(row.id, row.level, row.school, row.targetType, row.duration, row.manaCost,
                       row.crystal),
          physical((row.flags & PHYS) != 0) {
        oncePerLevel = (row.flags & ONCE) != 0;
        turnConsuming = (row.flags & FREE) == 0;
        cursorRenderer = cursorFor(row.targetType);
    }
    // Callers built before the definitions (monster behaviour, dodging) already
    // ask this, so the placeholders answer as their definitions will.
    bool isPhysical() const override { return physical; }

private:
    // The cursor of the kind the target type makes the spell, drawn by that
    // kind's rule. The rows carry no targeting options or filters, so the rule
    // runs without them: a creature of the right side, a tile of the level.
    // Caster, item and effect spells draw none, like their kinds.
    static TargetCursorRenderer cursorFor(SpellTargetType::Enum type) {
        using Creatures::Creature;
        if (type == FRIENDLY || type == ENEMY) {
            return creatureCursor(type, [type](Creature const& caster, Creature const& candidate) {
                return acceptsCreatureTarget(type, 0, {}, caster, candidate);
            });
        }
        if (type == ANY) {
            uint32_t const anyTile = TargetingBits::mask({TargetingBits::ALLOW_DIAGONAL});
            return tileCursor([anyTile](Creature const& caster, Position2D<short> const& tile) {
                return acceptsTile(anyTile, {}, caster, tile);
            });
        }
        return {};
    }

    bool const physical;
};

constexpr PlaceholderRow placeholderRows[] = {
    // id                             level school       target    duration           mana crystal flags
    // initializeArcaneMagic
    {S::MOONLIGHT,                         1, BASIC_MAGIC,  SELF,     D::LONG,           2, false, 0},
    {S::VIEW_INVISIBLE,                    4, BASIC_MAGIC,  SELF,     D::LONG,           3, false, 0},
    {S::HEAL_WOUNDS,                       3, BASIC_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 4, true,  0},
    {S::MAGE_ARMOUR,                       2, BASIC_MAGIC,  SELF,     D::MEDIUM,         4, false, 0},
    {S::REVEAL_TRAPS,                      5, BASIC_MAGIC,  SELF,     D::FLEETING,       4, false, 0},
    {S::ARCANE_BOLT,                       6, BASIC_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 3, false, 0},
    {S::MAGIC_BANDAGE,                     6, BASIC_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 2, false, 0},
    {S::REMOVE_TRAP,                       8, BASIC_MAGIC,  ANY,      D::NOT_APPLICABLE, 5, false, 0},
    {S::SWORD_TO_PLOUGHSHARE,              9, BASIC_MAGIC,  ITEM,     D::NOT_APPLICABLE, 16, false, 0},
    {S::ARCANE_STORM,                     10, BASIC_MAGIC,  SELF,     D::NOT_APPLICABLE, 8, false, 0},
    {S::IDENTIFY,                         11, BASIC_MAGIC,  SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::PROTECTIVE_CHARM,                 12, BASIC_MAGIC,  FRIENDLY, D::LONG,           5, false, 0},
    {S::REPAIR_ITEM,                      13, BASIC_MAGIC,  ITEM,     D::NOT_APPLICABLE, 2, true,  0},
    {S::RUNE_OF_RECALL,                   14, BASIC_MAGIC,  SELF,     D::NOT_APPLICABLE, 10, true,  0},
    {S::PRISMATIC_SPRAY,                  15, BASIC_MAGIC,  SELF,     D::NOT_APPLICABLE, 12, false, 0},
    // initializeAirMagic
    {S::SHOCKING_GRASP,                    1, AIR_MAGIC,    SELF,     D::FLEETING,       5, false, 0},
    {S::WHIRLWIND,                         2, AIR_MAGIC,    ENEMY,    D::NOT_APPLICABLE, 2, false, 0},
    {S::FEATHER_FALL,                      3, AIR_MAGIC,    SELF,     D::NOT_APPLICABLE, 4, false, 0},
    {S::WARD_AGAINST_MISSILES,             4, AIR_MAGIC,    SELF,     D::MEDIUM,         3, false, 0},
    {S::LIGHTNING_WARD,                    5, AIR_MAGIC,    SELF,     D::MEDIUM,         3, false, 0},
    {S::SUMMON_BIRD,                       6, AIR_MAGIC,    ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::THUNDERBOLT,                       7, AIR_MAGIC,    ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::AGILE,                             8, AIR_MAGIC,    SELF,     D::SHORT,          3, false, 0},
    {S::LEVITATE,                          9, AIR_MAGIC,    SELF,     D::MEDIUM,         3, false, 0},
    {S::VACUUM,                           11, AIR_MAGIC,    ENEMY,    D::NOT_APPLICABLE, 8, false, 0},
    {S::DISINTEGRATE,                     12, AIR_MAGIC,    ANY,      D::NOT_APPLICABLE, 16, true,  0},
    {S::HURRICANE,                        13, AIR_MAGIC,    ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::CHAIN_LIGHTNING,                  14, AIR_MAGIC,    ENEMY,    D::NOT_APPLICABLE, 12, false, 0},
    {S::DISINTEGRATION_FIELD,             15, AIR_MAGIC,    ANY,      D::NOT_APPLICABLE, 40, true,  0},
    // initializeEarthMagic
    {S::BREAK_BOULDER,                     1, EARTH_MAGIC,  ANY,      D::NOT_APPLICABLE, 4, false, 0},
    {S::EARTHEN_STRENGTH,                  2, EARTH_MAGIC,  SELF,     D::LONG,           3, false, 0},
    {S::SENSE_EARTH,                       3, EARTH_MAGIC,  SELF,     D::FLEETING,       4, false, 0},
    {S::DESTROY_GOLEM,                     4, EARTH_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::ROCK_THROW,                        5, EARTH_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, PHYS},
    {S::PROTECTION_FROM_PETRIFICTATION,    6, EARTH_MAGIC,  FRIENDLY, D::LONG,           2, false, PHYS},
    {S::GEM_BLAST,                         7, EARTH_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::PORTAL,                            8, EARTH_MAGIC,  ANY,      D::NOT_APPLICABLE, 8, true,  0},
    {S::MENDING,                           9, EARTH_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 4, false, 0},
    {S::CREATE_GOLEM,                     10, EARTH_MAGIC,  ANY,      D::NOT_APPLICABLE, 15, false, 0},
    {S::ACID,                             11, EARTH_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::UNEARTH_TREASURE,                 12, EARTH_MAGIC,  ANY,      D::NOT_APPLICABLE, 7, false, 0},
    {S::EARTHQUAKE,                       13, EARTH_MAGIC,  SELF,     D::NOT_APPLICABLE, 25, false, 0},
    {S::STONESKIN,                        14, EARTH_MAGIC,  SELF,     D::MEDIUM,         10, false, 0},
    {S::ENERGY_OF_THE_STONES,             15, EARTH_MAGIC,  ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeFireMagic
    {S::SPARK,                             1, FIRE_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 3, false, 0},
    {S::FIRE_WARD,                         2, FIRE_MAGIC,   SELF,     D::MEDIUM,         2, false, 0},
    {S::TORCH,                             3, FIRE_MAGIC,   SELF,     D::SHORT,          3, false, 0},
    {S::FIRE_BOLT,                         4, FIRE_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::EVAPORATE,                         5, FIRE_MAGIC,   ANY,      D::NOT_APPLICABLE, 6, false, 0},
    {S::LAVA_TO_ROCK,                      6, FIRE_MAGIC,   ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::FIREBALL,                          7, FIRE_MAGIC,   ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::AURA_OF_FIRE,                      9, FIRE_MAGIC,   SELF,     D::LONG,           5, false, 0},
    {S::DRAGON_FIRE,                      10, FIRE_MAGIC,   ANY,      D::NOT_APPLICABLE, 20, false, 0},
    {S::FIRELANCE,                        11, FIRE_MAGIC,   ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::SOUL_OF_FIRE,                     12, FIRE_MAGIC,   SELF,     D::LONG,           4, false, 0},
    {S::PHOENIX,                          13, FIRE_MAGIC,   SELF,     D::NOT_APPLICABLE, 20, false, ONCE},
    {S::DOMINATE_FIRE,                    14, FIRE_MAGIC,   SELF,     D::LONG,           16, true,  0},
    {S::ARMAGEDDON,                       15, FIRE_MAGIC,   SELF,     D::NOT_APPLICABLE, 20, true,  ONCE},
    // initializeIllusionMagic
    {S::BLIND,                             1, ILLUSION,     ENEMY,    D::MEDIUM,         3, false, 0},
    {S::WILL_O_WISPS,                      2, ILLUSION,     ANY,      D::NOT_APPLICABLE, 3, false, 0},
    {S::ILLUSION,                          3, ILLUSION,     SELF,     D::SHORT,          5, false, 0},
    {S::SLEEP,                             4, ILLUSION,     ENEMY,    D::NOT_APPLICABLE, 3, false, 0},
    {S::TELEKINESIS,                       5, ILLUSION,     ANY,      D::NOT_APPLICABLE, 5, false, 0},
    {S::INVISIBILITY,                      6, ILLUSION,     SELF,     D::FLEETING,       8, false, 0},
    {S::CONFUSION,                         7, ILLUSION,     ENEMY,    D::SHORT,          4, false, 0},
    {S::COUNTERSPELL,                      8, ILLUSION,     SELF,     D::FLEETING,       8, false, 0},
    {S::VANISH,                            9, ILLUSION,     SELF,     D::NOT_APPLICABLE, 8, true,  0},
    {S::NIGHTMARE,                        10, ILLUSION,     ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::TRANSMUTATION,                    12, ILLUSION,     ANY,      D::NOT_APPLICABLE, 7, true,  0},
    {S::MASS_CONFUSION,                   13, ILLUSION,     SELF,     D::SHORT,          12, false, 0},
    {S::MIDAS_TOUCH,                      14, ILLUSION,     ENEMY,    D::PERMANENT,      4, true,  0},
    {S::CONJURE_DJINNI,                   15, ILLUSION,     ANY,      D::NOT_APPLICABLE, 20, true,  0},
    // initializeStarMagic
    {S::STARLIGHT,                         1, STAR_MAGIC,   SELF,     D::SHORT,          3, false, 0},
    {S::LUCK,                              2, STAR_MAGIC,   SELF,     D::SHORT,          3, false, 0},
    {S::POLAR_LIGHT,                       3, STAR_MAGIC,   SELF,     D::SHORT,          5, false, 0},
    {S::COSMIC_BLAST,                      4, STAR_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::SUNLIGHT,                          5, STAR_MAGIC,   SELF,     D::SHORT,          8, false, 0},
    {S::AURORA,                            6, STAR_MAGIC,   SELF,     D::NOT_APPLICABLE, 8, false, 0},
    {S::SUMMON_STAR_FAERIE,                7, STAR_MAGIC,   ANY,      D::NOT_APPLICABLE, 4, true,  0},
    {S::TRUE_SIGHT,                        8, STAR_MAGIC,   SELF,     D::FLEETING,       12, false, 0},
    {S::JEWELRY,                           9, STAR_MAGIC,   ITEM,     D::NOT_APPLICABLE, 40, false, 0},
    {S::STAR_SIGHT,                       10, STAR_MAGIC,   SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::METEOR,                           11, STAR_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 8, false, 0},
    {S::BLESSING_OF_THE_STARS,            12, STAR_MAGIC,   SELF,     D::SHORT,          6, false, 0},
    {S::STARFIRE,                         13, STAR_MAGIC,   SELF,     D::NOT_APPLICABLE, 12, false, 0},
    {S::LEPRACHAUNS_BLESSING,             14, STAR_MAGIC,   SELF,     D::LONG,           3, false, 0},
    {S::ASTRAL_PROJECTION,                15, STAR_MAGIC,   SELF,     D::NOT_APPLICABLE, 45, false, 0},
    // initializeWitchcaftMagic
    {S::CHARM,                             1, WITCHCRAFT,   ENEMY,    D::LONG,           4, false, 0},
    {S::WITCH_SIGHT,                       2, WITCHCRAFT,   SELF,     D::LONG,           3, false, 0},
    {S::CAT_SHAPE,                         3, WITCHCRAFT,   SELF,     D::MEDIUM,         5, false, 0},
    {S::POISON,                            4, WITCHCRAFT,   ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::CONJURE_SPIDER,                    5, WITCHCRAFT,   ANY,      D::NOT_APPLICABLE, 10, false, 0},
    {S::BANISH_GHOSTS,                     6, WITCHCRAFT,   SELF,     D::NOT_APPLICABLE, 7, false, 0},
    {S::BROOMSTICK,                        7, WITCHCRAFT,   SELF,     D::SHORT,          6, false, 0},
    {S::ENTHRALL,                          8, WITCHCRAFT,   ENEMY,    D::PERMANENT,      7, false, 0},
    {S::OPEN_LOCK,                         9, WITCHCRAFT,   ANY,      D::NOT_APPLICABLE, 6, false, 0},
    {S::SUMMON_TIGER,                     10, WITCHCRAFT,   ANY,      D::NOT_APPLICABLE, 14, false, 0},
    {S::TOAD,                             11, WITCHCRAFT,   ENEMY,    D::PERMANENT,      6, false, 0},
    {S::TERROR,                           12, WITCHCRAFT,   SELF,     D::SHORT,          8, false, 0},
    {S::CLOUD_OF_DEATH,                   13, WITCHCRAFT,   ANY,      D::NOT_APPLICABLE, 9, false, 0},
    {S::CALL_OF_THE_SIREN,                14, WITCHCRAFT,   SELF,     D::FLEETING,       12, false, 0},
    {S::DRAGONSHAPE,                      15, WITCHCRAFT,   SELF,     D::MEDIUM,         12, true,  0},
    // initializeTimeMagic
    {S::FUTURE_SIGHT,                      1, TIME_MAGIC,   SELF,     D::LONG,           4, false, 0},
    {S::CHRONO_SHIELD,                     2, TIME_MAGIC,   SELF,     D::SHORT,          5, false, 0},
    {S::HASTE,                             3, TIME_MAGIC,   SELF,     D::MEDIUM,         5, false, 0},
    {S::TELEPORT_SHIELD,                   4, TIME_MAGIC,   SELF,     D::MEDIUM,         4, false, 0},
    {S::DIMENSIONAL_SWAP,                  5, TIME_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 6, false, 0},
    {S::BALANCE,                           6, TIME_MAGIC,   ENEMY,    D::NOT_APPLICABLE, 3, false, PHYS},
    {S::STASIS,                            7, TIME_MAGIC,   ENEMY,    D::SPECIAL,        4, false, 0},
    {S::TEMPORAL_RIFT,                     8, TIME_MAGIC,   ENEMY,    D::SPECIAL,        3, false, 0},
    {S::TELEPORT,                         10, TIME_MAGIC,   ANY,      D::NOT_APPLICABLE, 6, true,  0},
    {S::TIME_STOP,                        12, TIME_MAGIC,   SELF,     D::SPECIAL,        12, true,  0},
    {S::ETHERALNESS,                      13, TIME_MAGIC,   SELF,     D::SPECIAL,        20, true,  ONCE},
    {S::ALTERNATE_TIMELINE,               14, TIME_MAGIC,   SELF,     D::PERMANENT,      30, false, ONCE},
    {S::DEMI_PLANE,                       15, TIME_MAGIC,   ANY,      D::NOT_APPLICABLE, 50, false, ONCE},
    // initializeWarlockMagic
    {S::MAGIC_WEAPON,                      1, WARLOCK,      SELF,     D::LONG,           5, false, 0},
    {S::RUNE_STRIKE,                       2, WARLOCK,      FRIENDLY, D::LONG,           3, false, 0},
    {S::ELDERITCH_BLAST,                   3, WARLOCK,      ENEMY,    D::NOT_APPLICABLE, 3, false, 0},
    {S::PRISMATIC_BULWARK,                 4, WARLOCK,      FRIENDLY, D::LONG,           3, false, 0},
    {S::POWER_STRIKE,                      5, WARLOCK,      SELF,     D::SHORT,          3, false, 0},
    {S::SHADOW_CLOAK,                      6, WARLOCK,      SELF,     D::LONG,           4, false, 0},
    {S::CONJURE_MAGIC_BOW,                 7, WARLOCK,      SELF,     D::LONG,           12, false, 0},
    {S::MAGIC_ARROWS,                      8, WARLOCK,      SELF,     D::PERMANENT,      6, true,  0},
    {S::THOUSAND_BLADES,                   9, WARLOCK,      SELF,     D::FLEETING,       8, false, 0},
    {S::ELDERITCH_SHIELD,                 10, WARLOCK,      SELF,     D::LONG,           8, false, 0},
    {S::REBUKE,                           11, WARLOCK,      SELF,     D::MEDIUM,         4, false, 0},
    {S::GASEOUS_FORM,                     12, WARLOCK,      ANY,      D::NOT_APPLICABLE, 7, false, 0},
    {S::MAGIC_ARMOUR,                     13, WARLOCK,      SELF,     D::LONG,           12, false, 0},
    {S::CHAOTIC_AURA,                     14, WARLOCK,      SELF,     D::LONG,           8, false, 0},
    {S::INVULNERABILITY,                  15, WARLOCK,      SELF,     D::FLEETING,       15, true,  0},
    // initializeHighMagic
    {S::CHAOS,                             1, HIGH_MAGIC,   SELF,     D::NOT_APPLICABLE, 2, false, 0},
    {S::SUMMON_HOMUNCULUS,                 2, HIGH_MAGIC,   ANY,      D::NOT_APPLICABLE, 5, false, 0},
    {S::MAGIC_MASTERY,                     4, HIGH_MAGIC,   SELF,     D::LONG,           2, false, 0},
    {S::MAGIC_STAFF,                       5, HIGH_MAGIC,   SELF,     D::LONG,           12, false, 0},
    {S::STABILIZE,                        11, HIGH_MAGIC,   SELF,     D::SPECIAL,        3, false, FREE},
    {S::MAGIC_WARD,                        7, HIGH_MAGIC,   SELF,     D::SHORT,          2, true,  0},
    {S::SHAPE_MAGIC,                       8, HIGH_MAGIC,   SELF,     D::NOT_APPLICABLE, 5, false, 0},
    {S::FORK_MAGIC,                       11, HIGH_MAGIC,   SELF,     D::SPECIAL,        3, false, FREE},
    {S::FIND_NEXUS,                        9, HIGH_MAGIC,   SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::PENETRATION,                      10, HIGH_MAGIC,   SELF,     D::LONG,           5, false, 0},
    {S::QUICKENING,                       11, HIGH_MAGIC,   SELF,     D::SPECIAL,        8, false, FREE},
    {S::ARCANE_MIGHT,                     12, HIGH_MAGIC,   SELF,     D::SHORT,          12, true,  0},
    {S::MANA_WELL,                        13, HIGH_MAGIC,   SELF,     D::MEDIUM,         16, true,  0},
    {S::CREATE_NEXUS,                     14, HIGH_MAGIC,   ANY,      D::NOT_APPLICABLE, 5, true,  ONCE},
    {S::ARCHMAGIC,                        15, HIGH_MAGIC,   SELF,     D::NOT_APPLICABLE, 10, false, 0},
    // initializeSpellsongs
    {S::THE_ENDLESS_MARCH,                 1, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::WAR_DRUMS,                         2, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::SERENADE_OF_HOPE,                  3, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::GHOST_DANCE,                       4, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::HYMN_OF_THE_DEAD,                  5, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::MAGIC_WARDING_VERSES,              6, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::RALLYING_FANFARE,                  7, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::TUNE_OF_THE_RATTENFANGER,          8, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::SECRET_RHYMES,                     9, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::BALLAD_OF_LONELINESS,             10, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::MELODY_OF_AFFLUENCE,              11, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::ENDLESS_LULLABY,                  12, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::CHANT_OF_LIFE,                    13, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::FLAME_DANCE,                      14, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::DIRGE_OF_DEATH,                   15, SPELLSONGS,   SELF,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeArcheryAbilities
    {S::SHOOT_ARROW,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_POISON,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_PIERCING,                    0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_FLAME,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_SHOCK,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_FROST,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_GOLDEN,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARROW_ARCANE,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::BULLET_MUNDANE,                    0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::BULLET_STEEL,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::BULLET_EXPLOSIVE,                  0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::BULLET_HOLY,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::BULLET_RUNE,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::ARCANE_SHOT,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 1, false, PHYS},
    // initializeSpecialMagic
    {S::GREATER_OPEN_LOCK,                 0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    // initializeConsumables
    {S::HEALING_HERBS,                     0, SPECIAL,      FRIENDLY, D::NOT_APPLICABLE, 0, false, 0},
    // initializeMonsterAbilities
    {S::PILFERING_HAND,                    0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, 0},
    // initializeSpecialMagic
    {S::PICK_POCKETS,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    // initializeConsumables
    {S::MANA_CRYSTAL,                      0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeSpecialMagic
    {S::FISHING,                           0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    {S::SCRIBE_SCROLL,                     0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::BREW_POTION,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::MIX_POTIONS,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::DIPLOMACY,                         0, SPECIAL,      ENEMY,    D::PERMANENT,      0, false, FREE | PHYS},
    {S::ZOMBIFY,                           0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, 0},
    {S::THAUMATURGY,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::FLETCHING,                         0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::REFILL_LAMP,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::STEALTH,                           0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::WEAVE_MAGIC,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::OPEN_MAP,                          0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::BREWERY,                           0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::SECOND_WIND,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE | ONCE},
    // initializeWarlockMagic
    {S::CONJURE_MAGIC_WEAPON_EFFECT,       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeSpecialMagic
    {S::SACRFICIAL_PRAYER,                 0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::REPAIR_EQUIPMENT,                  0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::ENCHANT_WEAPON,                    0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::END_SHAPESHIFT,                    0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::BLOOD_SENSE,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 1, false, 0},
    {S::BAT_SHAPE,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 6, false, 0},
    {S::AUTO_DISARM_TRAPS,                 0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::CLIMB,                             0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::DISMISS_SUMMON,                    0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::BURN_SPIDERWEBS,                   0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    // initializeMonsterAbilities
    {S::DRAIN_MANA,                        3, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, 0},
    {S::CHARGE,                            0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::SUMMON_MONSTER,                    0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    {S::TELEPORT_TARGET_BACK_TO_ENTRANCE,  0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, 0},
    {S::DISPEL,                            3, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, 0},
    {S::WEB,                               0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::CURSE,                             0, SPECIAL,      ENEMY,    D::MEDIUM,         0, false, 0},
    {S::POISON_BREATH,                     0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 5, false, PHYS},
    {S::FROST_BREATH,                      0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::FIRE_BREATH,                       0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 5, false, PHYS},
    {S::DEATH_GAZE,                        0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::PETRIFY,                           0, SPECIAL,      ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    // initializeConsumables
    {S::REGAIN_MINOR_HEALTH,               0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::RESTORE_MODERATE_HEALTH,           0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::REGAIN_MINOR_MANA,                 0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::RESTORE_MODERATE_MANA,             0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::RESTORE_FULL_MANA,                 0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::WEAK_POISON,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::STRONG_POISON,                     0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::WEAKNESS,                          0, SPECIAL,      SELF,     D::SPECIAL,        0, false, 0},
    {S::REGAIN_MANA,                       0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::LOSE_LIFE,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::GAIN_LIFE,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::LOSE_MANA,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::GAIN_MANA,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::POISON_WEAKNESS,                   0, SPECIAL,      SELF,     D::SPECIAL,        0, false, 0},
    {S::PARALYSIS,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::LETHARGY,                          0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    {S::POWER,                             0, SPECIAL,      SELF,     D::SPECIAL,        0, false, 0},
    {S::VIGOUR,                            0, SPECIAL,      SELF,     D::SPECIAL,        0, false, 0},
    {S::UNGUENT_OF_UNDEATH,                0, SPECIAL,      SELF,     D::SPECIAL,        0, false, 0},
    {S::INTOXICATE,                        0, SPECIAL,      SELF,     D::LONG,           0, false, 0},
    // initializeSpecialMagic
    {S::HEARTSTONE,                        0, SPECIAL,      SELF,     D::PERMANENT,      0, false, 0},
    {S::EYE_OF_UDJAT,                      0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeDivineMagic
    {S::BLESSING_OF_HEALTH,                0, DIVINE_MAGIC, SELF,     D::NOT_APPLICABLE, 0, false, ONCE},
    {S::BLESSING_OF_WAR,                   0, DIVINE_MAGIC, SELF,     D::SPECIAL,        0, false, ONCE},
    {S::BLESSING_OF_WEALTH,                0, DIVINE_MAGIC, SELF,     D::SPECIAL,        0, false, ONCE},
    {S::BLESSING_OF_SECRETS,               0, DIVINE_MAGIC, SELF,     D::SPECIAL,        0, false, ONCE},
    {S::BLESSING_OF_MAGIC,                 0, DIVINE_MAGIC, SELF,     D::NOT_APPLICABLE, 0, false, ONCE},
    {S::BLESSING_OF_WISDOM,                0, DIVINE_MAGIC, SELF,     D::SPECIAL,        0, false, ONCE},
    {S::MYSTIC_ATTACK,                     0, DIVINE_MAGIC, ENEMY,    D::NOT_APPLICABLE, 0, false, PHYS},
    {S::MYSTIC_POWER,                      0, DIVINE_MAGIC, SELF,     D::PERMANENT,      0, false, ONCE},
    // initializeSpecialMagic
    {S::STATUS_POISONED,                   0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_DISEASED,                   0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_ALERT,                      0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_WET,                        0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_PARALYZED,                  0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_SPIRITWALKING,              0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_REVEALED,                   0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_SUMMONED,                   0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_CHARMED,                    0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_BLEEDING,                   0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
    {S::STATUS_SHAPESHIFT,                 0, SPECIAL,      EFFECT,   D::NOT_APPLICABLE, 0, false, 0},
};

constexpr bool rowsAscending() {
    for (size_t i = 0; i < std::size(placeholderRows); ++i) {
        if (placeholderRows[i].id >= SpellID::COUNT) return false;
        if (i > 0 && placeholderRows[i - 1].id >= placeholderRows[i].id) return false;
    }
    return true;
}
static_assert(rowsAscending(), "placeholder rows must be in ascending id order, each id once");

}  // namespace

size_t SpellProfile::placeholderCount() {
    return std::size(placeholderRows);
}

bool SpellProfile::isPlaceholder(SpellID::Enum id) {
    for (PlaceholderRow const& row : placeholderRows) {
        if (row.id == id) return true;
    }
    return false;
}

void SpellProfile::installPlaceholders(std::initializer_list<SpellIDRange> ranges) {
    for (PlaceholderRow const& row : placeholderRows) {
        for (SpellIDRange range : ranges) {
            if (row.id < range.first || row.id > range.last) continue;
            if (!getSpellProfile(row.id)) store(std::make_unique<PlaceholderSpell>(row));
        }
    }
}

void SpellProfile::checkPlaceholders() {
    for (PlaceholderRow const& row : placeholderRows) {
        if (!dynamic_cast<PlaceholderSpell const*>(getSpellProfile(row.id))) {
            // A real definition took the slot: the row should have been deleted with its stub.
            writeLogf(LogLevel::WARNING, "Spell {} is defined and still listed as a placeholder",
                      spellIDNames[row.id]);
        }
    }
}

// The definition functions not written yet: each installs the placeholders of its ids.
void SpellProfile::initializeArcaneMagic() {
    installPlaceholders({{S::MOONLIGHT, S::PRISMATIC_SPRAY}});
}
void SpellProfile::initializeAirMagic() {
    installPlaceholders({{S::SHOCKING_GRASP, S::DISINTEGRATION_FIELD}});
}
void SpellProfile::initializeEarthMagic() {
    installPlaceholders({{S::BREAK_BOULDER, S::ENERGY_OF_THE_STONES}});
}
void SpellProfile::initializeFireMagic() { installPlaceholders({{S::SPARK, S::ARMAGEDDON}}); }
void SpellProfile::initializeIllusionMagic() {
    installPlaceholders({{S::BLIND, S::CONJURE_DJINNI}});
}
void SpellProfile::initializeStarMagic() {
    installPlaceholders({{S::STARLIGHT, S::ASTRAL_PROJECTION}});
}
void SpellProfile::initializeWitchcaftMagic() { installPlaceholders({{S::CHARM, S::DRAGONSHAPE}}); }
void SpellProfile::initializeTimeMagic() {
    installPlaceholders({{S::FUTURE_SIGHT, S::DEMI_PLANE}});
}
void SpellProfile::initializeWarlockMagic() {
    installPlaceholders({{S::MAGIC_WEAPON, S::INVULNERABILITY},
                         {S::CONJURE_MAGIC_WEAPON_EFFECT, S::CONJURE_MAGIC_WEAPON_EFFECT}});
}
void SpellProfile::initializeHighMagic() { installPlaceholders({{S::CHAOS, S::ARCHMAGIC}}); }
void SpellProfile::initializeSpellsongs() {
    installPlaceholders({{S::THE_ENDLESS_MARCH, S::DIRGE_OF_DEATH}});
}
void SpellProfile::initializeArcheryAbilities() {
    installPlaceholders({{S::SHOOT_ARROW, S::ARCANE_SHOT}});
}
// initializeSpecialMagic (special_magic.cpp) defines some of its skills and
// installs these for the rest.
void SpellProfile::installSpecialMagicPlaceholders() {
    installPlaceholders({{S::GREATER_OPEN_LOCK, S::GREATER_OPEN_LOCK},
                         {S::PICK_POCKETS, S::PICK_POCKETS}, {S::FISHING, S::SECOND_WIND},
                         {S::SACRFICIAL_PRAYER, S::BURN_SPIDERWEBS},
                         {S::HEARTSTONE, S::EYE_OF_UDJAT},
                         {S::STATUS_POISONED, S::STATUS_SHAPESHIFT}});
}
void SpellProfile::initializeConsumables() {
    installPlaceholders({{S::HEALING_HERBS, S::HEALING_HERBS}, {S::MANA_CRYSTAL, S::MANA_CRYSTAL},
                         {S::REGAIN_MINOR_HEALTH, S::INTOXICATE}});
}
void SpellProfile::initializeMonsterAbilities() {
    installPlaceholders({{S::PILFERING_HAND, S::PILFERING_HAND}, {S::DRAIN_MANA, S::PETRIFY}});
}
void SpellProfile::initializeDivineMagic() {
    installPlaceholders({{S::BLESSING_OF_HEALTH, S::MYSTIC_POWER}});
}

}  // namespace vorrak::ability
