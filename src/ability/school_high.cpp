// The High school: magic about magic. A random spell, a homunculus, buffs of
// casting chance, spell power, magic resistance and mana cost, markers that
// stretch, double or quicken the next cast, a conjured staff, the two
// spell-shaping dialogs, and finding and creating a nexus.
#include <array>
#include <vector>

#include <fmt/format.h>

#include "ability/school_helpers.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
using S = SpellID;
namespace colours = Creatures::colours;

// The blessings and the hexes in the next table are picked by one roll of 0 to 7 in chaos, so both
// arrays must keep eight entries or that roll must change with them. This one serves a target on
// the caster's own side, the caster included.
constexpr std::array<SpellID::Enum, 8> CHAOS_FRIENDLY{S::MOONLIGHT, S::SHOCKING_GRASP, S::EARTHEN_STRENGTH,
                                                      S::ICE_WARD,  S::LUCK,           S::HASTE,
                                                      S::RUNE_STRIKE, S::WORD_OF_HEALING};
// Used when the target's hostility differs from the caster's. An entry has to be a
// CreatureTargetSpell or a CasterTargetSpell, because chaos has no branch for a spell of another
// kind and would show its name without casting it.
constexpr std::array<SpellID::Enum, 8> CHAOS_HOSTILE{S::SPARK,           S::BLIND,         S::FEAR,
                                                     S::TEMPORAL_RIFT,   S::ELDERITCH_BLAST, S::INSECT_SWARM,
                                                     S::ARCANE_BOLT,     S::WHIRLWIND};

using Modifiers = std::vector<AttributeModifier> (*)(int power);
// Stands in for markers that change no attribute. marker calls its modifier function without a
// null check, so a spell without modifiers must pass this and not a null pointer.
std::vector<AttributeModifier> none(int) { return {}; }

// Whether marker plays the sound or shows the star first. MAGIC_WARD is the one marker here that
// starts with the star.
enum class Order { SOUND_STAR, STAR_SOUND };

// Sound and star in the given order, an optional pause, then the effect of the
// spell's own id on the caster for the turns of its rule.
CasterEffect marker(SpellID::Enum id, Order order, SoundID soundId, int pauseMs, Modifiers modifiers) {
    // Everything is captured by value, since the returned effect is kept in the spell's profile
    // and runs long after marker's own arguments are gone.
    return [=](Creature& caster, int power) {
        if (order == Order::SOUND_STAR) {
            sound(soundId);
            star(caster.getPosition(), id);
        } else {
            star(caster.getPosition(), id);
            sound(soundId);
        }
        if (pauseMs > 0) pause(pauseMs);
        // The turns come from the profile's turnsRule where one is set, else from its duration
        // class. The modifiers are worked out anew from the power of this cast.
        own(id).applyEffect(caster, own(id).effectTurns(caster, power), false, modifiers(power));
        return true;
    };
}

// The power a cast of arcane might builds on: the bonus of an active cast is
// taken off first, so a recast does not build on itself.
int arcaneMightBase(Creature const& caster, int power) {
    // With a base power of 30 the active bonus is 10, so a recast arrives with power 40 and gets
    // 40 - 10 = 30 back. Without an active cast the loop finds nothing and the power is returned
    // as it came.
    for (SpellEffect const& effect : caster.getSpellEffects()) {
        if (effect.getSpellID() == S::ARCANE_MIGHT) return power - effect.getAttributeModifier(AttributeID::SPELL_POWER);
    }
    return power;
}
// The SHORT formula on that base, not on the power the active bonus has raised.
int arcaneMightTurns(Creature const& caster, int power) { return arcaneMightBase(caster, power) / 3 + 3; }

// The bonus is a third of the base power, rounded down: a base of 30 gives +10, on the first cast
// and on a recast alike.
bool arcaneMight(Creature& caster, int power) {
    int const p = arcaneMightBase(caster, power);
    sound(SOUND_STARFIRE);
    star(caster.getPosition(), S::ARCANE_MIGHT);
    // effectTurns gets the raised power and not p, because arcaneMightTurns takes the active bonus
    // off by itself. On a recast with base 30 and bonus 10 it turns 40 into 30 / 3 + 3 = 13 turns;
    // handing it p would take the bonus off twice and give 9.
    own(S::ARCANE_MIGHT).applyEffect(caster, own(S::ARCANE_MIGHT).effectTurns(caster, power), false,
                                     std::vector<AttributeModifier>{{AttributeID::SPELL_POWER, int16_t(p / 3)}});
    return true;
}

