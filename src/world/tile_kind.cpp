/*
 * Builds the two tables of tile kinds and draws random kinds from them. initializeTiles empties
 * everything, then sends each table row through registerBackground or registerForeground, which
 * have make build the kind, store it under its id and add the id to the pick lists its flags call
 * for. The random functions other than randomFlames read those lists, so they give useful ids only
 * after initializeTiles. The tables and lists are shared static state that is filled without a
 * lock.
 */
#include "world/tile_kind.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/text_sources.h"
#include "world/tile_kind_table.h"
#include "world/tile_rules.h"

std::array<TileKind, TileKind::backgroundCount> TileKind::backgroundKinds;
std::array<TileKind, TileKind::foregroundCount> TileKind::foregroundKinds;
std::vector<uint8_t> TileKind::trapKinds;
std::vector<uint8_t> TileKind::runeTrapKinds;
std::vector<uint8_t> TileKind::bonesKinds;
std::vector<uint8_t> TileKind::lavaKinds;

void TileKind::initializeTiles() {
    writeLog(LogLevel::INFO, "Initializing tiles...");
    backgroundKinds = {};
    foregroundKinds = {};
    // The lists grow by push_back, so without clearing them a second run would enter each id
    // twice.
    trapKinds.clear();
    runeTrapKinds.clear();
    bonesKinds.clear();
    lavaKinds.clear();
    for (auto const& row : vorrak::tiles::backgroundTable()) {
        // A null sprite becomes an empty string first, since a string_view must not be built from
        // a null pointer.
        registerBackground(row.id, row.name, row.sprite ? row.sprite : "", row.flags);
    }
    for (auto const& row : vorrak::tiles::foregroundTable()) {
        registerForeground(row.id, row.name, row.sprite ? row.sprite : "", row.flags);
    }
    // After every language load the names are looked up once, so that a missing
    // one is reported then and not when first shown (kind 0 of each table has none).
    vorrak::text_sources::setKeyCheck(vorrak::text_sources::KeyCheck::TILES, [] {
        for (size_t id = 1; id < backgroundCount; ++id) (void)backgroundKinds[id].getName();
        for (size_t id = 1; id < foregroundCount; ++id) (void)foregroundKinds[id].getName();
    });
}

// The name arrives without brackets and gets them here: OAK_TREE becomes the key [OAK_TREE]. An
// empty sprite skips the texture lookup, leaving the path empty and the texture null.
TileKind TileKind::make(uint8_t id, std::string_view name, std::string_view folder, std::string_view sprite,
                        uint32_t flags) {
    TileKind kind;
    kind.id = id;
    std::string key;
    key.reserve(name.size() + 2);
    key.append("[").append(name).append("]");
    kind.name = StringID(key);
    if (!sprite.empty()) {
        kind.sprite = std::string(folder) + std::string(sprite);
        kind.texture = ResourceManager::getTexture(ResourceManager::getTextureID(std::filesystem::path(kind.sprite)));
    }
    kind.flags = flags | TileFlag::REGISTERED;
    return kind;
}

void TileKind::registerFloor(uint8_t id, std::string_view name, std::string_view sprite) {
    registerBackground(id, name, sprite, TileFlag::REGISTERED);
}

void TileKind::registerWall(uint8_t id, std::string_view name, std::string_view sprite) {
    registerBackground(id, name, sprite, TileFlag::REGISTERED | TileFlag::BLOCKS_MOVEMENT | TileFlag::BLOCKS_SIGHT);
}

void TileKind::registerBackground(uint8_t id, std::string_view name, std::string_view sprite, uint32_t flags) {
    // Ids are array indices, so 103 is the last valid background. A larger one is logged and
    // dropped before it can write past the table.
    if (id >= backgroundCount) {
        writeLogf(LogLevel::WARNING, "Background tile kind out of range: {}", id);
        return;
    }
    TileKind& kind = backgroundKinds[id] = make(id, name, "background/", sprite, flags);
    if (kind.flags & TileFlag::LAVA) lavaKinds.push_back(id);
}

void TileKind::registerForeground(uint8_t id, std::string_view name, std::string_view sprite, uint32_t flags) {
    if (id >= foregroundCount) {
        writeLogf(LogLevel::WARNING, "Foreground tile kind out of range: {}", id);
        return;
    }
    TileKind& kind = foregroundKinds[id] = make(id, name, "foreground/", sprite, flags);
    if (flags & TileFlag::RUNE_TRAP) {
        // A rune trap is a trap for every trap rule, but is picked from its own list.
        runeTrapKinds.push_back(id);
        kind.flags |= TileFlag::TRAP;
    } else if (flags & TileFlag::TRAP) {
        trapKinds.push_back(id);
    }
    // Independent of the trap branches above, so a kind carrying both flags would enter both
    // lists.
    if (kind.flags & TileFlag::BONES) bonesKinds.push_back(id);
}

std::string const& TileKind::getName() const { return ResourceManager::getString(name); }

uint8_t TileKind::pick(std::vector<uint8_t> const& list) {
    if (list.empty()) return 0;  // only before initializeTiles
    // Both bounds are inclusive, hence the minus one. Each entry is equally likely: with six
    // entries the index runs from 0 to 5.
    return list[globalRandom.uniformInt<size_t>(0, list.size() - 1)];
}

uint8_t TileKind::randomTrap() { return pick(trapKinds); }
uint8_t TileKind::randomRuneTrap() { return pick(runeTrapKinds); }
uint8_t TileKind::randomBones() { return pick(bonesKinds); }
uint8_t TileKind::randomLava() { return pick(lavaKinds); }

uint8_t TileKind::randomFlames() {
    namespace fg = vorrak::level::tiles::fg;
    // A fixed list rather than one gathered from flags, so a new flame kind must be added here and
    // the upper bound of the draw raised with it.
    static constexpr uint8_t flames[] = {fg::FLAMES_SMALL, fg::FLAMES_NORMAL, fg::FLAMES_LARGE};
    return flames[globalRandom.uniformInt(0, 2)];
}
