// The creature's state, its dice, its line tests and its record.
#include "creatures/creature.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "creatures/monster.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "world/level.h"

namespace vorrak::Creatures {

using vorrak::ability::SpellID;

// --- Dice ---

int rollRange(int min, int max) {
    // The generator's own downscaling with rejection is exactly the dice rule:
    // r = max - min + 1 as 64 bits, scale = (2^64 - 1) / r, redraw at or above
    // r * scale, result min + draw / scale.
    return globalRandom.uniformInt(min, max);
}

bool coinFlip() { return globalRandom.coinFlip(0.5); }

float uniformReal() { return globalRandom.uniformReal(0.0f, 1.0f); }

// --- The running game's seam ---

namespace {
// The release store and acquire load are a pair: a thread that sees the pointer also sees what was
// written to the game before it was set.
std::atomic<RunningGameSeam*> currentGame{nullptr};
std::atomic<RunningGameSeam*> runningGame{nullptr};
}

// The game given to setCurrent goes before the one given to setGame. With neither set the result
// is null, so callers test it.
RunningGameSeam* RunningGameSeam::getCurrent() {
    if (auto* seam = currentGame.load(std::memory_order_acquire)) return seam;
    return runningGame.load(std::memory_order_acquire);
}
void RunningGameSeam::setCurrent(RunningGameSeam* game) { currentGame.store(game, std::memory_order_release); }
void RunningGameSeam::setGame(RunningGameSeam* game) { runningGame.store(game, std::memory_order_release); }

// --- State ---

Creature::~Creature() = default;

void Creature::setHitPoints(int value) {
    // The curse blocks gains only; a lower or equal value still goes through.
    if (hasSpellEffect(SpellID::CURSE_OF_HEX) && value > hitPoints) return;
    // Read before the change, so the level is told only when the value crosses between alive and
    // dead, not at every wound.
    bool const wasAlive = isAlive();
    if (value < 0)
        hitPoints = int16_t(std::max(value, int(std::numeric_limits<int16_t>::min())));
    else
        hitPoints = int16_t(std::min<int>(value, getAttribute(AttributeID::MAX_HEALTH)));
    if (wasAlive != isAlive()) tellLevelOfLifeChange();
}

void Creature::tellLevelOfLifeChange() {
    // Where monsters may appear depends on whether the monster of a cell lives.
    if (getType() != GameObject::MONSTER) return;
    // The position may lie outside the grid, where there is no cell to report.
    if (Level* level = getCurrentLevel(); level && level->isInGrid(position.x, position.y))
        level->noteMonsterLifeChanged(position);
}

void Creature::setArmour(int value) {
    // The upper limit keeps the cast from overflowing: 40000 is stored as 32767.
    armourPoints = int16_t(std::clamp<int>(value, 0, std::numeric_limits<int16_t>::max()));
}

bool Creature::hasSpellEffect(SpellID::Enum id) const {
    return std::find(spellEffects.begin(), spellEffects.end(), id) != spellEffects.end();
}

int Creature::getSpellEffectDuration(SpellID::Enum id) const {
    auto const it = std::find(spellEffects.begin(), spellEffects.end(), id);
    // An effect's presence cannot be read from this number, since an effect in the list may have a
    // duration of 0; hasSpellEffect answers that.
    return it == spellEffects.end() ? 0 : it->getDuration();
}

bool Creature::isSneaking() const { return hasSpellEffect(SpellID::STEALTH); }

bool Creature::excusesSharedCell(SpellID::Enum id) {
    return id == SpellID::STEALTH || id == SpellID::STATUS_SPIRITWALKING || id == SpellID::ETHERALNESS;
}

bool Creature::hasSharedCellExcuse() const {
    return std::any_of(spellEffects.begin(), spellEffects.end(),
                       [](SpellEffect const& effect) { return excusesSharedCell(effect.getSpellID()); });
}

bool Creature::standsOnMonster() const {
    Level const* level = getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return false;
    // Read only: a changeable grid would mark the level as changed.
    auto const& there = level->getMonsterGrid()[size_t(position.x)][size_t(position.y)];
    // A monster is itself in the grid at its own cell, so without the last test it would count as
    // standing on another.
    return there && there->isAlive() && there.get() != this;
}

bool Creature::stepOffMonsterCell() {
    if (!standsOnMonster()) return true;
    // The level can be used without a null test because standsOnMonster is true only on a level.
    Level& level = *getCurrentLevel();
    auto const aside = level.nearestFreeCell(position, this);
    return aside && level.placeCreature(*this, *aside, Level::Landing::EXACT);
}

// Call it after the ended effects have left the list; while they are in it hasSharedCellExcuse
// still counts them and no step is made. The list is taken by value because it is filtered and its
// effects may be moved back.
bool Creature::endSharedCellExcuses(std::vector<SpellEffect> ended) {
    std::erase_if(ended, [](SpellEffect const& effect) { return !excusesSharedCell(effect.getSpellID()); });
    // The order matters: the creature is moved only when no excuse is left. With one of two
    // excuses still running it stays where it is.
    if (ended.empty() || hasSharedCellExcuse() || stepOffMonsterCell()) return true;
    // No floor to step to: the excuses go on, each at least one more turn, and
    // the step is tried again when they end.
    std::lock_guard lock(frameLock());
    // An id already in the list is skipped, so two ended effects of one id do not both return. A
    // duration of 0 becomes 1, one of 7 stays 7. The frame reads this list, hence the lock.
    for (SpellEffect& effect : ended) {
        if (hasSpellEffect(effect.getSpellID())) continue;
        if (effect.getDuration() <= 0) effect.setDuration(1);
        spellEffects.push_back(std::move(effect));
    }
    return false;
}

// Charm turns a monster to the heroes' side for as long as it lasts without touching the stored
// side byte, so its old side returns by itself.
bool Creature::isHostile() const { return hostile != 0 && !hasSpellEffect(SpellID::STATUS_CHARMED); }

bool Creature::isInvisible() const {
    return getTraitLevel(TraitID::MONSTER_INVISIBLE) != 0 || hasSpellEffect(SpellID::INVISIBILITY);
}

bool Creature::canSeeInvisible() const {
    if (getTraitLevel(TraitID::SENSE_MONSTERS) != 0) return true;
    if (hasSpellEffect(SpellID::VIEW_INVISIBLE)) return true;
    // The song is asked of the running game, not of this creature, so while it is active the
    // answer is true for monsters too. Without a game this test is passed over.
    if (auto* game = RunningGameSeam::getCurrent()) {
        auto const song = game->getActiveSpellsong();
        if (song && *song == SpellID::GHOST_DANCE) return true;
    }
    return getTraitLevel(TraitID::MONSTER_SEE_INVISIBLE) != 0;
}

bool Creature::isImmuneToFear() const {
    return getTraitLevel(TraitID::PALADIN) != 0 || getTraitLevel(TraitID::DRAGON_SLAYER) != 0 ||
           isCreatureType(CreatureType::UNDEAD) || isCreatureType(CreatureType::PLANT) ||
           isCreatureType(CreatureType::GOLEM) || hasSpellEffect(SpellID::BRAVERY);
}

bool Creature::isFlying() const {
    return getTraitLevel(TraitID::MONSTER_FLYING) != 0 || hasSpellEffect(SpellID::LEVITATE) ||
           hasSpellEffect(SpellID::BROOMSTICK);
}

std::shared_ptr<Creature> Creature::getSharedPtr() { return std::static_pointer_cast<Creature>(shared_from_this()); }

std::shared_ptr<Creature const> Creature::getSharedPtr() const {
    return std::static_pointer_cast<Creature const>(shared_from_this());
}

// --- Straight paths ---

namespace {
// Gives -1, 0 or 1, the single step used to walk along a line: sign(-7) is -1.
int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

// Handles rows, columns and exact diagonals; for other offsets the answer is false. The walk
// starts at the target and stops at the first tile that blocks sight.
bool Creature::hasStraightPathTo(short x, short y, bool allowDiagonal, bool endTileRule) const {
    Level const* level = getCurrentLevel();
    if (!level) return false;
    int const cx = position.x;
    int const cy = position.y;
    int tx = x;
    int ty = y;
    if (tx == cx || ty == cy) {
        // The end tile's own kind decides (a wall to shoot at, not the tiles before it).
        bool const endBlocks = level->isInGrid(tx, ty) ? level->getTileXY(tx, ty).blocksSight()
                                                       : level->blocksSightAt(tx, ty);
        // Moves the end one tile nearer, so a blocking target does not hide itself. From x 3 to a
        // wall at x 7 the end becomes 6, and 6, 5 and 4 are tested.
        if (endTileRule && endBlocks) {
            tx += sign(cx - tx);
            ty += sign(cy - ty);
        }
        // From the target back toward the creature, never its own tile.
        for (int k = tx - cx; k != 0; k -= sign(k))
            if (level->blocksSightAt(cx + k, cy)) return false;
        // One of the two differences is 0 here, so at most one of these loops runs. For the
        // creature's own tile neither does, and the path is free.
        for (int k = ty - cy; k != 0; k -= sign(k))
            if (level->blocksSightAt(cx, cy + k)) return false;
        return true;
    }
    if (!allowDiagonal) return false;
    int dx = tx - cx;
    int dy = ty - cy;
    // An offset of 3 and -3 is a diagonal, 3 and 2 is not.
    if (std::abs(dx) != std::abs(dy)) return false;
    int const tests = 2 * std::abs(dx) - (endTileRule ? 1 : 0);
    for (int i = 0; i < tests; ++i) {
        if (level->blocksSightAt(cx + dx, cy + dy)) return false;
        dx -= sign(dx);
        dy -= sign(dy);
    }
    return true;
}

bool Creature::hasStraightPathToCreature(Creature const& other, bool allowDiagonal) const {
    // Positions on different levels cannot be compared; equal coordinates there would look like a
    // free path.
    if (other.getLevelId() != getLevelId()) return false;
    // Without the end tile rule the other creature's tile must let sight through as well.
    return hasStraightPathTo(other.getX(), other.getY(), allowDiagonal, false);
}

// --- Record ---

void Creature::serialize(vorrak::serialization::FileOutputStream& stream) const {
    GameObject::serialize(stream);
    // The casts fix the width of each number in the record. Order and widths must match
    // deserialize, or everything read after the mismatch is shifted.
    stream.writeNumbers(uint8_t(hostile), int16_t(hitPoints), int16_t(armourPoints), uint16_t(spellEffects.size()));
    for (SpellEffect const& effect : spellEffects) effect.serialize(stream);
}

void Creature::deserialize(FileInputStream& stream) {
    GameObject::deserialize(stream);
    // The draw position is not in the record. It is taken from the position just read, or the
    // creature would be drawn at its old place.
    drawPosition = {float(position.x), float(position.y)};
    hostile = stream.readU8();
    // Assigned directly: setHitPoints would ask for MAX_HEALTH, while the fields of the creature's
    // own kind come later in the record.
    hitPoints = stream.readI16();
    armourPoints = stream.readI16();
    // Checked before any room is reserved: 3 effects need at least 39 bytes. A stream that cannot
    // tell how much is left skips the check.
    uint16_t const count = stream.readU16();
    // An effect record is at least 13 bytes: refuse a count the file cannot hold.
    if (auto left = stream.bytesLeft(); left && *left < uint64_t(count) * 13)
        stream.corrupt("creature with " + std::to_string(count) + " effects in a record cut short");
    spellEffects.clear();
    spellEffects.reserve(count);
    // Reading in record order keeps the list order, which matters because look-ups take the first
    // effect of an id.
    for (size_t i = 0; i < count; ++i) spellEffects.emplace_back(stream);
}

// --- Enemy and ally look-ups ---

// The level's own queries: one rule for who stands where.
std::vector<std::shared_ptr<Creature>> getCreaturesAt(Level& level, Position2D<short> const& position) {
    return level.getCreaturesAt(position);
}

// The side is the asker's own, not the one looked for: false finds a hostile creature, true one
// that is not.
std::shared_ptr<Creature> getEnemyAt(Level& level, Position2D<short> const& position, bool side) {
    return level.getEnemyAt(position, side);
}

// The asker is not passed along, so a creature asking about its own tile can be given itself.
std::shared_ptr<Creature> getAllyAt(Level& level, Position2D<short> const& position, bool side) {
    return level.getAllyAt(position, side);
}

}  // namespace vorrak::Creatures
