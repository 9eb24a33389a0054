// Spell kinds, their target rules and the shared routines of spell effects.
#include "ability/spell_kinds.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <random>
#include <unordered_set>
#include <vector>

#include "creatures/character_world.h"
#include "creatures/running_game_seam.h"
#include "engine/sound_ids.h"
#include "world/tile_kind.h"

#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile.h"

namespace vorrak::ability {

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {

// Turns spell definitions into objects that can judge a target and act on it, and supplies
// routines that spell effects share. Creature and tile spells combine a bit mask of targeting
// rules with an optional filter, and their cursors ask the same validity function that the spell
// offers, so colour and verdict agree. A creature spell then passes through the target's defences
// before its effect runs. The shared routines cover locks, fear, damage luck and particles, with
// lights and bolts sent to whichever SpellScene is installed. A creature type of NONE becomes a
// filter that accepts everyone.
CreatureFilter filterForType(Creatures::CreatureType::Enum type) {
    if (type == Creatures::CreatureType::NONE) return [](Creature const&) { return true; };
    return [type](Creature const& candidate) { return candidate.isCreatureType(type); };
}

// OTHER serves as the wildcard here: it accepts items of every type, not just those of type OTHER.
ItemFilter filterForItemType(ItemType::Enum type) {
    if (type == ItemType::OTHER) return [](Item const&) { return true; };
    return [type](Item const& item) { return item.getType() == type; };
}

}  // namespace

// The creature cursor: green on a creature the rule accepts, else red.
TargetCursorRenderer creatureCursor(SpellTargetType::Enum type, CreatureRule rule) {
    // The rule is moved into the closure, which therefore keeps it for as long as the cursor
    // exists.
    return [type, rule = std::move(rule)](Renderer& renderer, Creature const& caster, Position2D<short> const& tile) {
        Level* level = caster.getCurrentLevel();
        std::shared_ptr<Creature> candidate;
        if (level) {
            bool const side = caster.isHostile();
            if (type == SpellTargetType::ENEMY) {
                candidate = Creatures::getEnemyAt(*level, tile, side);
            } else if (type == SpellTargetType::FRIENDLY) {
                candidate = Creatures::getAllyAt(*level, tile, side);
            } else {
                // For the remaining target types an ally on the tile is preferred; an enemy is
                // looked up only when there is none.
                candidate = Creatures::getAllyAt(*level, tile, side);
                if (!candidate) candidate = Creatures::getEnemyAt(*level, tile, side);
            }
        }
        // Without a level or a creature on the tile the candidate stays null, the rule is not
        // called and the cursor is red.
        bool const valid = candidate && rule(caster, *candidate);
        renderer.drawTileCursor(tile, valid ? graphics::Colour{0, 255, 0} : graphics::Colour{255, 0, 0}, 255);
    };
}

// The tile cursor: white on a tile the rule accepts, else red.
TargetCursorRenderer tileCursor(TileRule rule) {
    return [rule = std::move(rule)](Renderer& renderer, Creature const& caster, Position2D<short> const& tile) {
        graphics::Colour const colour =
            rule(caster, tile) ? graphics::Colour{255, 255, 255} : graphics::Colour{255, 0, 0};
        Texture* cursor = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
        Position2D<float> const origin = renderer.getViewOrigin();
        float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
        // The cast to int drops fractions so that the cursor sits on whole pixels: tile 12 with
        // the view at 10.3 and 32 pixel tiles gives 54.4, drawn at 54.
        renderer.drawTexture(cursor, float(int(w * (float(tile.x) - origin.x))),
                             float(int(h * (float(tile.y) - origin.y))), w, h, colour, 255);
    };
}

// Each test can only refuse, so a candidate has to pass them all. The path test stands last and
// gives the final answer when a straight line is required.
bool acceptsCreatureTarget(SpellTargetType::Enum type, uint32_t targeting, CreatureFilter const& filter,
                           Creature const& caster, Creature const& candidate) {
    auto const has = [targeting](TargetingBits::Enum bit) { return ((targeting >> bit) & 1u) != 0; };
    Level const* level = caster.getCurrentLevel();
    if (has(TargetingBits::ADJACENT)) {
        // The two axis distances are added, so a diagonal neighbour counts 1 + 1 = 2 and is
        // refused, even with ALLOW_DIAGONAL. acceptsTile measures differently.
        int const distance = wrappedAxisDistance(level, caster.getX(), candidate.getX()) +
                             wrappedAxisDistance(level, caster.getY(), candidate.getY());
        if (distance > 1) return false;
    }
    bool const sameSide = caster.isHostile() == candidate.isHostile();
    if (type == SpellTargetType::ENEMY) {
        // A confused caster may aim an enemy spell at its own side.
        if (sameSide && !caster.hasSpellEffect(SpellID::CONFUSION)) return false;
        // An unseen creature is no target for an enemy spell unless the caster sees the invisible
        // or the creature has been revealed. Other target types skip this test.
        if (candidate.isInvisible() && !caster.canSeeInvisible() && !candidate.hasSpellEffect(SpellID::STATUS_REVEALED)) {
            return false;
        }
    }
    if (type == SpellTargetType::FRIENDLY && !sameSide) return false;
    if (filter && !filter(candidate)) return false;
    if (has(TargetingBits::STRAIGHT_LINE)) {
        return caster.hasStraightPathToCreature(candidate, has(TargetingBits::ALLOW_DIAGONAL));
    }
    return true;
}

// Judges a tile by level bounds, path, distance, direction and filter, in that order. The filter
// is thus called only with a level present and a tile the other rules accept.
bool acceptsTile(uint32_t targeting, TileFilter const& filter, Creature const& caster, Position2D<short> const& tile) {
    auto const has = [targeting](TargetingBits::Enum bit) { return ((targeting >> bit) & 1u) != 0; };
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    // On a wrapping level coordinates past the border are let through, so a filter has to wrap the
    // tile itself before reading it.
    if (!level->isWrapping() && !level->isInBoundsXY(tile.x, tile.y)) return false;
    if (has(TargetingBits::STRAIGHT_LINE) &&
        !caster.hasStraightPathTo(tile.x, tile.y, has(TargetingBits::ALLOW_DIAGONAL),
                                  has(TargetingBits::END_ON_OBSTACLE))) {
        return false;
    }
    if (has(TargetingBits::ADJACENT)) {
        // The larger axis distance counts here, so a diagonal neighbour is at distance 1 and
        // passes; whether diagonals are allowed is decided below.
        int const distance = std::max(wrappedAxisDistance(level, caster.getX(), tile.x),
                                      wrappedAxisDistance(level, caster.getY(), tile.y));
        if (distance > 1) return false;
    }
    // Without ALLOW_DIAGONAL the tile must share the caster's row or column, at any distance and
    // also when no straight line is asked for.
    if (!has(TargetingBits::ALLOW_DIAGONAL) && tile.x != caster.getX() && tile.y != caster.getY()) {
        return false;
    }
    return !filter || filter(*level, tile);
}

// The enum values are bit positions, not masks: positions 0 and 2 give 1 + 4 = 5. They must stay
// below 32 to fit the result.
uint32_t TargetingBits::mask(std::initializer_list<Enum> bits) {
    uint32_t value = 0;
    for (Enum bit : bits) value |= 1u << bit;
    return value;
}

// --- Caster ---

CasterTargetSpell::CasterTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school,
                                     AbilityDuration::Enum duration, uint8_t mana, bool crystal, CasterEffect effect)
    : SpellProfile(id, level, school, SpellTargetType::SELF, duration, mana, crystal), effect(std::move(effect)) {}

