// A playable character's step: attacking, sneaking past or bumping into what
// stands in the way, entering and leaving tiles, the walk animation, and
// freeing a character walled in on all four sides.
#include <algorithm>
#include <chrono>
#include <mutex>

#include "ability/spell_profile.h"
#include "creatures/character_world.h"
#include "creatures/playable_character.h"
#include "creatures/steps_left.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::Creatures {

using ability::SpellID;
using std::chrono::milliseconds;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

constexpr auto KILL_PAUSE = milliseconds(200);

// The neighbouring tile in a direction, across the edge of a wrapping level.
Position2D<short> neighbour(Level const& level, Position2D<short> const& from, Direction direction, int steps = 1) {
    return {level.wrap(from.x + direction.getDx() * steps), level.wrap(from.y + direction.getDy() * steps)};
}

}  // namespace

int PlayableCharacter::getMoveEnergyCost() const {
    bool const pathfinder = getTraitLevel(TraitID::PATHFINDER) != 0;
    int cost = getTraitLevel(TraitID::CRIPPLED) != 0 ? (pathfinder ? 8 : 10) : (pathfinder ? 3 : 5);
    if (hasSpellEffect(SpellID::BROOMSTICK)) cost /= 2;
    return cost;
}

std::optional<int> stepsLeft(PlayableCharacter const& character) {
    int const cost = character.getMoveEnergyCost();
    if (cost <= 0) return std::nullopt;
    int const energy = character.getEnergy();
    // The turn goes on while energy is above 0: a part of a step's cost still buys the step.
    return energy > 0 ? (energy + cost - 1) / cost : 0;
}

void PlayableCharacter::moveInDirection(Direction direction) {
    if (direction.isNone()) return;
    facing = direction;
    Level* level = getCurrentLevel();
    if (!level) return;
    CharacterWorld& world = CharacterWorld::current();

    Position2D<short> target{short(getX() + direction.getDx()), short(getY() + direction.getDy())};
    if (level->isWrapping()) {
        target = level->wrap(target);
    } else if (!level->isInBoundsXY(target.x, target.y)) {
        return;
    }

    bool const spiritwalking = hasSpellEffect(SpellID::STATUS_SPIRITWALKING);
    // A hero, form or summons of the party there trades places with the
    // mover when it may stand on the mover's tile, or the step is not taken
    // (and costs nothing): nobody walks onto a friend, not even a spirit.
    std::shared_ptr<PlayableCharacter> partner;
    if (!mayTradeWithParty(*level, target, partner)) return;
    if (!spiritwalking) {
        bool sneakedPast = false;
        if (auto const creature = getEnemyAt(*level, target, isHostile())) {
            if (!creature->isInvisible() || creature->hasSpellEffect(SpellID::STATUS_REVEALED) || canSeeInvisible()) {
                if (!isSneaking() || creature->hasSpellEffect(SpellID::STATUS_ALERT)) {
                    attackInDirection(*creature, direction);
                    return;
                }
                if (!sneakPast(*creature)) {
                    loseRemainingEnergy(false);
                    return;
                }
                countQuestEvent(QuestLog::MONSTERS_SNEAKED);
                sneakedPast = true;
            } else {
                presentation().addLogMessage(
                    formatTranslated("[CREATURE_BUMPED_INVISIBLE]", getName(), creature->getName()),
                    vorrak::graphics::Colour{32, 32, 255});
                presentation().playSound(SOUND_EVASION);
                creature->addSpellEffect(SpellID::STATUS_REVEALED, 3, true, {});
                creature->wakeUp();
                if (getTraitLevel(TraitID::DANGER_SENSE) != 0) {
                    presentation().pause(milliseconds(200));
                } else {
                    loseRemainingEnergy(false);
                }
                return;
            }
        }
        if (!world.tryEnterTile(*this, target)) {
            if (!hasSpellEffect(SpellID::ETHERALNESS)) return;
            // Etherealness passes through the tile, not through a creature on
            // it: a mimic or a lurker the refusal has just raised holds the cell.
            for (auto const& there : level->getCreaturesAt(target))
                if (there.get() != this) return;
            // Passing through costs each etherealness a turn.
            std::lock_guard lock(frameLock());
            for (SpellEffect& effect : spellEffects) {
                if (effect == SpellID::ETHERALNESS) effect.setDuration(effect.getDuration() - 1);
            }
            std::erase_if(spellEffects,
                          [](SpellEffect const& e) { return e == SpellID::ETHERALNESS && e.getDuration() <= 0; });
        }
        if (!world.tryLeaveTile(*this)) return;
        // A monster of the hero's own side there (a charmed one) is neither
        // attacked nor shared with: it steps aside to free floor, or the step
        // does not happen. Only sneaking past an enemy lets the hero share.
        if (!sneakedPast && !level->makeRoomFor(target)) return;
    }

    // A trade leaves nobody else on either cell: a friend on an enemy's cell
    // the mover sneaks past, or a spirit on a monster's cell, stays put.
    if (partner) {
        auto const alone = [&](Position2D<short> const& cell) {
            auto const there = level->getCreaturesAt(cell);
            return std::all_of(there.begin(), there.end(),
                               [&](auto const& c) { return c.get() == this || c == partner; });
        };
        if (!alone(target) || !alone(getPosition())) return;
    }

    walkAnimation(direction);
    {
        // The move rule's own step: the tests above decided the cell (room
        // made for a friend, an enemy sneaked past, a spirit walk passing);
        // a trade with a friend goes through the level's door.
        std::lock_guard lock(frameLock());
        if (!partner) {
            setPosition(target, getLevelId());
        } else if (!level->placeCreature(*this, target, Level::Landing::TRADE)) {
            setPosition(getPosition(), getLevelId());
            return;
        }
    }
    countQuestEvent(QuestLog::STEPS_TAKEN);
    if (!spiritwalking) {
        searchForSecrets();
        searchForTraps();
        // A pit or a curse may carry the character off this level: the
        // effects are still the stepped-on tile's.
        uint16_t const stepLevel = getLevelId();
        world.triggerTraps(*this, target);
        world.applyTileEffects(*this, stepLevel, target);
    }
    world.invalidateLightMap();
    missStreak = 0;
    spendEnergy(getMoveEnergyCost());
}

