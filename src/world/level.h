// One dungeon level: a square grid of tiles, the explored map, the monster
// grid, the items lying on it and the level-wide settings. The running game
// owns every level made so far and saves them all after each turn.
//
// Who may touch what (drawing and game logic never overlap):
// - `tiles`, `explored`, `monsters` and the plain fields are changed only by
//   game logic on the input thread and read by drawing on the main thread; both
//   run under the renderer's frame lock, the game-state lock. A thread that is
//   neither (a screen worker) takes that lock for each step that reads them.
//   The grids have no lock of their own, and neither has the index of the
//   cells monsters may appear in, which follows them (changed through the
//   same accessors, under the same rule).
// - `items` is guarded by `itemsMutex`; drawing reads it only through getItemsAt.
//
// Bounds: a position is inside when x > 0, y > 0 and max(x, y) < size - 1; the
// outermost ring exists in the grids but is outside for every bounds test.
// Wrapping a coordinate c gives |size + c| mod size.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "creatures/creature.h"
#include "creatures/monster_id.h"
#include "engine/enum_names.h"
#include "engine/non_copyable.h"
#include "engine/position.h"
#include "game/serialization.h"
#include "graphics/colour.h"
#include "world/dungeon_kind.h"
#include "world/tile.h"
#include "world/visible_tile.h"

class LightMap;
class Particle;
class Item;
namespace vorrak::Creatures {
class Creature;
class Monster;
}

// Bit numbers of a level's modifier set.
namespace LevelModifier {
enum Enum : uint8_t {
    MAGICAL_DARKNESS, FIERCE_TRAPS, MONSTER_SWARM, NO_NEXUS, NO_SANCTUM, AMBUSHES, POISONOUS_FOG,
    EXTREME_COLD, EXTREME_HEAT, ALERTED_MONSTERS, SECRET_DOORS, MANA_VOID,
    COUNT
};
}  // namespace LevelModifier

inline constexpr vorrak::EnumNames<LevelModifier::COUNT> levelModifierNames{
    "MAGICAL_DARKNESS, FIERCE_TRAPS, MONSTER_SWARM, NO_NEXUS, NO_SANCTUM, AMBUSHES, POISONOUS_FOG, "
    "EXTREME_COLD, EXTREME_HEAT, ALERTED_MONSTERS, SECRET_DOORS, MANA_VOID"};
static_assert(levelModifierNames.valid() && levelModifierNames[LevelModifier::MANA_VOID] == "MANA_VOID");

class Level : public vorrak::serialization::Serializable, vorrak::NonCopyable {
public:
    using MonsterPtr = std::shared_ptr<vorrak::Creatures::Monster>;
    using ItemPtr = std::shared_ptr<Item>;

    static constexpr size_t leaderTypeCount = 19;
    static constexpr uint8_t dungeonKindCount = 16;
    // The bytes of a level record before its tile section, and the two end
    // markers of its monster and item lists.
    static constexpr size_t recordHeaderBytes = 1 + 2 + 1 + 2 + 8 + 1 + 4 + 1 + 1 + 3 + leaderTypeCount;
    static constexpr size_t recordEndBytes = 2;
    // The bytes of a record of an empty level of side `side` (6 bytes a cell).
    static constexpr uint64_t emptyRecordBytes(int64_t side) {
        return recordHeaderBytes + uint64_t(side) * uint64_t(side) * 6 + recordEndBytes;
    }
    // The largest side a level may have: the largest whose whole record still
    // fits in one record file, so every level the reader accepts can be saved.
    static constexpr int16_t maxSize = 2047;
    // What one level can hold: one monster a cell, and at most this many monsters
    // and items. The writer stores no more than these (dropping the rest with a
    // warning), so every record it writes reads back; a record holding more is
    // corrupt, whatever bytes it has left.
    static constexpr size_t maxMonsters = 65'535;
    static constexpr size_t maxItems = 65'535;

    Level(uint16_t levelId, uint8_t dungeonKind, int16_t size, uint8_t depth);
    // An empty level that reads itself from the stream (CorruptFileError on a
    // damaged or hostile record).
    explicit Level(FileInputStream& stream);
    ~Level() override;

    // Replaces the three grids by size x size fresh ones (default tiles, nothing
    // explored, no monsters); everything else stays. A size outside 0..maxSize
    // is refused with a warning.
    void resize(int16_t newSize);

