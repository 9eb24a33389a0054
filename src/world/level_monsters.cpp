// The creatures on a level: who stands where, spawning and summoning monsters,
// and the chests, traps and bones that share their tiles.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

using vorrak::Creatures::Creature;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;
using vorrak::Creatures::RunningGameSeam;
using vorrak::world::LevelGameSeam;

namespace {

using CreaturePtr = std::shared_ptr<Creature>;

// Played when the first summoned monster has no voice of its own.

namespace fg = vorrak::level::tiles::fg;

// The mimic that hides as each kind of chest.
MonsterID::Enum mimicOf(uint8_t chestKind) {
    switch (chestKind) {
        case fg::BLUE_CHEST_LOCKED:
        case fg::BLUE_CHEST_OPEN: return MonsterID::MIMIC_ELDER;
        case fg::GREEN_CHEST_LOCKED:
        case fg::GREEN_CHEST_OPEN: return MonsterID::MIMIC_ANCIENT;
        default: return MonsterID::MIMIC;
    }
}

}  // namespace

// --- Queries ---

std::vector<CreaturePtr> const& Level::playableCharacters(std::vector<CreaturePtr>& fresh) const {
    if (passCharacters) return *passCharacters;
    if (auto* game = RunningGameSeam::getCurrent()) fresh = game->getPlayableCharacters();
    return fresh;
}

template <typename Accept>
CreaturePtr Level::findCreatureAt(Position2D<short> const& position, Accept accept) {
    if (size <= 0) return nullptr;
    Position2D<short> const p = wrap(position);
    if (auto const& monster = monsters[p.x][p.y]; monster && monster->isAlive() && accept(*monster)) return monster;
    // Later characters of the turn list first.
    std::vector<CreaturePtr> fresh;
    auto const& characters = playableCharacters(fresh);
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) {
        CreaturePtr const& character = *it;
        if (character && character->getLevelId() == levelId && character->getPosition() == p &&
            character->isAlive() && accept(*character))
            return character;
    }
    return nullptr;
}

std::vector<CreaturePtr> Level::getCreaturesAt(Position2D<short> const& position) {
    std::vector<CreaturePtr> found;
    findCreatureAt(position, [&](Creature& creature) {
        found.push_back(creature.getSharedPtr());
        return false;
    });
    return found;
}

bool Level::isHeldByOther(Position2D<short> const& cell, Creature const* self) {
    return findCreatureAt(cell, [self](Creature const& creature) { return &creature != self; }) != nullptr;
}

namespace {
// A hero or the form standing in for one: the party that may arrive together.
bool isOfParty(Creature const& creature) {
    if (creature.getType() == GameObject::PLAYER) return true;
    auto const* character = dynamic_cast<vorrak::Creatures::PlayableCharacter const*>(&creature);
    return character && character->getOwner() != nullptr;
}

// A tile hiding a creature that rises when the tile is disturbed: nobody is
// set down there, or the creature would rise onto whoever stands on it.
bool hidesCreature(Tile const& tile) {
    if (tile.state == 0) return false;
    return tile.hasFlag(TileFlag::BONES) || tile.foreground == fg::WATER_LURKER ||
           (tile.foreground >= fg::CHEST && tile.foreground <= fg::GREEN_CHEST_OPEN);
}
}  // namespace

std::optional<Position2D<short>> Level::placeCreature(Creature& creature, Position2D<short> const& wanted,
                                                      Landing how) {
    if (size <= 0) return std::nullopt;
    Position2D<short> const cell = wrapping ? wrap(wanted) : wanted;
    if (!isInGrid(cell.x, cell.y)) return std::nullopt;
    std::lock_guard lock(vorrak::frameLock());
    if (how == Landing::TRADE) return tradePlaces(creature, cell);
    return land(creature, cell, how, {});
}

void Level::placeParty(std::vector<Creature*> const& party, Position2D<short> const& wanted) {
    if (size <= 0) return;
    Position2D<short> const cell = wrapping ? wrap(wanted) : wanted;
    if (!isInGrid(cell.x, cell.y)) return;
    std::lock_guard lock(vorrak::frameLock());
    // Those of this call standing on the cell: the only ones a hero shares it with.
    std::vector<Creature const*> together;
    for (Creature* creature : party) {
        if (!creature) continue;
        bool const shares = isOfParty(*creature);
        auto const landed = land(*creature, cell, Landing::ARRIVAL, shares ? together : std::vector<Creature const*>{});
        if (shares && landed == cell) together.push_back(creature);
    }
}