bool PlayableCharacter::mayTradeWithParty(Level& level, Position2D<short> const& target,
                                          std::shared_ptr<PlayableCharacter>& partner) {
    partner.reset();
    for (auto const& there : level.getCreaturesAt(target)) {
        // A monster (a charmed one steps aside) and the other side are not the party.
        if (there.get() == this || there->getType() == GameObject::MONSTER || there->isHostile() != isHostile())
            continue;
        // Two who arrived together are traded with neither: one would be left on the other.
        if (partner) return false;
        partner = std::dynamic_pointer_cast<PlayableCharacter>(there);
        if (!partner) return false;
    }
    // The tile rules a step of its own would meet.
    return !partner || partner->hasSpellEffect(SpellID::STATUS_SPIRITWALKING) ||
           CharacterWorld::current().tryEnterTile(*partner, getPosition());
}

// Ten sub-steps toward the next tile. The walk frame follows the time the
// animation has played (the sum of its sub-steps), so a step looks the same
// however long a frame takes and runs the same way headless.
void PlayableCharacter::walkAnimation(Direction direction) {
    bool const fast = CharacterWorld::current().fasterAnimations();
    bool const hurried = hasSpellEffect(SpellID::HASTE) || hasSpellEffect(SpellID::BROOMSTICK);
    int const subStep = hurried ? (fast ? 10 : 15) : (fast ? 15 : 20);
    int const toggleEvery = subStep * 5;
    bool const flying = hasSpellEffect(SpellID::BROOMSTICK);
    int nextToggle = 0;
    for (int i = 0; i < 10; ++i) {
        int const now = i * subStep;
        {
            std::lock_guard lock(frameLock());
            float const part = float(i) * 0.1f;
            drawPosition = Position2D<float>{float(getX()) + float(direction.getDx()) * part,
                                             float(getY()) + float(direction.getDy()) * part};
            presentation().setCamera(drawPosition);
        }
        if (!flying && now > nextToggle) {
            walkFrame = !walkFrame;
            nextToggle = now + toggleEvery;
        }
        presentation().pause(milliseconds(subStep));
    }
}