CasterTargetSpell::~CasterTargetSpell() = default;

namespace {
// The toggle every song installs; stopping a song is no cast, so it costs nothing.
CasterEffect spellsongToggle(SpellID::Enum song, SoundID sound) {
    // The closure holds only the song and its sound; which song is playing is asked of the running
    // game at each cast, so all songs share that one state.
    return [song, sound](Creature& caster, int) {
        auto* game = Creatures::RunningGameSeam::getCurrent();
        if (!game) return false;
        auto const active = game->getActiveSpellsong();
        if (active && *active == song) {
            game->setActiveSpellsong(std::nullopt);
            return false;
        }
        // A different song that was playing is simply replaced, without being stopped first.
        game->setActiveSpellsong(song);
        presentation().playSound(sound);
        drawStarEffectForSpell(caster.getPosition(), song);
        return true;
    };
}
}  // namespace

// The level is narrowed to 8 bits, so it has to lie within 0 to 255.
Spellsong::Spellsong(SpellID::Enum id, int level, SoundID sound)
    : CasterTargetSpell(id, uint8_t(level), SpellSchool::SPELLSONGS, AbilityDuration::NOT_APPLICABLE, 0, false,
                        spellsongToggle(id, sound)) {}

// --- Creature ---

CreatureTargetSpell::CreatureTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school,
                                         SpellTargetType::Enum target, AbilityDuration::Enum duration, uint8_t mana,
                                         bool crystal, bool physical,
                                         std::initializer_list<TargetingBits::Enum> const& targeting,
                                         Creatures::CreatureType::Enum type, CreatureEffect effect)
    : CreatureTargetSpell(id, level, school, target, duration, mana, crystal, physical, targeting,
                          filterForType(type), std::move(effect)) {}