    uint16_t getLevelId() const { return levelId; }
    uint8_t getDungeonKind() const { return dungeonKind; }
    uint8_t getDepth() const { return depth; }
    int16_t getSize() const { return size; }
    bool isWrapping() const { return wrapping; }
    void setWrapping(bool wraps) {
        noteChange();
        wrapping = wraps;
    }
    Position2D<short>& getExit() {
        noteChange();
        return exit;
    }
    Position2D<short>& getEntrance() {
        noteChange();
        return entrance;
    }
    Position2D<short> const& getExit() const { return exit; }
    Position2D<short> const& getEntrance() const { return entrance; }
    vorrak::graphics::Colour& getAmbientLight() {
        noteChange();
        return ambientLight;
    }
    vorrak::graphics::Colour const& getAmbientLight() const { return ambientLight; }
    uint8_t getFloorKind() const { return floorKind; }
    uint8_t getWallKind() const { return wallKind; }
    void setTileKinds(uint8_t floor, uint8_t wall);
    // A caller holding a changeable grid may change any cell: the spawn index
    // looks at every cell again before its next use.
    std::vector<std::vector<Tile>>& getTiles() {
        noteChange();
        spawnIndex.allStale = true;
        return tiles;
    }
    std::vector<std::vector<Tile>> const& getTiles() const { return tiles; }
    std::vector<std::vector<MonsterPtr>>& getMonsterGrid() {
        noteChange();
        spawnIndex.allStale = true;
        return monsters;
    }
    std::vector<std::vector<MonsterPtr>> const& getMonsterGrid() const { return monsters; }

    uint32_t getModifiers() const { return modifiers; }
    bool hasModifier(unsigned modifier) const { return (modifiers >> (modifier % 32)) & 1u; }
    bool hasModifiers() const { return modifiers != 0; }
    void addModifier(unsigned modifier);
    uint8_t getLeaderCount(vorrak::Creatures::CreatureType::Enum type) const;

    // The cell tiles[x][y]: no bounds check and no wrapping (callers pass an
    // inside position or wrap it first). A changeable tile may change, so the
    // spawn index looks at its cell again before its next use.
    Tile& getTile(Position2D<short> const& p) {
        touchCell(p.x, p.y);
        return tiles[p.x][p.y];
    }
    Tile const& getTileConst(Position2D<short> const& p) const { return tiles[p.x][p.y]; }
    Tile& getTileXY(int x, int y) {
        touchCell(x, y);
        return tiles[x][y];
    }
    Tile const& getTileXY(int x, int y) const { return tiles[x][y]; }