std::optional<Position2D<short>> Level::land(Creature& creature, Position2D<short> cell, Landing how,
                                             std::vector<Creature const*> const& together) {
    auto const blocks = [&](Creature const& other) {
        return &other != &creature && std::find(together.begin(), together.end(), &other) == together.end();
    };
    // A monster and a summons may both hold the cell: each steps aside in turn.
    for (int tries = 0;; ++tries) {
        CreaturePtr const holder = findCreatureAt(cell, blocks);
        if (!holder) break;
        if (how == Landing::EXACT) return std::nullopt;
        // Heroes and forms are never pushed aside by a rule.
        if (how != Landing::NEAREST && !isOfParty(*holder) && tries <= 2) {
            auto const aside = nearestFreeCell(cell, holder.get());
            if (aside && placeCreature(*holder, *aside, Landing::EXACT)) continue;
        }
        if (how == Landing::MAKE_ROOM) return std::nullopt;
        // NEAREST, and an ARRIVAL the holder does not give way to.
        auto const free = nearestFreeCell(cell, &creature);
        if (!free) return std::nullopt;
        cell = *free;
        break;
    }
    creature.setPosition(cell, levelId);
    // The low-level move refuses a cell of the grid held by another monster.
    if (creature.getLevelId() != levelId || creature.getPosition() != cell) return std::nullopt;
    return cell;
}

std::optional<Position2D<short>> Level::tradePlaces(Creature& creature, Position2D<short> const& cell) {
    if (creature.getLevelId() != levelId) return std::nullopt;
    Position2D<short> const from = creature.getPosition();
    std::vector<CreaturePtr> holders;
    findCreatureAt(cell, [&](Creature& other) {
        if (&other != &creature) holders.push_back(other.getSharedPtr());
        return false;
    });
    if (holders.size() > 1) return std::nullopt;
    CreaturePtr const partner = holders.empty() ? nullptr : holders.front();
    if (partner) {
        // Nobody but the two on the mover's cell, or the partner would share it.
        if (from == cell ||
            findCreatureAt(from, [&](Creature const& other) { return &other != &creature && &other != partner.get(); }))
            return std::nullopt;
        // Monsters leave the grid first, so that each finds the other's cell free.
        for (Creature* one : {&creature, partner.get()})
            if (one->getType() == GameObject::MONSTER) removeMonster(*one);
        partner->setPosition(from, levelId);
    }
    // The mover last: the view follows it.
    creature.setPosition(cell, levelId);
    // The low-level moves refuse a cell of the grid held by another monster.
    if (creature.getPosition() != cell || (partner && partner->getPosition() != from)) return std::nullopt;
    return cell;
}

bool Level::makeRoomFor(Position2D<short> const& cell) {
    if (!isInGrid(cell.x, cell.y)) return true;
    auto const occupant = monsters[size_t(cell.x)][size_t(cell.y)];
    if (!occupant || !occupant->isAlive()) return true;
    auto const aside = nearestFreeCell(cell, occupant.get());
    return aside && placeCreature(*occupant, *aside, Landing::EXACT);
}

std::optional<Position2D<short>> Level::nearestFreeCell(Position2D<short> const& cell, Creature const* self,
                                                        std::optional<Square> const& within) {
    constexpr int reach = 4;
    for (int ring = 1; ring <= reach; ++ring)
        for (int dx = -ring; dx <= ring; ++dx)
            for (int dy = -ring; dy <= ring; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                Position2D<short> p{short(cell.x + dx), short(cell.y + dy)};
                if (wrapping) {
                    p = wrap(p);
                    if (p == cell) continue;
                } else if (!isInBounds(p)) {
                    continue;
                }
                if (within && !within->holds(p)) continue;
                Tile const& tile = tiles[size_t(p.x)][size_t(p.y)];
                if (tile.isWalkable() && !hidesCreature(tile) && !isHeldByOther(p, self)) return p;
            }
    return std::nullopt;
}

CreaturePtr Level::getEnemyAt(Position2D<short> const& p, bool side) {
    return findCreatureAt(p, [side](Creature& creature) { return creature.isHostile() != side; });
}

CreaturePtr Level::getAllyAt(Position2D<short> const& p, bool side) {
    return findCreatureAt(p, [side](Creature& creature) { return creature.isHostile() == side; });
}

