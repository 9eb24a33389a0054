#include "world/level.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/monster.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "items/item.h"
#include "world/tile_rules.h"

using vorrak::Creatures::CreatureType::Enum;
using vorrak::Creatures::Monster;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Ids of the tables a tile's bytes may point into, from the tables themselves.
constexpr int highestMonsterId = vorrak::Creatures::MonsterID::COUNT - 1;
constexpr int highestItemId = NUMBER_OF_ITEM_KINDS;

// The lists an object's record reads besides the object itself.
void fetchLists(Monster const& monster) {
    if (!monster.getSpellEffects().empty()) __builtin_prefetch(monster.getSpellEffects().data());
}
void fetchLists(Item const& item) {
    if (!item.getAttributes().empty()) __builtin_prefetch(item.getAttributes().data());
    if (!item.getOwnProperties().empty()) __builtin_prefetch(item.getOwnProperties().data());
}

// Writes `count` object records, each after a 1, fetching the objects some
// records ahead of the writing, and their lists once the objects are in.
template <typename ObjectAt>
void writeEach(vorrak::serialization::FileOutputStream& stream, size_t count, ObjectAt objectAt) {
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < count; ++i) {
        if (i + ahead < count) {
            auto const* next = objectAt(i + ahead);
            char const* bytes = reinterpret_cast<char const*>(next);
            for (size_t offset = 0; offset < sizeof(*next); offset += 64) __builtin_prefetch(bytes + offset);
            __builtin_prefetch(bytes + sizeof(*next) - 1);
        }
        if (i + ahead / 2 < count) fetchLists(*objectAt(i + ahead / 2));
        stream.writeU8(1);
        objectAt(i)->serialize(stream);
    }
}
}  // namespace

Level::Level(uint16_t levelId, uint8_t dungeonKind, int16_t size, uint8_t depth)
    : dungeonKind(dungeonKind), levelId(levelId), depth(depth) {
    resize(size);
}

Level::Level(FileInputStream& stream) { deserialize(stream); }

Level::~Level() = default;

void Level::resize(int16_t newSize) {
    if (newSize < 0 || newSize > maxSize) {
        writeLogf(LogLevel::WARNING, "Level size out of range: {}", newSize);
        return;
    }
    noteChange();
    size = newSize;
    auto const n = static_cast<size_t>(newSize);
    tiles.assign(n, std::vector<Tile>(n));
    explored.assign(n, std::vector<uint8_t>(n, 0));
    monsters.assign(n, std::vector<MonsterPtr>(n));
    spawnIndex.allStale = true;
}

void Level::setTileKinds(uint8_t floor, uint8_t wall) {
    noteChange();
    floorKind = floor;
    wallKind = wall;
}

void Level::addModifier(unsigned modifier) {
    noteChange();
    if (modifier < LevelModifier::COUNT) modifiers |= 1u << modifier;
}

uint8_t Level::getLeaderCount(Enum type) const { return type < leaderTypeCount ? leaderCount[type] : 0; }

short Level::wrap(int c) const {
    if (c >= 0 && c < size) return static_cast<short>(c);  // the common case, same result
    if (size <= 0) return 0;
    // A true modulo: a view or an effect can reach more than a level's width
    // past the edge, and must land on the same cell as one level closer.
    return static_cast<short>((c % size + size) % size);
}

std::optional<Position2D<short>> Level::areaCell(int x, int y) const {
    if (isInBoundsXY(x, y)) return Position2D<short>{short(x), short(y)};
    if (!wrapping || size <= 0) return std::nullopt;
    return Position2D<short>{wrap(x), wrap(y)};
}

bool Level::blocksSightAt(int x, int y) const {
    if (isInBoundsXY(x, y)) return tiles[x][y].blocksSight();
    if (!wrapping || size <= 0) return true;
    return tiles[wrap(x)][wrap(y)].blocksSight();
}

bool Level::isMonsterCellEmpty(int x, int y) const { return !isInGrid(x, y) || !monsters[x][y]; }

uint8_t Level::getExplored(Position2D<short> const& p) const {
    return isInGrid(p.x, p.y) ? explored[p.x][p.y] : 0;
}

void Level::markExplored(Position2D<short> const& p, bool fully) {
    if (!isInGrid(p.x, p.y)) {
        writeLogf(LogLevel::WARNING, "Explored mark outside the level: ({}, {})", p.x, p.y);
        return;
    }
    noteChange();
    uint8_t& byte = explored[p.x][p.y];
    if (fully || tiles[p.x][p.y].isBlocking()) byte = 255;
    else if (byte < 128) byte = 128;
}

