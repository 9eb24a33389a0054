// A monster's turn. Monsters never walk toward their prey: each turn one looks
// along the four straight lines from its tile and acts on the first creature of
// the other side that it notices, with a melee attack or one of its abilities.
// Cloners and leaders may then add monsters to the level.
#include <cstdlib>
#include <optional>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "engine/format_translated.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "world/direction.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using vorrak::ability::SpellTargetType;

namespace {

constexpr graphics::Colour MONSTER_BEHAVIOUR_MAGENTA{255, 0, 255};

// Tiles a monster's sight ends on, besides blocking ones.
constexpr uint32_t ENDS_SIGHT = TileFlag::BLOCKS_SIGHT | TileFlag::UNKNOWN_ROOM;

// Zero steps gives the starting tile itself. The sum is passed through the level's wrap before any
// caller reads the grid with it. With a direction of dx -1 and dy 0, three steps from (5, 5) give
// (2, 5).
Position2D<short> stepsFrom(Level const& level, Position2D<short> const& from, uint8_t direction, int steps) {
    Direction const d(direction);
    return level.wrap(Position2D<short>{short(from.x + steps * d.getDx()), short(from.y + steps * d.getDy())});
}

// |dx| and |dy| between two tiles, the short way round on a wrapping level.
std::pair<int, int> distanceParts(Level const& level, Position2D<short> const& a, Position2D<short> const& b) {
    int dx = std::abs(a.x - b.x);
    int dy = std::abs(a.y - b.y);
    // On a level of size 40, the columns 2 and 38 are 36 apart, more than half of 40, so the
    // distance becomes 40 - 36 = 4. Without this a neighbour across the edge would count as far
    // away, and actOnTarget would not choose melee.
    if (level.isWrapping()) {
        int const size = level.getSize();
        if (dx > size / 2) dx = size - dx;
        if (dy > size / 2) dy = size - dy;
    }
    return {dx, dy};
}

// Where a monster's ability takes effect: the operation of its kind by target,
// with the caster, the power and the chosen creature or tile. A profile of no
// such kind fails, harmlessly.
bool abilityTakesEffect(SpellProfile const& spell, Monster& monster, int power, Creature* target,
                        std::optional<Position2D<short>> tile) {
    // A given tile decides the branch, and the creature pointer is then not looked at. Each cast
    // yields null for a profile of another kind, which is how a mismatch turns into a plain false.
    if (tile) {
        auto const* kind = dynamic_cast<ability::TileTargetSpell const*>(&spell);
        if (!kind) return false;
        if (!kind->isValidTile(monster, *tile)) {
            ability::showInvalidTargetMessage();
            return false;
        }
        return kind->effect(monster, power, *tile);
    }
    // The caster kind does not receive the target, yet it too needs a non-null one to get past
    // this test. useAbility therefore passes the monster itself for SELF.
    if (!target) return false;
    if (auto const* kind = dynamic_cast<ability::CasterTargetSpell const*>(&spell)) return kind->cast(monster, power);
    if (auto const* kind = dynamic_cast<ability::CreatureTargetSpell const*>(&spell)) {
        return kind->applyToTarget(monster, power, target->getSharedPtr());
    }
    return false;
}

// A tile the ability cannot be aimed at.
void showInvalidTarget() {
    presentation().playSound(SOUND_ERROR);
    logMessage(translate("[SPELL_INVALID_TARGET]"), colours::RED);
}

}  // namespace

// --- The turn ---

void Monster::takeTurn() {
    // The base turn runs first and may leave the monster dead, so life is tested again before
    // anything else happens.
    Creature::takeTurn();
    if (!isAlive()) return;
    // Set before the checks for sleep and the like, so a monster that was still rising is drawn in
    // full after this even if it cannot act.
    appearProgress = 1.0f;
    if (hasSpellEffect(SpellID::SLEEP) || hasSpellEffect(SpellID::STASIS) || hasSpellEffect(SpellID::PETRIFY)) return;
    if (hasSpellEffect(SpellID::CONFUSION)) {
        // A confused monster loses its turn at 35 rolls in 100. Of the other 65, a quarter try to
        // stagger, about 16 in 100 overall. A stagger that finds no free tile falls through to the
        // normal scan.
        if (rollRange(1, 100) <= 35) {
            logMessage(formatTranslated("[CREATURE_IS_CONFUSED]", getName()), MONSTER_BEHAVIOUR_MAGENTA);
            return;
        }
        if (rollRange(1, 100) <= 25 && stagger()) return;
    }
    scanForTarget();
    // Also after an attack, and also when a counter-attack killed the monster:
    // it clones or calls where it stood.
    if (getTraitLevel(TraitID::MONSTER_CLONE) != 0) cloneItself();
    if (getTraitLevel(TraitID::MONSTER_LEADER) != 0) callFollower();
}