std::vector<CreaturePtr> Level::getAllCreatures() {
    std::vector<CreaturePtr> all;
    for (auto const& column : monsters)
        for (auto const& monster : column)
            if (monster) all.push_back(monster);
    std::vector<CreaturePtr> fresh;
    for (CreaturePtr const& character : playableCharacters(fresh))
        if (character && character->getLevelId() == levelId) all.push_back(character);
    return all;
}

// --- Spawning ---

bool Level::mayAppear(std::optional<MonsterID::Enum> id) {
    if (!id) {
        writeLog(LogLevel::WARNING, "Failed to spawn monster with invalid profile");
        return false;
    }
    if (auto* game = LevelGameSeam::getCurrent(); game && game->isExtinct(*id)) {
        writeLogf(LogLevel::WARNING, "Tried to spawn extinct monster: {}",
                  logExcerpt(MonsterProfile::get(*id).getName()));
        return false;
    }
    return true;
}

Level::MonsterPtr Level::replaceMonster(Creature& old, std::optional<MonsterID::Enum> id) {
    // Asked first, and before the lock (a refusal is logged): the old monster
    // goes only where the new one may appear and can take its cell.
    if (!mayAppear(id)) return nullptr;
    std::lock_guard lock(vorrak::frameLock());
    Position2D<short> const at = old.getPosition();
    if (old.getType() != GameObject::MONSTER || old.getCurrentLevel() != this || !isInGrid(at.x, at.y)) return nullptr;
    if (isHeldByOther(at, &old)) return nullptr;
    removeMonster(old);
    return spawnMonster(at.x, at.y, id, false);
}

Level::MonsterPtr Level::spawnMonster(short x, short y, std::optional<MonsterID::Enum> id, bool startTransparent) {
    if (!mayAppear(id)) return nullptr;
    // One hold for the question, the move and the placing below (each takes the lock again).
    std::lock_guard lock(vorrak::frameLock());
    // The door's question: a new monster never appears on a living creature.
    if (isInGrid(x, y) && isHeldByOther({x, y})) return nullptr;
    auto monster = std::make_shared<Monster>(*id);
    if (startTransparent) monster->setAppearProgress(0.0f);
    monster->setPosition({x, y}, levelId, monster);
    // A level being generated is not in the running game yet, so the monster's
    // own move could not find it: this level places it itself.
    if (monster->getCurrentLevel() != this) {
        if (Level* other = monster->getCurrentLevel()) other->removeMonster(*monster);
        placeMonster({x, y}, monster);
    }
    return monster;
}

namespace {
constexpr uint32_t unfitForSpawning = TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN;
// The set bits of a word, counted inline: built for any x86-64, std::popcount
// is a library call, and a monster's call for a follower counts the bits of
// the whole level a few times.
constexpr size_t bitCount(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return size_t((v * 0x0101010101010101ull) >> 56);
}
static_assert(bitCount(0) == 0 && bitCount(~uint64_t(0)) == 64 && bitCount(0x8000000000000001ull) == 2);

// What of a tile the light is made of: when none of it changed, neither did
// the tile's share of the light.
uint64_t lightOfTile(Tile const& tile) {
    using T = LightTileTraits<Tile>;
    uint64_t light = uint64_t(T::foreground(tile)) | uint64_t(T::blocksSight(tile)) << 8 |
                     uint64_t(T::isBlocking(tile)) << 9 | uint64_t(T::isWater(tile)) << 10;
    if (T::emitsLight(tile)) {
        auto const [radius, colour] = T::light(tile);
        light |= uint64_t(1) << 11 | uint64_t(radius) << 16 | uint64_t(colour.r) << 24 | uint64_t(colour.g) << 32 |
                 uint64_t(colour.b) << 40;
    }
    return light;
}
}  // namespace

bool Level::isSpawnCellFree(size_t x, size_t y) const {
    // A dead monster still in the grid leaves its cell free.
    if (tiles[x][y].hasFlag(unfitForSpawning)) return false;
    MonsterPtr const& monster = monsters[x][y];
    return !monster || !monster->isAlive();
}