// The constructor taking a creature type delegates here, so mask, filter and cursor are set up in
// one place.
CreatureTargetSpell::CreatureTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school,
                                         SpellTargetType::Enum target, AbilityDuration::Enum duration, uint8_t mana,
                                         bool crystal, bool physical,
                                         std::initializer_list<TargetingBits::Enum> const& targeting,
                                         CreatureFilter filter, CreatureEffect effect)
    : SpellProfile(id, level, school, target, duration, mana, crystal),
      physical(physical),
      filter(std::move(filter)),
      effect(std::move(effect)),
      targeting(TargetingBits::mask(targeting)) {
    // The cursor captures this, so the profile must stay at its address while the cursor can be
    // called. Parameters named like members have been moved from by now, which is why the check
    // goes through isValidTarget.
    cursorRenderer = creatureCursor(target, [this](Creature const& caster, Creature const& candidate) {
        return isValidTarget(caster, candidate);
    });
}

CreatureTargetSpell::~CreatureTargetSpell() = default;

bool CreatureTargetSpell::isValidTarget(Creature const& caster, Creature const& candidate) const {
    return acceptsCreatureTarget(getTargetType(), targeting, filter, caster, candidate);
}

// Checks the target, then its defences, then runs the effect. A refused target returns false, but
// a countered, resisted or dodged spell returns true: the cast took place even though the effect
// did not.
bool CreatureTargetSpell::applyToTarget(Creature& caster, int power, std::shared_ptr<Creature> const& target) const {
    if (!target || !isValidTarget(caster, *target)) {
        showInvalidTargetMessage();
        return false;
    }
    // Defences apply only between opposing sides; a spell on one's own side goes straight to the
    // effect.
    if (caster.isHostile() != target->isHostile()) {
        if (!physical) {
            // Counterspell is asked before PENETRATION, so penetration does not get past it.
            if (target->hasSpellEffect(SpellID::COUNTERSPELL)) {
                auto const* counter = getSpellProfile(SpellID::COUNTERSPELL);
                // The damage goes back to the caster, with the target as its source: power 50
                // gives 50 / 5 = 10 plus a roll from 4 to 8, so 14 to 18.
                caster.takeDamage(target.get(), counter ? counter->getName() : std::string(),
                                  power / 5 + Creatures::rollRange(4, 8), DamageType::MAGIC, false, false);
                Creatures::logMessage(Creatures::translate("[SPELL_WAS_COUNTERED]"), colours::BLUE);
                return true;
            }
            // With PENETRATION no resistance roll is made at all.
            if (!caster.hasSpellEffect(SpellID::PENETRATION)) {
                int const roll = Creatures::rollRange(1, 100);
                // The comparison is strict: a resistance of 25 stops rolls up to 24, and a
                // resistance of 0 stops none.
                if (target->getResistance(DamageType::MAGIC) > float(roll)) {
                    showResistMagicMessage(*target);
                    return true;
                }
            }
        } else if (getSpellID() != SpellID::CHARGE && getSpellID() != SpellID::PICK_POCKETS &&
                   target->getTraitLevel(TraitID::DODGE) != 0 && Creatures::uniformReal() < 0.5f) {
            // Reached by physical spells other than CHARGE and PICK_POCKETS, against a target with
            // the dodge trait, in about half the cases.
            presentation().playSound(SOUND_EVASION);
            // Said of the one who dodged, as a dodged blow is: the trait's name
            // alone was a line without a subject.
            Creatures::logMessage(
                formatTranslated("[CREATURE_USES_ABILITY]", target->getName(), Creatures::traitName(TraitID::DODGE)),
                colours::BLUE);
            return true;
        }
    }
    // The effect has the last word: its own result tells the caller whether the cast succeeded.
    return effect(caster, power, *target);
}