// Follows one random direction for up to ten tiles and remembers the last free one, then moves
// there in a single step. With tiles 1 to 3 free and a creature on tile 4, the monster lands on
// tile 3. If the first tile is already taken, nothing is logged and takeTurn carries on.
bool Monster::stagger() {
    Level* level = getCurrentLevel();
    if (!level) return false;
    uint8_t const direction = Direction::random();
    std::optional<Position2D<short>> destination;
    for (int i = 1; i <= 10; ++i) {
        Position2D<short> const p = stepsFrom(*level, position, direction, i);
        if (level->getTileConst(p).isBlocking() || !level->isUnoccupied(p.x, p.y)) break;
        destination = p;
    }
    if (!destination) return false;
    logMessage(formatTranslated("[CREATURE_IS_CONFUSED]", getName()), MONSTER_BEHAVIOUR_MAGENTA);
    moveTo(*destination);
    return true;
}

// Five turns in 100 get past the first roll. The neighbours are tried in a fixed order, left,
// right, y - 1, y + 1, and the first fitting one gets the clone, so a turn adds at most one. With
// no fitting neighbour nothing happens.
void Monster::cloneItself() {
    if (rollRange(1, 100) > 5) return;
    Level* level = getCurrentLevel();
    if (!level) return;
    Position2D<short> const ring[] = {{short(position.x - 1), position.y},
                                      {short(position.x + 1), position.y},
                                      {position.x, short(position.y - 1)},
                                      {position.x, short(position.y + 1)}};
    for (Position2D<short> const& neighbour : ring) {
        // At x 0 the left neighbour is -1, so the position goes through wrap before its tile is
        // read.
        Position2D<short> const p = level->wrap(neighbour);
        Tile const& tile = level->getTileConst(p);
        if (tile.isBlocking() || tile.hasFlag(TileFlag::NO_MONSTER_SPAWN)) continue;
        if (!level->isUnoccupied(p.x, p.y)) continue;
        // The new monster has the same MonsterID and so the same profile and traits, which means
        // it can clone itself on its own turns.
        level->spawnMonster(p.x, p.y, monsterID, false);
        return;
    }
}

void Monster::callFollower() {
    if (!coinFlip()) return;
    // The random list of a creature type has the type's number.
    if (Level* level = getCurrentLevel()) level->spawnRandomMonsters(1, false, uint8_t(getBaseType()));
}

// --- Finding a target ---

int Monster::getScanReach() const {
    // The result is at least 1, so adjacent tiles are looked at whatever the PERCEPTION. With
    // abilities, a PERCEPTION of 9 gives 1, 10 gives 2 and 27 gives 5, as the division drops the
    // remainder. Without abilities a longer reach would find targets that actOnTarget could do
    // nothing to.
    if (getProfile().getAbilities().empty()) return 1;
    int const perception = getAttribute(AttributeID::PERCEPTION);
    return perception > 9 ? perception / 5 : 1;
}

void Monster::scanForTarget() {
    Level* level = getCurrentLevel();
    if (!level) return;
    int const reach = getScanReach();
    bool const confused = hasSpellEffect(SpellID::CONFUSION);
    bool const alert = hasSpellEffect(SpellID::STATUS_ALERT);
    bool const undead = isCreatureType(CreatureType::UNDEAD);
    bool const side = isHostile();
    // The random order keeps a monster between several targets from favouring one side. Each line
    // is followed outward to its end before the next is begun, so a distant target on an earlier
    // line wins over a near one on a later line.
    for (uint8_t const direction : Direction::randomOrder()) {
        for (int i = 1; i <= reach; ++i) {
            Position2D<short> const p = stepsFrom(*level, position, direction, i);
            // Ends this line only; the remaining directions are still searched.
            if (level->getTileConst(p).getFlags() & (TileFlag::BLOCKS_MOVEMENT | ENDS_SIGHT)) break;
            std::shared_ptr<Creature> candidate;
            // Confusion drops the question of sides: the first creature listed on the tile is
            // taken, friend or foe.
            if (confused) {
                auto all = level->getCreaturesAt(p);
                if (!all.empty()) candidate = std::move(all.front());
            } else {
                candidate = level->getEnemyAt(p, side);
            }
            // A creature passed over does not hide what stands behind it.
            if (!candidate || candidate->hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) continue;
            // An alert monster notices an invisible creature on the next tile even without the
            // power to see it. Farther off, or when not alert, that power is needed. For the rest,
            // alertness defeats sneaking, and sneakPast is called only for a creature that is
            // sneaking when the monster is not alert; true from it means unnoticed.
            bool noticed;
            if (candidate->isInvisible() && i == 1 && alert) {
                noticed = true;
            } else if (candidate->isInvisible() && !canSeeInvisible()) {
                continue;
            } else {
                noticed = alert || !candidate->isSneaking() || !candidate->sneakPast(*this);
            }
            if (!noticed) continue;
            if (undead && candidate->hasSpellEffect(SpellID::UNGUENT_OF_UNDEATH)) continue;
            // `candidate` holds a share of the target, so the reference stays valid even if the
            // action takes the creature off the level.
            actOnTarget(*candidate);
            return;
        }
    }
}