void Level::addItem(Position2D<short> const& p, ItemPtr item) {
    if (!item) return;
    // A thing lies in one place: one put down where it already lies (a pick-up
    // refused for want of room puts back what never left the floor) keeps its
    // one entry, or a later pick-up would leave a copy behind. Only a thing
    // whose own place is on this level can be in the list; a new one or one
    // from elsewhere is not looked for.
    bool const mayLieHere = item->getLevelId() == levelId;
    appendItem(p, std::move(item), mayLieHere);
}

void Level::appendItem(Position2D<short> const& p, ItemPtr item, bool mayLieHere) {
    // The place is stored before the item joins the list, so a reader of the
    // list never sees it at its old place. The base operation, because the
    // item's own override calls back into addItem and removeItem.
    item->GameObject::setPosition(p, levelId);
    noteChange();
    std::lock_guard lock(itemsMutex);
    if (mayLieHere && std::find(items.begin(), items.end(), item) != items.end()) return;
    items.push_back(std::move(item));
}

void Level::removeItem(ItemPtr const& item) {
    std::lock_guard lock(itemsMutex);
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) return;
    noteChange();
    if (found != items.end() - 1) *found = std::move(items.back());
    items.pop_back();
}

std::vector<Level::ItemPtr> Level::getItemsAt(Position2D<short> const& p) const {
    std::vector<ItemPtr> found;
    std::lock_guard lock(itemsMutex);
    for (auto const& item : items) {
        if (item->getPosition() == p) found.push_back(item);
    }
    return found;
}

std::vector<Level::ItemPtr> Level::getItems() const {
    std::lock_guard lock(itemsMutex);
    return items;
}

void Level::countLeader(Monster const& monster, int change) {
    if (monster.getTraitLevel(TraitID::MONSTER_LEADER) == 0) return;
    for (Enum type : {monster.getBaseType(), monster.getSubtype()}) {
        if (type == vorrak::Creatures::CreatureType::NONE || type >= leaderTypeCount) continue;
        // A counter never wraps: removing a leader that was never counted leaves 0.
        int const count = leaderCount[type] + change;
        leaderCount[type] = static_cast<uint8_t>(std::clamp(count, 0, 255));
    }
}

bool Level::placeMonster(Position2D<short> const& p, MonsterPtr monster) {
    if (!isInGrid(p.x, p.y)) {
        writeLogf(LogLevel::WARNING, "Monster placed outside the level: ({}, {})", p.x, p.y);
        return false;
    }
    std::lock_guard lock(vorrak::frameLock());
    MonsterPtr& cell = monsters[p.x][p.y];
    if (cell && cell != monster) {
        // Two monsters never share a cell, and a living one is never lost to
        // the level by another put on top of it.
        if (cell->isAlive()) {
            writeLogf(LogLevel::WARNING, "Monster placed on another monster at ({}, {})", p.x, p.y);
            return false;
        }
        countLeader(*cell, -1);
    }
    touchCell(p.x, p.y);
    if (monster && cell != monster) countLeader(*monster, +1);
    cell = std::move(monster);
    return true;
}

void Level::removeMonster(vorrak::Creatures::Creature& creature) {
    Position2D<short> const& p = creature.getPosition();
    if (!isInGrid(p.x, p.y)) {
        writeLogf(LogLevel::WARNING, "Monster removed outside the level: ({}, {})", p.x, p.y);
        return;
    }
    std::lock_guard lock(vorrak::frameLock());
    // Only its own cell: a monster that is not in the grid (taken out of play)
    // must not take another one with it.
    if (monsters[p.x][p.y].get() != &creature) return;
    touchCell(p.x, p.y);
    monsters[p.x][p.y].reset();
    if (auto* monster = dynamic_cast<Monster*>(&creature)) countLeader(*monster, -1);
}