// --- Tile ---

TileTargetSpell::TileTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana,
                                 bool crystal, std::initializer_list<TargetingBits::Enum> const& targeting,
                                 TileFilter filter, TileEffect effect)
    : SpellProfile(id, level, school, SpellTargetType::ANY, AbilityDuration::NOT_APPLICABLE, mana, crystal),
      filter(std::move(filter)),
      effect(std::move(effect)),
      targeting(TargetingBits::mask(targeting)) {
    // Like the creature cursor, this one captures this and relies on the profile keeping its
    // address. A caller may still replace cursorRenderer after construction.
    cursorRenderer = tileCursor(
        [this](Creature const& caster, Position2D<short> const& tile) { return isValidTile(caster, tile); });
}

// Passes an empty filter, which acceptsTile takes as no further condition.
TileTargetSpell::TileTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana,
                                 bool crystal, std::initializer_list<TargetingBits::Enum> const& targeting,
                                 TileEffect effect)
    : TileTargetSpell(id, level, school, mana, crystal, targeting, TileFilter{}, std::move(effect)) {}

TileTargetSpell::~TileTargetSpell() = default;

bool TileTargetSpell::isValidTile(Creature const& caster, Position2D<short> const& tile) const {
    return acceptsTile(targeting, filter, caster, tile);
}

// --- Item ---

ItemTargetSpell::ItemTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana,
                                 bool crystal, ItemType::Enum type, ItemEffect effect)
    : ItemTargetSpell(id, level, school, mana, crystal, filterForItemType(type), std::move(effect)) {}

// The constructor taking an item type ends here too, with that type turned into a filter.
ItemTargetSpell::ItemTargetSpell(SpellID::Enum id, uint8_t level, SpellSchool const& school, uint8_t mana,
                                 bool crystal, ItemFilter filter, ItemEffect effect)
    : SpellProfile(id, level, school, SpellTargetType::ITEM, AbilityDuration::NOT_APPLICABLE, mana, crystal),
      effect(std::move(effect)),
      filter(std::move(filter)) {}

ItemTargetSpell::~ItemTargetSpell() = default;

// --- Curses and stances ---

CurseEffect::CurseEffect(SpellID::Enum id)
    : SpellProfile(id, 0, SpellSchool::CURSE, SpellTargetType::EFFECT, AbilityDuration::NOT_APPLICABLE, 0, false) {}

// --- Shared routines ---