// Draws a target among the caster and the creatures in sight along the directions, then a spell
// from the table that suits the target's side, and casts it at once with the caster's power,
// without going through targeting.
bool chaos(Creature& caster, int power) {
    // The caster is always in the list, so it is never empty and the draw below has something to
    // pick even without a level.
    std::vector<std::shared_ptr<Creature>> candidates{caster.getSharedPtr()};
    if (Level* level = caster.getCurrentLevel()) {
        for (uint8_t value : Direction::randomOrder()) {
            Direction const d(value);
            // Each ray starts one tile away and reaches seven tiles. A blocking tile ends it, so
            // creatures behind a wall are not candidates, while creatures do not stop it and
            // several on one ray can be listed.
            for (int i = 1; i <= 7; ++i) {
                int const x = caster.getX() + i * d.getDx(), y = caster.getY() + i * d.getDy();
                // Only a level that does not wrap has an outside; on a wrapping one the ray goes
                // on across the seam through wrap.
                if (!level->isInBoundsXY(x, y) && !level->isWrapping()) continue;
                Position2D<short> const p{level->wrap(x), level->wrap(y)};
                if (level->getTile(p).isBlocking()) break;
                for (auto const& creature : level->getCreaturesAt(p)) candidates.push_back(creature);
            }
        }
    }
    // With the caster alone no random number is drawn. Otherwise each entry of the list has the
    // same chance.
    std::shared_ptr<Creature> const target =
        candidates.size() == 1 ? candidates.front()
                               : candidates[size_t(Creatures::rollRange(0, int(candidates.size()) - 1))];
    // The caster compares equal to itself, so it gets a friendly spell when it is its own target.
    auto const& table = target->isHostile() == caster.isHostile() ? CHAOS_FRIENDLY : CHAOS_HOSTILE;
    SpellID::Enum const chosen = table[size_t(Creatures::rollRange(0, 7))];
    SpellProfile* spell = SpellProfile::getSpellProfile(chosen);

    sound(SOUND_CHAOS);
    star(caster.getPosition(), S::CHAOS);
    say(fmt::format("{}: {}", own(S::CHAOS).getName(), spell ? spell->getName() : std::string()), colours::YELLOW);
    pause(500);
    // A creature spell is cast by the caster at the target. A caster spell is cast as if the
    // target were its caster, so that its effect lands on the target, yet still at the power of
    // the one who cast chaos. A null spell fails both casts and nothing more happens.
    if (auto* onCreature = dynamic_cast<CreatureTargetSpell*>(spell)) {
        onCreature->applyToTarget(caster, power, target);
    } else if (auto* onSelf = dynamic_cast<CasterTargetSpell*>(spell)) {
        onSelf->cast(*target, power);
    }
    return true;
}

// The tile is checked before the star and the sound, so a refused tile returns false without
// either. summon then does the placing and moves to the nearest free floor if a creature holds the
// tile.
bool summonHomunculus(Creature& caster, int power, Position2D<short> const& tile) {
    if (!mayComeUpAt(caster, tile)) return false;
    star(tile, S::SUMMON_HOMUNCULUS);
    sound(SOUND_GOBLINOID);
    pause(250);
    summon(caster, Creatures::SummonType::HOMUNCULUS, power, tile);
    return true;
}