void Level::refreshSpawnIndex(bool atCreation) {
    SpawnIndex& index = spawnIndex;
    auto const n = static_cast<size_t>(std::max<int16_t>(size, 0));
    size_t const words = (n + 63) / 64;
    // A level being made is looked at whole, and once more at the first call
    // of play: its generator may change tiles through a grid it holds.
    if (atCreation || index.madeDuringCreation || index.allStale || index.wordsPerColumn != words ||
        index.free.size() != n * words) {
        index.wordsPerColumn = words;
        index.free.assign(n * words, 0);
        index.stale.assign(n * words, 0);
        index.staleCells.clear();
        bool lightChanged = index.lightOfCells.size() != n * n;
        index.lightOfCells.resize(n * n);
        for (size_t x = 0; x < n; ++x) {
            uint64_t* column = index.free.data() + x * words;
            for (size_t y = 0; y < n; ++y) {
                if (isSpawnCellFree(x, y)) column[y >> 6] |= uint64_t(1) << (y & 63);
                uint64_t const light = lightOfTile(tiles[x][y]);
                if (index.lightOfCells[x * n + y] != light) {
                    index.lightOfCells[x * n + y] = light;
                    lightChanged = true;
                }
            }
        }
        if (lightChanged) ++index.lightVersion;
        index.allStale = false;
        index.madeDuringCreation = atCreation;
        return;
    }
    for (Position2D<short> const& p : index.staleCells) {
        size_t const word = size_t(p.x) * words + size_t(p.y >> 6);
        uint64_t const bit = uint64_t(1) << (p.y & 63);
        index.stale[word] &= ~bit;
        if (isSpawnCellFree(size_t(p.x), size_t(p.y)))
            index.free[word] |= bit;
        else
            index.free[word] &= ~bit;
        uint64_t const light = lightOfTile(tiles[p.x][p.y]);
        if (uint64_t& known = index.lightOfCells[size_t(p.x) * n + size_t(p.y)]; known != light) {
            known = light;
            ++index.lightVersion;
        }
    }
    index.staleCells.clear();
}

void Level::keepUnlitCells(std::vector<uint64_t>& cells, std::vector<CreaturePtr> const& characters) {
    // Whoever's turn it is sees the level, or else the next in turn on it; the
    // picture may show another level, or none at all.
    CreaturePtr viewer;
    for (CreaturePtr const& character : characters) {
        if (character && character->getLevelId() == levelId && character->isAlive()) {
            viewer = character;
            break;
        }
    }
    if (!ruleLight) ruleLight = std::make_shared<LightMap>();
    ruleLight->settle(ambientLight, viewer.get(), characters, std::as_const(tiles),
                      hasModifier(LevelModifier::MAGICAL_DARKNESS), exit, spawnIndex.lightVersion);
    ruleLight->keepUnlit(size, cells);
}

std::vector<uint64_t> const& Level::monsterSpawnBits(bool atCreation) {
    refreshSpawnIndex(atCreation);
    SpawnIndex& index = spawnIndex;
    size_t const words = index.wordsPerColumn;
    std::vector<uint64_t>& cells = index.scratch;
    cells = index.free;
    auto const take = [&](size_t x, size_t y) { cells[x * words + (y >> 6)] &= ~(uint64_t(1) << (y & 63)); };

    // The living characters of this level stand where no monster may appear.
    std::vector<CreaturePtr> fresh;
    auto const& characters = playableCharacters(fresh);
    for (CreaturePtr const& character : characters) {
        if (!character || character->getLevelId() != levelId || !character->isAlive()) continue;
        Position2D<short> const p = character->getPosition();
        if (isInGrid(p.x, p.y)) take(size_t(p.x), size_t(p.y));
    }
    // During play monsters appear only where nobody sees them appear: in the
    // dark as the level's own lights leave it now, whatever was last drawn.
    if (!atCreation) keepUnlitCells(cells, characters);

    return cells;
}

std::vector<Position2D<short>> Level::monsterSpawnCells(bool atCreation) {
    std::vector<uint64_t> const& cells = monsterSpawnBits(atCreation);
    size_t const words = spawnIndex.wordsPerColumn;
    std::vector<Position2D<short>> candidates;
    size_t count = 0;
    for (uint64_t word : cells) count += bitCount(word);
    candidates.reserve(count);
    for (size_t i = 0; i < cells.size(); ++i) {
        for (uint64_t bits = cells[i]; bits != 0; bits &= bits - 1)
            candidates.push_back({short(i / words), short(i % words * 64 + size_t(std::countr_zero(bits)))});
    }
    return candidates;
}

