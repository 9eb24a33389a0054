// The creatures on a level: who stands where, spawning and summoning monsters,
// and the chests, traps and bones that share their tiles.
#include <algorithm>
#include <chrono>
#include <utility>

#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "graphics/game_view.h"
#include "graphics/light_map.h"
#include "world/level.h"
#include "world/level_game_seam.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"

using vorrak::Creatures::Creature;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;
using vorrak::Creatures::RunningGameSeam;
using vorrak::world::LevelGameSeam;

namespace {

using CreaturePtr = std::shared_ptr<Creature>;

// Random lists of the monster table used here.
constexpr uint8_t WATER_LIST = 10;
constexpr uint8_t AMBUSH_LIST = 18;
// Played when the first summoned monster has no voice of its own.
constexpr SoundID DEFAULT_SUMMON_SOUND = 43;

// Chest kinds and the mimics that hide as them.
constexpr uint8_t CHEST = 84;
constexpr uint8_t BLUE_CHEST = 85;
constexpr uint8_t BLUE_CHEST_OPEN = 86;
constexpr uint8_t GREEN_CHEST = 87;
constexpr uint8_t GREEN_CHEST_OPEN = 88;

MonsterID::Enum mimicOf(uint8_t chestKind) {
    switch (chestKind) {
        case BLUE_CHEST:
        case BLUE_CHEST_OPEN: return MonsterID::MIMIC_ELDER;
        case GREEN_CHEST:
        case GREEN_CHEST_OPEN: return MonsterID::MIMIC_ANCIENT;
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

bool Level::isUnoccupied(int x, int y) {
    return !findCreatureAt({short(x), short(y)}, [](Creature&) { return true; });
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

Level::MonsterPtr Level::spawnMonster(short x, short y, std::optional<MonsterID::Enum> id, bool startTransparent) {
    if (!id) {
        writeLog(LogLevel::WARNING, "Failed to spawn monster with invalid profile");
        return nullptr;
    }
    if (auto* game = LevelGameSeam::getCurrent(); game && game->isExtinct(*id)) {
        writeLogf(LogLevel::WARNING, "Tried to spawn extinct monster: {}", MonsterProfile::get(*id).getName());
        return nullptr;
    }
    auto monster = std::make_shared<Monster>(*id);
    if (startTransparent) monster->setAppearProgress(0.0f);
    // One hold for the move and the placing below (both take the lock again).
    std::lock_guard lock(vorrak::frameLock());
    monster->setPosition({x, y}, levelId, monster);
    // A level being generated is not in the running game yet, so the monster's
    // own move could not find it: this level places it itself.
    if (monster->getCurrentLevel() != this) {
        if (Level* other = monster->getCurrentLevel()) other->removeMonster(*monster);
        placeMonster({x, y}, monster);
    }
    return monster;
}

std::vector<Position2D<short>> Level::monsterSpawnCells(bool atCreation) const {
    // Monsters that lead others call for them on every turn, so the light and
    // the characters are looked up once for the whole level rather than once
    // per tile.
    std::vector<bool> unlit;
    if (!atCreation) {
        if (auto* game = vorrak::graphics::RunningGameView::getCurrent()) unlit = game->getLightMap().unlitTiles(size);
    }
    std::vector<CreaturePtr> fresh;
    std::vector<Position2D<short>> characterCells;
    for (CreaturePtr const& character : playableCharacters(fresh)) {
        if (character && character->getLevelId() == levelId && character->isAlive())
            characterCells.push_back(character->getPosition());
    }
    std::vector<Position2D<short>> candidates;
    constexpr uint32_t unfit = TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN;
    auto const n = static_cast<size_t>(std::max<int16_t>(size, 0));
    for (short x = 0; x < size; ++x) {
        Tile const* column = tiles[size_t(x)].data();
        MonsterPtr const* monsterColumn = monsters[size_t(x)].data();
        for (short y = 0; y < size; ++y) {
            if (column[y].hasFlag(unfit)) continue;
            // During play monsters appear only where nobody sees them appear.
            if (!unlit.empty() && !unlit[size_t(x) * n + size_t(y)]) continue;
            if (MonsterPtr const& monster = monsterColumn[y]; monster && monster->isAlive()) continue;
            Position2D<short> const p{x, y};
            if (std::find(characterCells.begin(), characterCells.end(), p) != characterCells.end()) continue;
            candidates.push_back(p);
        }
    }
    return candidates;
}

void Level::spawnRandomMonsters(int count, bool atCreation, uint8_t list) {
    // The free tiles in grid order.
    std::vector<Position2D<short>> candidates = monsterSpawnCells(atCreation);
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
    globalRandom.shuffle(candidates);
    // One hold of the frame lock for all the monsters rather than a few for
    // each (spawnMonster and the monsters' own moves take it again, which then
    // costs no wait). The draws below take the generator's lock, a leaf inside it.
    std::lock_guard frame(vorrak::frameLock());
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        Position2D<short> const p = candidates.back();
        candidates.pop_back();
        std::optional<MonsterID::Enum> id;
        if (tiles[p.x][p.y].hasFlag(TileFlag::WATER))
            id = vorrak::Creatures::randomMonsterId(0, depth, WATER_LIST);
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
        id = vorrak::Creatures::randomMonsterId(1, depth, AMBUSH_LIST);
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
            tile.hasFlag(TileFlag::WATER) ? vorrak::Creatures::randomMonsterId(1, depth, WATER_LIST) : id;
        if (MonsterPtr monster = spawnMonster(p.x, p.y, kind, false)) summoned.push_back(std::move(monster));
    }
    if (summoned.empty()) return false;

    vorrak::Presentation& show = vorrak::presentation();
    show.playSound(summoned.front()->getProfile().getSound().value_or(DEFAULT_SUMMON_SOUND));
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
    Tile& tile = tiles[p.x][p.y];
    if (kind) {
        tile.foreground = *kind;
    } else if (float(depth) * 0.33f >= globalRandom.uniformReal(0.0f, 1.0f) * 100.0f) {
        // Deeper levels hold the better chests more often.
        tile.foreground = vorrak::Creatures::rollRange(1, 100) <= 10 ? GREEN_CHEST_OPEN : GREEN_CHEST;
    } else if (vorrak::Creatures::rollRange(1, 100) <= 10) {
        tile.foreground = globalRandom.uniformReal(0.0, 1.0) < 0.5 ? BLUE_CHEST_OPEN : BLUE_CHEST;
    } else {
        tile.foreground = CHEST;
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
        writeLogf(LogLevel::WARNING, "Tried to place a trap which is not a trap type tile: {}", trap.getName());
        return;
    }
    Tile& tile = tiles[p.x][p.y];
    tile.foreground = kind;
    tile.state = 0;
    tile.data1 = 0;
}

void Level::placeBones(Position2D<short> const& p, uint8_t lurker) {
    Tile& tile = tiles[p.x][p.y];
    tile.foreground = TileKind::randomBones();
    tile.state = lurker;
}