// Any caster shows the star and the icon, but only a Player receives the staff, as the item goes
// through pickUpItem.
bool magicStaff(Creature& caster, int power) {
    star(caster.getPosition(), S::MAGIC_STAFF);
    sound(SOUND_BARKSKIN);
    spawnIconParticle(S::MAGIC_STAFF, caster.getPosition(), {10});
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) {
        auto staff = createItem(ItemKind::WEAPON_CONJURED_STAFF, 1);
        // One random attribute bonus for each full 30 points of power: none at 29, one at 30,
        // three at 95.
        if (power >= 30) {
            for (int i = 0; i < power / 30; ++i) addRandomAttributeBonus(staff);
        }
        // The staff carries its own lifetime, the spell's LONG duration at this power. It is set
        // before the staff is handed to the player.
        staff->setProperty(ItemProperty::CONJURED_TURNS, int16_t(own(S::MAGIC_STAFF).effectTurns(caster, power)));
        player->pickUpItem(staff, true);
    }
    return true;
}

// Shared by SHAPE_MAGIC and ARCHMAGIC, which differ in the level handed to the dialog, 6 and 14.
// The power of the cast plays no part, and a caster that is no PlayableCharacter gets only the
// star, the sound and the pause.
CasterEffect shapeMagic(SpellID::Enum id, uint8_t level) {
    return [=](Creature& caster, int) {
        star(caster.getPosition(), id);
        sound(SOUND_CHAOS);
        pause(500);
        if (auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster)) {
            SpellScreens::current().chooseShapedSpell(own(id).getName(), *character, level);
        }
        return true;
    };
}

// Looks for the first pentagram by column, not the nearest one, then opens the automap with the
// way to it and marks it as explored.
bool findNexus(Creature& caster, int) {
    star(caster.getPosition(), S::FIND_NEXUS);
    sound(SOUND_LAAA);
    pause(300);
    Level* level = caster.getCurrentLevel();
    std::optional<Position2D<short>> nexus;
    if (level) {
        int const size = level->getSize();
        // The break below leaves only the inner loop; the test of nexus here ends the outer one.
        for (int x = 0; x < size && !nexus; ++x) {
            for (int y = 0; y < size; ++y) {
                if (level->getTileXY(x, y).foreground == fg::PENTAGRAM) {
                    nexus = Position2D<short>{short(x), short(y)};
                    break;
                }
            }
        }
    }
    // A caster without a level ends up here too, so level is not null in the code after this
    // block. The failure still returns true.
    if (!nexus) {
        say(Creatures::translate("[CHARACTER_FAILS_SPELL]"), colours::BLUE);
        sound(SOUND_ERROR);
        return true;
    }
    std::vector<Position2D<short>> path;
    // The map opens only if a path exists, but the nexus is marked as explored in either case.
    if (level->findPath(caster.getPosition(), *nexus, path)) SpellScreens::current().openAutomap(*level, false, path);
    std::lock_guard frame(frameLock());
    level->markExplored(*nexus, false);
    return true;
}

// The tile test given to the CREATE_NEXUS profile. The target may lie beyond the seam of a
// wrapping level, so it is wrapped before the lookup.
bool emptyForeground(Level& level, Position2D<short> const& tile) {
    return level.getTile(level.wrap(tile)).foreground == fg::EMPTY;
}

// Tests the tile again itself, with the same rule as emptyForeground, so that a call with a taken
// tile shows the message and changes nothing.
bool createNexus(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const p = level->wrap(tile);
    if (level->getTile(p).foreground != fg::EMPTY) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_MAGIC_BLAST);
    star(caster.getPosition(), S::CREATE_NEXUS);
    star(p, S::CREATE_NEXUS);
    pause(400);
    // Taken after the pause and held to the end of the function, so the drawing never sees a
    // half-written nexus and the lock taken here does not span the 400 ms wait.
    std::lock_guard frame(frameLock());
    Tile& nexus = level->getTile(p);
    nexus.foreground = fg::PENTAGRAM;
    nexus.state = 1;
    // Every player counts as having found it: using it adds no discovery to a run.
    nexus.data1 = 255;
    return true;
}

// The markers of the SPECIAL class last four turns.
int fourTurns(Creature const&, int) { return 4; }

}  // namespace
}  // namespace school