int wrappedAxisDistance(Level const* level, int a, int b) {
    // On a wrapping level the shorter way round counts: with size 64, positions 2 and 62 are 60
    // apart, more than 32, so the result is 64 - 60 = 4. A null level gives the plain difference.
    int distance = std::abs(a - b);
    if (level && level->isWrapping() && distance > level->getSize() / 2) distance = level->getSize() - distance;
    return distance;
}

void showInvalidTargetMessage() {
    presentation().playSound(SOUND_ERROR);
    Creatures::logMessage(Creatures::translate("[SPELL_INVALID_TARGET]"), colours::RED);
}

void showResistMagicMessage(Creature const& creature) {
    presentation().playSound(SOUND_ABSORB);
    Creatures::logMessage(formatTranslated("[CREATURE_RESIST_MAGIC]", creature.getName()), colours::BLUE);
}

// Unlike showResistMagicMessage this plays no sound, so a caller that wants one has to add it.
void showResistEffectMessage(Creature const& creature, SpellID::Enum spell) {
    Creatures::logMessage(formatTranslated("[CREATURE_RESIST_EFFECT]", creature.getName(), Creatures::spellName(spell)),
                          colours::YELLOW);
}

// Being wet helps against fire and hurts against lightning by the same 25 points for 10 requested
// turns. Creatures of type WATER are left unchanged.
void applyWetStatus(Creature& creature) {
    if (creature.isCreatureType(Creatures::CreatureType::WATER)) return;
    creature.addSpellEffect(SpellID::STATUS_WET, 10, false,
                            {AttributeModifier{AttributeID::FIRE_RESISTANCE, 25},
                             AttributeModifier{AttributeID::LIGHTNING_RESISTANCE, -25}});
}

int getSummonLevel(Creature const& caster, int base) {
    int level = base + caster.getLevel();
    // The bonus is half of the sum, rounded down: base 3 and caster level 8 give 11, which becomes
    // 11 + 5 = 16.
    if (caster.getTraitLevel(TraitID::MASTER_CONJURER) != 0) level += level / 2;
    return level;
}

void drawStarEffect(Position2D<short> const& position, graphics::Colour const& colour) {
    for (int i = 0; i < 16; ++i) {
        // Separate variables fix the order of the draws, which the arguments of a single call
        // would not guarantee.
        float const a = Creatures::uniformReal(), b = Creatures::uniformReal(), c = Creatures::uniformReal();
        graphics::ParticleProperties star;
        graphics::loadParticleTexture(star, "star.png");
        star.alpha = 255;
        star.fadeSpeed = 8;
        star.colour = colour;
        // Shifting the draws by 0.5 scatters the stars up to half a tile to either side of the
        // position.
        star.position = Position2D<float>{float(position.x) + b - 0.5f, float(position.y) + a - 0.5f};
        // Sizes run from 0.125 to 0.25.
        star.size = (1.0f + c) * 0.125f;
        star.onUpdate = [](Particle& particle) {
            // The particle thread keeps its own jitter; game draws stay on the game thread.
            thread_local std::minstd_rand jitter{20261216u};
            // The lowest bit picks the sign, so a star shifts by the same small amount on each
            // axis at every update, in a random diagonal direction.
            float const dx = (jitter() & 1) ? 0.015f : -0.015f;
            float const dy = (jitter() & 1) ? 0.015f : -0.015f;
            particle.move(dx, dy);
        };
        presentation().spawnParticle(star);
    }
}

void drawStarEffectForSpell(Position2D<short> const& position, SpellID::Enum spell) {
    auto const* profile = SpellProfile::getSpellProfile(spell);
    // A spell without a profile has no school to take a colour from, so its stars are white.
    drawStarEffect(position, profile ? profile->getSchool().getColour() : graphics::Colour{255, 255, 255});
}