// --- Acting ---

SpellID::Enum Monster::chooseAbility(bool atRange) const {
    // The list must not be empty. actOnTarget sees to that: at range it returns first, and next to
    // the target an empty list has a use chance of 0, which leads to melee.
    auto const& abilities = getProfile().getAbilities();
    auto const pick = [&] {
        if (abilities.size() == 1) return SpellID::Enum(abilities.front());
        return SpellID::Enum(abilities[size_t(rollRange(0, int(abilities.size()) - 1))]);
    };
    SpellID::Enum ability = pick();
    // Picking pockets from afar is a last resort.
    while (atRange && ability == SpellID::PICK_POCKETS && abilities.size() > 1) ability = pick();
    return ability;
}

void Monster::actOnTarget(Creature& target) {
    Level* level = getCurrentLevel();
    if (!level) return;
    // The parts are added, so a diagonal neighbour would count as 2. Targets from scanForTarget
    // lie on a straight line, where the sum is the number of tiles between the two.
    auto const [dx, dy] = distanceParts(*level, position, target.getPosition());
    int const distance = dx + dy;

    // Let the players see what happens where they can see.
    if (auto* game = graphics::RunningGameView::getCurrent();
        game && game->getLightMap().getLight(target.getPosition()) != graphics::Colour(0, 0, 0))
        presentation().setCamera(target.getDrawPosition());
    // Done before the action is chosen, so a monster that goes on to fumble or fail is revealed as
    // well.
    if (isInvisible()) addSpellEffect(SpellID::STATUS_REVEALED, 3, true, {});

    auto const melee = [&] { meleeAttack(target, false, false); };
    SpellID::Enum ability;
    if (distance > 1) {
        if (getProfile().getAbilities().empty()) return;
        ability = chooseAbility(true);
    } else if (distance == 1) {
        // The comparison includes equality, so a chance of 0 gives melee on every roll, while a
        // chance of 20 lets the rolls 1 to 19 through to an ability.
        if (rollRange(1, 100) >= getProfile().getAbilityUseChance()) {
            melee();
            return;
        }
        ability = chooseAbility(false);
    } else {
        melee();
        return;
    }

    SpellProfile const* spell = SpellProfile::getSpellProfile(ability);
    // A chance of 100 never fumbles and a chance of 0 always does. A fumble ends the action, with
    // no melee attack in its place even against an adjacent target.
    if (rollRange(1, 100) > getAttribute(AttributeID::SPELL_CAST_CHANCE)) {
        logMessage(formatTranslated("[CREATURE_FUMBLES_ABILITY]", getName(), spellName(ability)), colours::YELLOW);
        return;
    }
    // An ability the registry does not know cannot be used.
    bool used = false;
    if (spell) {
        switch (useAbility(ability, target)) {
            case AbilityUse::USED: used = true; break;
            case AbilityUse::FAILED: break;
            case AbilityUse::ENDED: return;
        }
    }
    if (used) {
        logMessage(formatTranslated("[CREATURE_USES_ABILITY]", getName(), spell->getName()), colours::GREY);
    } else if (distance <= 1) {
        melee();
    }
}