// Registers the school's spells. store returns the stored profile, which is how the settings that
// the constructors do not take are added afterwards.
void SpellProfile::initializeHighMagic() {
    using namespace school;
    using A = AttributeID;
    using D = AbilityDuration;
    using B = TargetingBits;
    SpellSchool const high = SpellSchool::HIGH_MAGIC;

    store(std::make_unique<CasterTargetSpell>(S::CHAOS, 1, high, D::NOT_APPLICABLE, 2, false, chaos));
    store(std::make_unique<TileTargetSpell>(S::SUMMON_HOMUNCULUS, 2, high, 5, false,
                                            std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, summonHomunculus));
    // The chance grows with the power: a power of 30 adds 50. The lambda captures nothing, as
    // marker takes a plain function pointer.
    store(std::make_unique<CasterTargetSpell>(
        S::MAGIC_MASTERY, 4, high, D::LONG, 2, false,
        marker(S::MAGIC_MASTERY, Order::SOUND_STAR, SOUND_JINGLE, 0, [](int power) {
            return std::vector<AttributeModifier>{{A::SPELL_CAST_CHANCE, int16_t(power + 20)}};
        })));
    store(std::make_unique<CasterTargetSpell>(S::MAGIC_STAFF, 5, high, D::LONG, 12, false, magicStaff));
    store(std::make_unique<CasterTargetSpell>(S::STABILIZE, 11, high, D::SPECIAL, 3, false,
                                              marker(S::STABILIZE, Order::SOUND_STAR, SOUND_DING, 0, none)));
    store(std::make_unique<CasterTargetSpell>(
        S::MAGIC_WARD, 7, high, D::SHORT, 2, true,
        marker(S::MAGIC_WARD, Order::STAR_SOUND, SOUND_PROTECTED, 500, [](int power) {
            return std::vector<AttributeModifier>{{A::MAGIC_RESISTANCE, int16_t(power + 20)}};
        })));
    store(std::make_unique<CasterTargetSpell>(S::SHAPE_MAGIC, 8, high, D::NOT_APPLICABLE, 5, false,
                                              shapeMagic(S::SHAPE_MAGIC, 6)));
    store(std::make_unique<CasterTargetSpell>(S::FORK_MAGIC, 11, high, D::SPECIAL, 3, false,
                                              marker(S::FORK_MAGIC, Order::SOUND_STAR, SOUND_CHAOS, 0, none)));
    store(std::make_unique<CasterTargetSpell>(S::FIND_NEXUS, 9, high, D::NOT_APPLICABLE, 10, false, findNexus));
    store(std::make_unique<CasterTargetSpell>(S::PENETRATION, 10, high, D::LONG, 5, false,
                                              marker(S::PENETRATION, Order::SOUND_STAR, SOUND_DING, 0, none)));
    store(std::make_unique<CasterTargetSpell>(S::QUICKENING, 11, high, D::SPECIAL, 8, false,
                                              marker(S::QUICKENING, Order::SOUND_STAR, SOUND_DING, 0, none)));
    // The own rule replaces the SHORT class, which would count the power that an active cast has
    // already raised.
    store(std::make_unique<CasterTargetSpell>(S::ARCANE_MIGHT, 12, high, D::SHORT, 12, true, arcaneMight)).turnsRule =
        arcaneMightTurns;
    store(std::make_unique<CasterTargetSpell>(S::MANA_WELL, 13, high, D::MEDIUM, 16, true,
                                              marker(S::MANA_WELL, Order::SOUND_STAR, SOUND_DING, 0, none)));
    auto& create = store(std::make_unique<TileTargetSpell>(S::CREATE_NEXUS, 14, high, 5, true,
                                                           std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, emptyForeground,
                                                           createNexus));
    store(std::make_unique<CasterTargetSpell>(S::ARCHMAGIC, 15, high, D::NOT_APPLICABLE, 10, false,
                                              shapeMagic(S::ARCHMAGIC, 14)));

    // Casting these three leaves the caster's turn running.
    for (SpellID::Enum id : {S::STABILIZE, S::FORK_MAGIC, S::QUICKENING}) {
        // The profiles are looked up by id, so this loop has to stay below the store calls of the
        // three spells.
        spellProfiles[id]->turnConsuming = false;
        spellProfiles[id]->turnsRule = fourTurns;
    }
    create.oncePerLevel = true;
}

}  // namespace vorrak::ability