void Level::serialize(vorrak::serialization::FileOutputStream& stream) const {
    stream.writeU8(dungeonKind);
    stream.writeU16(levelId);
    stream.writeU8(depth);
    stream.writeI16(size);
    stream.writeI16(exit.x);
    stream.writeI16(exit.y);
    stream.writeI16(entrance.x);
    stream.writeI16(entrance.y);
    stream.writeBool(wrapping);
    stream.writeU32(modifiers);
    stream.writeU8(floorKind);
    stream.writeU8(wallKind);
    stream.writeColour(ambientLight);
    stream.writeBytes(leaderCount, leaderTypeCount);

    // One column at a time: its tile records, then its explored bytes, filled in
    // place in the record.
    auto const n = static_cast<size_t>(size);
    for (size_t x = 0; x < n; ++x) {
        uint8_t* record = stream.extend(n * 6);
        if (!record) return;  // the record has overflowed and is never written
        Tile const* column = tiles[x].data();
        for (size_t y = 0; y < n; ++y, record += 5) {
            record[0] = column[y].background;
            record[1] = column[y].foreground;
            record[2] = column[y].state;
            record[3] = column[y].data1;
            record[4] = column[y].data2;
        }
        std::copy(explored[x].begin(), explored[x].end(), record);
    }

    // The monsters in grid order (x outer, y inner), gathered first, so that
    // each record is written while the next objects are already on their way
    // from memory: they lie scattered over the heap, and waiting for each in
    // turn cost more than writing them.
    // The grid is read without a branch per cell: a level holds monsters in
    // few of its cells, at no pattern a guess could follow.
    std::vector<Monster const*> found;
    std::vector<Monster const*> inColumn(n + 1);
    for (size_t x = 0; x < n; ++x) {
        MonsterPtr const* column = monsters[x].data();
        size_t count = 0;
        for (size_t y = 0; y < n; ++y) {
            inColumn[count] = column[y].get();
            count += column[y] != nullptr;
        }
        found.insert(found.end(), inColumn.begin(), inColumn.begin() + ptrdiff_t(count));
    }
    size_t const monstersWritten = std::min(found.size(), maxMonsters);
    size_t const monstersLeft = found.size() - monstersWritten;
    writeEach(stream, monstersWritten, [&](size_t i) { return found[i]; });
    stream.writeU8(0);

    size_t itemCount = 0;
    size_t itemsWritten = 0;
    {
        // Written straight from the list: no copy of it (and of every item's
        // share count) on the game thread.
        std::lock_guard lock(itemsMutex);
        itemCount = items.size();
        itemsWritten = std::min(itemCount, maxItems);
        writeEach(stream, itemsWritten, [&](size_t i) { return items[i].get(); });
    }
    stream.writeU8(0);
    // The reader refuses a level holding more, so the rest cannot be stored.
    if (monstersLeft != 0 || itemCount != itemsWritten) {
        writeLogf(LogLevel::WARNING, "Level {} holds more than it can store: {} monsters and {} items not saved", levelId,
                  monstersLeft, itemCount - itemsWritten);
    }
}

std::shared_ptr<vorrak::serialization::KeptRecord> const& Level::keptRecord() {
    if (keepsRecord()) return kept;
    recordChanged.store(false, std::memory_order_relaxed);
    if (!kept || kept->isHeld()) {
        // A write still reads the kept bytes: the record of the save before
        // takes the new ones if no write holds it any more, else new memory.
        if (spareKept && !spareKept->isHeld()) {
            std::swap(kept, spareKept);
        } else {
            spareKept = std::move(kept);
            kept = std::make_shared<vorrak::serialization::KeptRecord>();
        }
    }
    using vorrak::serialization::FileOutputStream;
    FileOutputStream stream(FileOutputStream::inMemory, std::move(kept->bytes));
    serialize(stream);
    bool const overflowed = stream.hasOverflowed();
    kept->bytes = stream.takeBytes();
    if (overflowed) {
        // Never kept: a later save must not take a cut-off record for a whole one.
        kept.reset();
        recordChanged.store(true, std::memory_order_relaxed);
    }
    return kept;
}