std::vector<Position2D<short>> Level::lastShuffledSpawnCells(size_t wanted) {
    std::vector<uint64_t> const& cells = monsterSpawnBits(false);
    size_t const words = spawnIndex.wordsPerColumn;
    size_t n = 0;
    for (uint64_t word : cells) n += bitCount(word);
    globalRandom.shuffleTargets(n, spawnIndex.targets);
    std::vector<uint32_t> const& targets = spawnIndex.targets;
    // The last step of the shuffle in (place, high] that swapped into `place`
    // (0: none; steps start at 1). A step k puts element k at its target, so
    // that is what the place holds after step `high`. Looked for backwards a
    // block at a time, the block's test without a branch for each target.
    auto const lastSwapInto = [&targets](size_t place, size_t high) -> size_t {
        constexpr size_t block = 32;
        auto const wantedPlace = uint32_t(place);
        while (high > place) {
            size_t const low = high - place > block ? high - block + 1 : place + 1;
            if (high - low + 1 == block) {
                bool any = false;
                for (size_t j = 0; j < block; ++j) any |= targets[low + j] == wantedPlace;
                if (!any) {
                    high = low - 1;
                    continue;
                }
            }
            for (size_t k = high; k >= low; --k)
                if (targets[k] == wantedPlace) return k;
            high = low - 1;
        }
        return 0;
    };
    // Element i of the shuffled list came from here: the last swap into i
    // brought the element of that step's own place; without one, i holds
    // what its own step took from its target, as that stood one step before.
    auto const origin = [&](size_t i) {
        size_t high = n - 1;
        for (;;) {
            if (size_t const step = lastSwapInto(i, high)) return step;
            if (i == 0) return i;
            size_t const from = targets[i];
            if (from == i) return i;
            high = i - 1;
            i = from;
        }
    };
    // The place's cell: the i-th set bit in grid order.
    auto const cellAt = [&](size_t i) {
        size_t word = 0;
        for (;; ++word) {
            auto const here = bitCount(cells[word]);
            if (i < here) break;
            i -= here;
        }
        uint64_t bits = cells[word];
        for (; i > 0; --i) bits &= bits - 1;
        return Position2D<short>{short(word / words), short(word % words * 64 + size_t(std::countr_zero(bits)))};
    };
    std::vector<Position2D<short>> last;
    size_t const taken = std::min(wanted, n);
    last.reserve(taken);
    for (size_t i = n - taken; i < n; ++i) last.push_back(cellAt(origin(i)));
    return last;
}

void Level::spawnRandomMonsters(int count, bool atCreation, uint8_t list) {
    // The free tiles in grid order, shuffled, taken from the back. During play
    // a call wants one or two of thousands: only those are worked out, with
    // the same draws as the whole shuffle.
    constexpr int fewWanted = 4;
    std::vector<Position2D<short>> candidates;
    if (!atCreation && count <= fewWanted) {
        candidates = lastShuffledSpawnCells(size_t(std::max(count, 0)));
    } else {
        candidates = monsterSpawnCells(atCreation);
    }
    if (atCreation && !candidates.empty()) {
        // Never on the entrance, where the players arrive. The cells are in
        // grid order (x, then y), so the entrance is found by bisection.
        auto const before = [](Position2D<short> const& a, Position2D<short> const& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        };
        if (auto it = std::lower_bound(candidates.begin(), candidates.end(), entrance, before);
            it != candidates.end() && *it == entrance) {
            *it = candidates.back();
            candidates.pop_back();
        }
    }
    if (atCreation || count > fewWanted) globalRandom.shuffle(candidates);
    // One hold of the frame lock for all the monsters rather than a few for
    // each (spawnMonster and the monsters' own moves take it again, which then
    // costs no wait). The draws below take the generator's lock, a leaf inside it.
    std::lock_guard frame(vorrak::frameLock());
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        Position2D<short> const p = candidates.back();
        candidates.pop_back();
        std::optional<MonsterID::Enum> id;
        if (tiles[p.x][p.y].hasFlag(TileFlag::WATER))
            id = vorrak::Creatures::randomMonsterId(0, depth, vorrak::Creatures::CreatureType::WATER);
        else if (list != 0)
            id = vorrak::Creatures::randomMonsterId(0, depth, list);
        else
            id = vorrak::LevelGenerator::getGenerator(dungeonKind).randomMonster(depth);
        MonsterPtr const monster = spawnMonster(p.x, p.y, id, false);
        if (!monster) continue;
        if (hasModifier(LevelModifier::ALERTED_MONSTERS)) {
            monster->wakeUp();
        } else if (vorrak::Creatures::rollRange(1, 100) < 11) {
            if (globalRandom.uniformReal(0.0, 1.0) >= 0.5)
                monster->wakeUp();
            else
                monster->fallAsleep(true);
        }
    }
}