// Reports only whether the damage is to be doubled, with sound, stars and message; the doubling
// itself is left to the caller.
bool rollDoubleDamage(Creature& caster) {
    // Monsters leave before the draw, so they use up no random number.
    if (caster.getType() == GameObject::MONSTER) return false;
    // Luck 20 gives 20 * 0.0025 + 0.1 = 0.15.
    float const chance = float(caster.getAttribute(AttributeID::LUCK)) * 0.0025f + 0.1f;
    if (chance < Creatures::uniformReal()) return false;
    presentation().playSound(SOUND_FLAME_2);
    drawStarEffect(caster.getPosition(), colours::RED);
    Creatures::logMessage(Creatures::translate("[SPELL_DOUBLE_DAMAGE]"), colours::YELLOW);
    presentation().pause(std::chrono::milliseconds(800));
    return true;
}

// Replaces a closed foreground by its open partner and returns true only when that happened. The
// position must already lie inside the grid, as it is not wrapped here.
bool openLock(Creature& opener, Position2D<short> const& position, bool greater) {
    struct Lock {
        uint8_t closed, open;
        bool needsGreater, chest;
    };
    // The closed ids are distinct, so at most one entry matches a tile and the order of the rows
    // does not affect the result.
    static constexpr Lock locks[] = {
        {40, 41, false, false},  // door
        {85, 86, false, true},   // blue chest
        {49, 50, true, false},   // magic door
        {87, 88, true, true},    // green chest
        {47, 48, true, false},   // boss door
    };
    Level* level = opener.getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return false;
    Tile& tile = level->getTile(position);
    for (Lock const& lock : locks) {
        if (tile.foreground != lock.closed) continue;
        if (lock.needsGreater && !greater) return false;
        // A chest whose state is not 0 reveals a mimic instead of opening, and the call reports
        // failure. Doors skip this test, whatever their state.
        if (lock.chest && tile.state != 0) {
            tile.revealMimic(opener, position);
            return false;
        }
        // The lock covers just the change of the tile; the checks and revealMimic run before it is
        // taken.
        std::lock_guard guard(frameLock());
        tile.foreground = lock.open;
        return true;
    }
    // Reached by a tile with no closed lock, which includes a door or chest that is already open.
    return false;
}

// Searches the tiles the target can reach for the free one with the best score, moves it there and
// adds the FEAR effect. The fear is added even if no better tile is found.
void applyFear(SpellProfile const& profile, Creature& caster, Creature& target, int power) {
    Level* level = target.getCurrentLevel();
    if (!level) return;
    // Power 35 gives 35 / 10 + 4 = 7. The range limits the distance from the start, not the length
    // of the way walked to get there.
    int const range = power / 10 + 4;
    Position2D<short> const start = target.getPosition();
    auto const distance = [level](Position2D<short> const& a, Position2D<short> const& b) {
        return wrappedAxisDistance(level, a.x, b.x) + wrappedAxisDistance(level, a.y, b.y);
    };
    // Adds the distance from the caster to that from the start. With the caster at x 5 and the
    // target at 6 in one row, the start scores 1 + 0 and a tile at x 9 scores 4 + 3 = 7.
    auto const score = [&](Position2D<short> const& p) { return distance(p, caster.getPosition()) + distance(p, start); };
    // Going through uint16_t keeps a negative coordinate from spilling its sign bits into the
    // other half: (3, 5) becomes 3 * 65536 + 5 = 196613.
    auto const key = [](Position2D<short> const& p) { return (uint32_t(uint16_t(p.x)) << 16) | uint16_t(p.y); };
    // The start is the fallback, so a target that is hemmed in stays where it is.
    Position2D<short> best = start;
    int bestScore = score(start);
    std::vector<Position2D<short>> stack{start};
    std::unordered_set<uint32_t> visited{key(start)};
    while (!stack.empty()) {
        Position2D<short> const p = stack.back();
        stack.pop_back();
        Position2D<short> const around[] = {{level->wrap(p.x - 1), p.y}, {level->wrap(p.x + 1), p.y},
                                            {p.x, level->wrap(p.y - 1)}, {p.x, level->wrap(p.y + 1)}};
        for (Position2D<short> const& n : around) {
            // Tiles are marked before the other tests, so a rejected tile is not examined again
            // from another side.
            if (!visited.insert(key(n)).second) continue;
            if (!level->isInGrid(n.x, n.y)) continue;
            Tile const& tile = level->getTile(n);
            // Blocked tiles and undiscovered rooms are not pushed either, so the flight cannot
            // lead through them.
            if (tile.isBlocking() || tile.hasFlag(TileFlag::UNKNOWN_ROOM)) continue;
            if (distance(n, start) > range) continue;
            // An opponent of the frightened creature bars the way, the caster included when the
            // two are on opposing sides.
            if (Creatures::getEnemyAt(*level, n, target.isHostile())) continue;
            // A tile held by someone on the target's side can be crossed but not chosen as the
            // end.
            if (Creatures::getCreaturesAt(*level, n).empty()) {
                int const s = score(n);
                // Only a strictly higher score replaces the best tile, so the first one found wins
                // a tie.
                if (s > bestScore) best = n, bestScore = s;
            }
            stack.push_back(n);
        }
    }
    target.moveTo(best);
    target.addSpellEffect(SpellID::FEAR, profile.effectTurns(caster, power), true,
                          {AttributeModifier{AttributeID::MELEE_HIT_CHANCE, -25},
                           AttributeModifier{AttributeID::BLOCK_CHANCE, -25},
                           AttributeModifier{AttributeID::SPELL_CAST_CHANCE, -25}});
}