// Dereferences the profile and the level without testing them, so the caller must have checked
// both, as actOnTarget does.
Monster::AbilityUse Monster::useAbility(SpellID::Enum ability, Creature& target) {
    SpellProfile const& spell = *SpellProfile::getSpellProfile(ability);
    // Taken before the target type is looked at, because summoning searches for its own tile
    // instead of using the target's.
    if (ability == SpellID::SUMMON_MONSTER) return castSummonMonster() ? AbilityUse::USED : AbilityUse::FAILED;
    Level* level = getCurrentLevel();
    int const power = getAttribute(AttributeID::SPELL_POWER);
    auto const outcome = [](bool tookPlace) { return tookPlace ? AbilityUse::USED : AbilityUse::FAILED; };
    switch (spell.getTargetType()) {
        case SpellTargetType::SELF: return outcome(abilityTakesEffect(spell, *this, power, this, std::nullopt));
        case SpellTargetType::FRIENDLY: {
            auto candidates = level->getAllCreatures();
            // This thins out a local copy of the list, not the level's own. The copy also keeps
            // the chosen creature alive until the ability has taken effect.
            std::erase_if(candidates, [&](std::shared_ptr<Creature> const& candidate) {
                return isUnsuitableFriendlyTarget(*candidate, ability);
            });
            if (candidates.empty()) return AbilityUse::FAILED;
            Creature& chosen = *candidates[size_t(rollRange(0, int(candidates.size()) - 1))];
            return outcome(abilityTakesEffect(spell, *this, power, &chosen, std::nullopt));
        }
        case SpellTargetType::ENEMY:
            // Goblin lore lets its student shrug off goblin magic now and then.
            if (isCreatureType(CreatureType::GOBLINOID) && target.hasPerk(PerkID::GOBLIN_SHAMANISM) &&
                !spell.isPhysical() && rollRange(1, 100) <= 25) {
                presentation().playSound(SOUND_ABSORB);
                logMessage(formatTranslated("[CREATURE_RESIST_EFFECT]", target.getName(), spell.getName()),
                           colours::YELLOW);
                return AbilityUse::ENDED;
            }
            return outcome(abilityTakesEffect(spell, *this, power, &target, std::nullopt));
        case SpellTargetType::ANY: return outcome(useTileAbility(spell, target.getPosition()));
        // Counts as a failure and not as the end of the action, so next to its target the monster
        // still attacks in melee.
        default:
            writeLogf(LogLevel::WARNING, "An monster ({}) tried to use an ability ({}) not intended for monsters",
                      logExcerpt(getName()), logExcerpt(spell.getName()));
            return AbilityUse::FAILED;
    }
}

bool Monster::useTileAbility(SpellProfile const& spell, Position2D<short> const& tile) {
    Level* level = getCurrentLevel();
    // Off the map of a level that does not wrap is never a target. The kinds'
    // own tests (straight line, adjacency, diagonals, tile filter) come with them.
    if (!level || (!level->isWrapping() && !level->isInGrid(tile.x, tile.y))) {
        showInvalidTarget();
        return false;
    }
    return abilityTakesEffect(spell, *this, getAttribute(AttributeID::SPELL_POWER), nullptr, tile);
}

bool Monster::isUnsuitableFriendlyTarget(Creature const& candidate, SpellID::Enum ability) const {
    if (candidate.isHostile() != isHostile()) return true;
    if (!hasStraightPathToCreature(candidate, false)) return true;
    // Healing is not spent on the unhurt: at 30 of 30 hit points a creature is ruled out, at 29 it
    // remains a candidate. Other abilities ignore its health.
    return ability == SpellID::HEAL_WOUNDS &&
           int16_t(candidate.getHitPoints()) >= candidate.getAttribute(AttributeID::MAX_HEALTH);
}

bool Monster::castSummonMonster() {
    Level* level = getCurrentLevel();
    if (!level) return false;
    // Unlike getScanReach there is no minimum of 1, and counting starts at 0, the monster's own
    // tile. A PERCEPTION of 27 covers steps 0 to 4; one below 5 covers nothing, and the cast
    // fails.
    int const reach = getAttribute(AttributeID::PERCEPTION) / 5;
    std::vector<Position2D<short>> candidates;
    for (uint8_t direction = Direction::UP; direction <= Direction::LEFT; ++direction) {
        for (int i = 0; i < reach; ++i) {
            Position2D<short> const p = stepsFrom(*level, position, direction, i);
            Tile const& tile = level->getTileConst(p);
            // A blocking tile ends the line, whereas an occupied tile or one of an unknown room is
            // merely left out and the tiles behind it still count.
            if (tile.isBlocking()) break;
            if (tile.hasFlag(TileFlag::UNKNOWN_ROOM) || !level->isUnoccupied(p.x, p.y)) continue;
            candidates.push_back(p);
        }
    }
    if (candidates.empty()) return false;
    // Taking the front after a shuffle picks one free tile at random. Only that tile is tried: if
    // the spell rejects it, the cast fails.
    globalRandom.shuffle(candidates);
    SpellProfile const* spell = SpellProfile::getSpellProfile(SpellID::SUMMON_MONSTER);
    return spell && useTileAbility(*spell, candidates.front());
}

}  // namespace vorrak::Creatures