bool Level::summonMonstersAround(Position2D<short> const& centre, std::optional<MonsterID::Enum> id,
                                 bool canCallBackup) {
    if (!id) {
        id = vorrak::Creatures::randomMonsterId(1, depth, vorrak::Creatures::MonsterList::AMBUSHERS);
        if (!id) return false;
    }
    std::vector<MonsterPtr> summoned;
    Position2D<short> const ring[] = {{short(centre.x - 1), centre.y},
                                      {short(centre.x + 1), centre.y},
                                      {centre.x, short(centre.y - 1)},
                                      {centre.x, short(centre.y + 1)}};
    for (Position2D<short> const& neighbour : ring) {
        Position2D<short> const p = wrap(neighbour);
        Tile const& tile = tiles[p.x][p.y];
        if (tile.isBlocking() || tile.hasFlag(TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN)) continue;
        if (!isUnoccupied(p.x, p.y)) continue;
        std::optional<MonsterID::Enum> const kind =
            tile.hasFlag(TileFlag::WATER) ? vorrak::Creatures::randomMonsterId(1, depth, vorrak::Creatures::CreatureType::WATER) : id;
        if (MonsterPtr monster = spawnMonster(p.x, p.y, kind, false)) summoned.push_back(std::move(monster));
    }
    if (summoned.empty()) return false;

    vorrak::Presentation& show = vorrak::presentation();
    show.playSound(summoned.front()->getProfile().getSound().value_or(SOUND_MISSED));
    auto* game = LevelGameSeam::getCurrent();
    bool const faster = game && game->fasterAnimations();
    float const step = faster ? 0.04f : 0.01f;
    std::chrono::milliseconds const pause(faster ? 5 : 10);
    for (float p = 0.0f; !(p > 1.0f); p += step) {
        for (MonsterPtr const& monster : summoned) monster->setAppearProgress(p);
        show.pause(pause);
    }
    for (MonsterPtr const& monster : summoned) {
        monster->setAppearProgress(1.0f);
        monster->canCallBackup = canCallBackup;
    }
    return true;
}

// --- Chests, traps and bones ---

void Level::placeChest(Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                       std::optional<uint16_t> content) {
    touchCell(p.x, p.y);
    Tile& tile = tiles[p.x][p.y];
    if (kind) {
        tile.foreground = *kind;
    } else if (float(depth) * 0.33f >= globalRandom.uniformReal(0.0f, 1.0f) * 100.0f) {
        // Deeper levels hold the better chests more often.
        tile.foreground = vorrak::Creatures::rollRange(1, 100) <= 10 ? fg::GREEN_CHEST_OPEN : fg::GREEN_CHEST_LOCKED;
    } else if (vorrak::Creatures::rollRange(1, 100) <= 10) {
        tile.foreground = globalRandom.uniformReal(0.0, 1.0) < 0.5 ? fg::BLUE_CHEST_OPEN : fg::BLUE_CHEST_LOCKED;
    } else {
        tile.foreground = fg::CHEST;
    }
    tile.state = 0;
    if (allowMimic && vorrak::Creatures::rollRange(1, 100) <= 30) {
        // A mimic too strong for the depth stays an honest chest.
        if (MonsterProfile::get(mimicOf(tile.foreground)).getLevel() <= depth) tile.state = 1;
    }
    uint16_t const item = content.value_or(0);
    tile.data1 = uint8_t(item & 0xFF);
    tile.data2 = uint8_t(item >> 8);
}

void Level::placeTrap(Position2D<short> const& p, uint8_t kind) {
    if (kind >= TileKind::foregroundCount) {
        writeLogf(LogLevel::WARNING, "Tried to place a trap which is not a trap type tile: {}", kind);
        return;
    }
    TileKind const& trap = TileKind::foregroundKinds[kind];
    if (!(trap.getFlags() & TileFlag::TRAP)) {
        writeLogf(LogLevel::WARNING, "Tried to place a trap which is not a trap type tile: {}",
                  logExcerpt(trap.getName()));
        return;
    }
    touchCell(p.x, p.y);
    Tile& tile = tiles[p.x][p.y];
    tile.foreground = kind;
    tile.state = 0;
    tile.data1 = 0;
}

void Level::placeBones(Position2D<short> const& p, uint8_t lurker) {
    touchCell(p.x, p.y);
    Tile& tile = tiles[p.x][p.y];
    tile.foreground = TileKind::randomBones();
    tile.state = lurker;
}