void Level::deserialize(FileInputStream& stream) {
    noteChange();
    {
        // Reading replaces the level: nothing of what it held stays.
        std::lock_guard lock(itemsMutex);
        items.clear();
    }
    dungeonKind = stream.readU8();
    if (dungeonKind >= dungeonKindCount) stream.corrupt("dungeon kind " + std::to_string(dungeonKind));
    levelId = stream.readU16();
    if (levelId == 0) stream.corrupt("level id 0");
    depth = stream.readU8();
    int16_t const storedSize = stream.readI16();
    if (storedSize < 1 || storedSize > maxSize) stream.corrupt("level size " + std::to_string(storedSize));
    exit.x = stream.readI16();
    exit.y = stream.readI16();
    entrance.x = stream.readI16();
    entrance.y = stream.readI16();
    wrapping = stream.readU8() != 0;
    modifiers = stream.readU32() & 0xfff;  // bits past the last modifier are dropped
    // The grids are allocated only for a record that can hold their tile section
    // and the end markers.
    auto const rest = emptyRecordBytes(storedSize) - recordHeaderBytes;
    if (auto left = stream.bytesLeft(); left && *left < rest) stream.corrupt("level record cut short");
    resize(storedSize);
    for (auto const& [p, what] : {std::pair{exit, "exit"}, std::pair{entrance, "entrance"}}) {
        if (!isInGrid(p.x, p.y)) stream.corrupt(std::string(what) + " outside the level");
    }
    floorKind = stream.readU8();
    wallKind = stream.readU8();
    if (floorKind >= TileKind::backgroundCount || wallKind >= TileKind::backgroundCount) {
        stream.corrupt("floor or wall kind past the table");
    }
    ambientLight = stream.readColour();
    // The stored counters are not trusted: placing the monsters counts them again.
    stream.readBytes(leaderCount, leaderTypeCount);
    std::fill(std::begin(leaderCount), std::end(leaderCount), 0);

    readTiles(stream);
    readMonsters(stream);
    readItems(stream);
    // Zeros past the end look like a valid empty level; a cut-off file is not one.
    if (stream.hasReadPastEnd()) stream.corrupt("level record cut short");
}

void Level::readTiles(FileInputStream& stream) {
    auto const n = static_cast<size_t>(size);
    std::vector<uint8_t> column(n * 6);
    for (size_t x = 0; x < n; ++x) {
        stream.readBytes(column.data(), column.size());
        for (size_t y = 0; y < n; ++y) {
            uint8_t const* record = &column[y * 5];
            Tile tile(record[0], record[1], record[2], record[3], record[4]);
            if (tile.background >= TileKind::backgroundCount || tile.foreground >= TileKind::foregroundCount) {
                stream.corrupt("tile kind past the table at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            }
            if (tile.foreground == fg::TELEPORTER && (tile.state >= n || tile.data1 >= n)) {
                stream.corrupt("teleporter target outside the level");
            }
            if (tile.foreground == fg::WATER_LURKER && (tile.state | tile.data1 << 8) > highestMonsterId) {
                stream.corrupt("water lurker of an unknown monster");
            }
            if (tile.foreground >= fg::CHEST && tile.foreground <= fg::GREEN_CHEST_OPEN &&
                (tile.data1 | tile.data2 << 8) > highestItemId) {
                stream.corrupt("chest content of an unknown item");
            }
            tiles[x][y] = tile;
        }
        std::copy(column.begin() + static_cast<ptrdiff_t>(n * 5), column.end(), explored[x].begin());
    }
}

void Level::checkObject(FileInputStream& stream, GameObject const& object, char const* what) const {
    if (object.getLevelId() != levelId) {
        stream.corrupt(std::string(what) + " of level " + std::to_string(object.getLevelId()) + " on level " +
                       std::to_string(levelId));
    }
    if (!isInGrid(object.getX(), object.getY())) stream.corrupt(std::string(what) + " outside the level");
}

// Before an object record is made: the file must still hold at least its
// common part, and the level must have room for one more.
void Level::checkRoomForRecord(FileInputStream& stream, size_t count, size_t limit, char const* what) const {
    if (count >= limit) stream.corrupt("more than " + std::to_string(limit) + " " + what + "s on a level");
    if (auto left = stream.bytesLeft(); left && *left < GameObject::recordBytes) stream.corrupt("level record cut short");
}

void Level::readMonsters(FileInputStream& stream) {
    size_t count = 0;
    while (stream.readU8() != 0) {
        checkRoomForRecord(stream, count++, maxMonsters, "monster");
        auto monster = std::make_shared<Monster>(stream);
        checkObject(stream, *monster, "monster");
        Position2D<short> const& p = monster->getPosition();
        // The writer puts at most one monster in a cell, so a second is damage.
        if (monsters[p.x][p.y]) stream.corrupt("two monsters in one cell");
        placeMonster(p, std::move(monster));
    }
}

void Level::readItems(FileInputStream& stream) {
    size_t count = 0;
    while (stream.readU8() != 0) {
        checkRoomForRecord(stream, count++, maxItems, "item");
        auto item = std::make_shared<Item>(stream);
        checkObject(stream, *item, "item");
        Position2D<short> const p = item->getPosition();
        // A thing just read cannot lie here already: a file of many is read
        // without looking through the list for each.
        appendItem(p, std::move(item), false);
    }
}