void PlayableCharacter::attackInDirection(Creature& target, Direction direction) {
    if (fumble()) {
        missStreak = uint8_t(std::min(missStreak + 1, 255));
        loseRemainingEnergy(false);
        return;
    }
    auto const keepTarget = target.weak_from_this().lock();
    auto const weapon = getEquippedItem(ItemType::MELEE_WEAPON);
    bool magicalWeapon = hasSpellEffect(SpellID::SHOCKING_GRASP);
    if (weapon) {
        ItemDefinition const& kind = getItemDefinition(weapon->getId());
        if (kind.getType() == ItemType::MELEE_WEAPON && kind.getRarity() != ItemRarity::MUNDANE) magicalWeapon = true;
    }

    int attacks = getAttribute(AttributeID::NUMBER_OF_ATTACKS);
    if (getCombatStance() != CombatStance::BLADE_FLURRY && !hasSpellEffect(SpellID::THOUSAND_BLADES)) {
        attacks = std::min(attacks, getEnergy() / ATTACK_ENERGY + 1);
    }
    bool killed = false;
    for (int attack = 0; attack < attacks; ++attack) {
        energy = int16_t(std::max(energy - ATTACK_ENERGY, -32768));
        bool const whirlwind = getTraitLevel(TraitID::WHIRLWIND_ATTACK) != 0 && countAdjacentEnemies() > 1;
        if (whirlwind) {
            vorrak::graphics::ParticleProperties properties;
            vorrak::graphics::loadParticleTexture(properties, "whirlwind_attack.png");
            properties.position = Position2D<float>{float(getX()), float(getY())};
            properties.size = 2.0f;
            properties.fadeSpeed = 12;
            properties.rotationSpeed = 32.0f;
            presentation().spawnParticle(properties);
            presentation().playSound(SOUND_WHIRLWIND_ATTACK);
        }
        strikeAround(direction, whirlwind ? 4 : 1, magicalWeapon, killed);
        if (whirlwind ? countAdjacentEnemies() == 0 : !target.isAlive()) break;
        if (attack + 1 < attacks && missStreak == 0) presentation().pause(KILL_PAUSE);
    }
    if (getCombatStance() == CombatStance::LUNGE) {
        if (Level* level = getCurrentLevel()) {
            if (auto const far = getEnemyAt(*level, neighbour(*level, getPosition(), direction, 2), isHostile())) {
                meleeAttack(*far, true, magicalWeapon);
            }
        }
    }
    if (getTraitLevel(TraitID::STEP_UP) == 0 || energy <= 0 || !killed) loseRemainingEnergy(false);
}

// The strikes of one attack, starting with the direction and turning clockwise.
void PlayableCharacter::strikeAround(Direction direction, int strikes, bool magicalWeapon, bool& killed) {
    Level* level = getCurrentLevel();
    if (!level) return;
    for (int strike = 0; strike < strikes; ++strike, direction.rotateClockwise()) {
        auto const defender = getEnemyAt(*level, neighbour(*level, getPosition(), direction), isHostile());
        if (!defender) continue;
        if (meleeAttack(*defender, true, magicalWeapon)) {
            missStreak = 0;
        } else {
            missStreak = uint8_t(std::min(missStreak + 1, 255));
            defender->removeSpellEffect(SpellID::SLEEP);
        }
        if (!defender->isAlive()) {
            presentation().pause(KILL_PAUSE);
            CharacterWorld::current().clearInputQueue();
            killed = true;
        }
    }
}

void PlayableCharacter::fixStuckPosition() {
    if (hasSpellEffect(SpellID::ETHERALNESS) || hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) return;
    Level* level = getCurrentLevel();
    if (!level || level->getSize() <= 0) return;
    static constexpr Position2D<short> around[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (auto const& offset : around) {
        Tile const& tile = level->getTileXY(level->wrap(getX() + offset.x), level->wrap(getY() + offset.y));
        if (!(tile.getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT)) return;
    }
    writeLogf(LogLevel::WARNING, "Detected stuck player! Moving player to a safe spot.");
    presentation().playSound(SOUND_FALL);
    TileKind const& pit = TileKind::foregroundKinds[fg::TRAP_PITFALL];
    vorrak::graphics::ParticleProperties properties;
    properties.sprite = pit.getTexture();
    properties.position = Position2D<float>{float(getX()), float(getY())};
    properties.fadeSpeed = 8;
    presentation().waitForParticle(presentation().spawnParticle(properties));
    auto const keep = weak_from_this().lock();
    takeDamage(nullptr, pit.getName(), getLevel() / 5 + 2, DamageType::TRUE, false, false);
    if (!CharacterWorld::current().changeLevelThroughExit(*this)) {
        std::lock_guard lock(frameLock());
        level->placeCreature(*this, level->getEntrance(), Level::Landing::ARRIVAL);
    }
}

}  // namespace vorrak::Creatures
