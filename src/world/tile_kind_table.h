// The rows of the two tile kind tables (tile_kinds_background.cpp and
// tile_kinds_foreground.cpp) and the checks the compiler runs on them.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "world/tile_kind.h"

namespace vorrak::tiles {

struct TileKindRow {
    uint8_t id;
    char const* name;    // the name key without brackets
    uint32_t flags;      // the stored flag word
    char const* sprite;  // null: no sprite
};

std::span<TileKindRow const> backgroundTable();
std::span<TileKindRow const> foregroundTable();

template <size_t N>
constexpr bool rowsInIdOrder(TileKindRow const (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (rows[i].id != i) return false;
    }
    return true;
}

template <size_t N>
constexpr bool flagsWithinKnownBits(TileKindRow const (&rows)[N]) {
    for (auto const& row : rows) {
        if ((row.flags & ~TileFlag::ALL) != 0) return false;
    }
    return true;
}

template <size_t N>
constexpr bool everyRowRegistered(TileKindRow const (&rows)[N]) {
    for (auto const& row : rows) {
        if ((row.flags & TileFlag::REGISTERED) == 0 || row.name == nullptr) return false;
        // Only the empty kind (id 0) goes without a sprite.
        if ((row.sprite == nullptr) != (row.id == 0)) return false;
    }
    return true;
}

template <size_t N>
constexpr bool noDoorsAmong(TileKindRow const (&rows)[N]) {
    for (auto const& row : rows) {
        if (row.flags & TileFlag::DOOR) return false;
    }
    return true;
}

}  // namespace vorrak::tiles