    bool isInBounds(Position2D<short> const& p) const { return isInBoundsXY(p.x, p.y); }
    bool isInBoundsXY(int x, int y) const { return x > 0 && y > 0 && std::max(x, y) < size - 1; }
    // Inside the grids, outer ring included.
    bool isInGrid(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    // c modulo size, never negative, for any c: the grid cell of a coordinate
    // on a wrapping map. 0 on a level without cells.
    short wrap(int c) const;
    Position2D<short> wrap(Position2D<short> const& p) const { return {wrap(p.x), wrap(p.y)}; }
    // The cell that (x, y) of an area around a tile names: wrapped on a level
    // that wraps; on another the cell itself while it lies inside, else none,
    // so an area ends at the level's walls instead of reaching the far side.
    std::optional<Position2D<short>> areaCell(int x, int y) const;

    // Inside: the tile's answer. Outside: true on a level that does not wrap,
    // the wrapped tile's answer on one that does.
    bool blocksSightAt(int x, int y) const;
    // No monster in the cell (playable characters are not in the grid); true
    // for a cell outside the grid.
    bool isMonsterCellEmpty(int x, int y) const;

    // 0 never seen, 128 seen, 255 fully known; 0 outside the grid.
    uint8_t getExplored(Position2D<short> const& p) const;
    // Fully: 255. Otherwise a blocking tile becomes 255 and any other at least 128.
    void markExplored(Position2D<short> const& p, bool fully);

    // Places the item here with the base object's setPosition (an item's own
    // override moves it between levels), then appends it under the lock; an
    // item the list already holds only takes the new place.
    void addItem(Position2D<short> const& p, ItemPtr item);
    // Removes the first entry holding the item; the last entry takes its place.
    void removeItem(ItemPtr const& item);
    // Copies of the entries standing exactly at the position, in list order.
    std::vector<ItemPtr> getItemsAt(Position2D<short> const& p) const;
    // A copy of the whole list, in list order.
    std::vector<ItemPtr> getItems() const;

    // Puts the monster into the cell and counts a leader for its base type and
    // subtype. The monster's own position is not changed (its setPosition does
    // both). A living monster already in the cell is never replaced: the call
    // is refused with a warning and false (a dead one left there is dropped).
    // A position outside the grid is refused with a warning. Under the frame lock.
    bool placeMonster(Position2D<short> const& p, MonsterPtr monster);
    // Empties the cell at the creature's own position and uncounts a leader,
    // when that cell holds this creature; a cell holding another monster is
    // left alone. Under the frame lock.
    void removeMonster(vorrak::Creatures::Creature& creature);
    // A monster in the cell died or came back to life where it stands (the
    // cell's monster did not change, so nothing else tells the spawn index).
    void noteMonsterLifeChanged(Position2D<short> const& p) { touchCell(p.x, p.y); }

    // --- Creatures on the level (level_monsters.cpp); positions are wrapped ---
    // The living monster of the cell, then the living playable characters
    // standing there, later ones of the turn list first.
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getCreaturesAt(Position2D<short> const& p);

    // One living creature per cell is decided here, and only here.
    //
    // The one question: does a living creature other than `self` stand in the
    // cell? It counts the grid's monster and every hero, ally, summons and
    // form of the turn list standing on this level, so it costs a grid cell
    // and the turn list's few entries. Every rule that looks for a free cell
    // or a landing cell asks it. Wrapped; false on a level without cells.
    bool isHeldByOther(Position2D<short> const& cell, vorrak::Creatures::Creature const* self = nullptr);
    bool isUnoccupied(int x, int y) { return !isHeldByOther({short(x), short(y)}); }

    // How the door treats a cell another creature holds.
    enum class Landing : uint8_t {
        EXACT,       // the cell only when free; otherwise no
        NEAREST,     // the cell when free, else the nearest free floor (nearestFreeCell); none: no
        MAKE_ROOM,   // a monster or a summons there steps aside to free floor; a hero or form
                     // there, or no floor to step to: no
        ARRIVAL,     // as MAKE_ROOM, but where a hero or a form holds the cell, or what holds it
                     // has no floor to step to, the nearest free floor (as NEAREST); none: no.
                     // A hero arriving later never shares the cell with one standing there.
        TRADE,       // the cell when free; the one creature there takes the mover's own cell on
                     // this level in exchange, when nobody else stands on either; otherwise no
                     // (whether each may stand on the other's tile is the caller's rule)
    };
    // The one door: every rule that puts a creature on a cell it chose (a
    // spell, a summons, a lurker or a mimic rising, a room's population, an
    // arrival, a rescue) puts it there through this, onto this level, by the
    // creature's own setPosition. The result is the cell it now stands on, or
    // nothing, and then the creature stays where it was. A monster in the
    // grid is never overwritten. Ordinary steps go through the move rule
    // instead (sneaking, spirit walking and etherealness are its excuses).
    std::optional<Position2D<short>> placeCreature(vorrak::Creatures::Creature& creature, Position2D<short> const& cell,
                                                   Landing how);
    // The party placed at once on one cell, each in the order given, through
    // the door (a new game's heroes on its entrance, everyone on a level made
    // anew): the heroes and forms among them share the cell with those of
    // them placed there before in this call, and only with them; against
    // anyone else, and for a summons, each lands as an ARRIVAL. Heroes share
    // a cell only so, until one steps off.
    void placeParty(std::vector<vorrak::Creatures::Creature*> const& party, Position2D<short> const& cell);
    // Makes room for a character about to land on the cell: a living monster
    // there steps aside to the nearest free floor (through the door). False
    // when a living monster still stands there (no free floor within reach).
    // Only the grid's monster moves: the step rule asks this for a charmed one.
    bool makeRoomFor(Position2D<short> const& cell);
    // The first free floor around the cell (rings of growing distance up to
    // four tiles, in a fixed order, so the game's generator is not drawn;
    // across the edge on a wrapping level): walkable, hiding no creature (an
    // armed mimic chest, a lurker's bones or water), and held by no living
    // creature other than `self`. None within reach gives nothing. With a
    // square given, only its cells count (a room: nobody lands outside it).
    struct Square {
        Position2D<short> corner;
        short side = 0;
        bool holds(Position2D<short> const& p) const {
            return p.x >= corner.x && p.y >= corner.y && p.x < corner.x + side && p.y < corner.y + side;
        }
    };
    std::optional<Position2D<short>> nearestFreeCell(Position2D<short> const& cell,
                                                     vorrak::Creatures::Creature const* self = nullptr,
                                                     std::optional<Square> const& within = std::nullopt);
    // The first creature there whose side differs from (enemy) or equals (ally) `side`.
    std::shared_ptr<vorrak::Creatures::Creature> getEnemyAt(Position2D<short> const& p, bool side);
    std::shared_ptr<vorrak::Creatures::Creature> getAllyAt(Position2D<short> const& p, bool side);
    // Every monster of the grid (x outer, y inner), then the playable characters
    // on this level in turn order, alive or not.
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getAllCreatures();

    // The monster becomes a monster of another kind where it stands (a toad):
    // asked before the old one goes, so that a kind that cannot appear (no id,
    // extinct) or a cell another creature shares with it (a hero sneaking or
    // spirit walking there) leaves the old monster as it was, and the result
    // is empty. The old one leaves the game without dying; the new one is the
    // result. Under the frame lock.
    MonsterPtr replaceMonster(vorrak::Creatures::Creature& old, std::optional<vorrak::Creatures::MonsterID::Enum> id);
    // A new monster at (x, y), not wrapped; empty with a warning without an id
    // or for a kind that is extinct, and empty where a living creature
    // already stands (the door's question). startTransparent: appear
    // progress 0, for the caller to fade it in.
    MonsterPtr spawnMonster(short x, short y, std::optional<vorrak::Creatures::MonsterID::Enum> id,
                            bool startTransparent);
    MonsterPtr spawnMonsterAt(Position2D<short> const& p, std::optional<vorrak::Creatures::MonsterID::Enum> id,
                              bool startTransparent) {
        return spawnMonster(p.x, p.y, id, startTransparent);
    }
    // Up to `count` monsters on free tiles (unlit ones during play) from a random
    // list (0: the dungeon kind's own choice); each new one may wake or fall asleep.
    void spawnRandomMonsters(int count, bool atCreation, uint8_t list);
    // Monsters on the free neighbours of the centre (random water monsters on
    // water), faded in; false when none was made.
    bool summonMonstersAround(Position2D<short> const& centre, std::optional<vorrak::Creatures::MonsterID::Enum> id,
                              bool canCallBackup);
    // A chest of the kind (drawn by depth without one), which may hide a mimic,
    // holding the item id (none: 0).
    void placeChest(Position2D<short> const& p, std::optional<uint8_t> kind, bool allowMimic,
                    std::optional<uint16_t> content);
    // A hidden trap of a trap kind; another kind is refused with a warning.
    void placeTrap(Position2D<short> const& p, uint8_t kind);
    // Random bones; a non-zero lurker byte hides a bone lurker under them.
    void placeBones(Position2D<short> const& p, uint8_t lurker);

    // --- The monster pass (monster_pass.cpp) ---
    // The level's share of a turn: a wandering monster, every monster's turn, the
    // temporal rift's return, the hazards.
    void processMonsterTurns();
    // A monster banished into the temporal rift may come back next to the
    // current player.
    void returnFromTemporalRift();

    // A walkable route from start to goal over the four neighbours (greedy
    // best-first by the distance to the goal, wrap-aware). On success the
    // route's tiles after the start, goal last, are appended to `path`.
    bool findPath(Position2D<short> const& start, Position2D<short> const& goal,
                  std::vector<Position2D<short>>& path) const;

    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    // --- The record kept from one save to the next ---
    // A save writes a level nobody touched since the last save from the bytes
    // it kept then. Whatever the level's operations change marks the level
    // (every changeable grid, cell, field and list handed out, the monster
    // pass); what the level cannot see must call noteChange: a character
    // arriving or leaving, and whatever else changes a monster's or an item's
    // own record (for what the party does where it stands, the running game
    // marks at each save the levels the party stood on at the save before).
    void noteChange() { recordChanged.store(true, std::memory_order_relaxed); }
    // True when the kept record still holds the level as it is: made, and
    // nothing marked the level since.
    bool keepsRecord() const { return kept && !recordChanged.load(std::memory_order_relaxed); }
    // The level's record for the next save: the kept one when nothing changed,
    // otherwise made anew (into the kept memory once no write reads it any
    // more). Null when the record would be larger than a record file.
    std::shared_ptr<vorrak::serialization::KeptRecord> const& keptRecord();

    // Binds a light to a particle (a glowing star of a spell) in the running game's
    // light map and has the map rebuilt; the light follows the particle and goes
    // with it (level_view.cpp).
    void addLightSource(std::shared_ptr<Particle> const& owner, uint8_t radius, vorrak::graphics::Colour const& colour);

    // Starts the music of the level's dungeon kind (its generator chooses).
    void playMusic() const;

    // The view (level_view.cpp, main thread, inside the frame): the tiles the
    // camera shows, x outer and y inner, and their drawing for a viewer.
    std::vector<VisibleTile> getVisibleTiles(Renderer& renderer, Position2D<float> const& camera) const;
    void draw(Renderer& renderer, Position2D<float> const& camera, vorrak::Creatures::Creature const& viewer) const;

    // Checks, once every level of a game has been read, what a level record
    // cannot check alone: link bytes name no level beyond `levelCount` (0 and
    // 255 are "not linked yet" and "nowhere"), a link's arrival tile lies in
    // its target's grid, and merchant tiles name a merchant 1..merchantCount.
    // `sizeOfLevel(id)` gives the side of level id (1..levelCount).
    template <typename SizeOfLevel>
    void checkReferences(FileInputStream& stream, uint16_t levelCount, uint16_t merchantCount,
                         SizeOfLevel sizeOfLevel) const;

private:
    // The first creature of getCreaturesAt's order for which `accept` holds.
    template <typename Accept>
    std::shared_ptr<vorrak::Creatures::Creature> findCreatureAt(Position2D<short> const& p, Accept accept);
    // The running game's playable characters: the copy taken for the monster
    // pass while it runs (nobody joins the turn list during it), else a fresh one.
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> const& playableCharacters(
        std::vector<std::shared_ptr<vorrak::Creatures::Creature>>& fresh) const;

    // The free cells of spawnRandomMonsters in grid order (x outer, y inner):
    // not blocked, no lava, spawning allowed, no living monster or character,
    // and unlit during play. Read from the spawn index, brought up to date first.
    std::vector<Position2D<short>> monsterSpawnCells(bool atCreation);
    // The same cells as bits in the index's layout (valid until the next call).
    std::vector<uint64_t> const& monsterSpawnBits(bool atCreation);
    // The last `wanted` cells of the shuffled list of monsterSpawnCells(false),
    // in list order, after the same draws as shuffling the whole list.
    std::vector<Position2D<short>> lastShuffledSpawnCells(size_t wanted);

    // The cells where monsters may appear, kept between calls: leaders call for
    // monsters on half their turns, and looking at every cell of a crowded
    // level for each call cost more than the rest of the pass. A bit per cell,
    // each column padded to whole words: set when the tile lets monsters
    // appear and the monster grid holds nobody there. Whatever may change a
    // tile or a monster cell marks that cell stale; a stale cell is looked at
    // again before the next use.
    struct SpawnIndex {
        std::vector<uint64_t> free;
        std::vector<uint64_t> stale;
        std::vector<Position2D<short>> staleCells;
        std::vector<uint64_t> scratch;
        std::vector<uint32_t> targets;
        size_t wordsPerColumn = 0;
        bool allStale = true;
        bool madeDuringCreation = false;
        // What of each cell's tile the light is made of (x * size + y), and a
        // count that changes whenever a look at the cells finds any of it changed.
        std::vector<uint64_t> lightOfCells;
        uint64_t lightVersion = 0;
    };
    void touchCell(int x, int y) {
        noteChange();
        if (spawnIndex.allStale) return;
        if (!isInGrid(x, y)) {
            spawnIndex.allStale = true;
            return;
        }
        uint64_t& word = spawnIndex.stale[size_t(x) * spawnIndex.wordsPerColumn + size_t(y >> 6)];
        uint64_t const bit = uint64_t(1) << (y & 63);
        if (word & bit) return;
        word |= bit;
        spawnIndex.staleCells.push_back({short(x), short(y)});
    }
    // The door under its lock, for a landing other than TRADE: the creatures
    // of `together` do not hold the cell against a hero or form placed.
    std::optional<Position2D<short>> land(vorrak::Creatures::Creature& creature, Position2D<short> cell, Landing how,
                                          std::vector<vorrak::Creatures::Creature const*> const& together);
    // The door's TRADE landing, under its lock.
    std::optional<Position2D<short>> tradePlaces(vorrak::Creatures::Creature& creature, Position2D<short> const& cell);
    // Whether monsters may appear in the cell as its tile and monster are now.
    bool isSpawnCellFree(size_t x, size_t y) const;
    // A monster of the kind may appear on this level: an id is given and the
    // running game has not made it extinct (each refusal logged).
    static bool mayAppear(std::optional<vorrak::Creatures::MonsterID::Enum> id);
    void refreshSpawnIndex(bool atCreation);
    // Clears in `cells` (the spawn index's layout) every cell that is lit now,
    // as the first living character of the turn list on this level sees it.
    void keepUnlitCells(std::vector<uint64_t>& cells,
                        std::vector<std::shared_ptr<vorrak::Creatures::Creature>> const& characters);
    void countLeader(vorrak::Creatures::Monster const& monster, int change);
    void readTiles(FileInputStream& stream);
    void readMonsters(FileInputStream& stream);
    void readItems(FileInputStream& stream);
    // addItem's work; mayLieHere: the item may be in the list already (then it
    // only takes the new place).
    void appendItem(Position2D<short> const& p, ItemPtr item, bool mayLieHere);
    void checkObject(FileInputStream& stream, GameObject const& object, char const* what) const;
    void checkRoomForRecord(FileInputStream& stream, size_t count, size_t limit, char const* what) const;

    uint8_t dungeonKind = vorrak::dungeon::MAZEHOLD;
    uint16_t levelId = 0;
    uint8_t depth = 0;
    int16_t size = 0;
    bool wrapping = false;
    uint32_t modifiers = 0;
    Position2D<short> exit;
    Position2D<short> entrance;
    uint8_t floorKind = vorrak::level::tiles::bg::FLOOR_DIRT;
    uint8_t wallKind = vorrak::level::tiles::bg::BRICKWALL;
    std::vector<std::vector<Tile>> tiles;          // [x][y]
    std::vector<std::vector<uint8_t>> explored;    // [x][y]
    std::vector<std::vector<MonsterPtr>> monsters;  // [x][y]
    mutable std::mutex itemsMutex;
    std::vector<ItemPtr> items;  // guarded by itemsMutex
    uint8_t leaderCount[leaderTypeCount] = {};
    // Set only while processMonsterTurns runs (see playableCharacters).
    std::optional<std::vector<std::shared_ptr<vorrak::Creatures::Creature>>> passCharacters;
    vorrak::graphics::Colour ambientLight;
    SpawnIndex spawnIndex;
    // The record of the last save (see keptRecord), and the one before it,
    // whose memory the next change reuses when no write holds it.
    std::shared_ptr<vorrak::serialization::KeptRecord> kept;
    std::shared_ptr<vorrak::serialization::KeptRecord> spareKept;
    // Set by whatever may change the record; only the game thread clears it.
    // Drawing may ask for a changeable tile too, hence atomic.
    std::atomic<bool> recordChanged{true};
    // The light the spawn rule reads, made when the rule runs (keepUnlitCells).
    std::shared_ptr<LightMap> ruleLight;
};

// Checked over the whole record, not only its tiles.
static_assert(Level::emptyRecordBytes(Level::maxSize) <= vorrak::serialization::maxRecordSize);
static_assert(Level::emptyRecordBytes(Level::maxSize + 1) > vorrak::serialization::maxRecordSize);

template <typename SizeOfLevel>
void Level::checkReferences(FileInputStream& stream, uint16_t levelCount, uint16_t merchantCount,
                            SizeOfLevel sizeOfLevel) const {
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& tile = tiles[x][y];
            uint32_t const flags = tile.getForegroundKind().getFlags();
            if (flags & TileFlag::LEVEL_LINK) {
                if (tile.state == TileState::LINK_NOT_MADE || tile.state == TileState::LINK_NOWHERE) continue;
                if (tile.state > levelCount) {
                    stream.corrupt("link to level " + std::to_string(tile.state) + " of " + std::to_string(levelCount));
                }
                int const targetSize = sizeOfLevel(tile.state);
                if (tile.data1 >= targetSize || tile.data2 >= targetSize) stream.corrupt("link arrival outside its level");
            } else if (flags & TileFlag::MERCHANT) {
                int const merchant = tile.state | tile.data1 << 8;
                if (merchant < 1 || merchant > merchantCount) stream.corrupt("merchant " + std::to_string(merchant));
            }
        }
    }
}