namespace {
QuietSpellScene quietScene;
// A plain pointer without ownership: whoever installs a scene must keep it alive and install
// another, or null, before destroying it.
SpellScene* installedScene = nullptr;
}  // namespace

// Falls back to the quiet scene, so callers get a valid reference even before a scene is installed
// or after null was.
SpellScene& SpellScene::current() { return installedScene ? *installedScene : quietScene; }
void SpellScene::install(SpellScene* scene) { installedScene = scene; }

void drawGlowingStar(graphics::Colour const& light, Position2D<short> const& position) {
    graphics::ParticleProperties star;
    graphics::loadParticleTexture(star, "star.png");
    star.position = Position2D<float>{float(position.x), float(position.y)};
    star.size = 0.1f;
    star.alpha = 255;
    star.duration = 300;
    // The scene receives the spawned particle along with the light's colour and tile, so the star
    // has to be spawned first.
    auto const particle = presentation().spawnParticle(star);
    SpellScene::current().addLight(particle, light, position);
}

// Lights the bolt's path, shows the bolt, then deals the damage. The returned bolt lets the caller
// go on working with the particle.
std::shared_ptr<graphics::BoltParticle> spawnLightningBolt(Creature& caster, Position2D<short> const& from,
                                                           Creature& target, int damage) {
    presentation().playSound(SOUND_LIGHTNING);
    bool const fast = Creatures::CharacterWorld::current().fasterAnimations();
    auto bolt = std::make_shared<graphics::BoltParticle>(from, target.getPosition());
    bolt->setFadeSpeed(12);
    bolt->setLifetime(fast ? 500 : 1000);
    Level* level = caster.getCurrentLevel();
    Position2D<short> const to = target.getPosition();
    // Each comparison yields 0 or 1, so the difference is the step direction along the axis: -1, 0
    // or 1.
    int const dx = (to.x > from.x) - (to.x < from.x);
    int const dy = (to.y > from.y) - (to.y < from.y);
    // The longer axis decides the number of steps; on a wrapping level it is the shorter way
    // round.
    int const n = std::max(wrappedAxisDistance(level, from.x, to.x), wrappedAxisDistance(level, from.y, to.y));
    auto const at = [level](int x, int y) {
        return level ? Position2D<short>{level->wrap(x), level->wrap(y)} : Position2D<short>{short(x), short(y)};
    };
    // Starting at -1 also lights the tile behind the origin: from x 3 to x 6 n is 3, and the stars
    // stand at x 2, 3, 4, 5 and 6.
    for (int i = -1; i <= n; ++i) {
        int const x = from.x + i * dx, y = from.y + i * dy;
        drawGlowingStar(graphics::Colour{128, 128, 128}, at(x, y));
        // Dimmer stars flank the path: a horizontal bolt gets them in the rows above and below, a
        // vertical one in the columns to its left and right.
        if (dx != 0) {
            drawGlowingStar(graphics::Colour{64, 64, 64}, at(x, from.y - 1));
            drawGlowingStar(graphics::Colour{64, 64, 64}, at(x, from.y + 1));
        } else {
            drawGlowingStar(graphics::Colour{64, 64, 64}, at(from.x - 1, y));
            drawGlowingStar(graphics::Colour{64, 64, 64}, at(from.x + 1, y));
        }
    }
    // The path's lights were added just above, so the light map is marked stale before the bolt is
    // shown, and once more when showBolt has returned.
    SpellScene::current().invalidateLightMap();
    SpellScene::current().showBolt(bolt);
    SpellScene::current().invalidateLightMap();
    target.takeDamage(&caster, Creatures::spellName(SpellID::THUNDERBOLT), damage, DamageType::LIGHTNING, false, false);
    return bolt;
}

// Sends twenty puffs from one tile to the other and returns only after the wait for the last one,
// so a caller can let the damage follow the picture.
void spawnBreathAttack(Position2D<short> const& from, Position2D<short> const& to, std::string const& sprite,
                       SoundID sound) {
    presentation().playSound(sound);
    double angle = 0.0;
    // The x direction is tested first, so a slanted breath uses the sprite's left or right angle.
    // Equal positions keep angle 0.
    if (to.x > from.x) angle = 0.0;
    else if (to.x < from.x) angle = 180.0;
    else if (to.y > from.y) angle = 90.0;
    else if (to.y < from.y) angle = 270.0;
    bool const fast = Creatures::CharacterWorld::current().fasterAnimations();
    std::shared_ptr<Particle> last;
    for (int i = 0; i < 20; ++i) {
        graphics::ParticleProperties breath;
        graphics::loadParticleTexture(breath, sprite);
        breath.position = Position2D<float>{float(from.x) + 0.12f, float(from.y) + 0.12f};
        breath.alpha = 255;
        breath.fadeSpeed = fast ? 18 : 6;
        breath.size = 0.05f;
        breath.angle = angle;
        breath.rotationSpeed = (Creatures::uniformReal() - 0.5f) * 2.0f;
        // The share of the remaining way covered per update: at 0.08 a puff 5 tiles away moves
        // 0.4, then less and less as it comes closer. Fast animations double it.
        float const k = fast ? 0.16f : 0.08f;
        breath.onUpdate = [to, k](Particle& particle) {
            // The particle thread keeps its own jitter; game draws stay on the game thread.
            thread_local std::minstd_rand jitter{20261216u};
            std::uniform_real_distribution<float> u(0.0f, 1.0f);
            Position2D<float> const p = particle.getPosition();
            float const ux = u(jitter), uy = u(jitter);
            // The target point is shifted by up to half a tile on each axis at every update, which
            // spreads the puffs around the centre line.
            particle.move((float(to.x) - p.x + (ux - 0.5f)) * k, (float(to.y) - p.y + (uy - 0.5f)) * k);
            // Growing from 0.05 by 0.04 per update, a puff reaches its full size after about
            // thirty updates.
            if (particle.getSize() < 1.25f) particle.setSize(particle.getSize() + 0.04f);
        };
        last = presentation().spawnParticle(breath);
        // The gap strings the puffs out into a stream: 20 * 25 = 500 milliseconds in all, or 200
        // with fast animations.
        presentation().pause(std::chrono::milliseconds(fast ? 10 : 25));
    }
    // The loop has run by now, so last holds the puff spawned latest, the one that started 19 gaps
    // after the first.
    presentation().waitForParticle(last);
}

}  // namespace vorrak::ability
